// The zorvanix program in a browser page.
#include "game/game.h"
#include "game/sprites.h"
#include "pc/host/web/web_run.h"

int main() {
  return pc::web::run_in_page(
      pc::Program{ZX_NAME, ZX_VERSION, &game::gamemain, {game::ship, game::paly}});
}
