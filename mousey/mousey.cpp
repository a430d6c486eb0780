// The eight input routines over the PC's mouse driver, BIOS keyboard and game port.
#include "mousey/mousey.h"

#include "pc/dos.h"

namespace mousey {

int initmouse() {
  return dos::mouse_reset();
}

void DISPPOINTER() {
  dos::mouse_show();
}

void rempointer() {
  dos::mouse_hide();
}

int readmbutton() {
  return dos::mouse_buttons();
}

void relpos(std::int16_t* x, std::int16_t* y) {
  dos::mouse_motion(x, y);
}

int scankey() {
  if (!dos::bios_key_ready()) return 0;
  return dos::bios_read_key() >> 8;
}

int readstick(int mask) {
  // There are no interrupts to mask here; the loop is only port reads.
  dos::outportb(kGamePort, 0);
  return countaxis(mask, [] { return dos::inportb(kGamePort); });
}

int readjbutton(int mask) {
  dos::outportb(kGamePort, 0);
  return static_cast<std::uint8_t>(~dos::inportb(kGamePort)) & (mask & 0xFF);
}

}  // namespace mousey
