// Losing a life, and leaving the game.
#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"

namespace game {

namespace {

// Enemies standing in the centre go elsewhere; bombs and streamers there end.
void clearcentre() {
  for (int z = 1; z <= maxaliens + maxbounce; z++) {
    astruct& al = a[z];
    if (!incentre(al.x, al.y)) continue;
    draw(al.x, al.y, alienspace + al.off + al.off2);
    // The enemy keeps its kind, direction and fire count, so its shots still in flight stay
    // accounted for.
    generatealien(static_cast<uchar>(z), al.move, al.off, al.fire, al.amx, al.amy);
    if (z <= maxaliens)
      movealien(static_cast<uchar>(z), 1);
    else
      movebounce(static_cast<uchar>(z));
  }

  for (int z = 1; z <= bombs; z++) {
    bstruct& bo = b[z];
    if (!incentre(bo.x, bo.y)) continue;
    draw(bo.x, bo.y, bombspace);
    bo.x = 0;
    // Without this countdown the owner's fire would never return to 0 and it could not shoot
    // again.
    a[bo.alien].fire = w16(a[bo.alien].fire - 1);
  }

  for (int z = 1; z <= streamers; z++) {
    sstruct& st = s[z];
    if (st.head == 0) continue;
    // One segment within x 119 to 176 and y 61 to 119 ends the whole streamer.
    for (int i = 1; i <= 25; i++)
      if (st.streamx[i] > 118 && st.streamx[i] < 177 && st.streamy[i] > 60 && st.streamy[i] < 120)
        st.head = 0;
    if (st.head != 0) continue;
    a[st.alien].fire = w16(a[st.alien].fire - 1);
    for (int i = 1; i <= 25; i++)
      if (st.streamx[i] != 0) draw(st.streamx[i], st.streamy[i], streamerspace);
  }
}

}  // namespace

// Callers erase the ship beforehand, as its position is reset here. On the last life it returns
// early, so callers must check lives themselves.
void die() {
  lives = static_cast<uchar>(lives - 1);
  printlives();
  nosound();
  if (sound4 != 0) {
    // 41 tones of 20 ms each, about 0.8 seconds in all.
    for (int z = 1000; z >= 200; z -= 20) {
      sound(static_cast<unsigned>(z));
      delay(20);
    }
  }
  nosound();
  soundnote = soundnote2 = soundnote3 = 0;
  shipx = 152;
  shipy = 88;
  delay(1000);
  humanskilled = 0;
  if (lives == 0) return;

  clearcentre();
  moveship();
  delay(2000);
  lookmouse();
  // Zeroed after lookmouse(), so any speed that call sets is dropped.
  shipxinc = 0;
  shipyinc = 0;
}

void ext() {
  nosound();
  grf::g_SetTxt();
  dos::exit(0);
}

}  // namespace game
