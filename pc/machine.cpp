/*
 * Holds the state of the simulated PC and passes changes on to the host and to an optional input
 * observer. Input goes in through push_key, add_mouse_motion and set_buttons, and the game takes
 * it out through pop_key, take_motion and buttons. A call to wait gives the host its turn and then
 * moves the clock by a delay. set_machine must name a machine before machine() is called, or the
 * process aborts.
 */
#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>

#include "pc/say.h"

namespace pc {

namespace {

constexpr long long kMotionMin = std::numeric_limits<std::int16_t>::min();
constexpr long long kMotionMax = std::numeric_limits<std::int16_t>::max();

// Callers add in long long, so two large ints cannot overflow before the clamp: 32000 + 1000
// becomes 32767.
int saturate16(long long v) {
  return static_cast<int>(std::clamp(v, kMotionMin, kMotionMax));
}

Machine* g_machine = nullptr;

}  // namespace

Machine::Machine(Host& host) : host_(&host) {}

void Machine::set_mode(std::uint8_t mode) {
  graphics_ = mode == 0x13;
  if (graphics_) vram_.fill(0);
  // Raised before the host is called, so the host already sees the new generation.
  ++dac_generation_;
  host_->video_mode_changed(*this, graphics_);
}

void Machine::set_dac(int first, int count, const std::uint8_t* rgb) {
  if (rgb == nullptr || first < 0 || count <= 0 || first >= kPaletteBytes / 3) return;
  // Cuts a write that runs past the palette: first 250 with count 10 stores 6 entries.
  const int entries = std::min(count, kPaletteBytes / 3 - first);
  for (int i = 0; i < entries * 3; ++i) dac_[first * 3 + i] = rgb[i] & 0x3F;
  ++dac_generation_;
}

bool Machine::push_key(KeyCode key) {
  if (key_count_ == kKeyBufferSize) return false;
  // The buffer is a ring: head 13 with 4 keys waiting puts the next one at 17 % 15 = 2.
  keys_[(key_head_ + key_count_) % kKeyBufferSize] = key;
  ++key_count_;
  if (observer_) observer_->on_key(wait_count_, key);
  return true;
}

KeyCode Machine::pop_key() {
  if (key_count_ == 0) return {};
  const KeyCode key = keys_[key_head_];
  key_head_ = (key_head_ + 1) % kKeyBufferSize;
  --key_count_;
  return key;
}

void Machine::add_mouse_motion(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  mouse_dx_ = saturate16(static_cast<long long>(mouse_dx_) + dx);
  mouse_dy_ = saturate16(static_cast<long long>(mouse_dy_) + dy);
  if (observer_) observer_->on_mouse_motion(wait_count_, dx, dy);
}

void Machine::set_buttons(int bits) {
  bits &= 7;
  if (bits == buttons_) return;
  buttons_ = bits;
  if (observer_) observer_->on_buttons(wait_count_, bits);
}

std::pair<std::int16_t, std::int16_t> Machine::take_motion() {
  ++motion_reads_;
  const auto dx = static_cast<std::int16_t>(saturate16(mouse_dx_));
  const auto dy = static_cast<std::int16_t>(saturate16(mouse_dy_));
  mouse_dx_ = 0;
  mouse_dy_ = 0;
  return {dx, dy};
}

void Machine::reset_mouse() {
  mouse_dx_ = 0;
  mouse_dy_ = 0;
}

void Machine::set_tone(unsigned hz) {
  if (hz == tone_) return;
  tone_ = hz;
  if (tone_logging_) tone_log_.push_back(ToneChange{clock_ms_, hz});
  host_->speaker_changed(*this, hz);
}

void Machine::wait(WaitKind kind, unsigned ms) {
  // Counted before the host runs, so input delivered during this wait is reported under its
  // number.
  ++wait_count_;
  host_->wait(*this, kind, ms);
  if (kind == WaitKind::Delay) clock_ms_ += ms;
}

void Machine::jump_clock_to(std::uint64_t ms) {
  clock_ms_ = std::max(clock_ms_, ms);
}

int Machine::rand() {
  // Unsigned arithmetic wraps modulo 2^32; seed 1 gives 16838 as the first result.
  rand_state_ = rand_state_ * 1103515245u + 12345u;
  return static_cast<int>((rand_state_ >> 16) & 0x7FFF);
}

void Machine::set_observer(InputObserver* observer) {
  observer_ = observer;
  files_.set_observer(observer);
}

Machine& machine() {
  if (g_machine == nullptr) {
    say("internal error: a PC service was called with no machine set");
    std::abort();
  }
  return *g_machine;
}

void set_machine(Machine* m) {
  g_machine = m;
}

int run_entry(void (*entry)()) {
  try {
    entry();
  } catch (const ProgramExit& e) {
    return e.status;
  } catch (const std::exception& e) {
    say(e.what());
    return 1;
  }
  return 0;
}

}  // namespace pc
