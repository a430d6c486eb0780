// The zorvanix program: the game on the PC layer.
#include "game/game.h"
#include "game/sprites.h"
#include "grf/grf.h"
#include "pc/run.h"

int main(int argc, char** argv) {
  return pc::run(
      argc, argv,
      pc::Program{ZX_NAME, ZX_VERSION, &game::gamemain, {game::ship, game::paly}, grf::letters});
}
