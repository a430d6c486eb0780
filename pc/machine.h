// The PC that the game thinks it runs on: video memory and DAC palette, BIOS keyboard
// buffer, mouse driver counters, speaker, game clock, random generator and files.
// A host (pc/host.h) drives it; the services in dos.h operate on the current machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pc/keys.h"
#include "pc/storage/files.h"

namespace pc {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kScreenBytes = kScreenWidth * kScreenHeight;
inline constexpr int kPaletteBytes = 768;

// A 6-bit DAC value as the 8-bit level a display shows: 0..63 to 0..255.
constexpr std::uint8_t dac_level(std::uint8_t v) {
  return static_cast<std::uint8_t>((v & 63) * 255 / 63);
}

// The DAC's 256 colours as opaque 32-bit pixels, each level at its shift (the byte order of
// the picture that takes them).
struct PixelOrder {
  int red, green, blue;
};
inline void dac_pixels(const std::array<std::uint8_t, kPaletteBytes>& dac, PixelOrder order,
                       std::array<std::uint32_t, 256>& out) {
  for (int c = 0; c < 256; ++c) {
    out[c] = 0xFF000000u | std::uint32_t{dac_level(dac[c * 3])} << order.red |
             std::uint32_t{dac_level(dac[c * 3 + 1])} << order.green |
             std::uint32_t{dac_level(dac[c * 3 + 2])} << order.blue;
  }
}
inline constexpr int kKeyBufferSize = 15;

enum class WaitKind {
  Delay,  // delay(ms), delay(0) included
  Poll,   // kbhit
  Key,    // a blocking key read with an empty buffer
};

struct ToneChange {
  std::uint64_t ms;  // game time of the change
  unsigned hz;       // 0 = silent
};

// Thrown to end the run: by exit(), or by a host (window closed, script finished).
struct ProgramExit {
  int status = 0;
};

// Runs a program's entry to its end: its exit status, or 1 (said in one line) when an error
// ends it.
int run_entry(void (*entry)());

class Machine;

// Sees every input as it reaches the game, and every file the game reads (demo recording).
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void on_key(std::uint64_t wait, KeyCode key) = 0;
  virtual void on_mouse_motion(std::uint64_t wait, int dx, int dy) = 0;
  virtual void on_buttons(std::uint64_t wait, int bits) = 0;
  virtual void on_file_read(const std::string& name,
                            const std::optional<std::string>& contents) = 0;
};

// Drives a machine. Everything a host does to the game happens inside wait().
class Host {
 public:
  virtual ~Host() = default;
  // Mode 13h set (true) or text mode set (false).
  virtual void video_mode_changed(Machine& /*m*/, bool /*graphics*/) {}
  // One wait of the game. Delay: ms of game time; the machine advances its clock by ms
  // when this returns. Poll: kbhit. Key: return only once the keyboard buffer holds a key.
  // Deliver input through the machine's push_key/add_mouse_motion/set_buttons.
  // May throw ProgramExit.
  virtual void wait(Machine& m, WaitKind kind, unsigned ms) = 0;
  // The speaker's tone changed (0 = silent).
  virtual void speaker_changed(Machine& /*m*/, unsigned /*hz*/) {}
  // A picture the game draws the same way every time, a wait at each step (dos.h's
  // keeppicture): keep the first `bytes` of video memory as the drawing left them, and put
  // them back in place of a later drawing (true when done). The hosts that show the game,
  // or record or check its waits, keep nothing.
  virtual void keep_picture(Machine& /*m*/, int /*id*/, std::size_t /*bytes*/) {}
  virtual bool recall_picture(Machine& /*m*/, int /*id*/, std::size_t /*bytes*/) { return false; }
};

class Machine {
 public:
  explicit Machine(Host& host);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host() { return *host_; }

  // Video.
  std::uint8_t* vram() { return vram_.data(); }
  const std::array<std::uint8_t, kScreenBytes>& screen() const { return vram_; }
  const std::array<std::uint8_t, kPaletteBytes>& dac() const { return dac_; }
  void set_mode(std::uint8_t mode);  // 0x13 clears video memory to 0
  bool graphics() const { return graphics_; }
  void set_dac(int first, int count, const std::uint8_t* rgb);  // masks to 6 bits
  // Counts stores to the DAC and mode changes, so a host can tell when to rebuild colours.
  std::uint64_t dac_generation() const { return dac_generation_; }

  // BIOS keyboard buffer.
  bool push_key(KeyCode key);  // false when the buffer is full and the key is dropped
  bool key_waiting() const { return key_count_ != 0; }
  KeyCode pop_key();  // precondition: key_waiting()
  void clear_keys() { key_count_ = 0; }

  // Mouse driver.
  void add_mouse_motion(int dx, int dy);  // saturates at the 16-bit limits
  void set_buttons(int bits);
  int buttons() const { return buttons_; }
  std::pair<std::int16_t, std::int16_t> take_motion();
  // How often the game has asked for the mouse's motion: a host can tell that play is on.
  std::uint64_t motion_reads() const { return motion_reads_; }
  void reset_mouse();

  // Speaker.
  void set_tone(unsigned hz);  // 0 = silent
  unsigned tone() const { return tone_; }
  const std::vector<ToneChange>& tone_log() const { return tone_log_; }
  // Whether tone changes are logged (for --wav); a long session without it keeps nothing.
  void set_tone_logging(bool on) { tone_logging_ = on; }

  // Game clock: the sum of the game's delays (a headless host may jump it while the game
  // blocks for a key). wait_count() numbers the waits, from 1 for the first.
  void wait(WaitKind kind, unsigned ms);
  std::uint64_t clock_ms() const { return clock_ms_; }
  void jump_clock_to(std::uint64_t ms);  // only forward
  std::uint64_t wait_count() const { return wait_count_; }

  // Random generator: a 31-bit LCG state, 15-bit results.
  void set_run_seed(std::uint32_t seed) { run_seed_ = seed; }
  std::uint32_t run_seed() const { return run_seed_; }
  void srand(std::uint32_t seed) { rand_state_ = seed; }
  int rand();

  Files& files() { return files_; }

  void set_observer(InputObserver* observer);
  InputObserver* observer() { return observer_; }

  // getch's second code of an extended key, kept for the next call.
  void set_pending_scan(std::uint8_t scan) {
    pending_scan_ = scan;
    scan_pending_ = true;
  }
  bool scan_pending() const { return scan_pending_; }
  std::uint8_t take_pending_scan() {
    scan_pending_ = false;
    return pending_scan_;
  }

 private:
  Host* host_;
  std::array<std::uint8_t, kScreenBytes> vram_{};
  std::array<std::uint8_t, kPaletteBytes> dac_{};
  std::uint64_t dac_generation_ = 0;
  bool graphics_ = false;
  std::array<KeyCode, kKeyBufferSize> keys_{};
  int key_head_ = 0;
  int key_count_ = 0;
  int mouse_dx_ = 0;
  int mouse_dy_ = 0;
  int buttons_ = 0;
  std::uint64_t motion_reads_ = 0;
  unsigned tone_ = 0;
  std::vector<ToneChange> tone_log_;
  bool tone_logging_ = true;
  std::uint64_t clock_ms_ = 0;
  std::uint64_t wait_count_ = 0;
  std::uint32_t run_seed_ = 1;
  std::uint32_t rand_state_ = 1;
  Files files_;
  InputObserver* observer_ = nullptr;
  std::uint8_t pending_scan_ = 0;
  bool scan_pending_ = false;
};

// The machine the dos services act on. Set by the runner (and by tests).
Machine& machine();
void set_machine(Machine* m);

}  // namespace pc
