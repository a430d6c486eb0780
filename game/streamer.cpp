// Streamers: the green aliens' one-pixel snakes.
#include "game/game.h"
#include "game/play.h"
#include "game/sprites.h"

namespace game {

namespace {

bool blocked(int x, int y) {
  if (x >= 310 || x <= 8 || y >= 182 || y <= 8) return true;
  return onelectric(x, y, 1, 1);
}

void turn(sstruct& st, int dir) {
  st.dir = w16(dir & 3);
  st.xinc = dirx[st.dir];
  st.yinc = diry[st.dir];
}

}  // namespace

void movestreamer() {
  streamer = static_cast<uchar>(streamer + 1);
  if (streamer > streamers) streamer = 1;
  sstruct& st = s[streamer];
  if (st.head == 0 || lives == 0) return;

  const int t = st.head + 1 == 26 ? 1 : st.head + 1;
  if (st.streamx[t] != 0) draw(st.streamx[t], st.streamy[t], streamerspace);

  // Turn left until the way ahead is free. One heading always leads back to where the
  // head came from, so four tries are enough; if none is free the head stays put.
  int tries = 0;
  for (;;) {
    st.streamx[t] = w16(st.streamx[st.head] + st.xinc);
    st.streamy[t] = w16(st.streamy[st.head] + st.yinc);
    if (!blocked(st.streamx[t], st.streamy[t])) break;
    if (++tries == 4) {
      st.streamx[t] = st.streamx[st.head];
      st.streamy[t] = st.streamy[st.head];
      break;
    }
    turn(st, st.dir + 1);
  }

  st.inclife = w16(st.inclife - 1);
  if (st.inclife == 10 || st.inclife == 20) turn(st, random(2) == 0 ? st.dir + 1 : st.dir - 1);
  if (st.inclife <= 0) {
    st.inclife = 30;
    if (st.dir == 0 || st.dir == 2)
      turn(st, st.streamy[t] > shipy ? 1 : 3);
    else
      turn(st, st.streamx[t] > shipx ? 2 : 0);
  }

  for (int i = 1; i <= 25; i++)
    if (touch(shipx, shipy, 8, 12, st.streamx[i], st.streamy[i], 1, 1)) st.head = 0;

  if (st.head != 0) {
    draw(st.streamx[st.head], st.streamy[st.head], streamerchar2);
    st.head = w16(t);
    draw(st.streamx[t], st.streamy[t], streamerchar1);
    return;
  }

  a[st.alien].fire = w16(a[st.alien].fire - 1);
  draw(shipx, shipy, shipspace);
  for (int i = 1; i <= 25; i++)
    if (st.streamx[i] != 0) draw(st.streamx[i], st.streamy[i], streamerspace);
  die();
}

}  // namespace game
