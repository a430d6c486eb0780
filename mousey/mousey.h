// Input services: the mouse driver, the BIOS keyboard and the game port (201h).
// Each routine makes one service call or port access and keeps no state.
#pragma once

#include <cstdint>

namespace mousey {

// Resets the driver (pointer hidden, motion counters cleared); 0xFFFF when a driver is
// installed, 0 when not.
int initmouse();
void DISPPOINTER();  // shows the pointer
void rempointer();   // hides the pointer
// Held buttons: bit 0 left, bit 1 right, bit 2 middle.
int readmbutton();
// Motion since the previous call, right and down positive; the counters are then zero.
void relpos(std::int16_t* x, std::int16_t* y);
// Scan code of a waiting key, which is taken from the buffer; 0 at once if none waits.
int scankey();
// Reads of port 201h until every axis bit selected by the low byte of mask is 0 (1..65535),
// or 0 when they are still set after 65,536 reads.
int readstick(int mask);
// The fire-button bits selected by the low byte of mask, 1 = pressed.
int readjbutton(int mask);

inline constexpr std::uint16_t kGamePort = 0x201;
inline constexpr int kStickReads = 65536;

// The axis-timing loop of readstick over any port read, so it can be checked on its own.
template <class ReadPort>
int countaxis(int mask, ReadPort&& readport) {
  const auto bits = static_cast<std::uint8_t>(mask);
  int reads = 0;
  bool running;
  do {
    running = (readport() & bits) != 0;
    ++reads;
  } while (running && reads < kStickReads);
  return reads == kStickReads ? 0 : reads;  // the timers never ran out
}

}  // namespace mousey
