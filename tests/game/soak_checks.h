// The invariants of the play state that the soak runs check, and their settings from the
// environment.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>

#include "game/play.h"

namespace zxsoak {

using namespace game;

// Unset and empty variables both give fallback. Other text goes through strtol as decimal: "12abc"
// gives 12, and "abc" gives 0 rather than fallback.
inline long envnumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Both ends belong to the range.
inline bool within(int v, int lo, int hi) {
  return v >= lo && v <= hi;
}

// Every invariant of the play state; an empty string when all hold.
inline std::string check() {
  // Failures are appended rather than returned at the first one, so one message shows every broken
  // rule of that moment.
  std::ostringstream out;
  int live = 0;
  // Here and in the tables below a zero x (or head) marks a free slot, which is skipped before its
  // other fields are looked at.
  for (int z = 1; z <= maxaliens; z++) {
    const astruct& al = a[z];
    if (al.x == 0) continue;
    live++;
    if (!within(al.x, 8, 298) || !within(al.y, 8, 176)) out << "alien " << z << " outside; ";
  }
  if (live != aliens) out << "aliens " << int{aliens} << " live " << live << "; ";
  // Bouncers use the slots of a[] directly after the aliens, so the two share slots 1 to 255: 253
  // aliens leave room for two bouncers, in 254 and 255.
  if (maxaliens + maxbounce > 255) out << "bouncer slots beyond 255; ";
  live = 0;
  for (int z = maxaliens + 1; z <= maxaliens + maxbounce; z++) {
    const astruct& bo = a[z];
    if (bo.x == 0) continue;
    live++;
    if (!within(bo.x, 8, 298) || !within(bo.y, 8, 176)) out << "bouncer " << z << " outside; ";
  }
  if (live != bouncers) out << "bouncers " << int{bouncers} << " live " << live << "; ";

  live = 0;
  for (int z = 1; z <= maxhumans; z++) {
    if (h[z].x == 0) continue;
    live++;
    if (!within(h[z].x, 8, 304) || !within(h[z].y, 8, 176)) out << "hostage " << z << " outside; ";
  }
  if (live != humans) out << "humans " << int{humans} << " live " << live << "; ";
  for (int z = maxhumans + 1; z < kHumanSlots; z++)
    if (h[z].x != 0) out << "hostage beyond maxhumans; ";

  // bombs and streamers are highest slots in use, not counts: one streamer alone in slot 30 needs
  // streamers = 30. A live slot above the mark would escape the range scans below.
  for (int z = bombs + 1; z < kBombSlots; z++)
    if (b[z].x != 0) out << "bomb " << z << " beyond bombs; ";
  for (int z = streamers + 1; z < kStreamerSlots; z++)
    if (s[z].head != 0) out << "streamer " << z << " beyond streamers; ";
  for (int z = 1; z <= bombs; z++)
    if (b[z].x != 0 && (!within(b[z].x, 9, 304) || !within(b[z].y, 8, 176)))
      out << "bomb " << z << " outside; ";
  for (int z = 1; z <= streamers; z++) {
    const sstruct& st = s[z];
    if (st.head == 0) continue;
    if (!within(st.head, 1, 25)) out << "streamer head index; ";
    for (int i = 1; i <= 25; i++)
      if (st.streamx[i] != 0 && (!within(st.streamx[i], 9, 309) || !within(st.streamy[i], 8, 181)))
        out << "streamer " << z << " point outside; ";
  }

  // Missiles per owner, tallied in one pass over each table.
  int bombsof[256] = {}, streamersof[256] = {};
  // The mask keeps the index inside the 256 tallies even if a slot holds a bad owner number.
  for (int i = 1; i <= bombs; i++)
    if (b[i].x != 0) bombsof[b[i].alien & 255]++;
  for (int i = 1; i <= streamers; i++)
    if (s[i].head != 0) streamersof[s[i].alien & 255]++;
  for (int z = 1; z <= maxaliens; z++) {
    const astruct& al = a[z];
    // off tells the kind. fire must equal the missiles still live for that owner: at most four
    // bombs at 228, one streamer at 114.
    if (al.off == 228 && (al.fire != bombsof[z] || bombsof[z] > 4))
      out << "red " << z << " fire " << al.fire << " bombs " << bombsof[z] << "; ";
    if (al.off == 114 && (al.fire != streamersof[z] || streamersof[z] > 1))
      out << "green " << z << " fire " << al.fire << " streamers " << streamersof[z] << "; ";
  }

  if (lives != 0) {
    if (!within(shipx, 8, 304) || !within(shipy, 8, 172)) out << "ship outside; ";
    for (int i = 1; i <= maxbullets; i++)
      if (f[i].x != 0 && (!within(f[i].x, 8, 304) || !within(f[i].y, 8, 176)))
        out << "shot " << i << " outside; ";
  }
  if (alien > maxaliens) out << "alien cursor; ";
  // The cursor may rest on maxaliens, one before the first bouncer: with 254 aliens and one
  // bouncer, 254 and 255 are valid.
  if (maxbounce != 0 && !within(bounce, maxaliens, maxaliens + maxbounce)) out << "bounce cursor; ";
  if (bomb > bombs) out << "bomb cursor; ";
  if (streamer > streamers) out << "streamer cursor; ";
  if (human > maxhumans) out << "human cursor; ";
  if (!within(rescuenum, 0, 5) || humanskilled > 5) out << "rescue chain; ";
  return out.str();
}

}  // namespace zxsoak
