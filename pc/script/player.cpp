/*
 * Plays a script into the machine from inside the host's waits. on_wait first delivers the groups
 * that fall due within the wait, each through deliver(), and adds the repeats of keys still held
 * down. A Key wait then goes on, jumping the clock to the next group or repeat, until a key is in
 * the buffer. The position in the script, the held keys and the time of the last group carry over
 * from one wait to the next.
 */
#include "pc/script/player.h"

#include <algorithm>

#include "pc/media/png.h"
#include "pc/storage/files.h"

namespace pc {

namespace {

// The PC's key repeat: the first after half a second, then about 10.9 a second.
constexpr std::uint64_t kTypematicDelay = 500;
constexpr std::uint64_t kTypematicPeriod = 91;

}  // namespace

ScriptPlayer::ScriptPlayer(Script script, std::string shot_dir)
    : script_(std::move(script)), shot_dir_(std::move(shot_dir)) {}

bool ScriptPlayer::used_up() const {
  return next_group_ >= script_.groups.size();
}

std::optional<std::uint64_t> ScriptPlayer::next_time() const {
  if (used_up()) return std::nullopt;
  const ScriptGroup& g = script_.groups[next_group_];
  if (g.trigger != ScriptGroup::Trigger::Time) return std::nullopt;
  return group_time(g);
}

std::uint64_t ScriptPlayer::group_time(const ScriptGroup& g) const {
  return g.relative ? base_ms_ + g.value : g.value;
}

void ScriptPlayer::repeat_held(Machine& m, std::uint64_t until) {
  for (Held& h : held_) {
    if (h.next_repeat_ms > until) continue;
    // Counts the repeats from next_repeat_ms up to and including until: with 500 and 700 it is 200
    // / 91 + 1 = 3, for 500, 591 and 682.
    std::uint64_t n = (until - h.next_repeat_ms) / kTypematicPeriod + 1;
    // Past a full buffer every further repeat is dropped, so a long pause costs nothing.
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(n, kKeyBufferSize); ++i) {
      if (!m.push_key(h.key)) break;
    }
    // Moves on by all n, dropped repeats included, so the rhythm holds and old repeats do not come
    // back later; in the example above the next is at 773.
    h.next_repeat_ms += n * kTypematicPeriod;
  }
}

std::optional<std::uint64_t> ScriptPlayer::next_repeat() const {
  std::optional<std::uint64_t> t;
  for (const Held& h : held_) {
    if (!t || h.next_repeat_ms < *t) t = h.next_repeat_ms;
  }
  return t;
}

void ScriptPlayer::deliver(Machine& m, std::uint64_t now) {
  const ScriptGroup& g = script_.groups[next_group_++];
  // A timed group counts from its planned time, not from the wait that delivered it, so a chain of
  // relative groups does not drift.
  base_ms_ = g.trigger == ScriptGroup::Trigger::Time ? group_time(g) : now;
  for (const ScriptEvent& e : g.events) {
    switch (e.type) {
      case ScriptEvent::Type::Key:
        m.push_key(e.key);
        break;
      case ScriptEvent::Type::Down:
        m.push_key(e.key);
        // A second Down for a held key types it again but leaves its repeat schedule as it was.
        if (std::none_of(held_.begin(), held_.end(),
                         [&](const Held& h) { return h.key == e.key; })) {
          held_.push_back(Held{e.key, now + kTypematicDelay});
        }
        break;
      case ScriptEvent::Type::Up:
        std::erase_if(held_, [&](const Held& h) { return h.key == e.key; });
        break;
      case ScriptEvent::Type::Mouse:
        m.add_mouse_motion(e.dx, e.dy);
        break;
      case ScriptEvent::Type::Press:
        m.set_buttons(m.buttons() | e.button);
        break;
      case ScriptEvent::Type::Release:
        m.set_buttons(m.buttons() & ~e.button);
        break;
      case ScriptEvent::Type::Shot:
        if (!write_indexed_png(join_path(shot_dir_, e.file), m.screen().data(), kScreenWidth,
                               kScreenHeight, m.dac().data()))
          shot_failed_ = true;
        break;
      case ScriptEvent::Type::End:
        // Marks the script as used up before leaving, so that no later group can be delivered.
        next_group_ = script_.groups.size();
        throw ProgramExit{0};
    }
  }
}

bool ScriptPlayer::due(const Machine& m, std::uint64_t end) const {
  if (used_up()) return false;
  const ScriptGroup& g = script_.groups[next_group_];
  switch (g.trigger) {
    case ScriptGroup::Trigger::Time:
      return group_time(g) <= end;
    case ScriptGroup::Trigger::WaitKey:
      return false;  // taken by the key wait itself, one group at a time
    case ScriptGroup::Trigger::Wait:
      return m.wait_count() >= g.value;
  }
  return false;
}

void ScriptPlayer::on_wait(Machine& m, WaitKind kind, unsigned ms) {
  // Only a Delay has a known length, so groups that fall inside it are delivered at its start;
  // other waits take what is due by now.
  const std::uint64_t end = m.clock_ms() + (kind == WaitKind::Delay ? ms : 0);
  while (due(m, end)) {
    const ScriptGroup& g = script_.groups[next_group_];
    // Repeats up to the group's time go in first, so an Up in the group does not swallow them and
    // the keys keep their order.
    if (g.trigger == ScriptGroup::Trigger::Time) repeat_held(m, std::min(group_time(g), end));
    deliver(m, end);
  }
  repeat_held(m, end);
  if (kind != WaitKind::Key) return;

  // The game blocks for a key: go on as if the player paused until the next input.
  while (!m.key_waiting()) {
    // Ends the run even when a held key could still repeat; otherwise that key would feed the game
    // forever.
    if (used_up()) throw ProgramExit{0};
    const ScriptGroup& g = script_.groups[next_group_];
    const std::optional<std::uint64_t> repeat = next_repeat();
    const std::uint64_t now = m.clock_ms();
    // A wait number will not come while the game is blocked: it is due now, as is waitkey.
    const bool due_now = g.trigger == ScriptGroup::Trigger::WaitKey ||
                         (g.trigger == ScriptGroup::Trigger::Wait && !repeat);
    // With a key held down, a Wait group is not due yet: the repeat goes in first and may satisfy
    // the game by itself.
    if (due_now) {
      deliver(m, now);
    } else if (g.trigger == ScriptGroup::Trigger::Time && (!repeat || group_time(g) <= *repeat)) {
      // A group's time can already lie behind the clock, for example after a waitkey group, and
      // the clock must not go back.
      m.jump_clock_to(std::max(now, group_time(g)));
      deliver(m, m.clock_ms());
    } else {
      // repeat is set here: without one, a timed group takes the branch above and the other
      // triggers are due at once.
      m.jump_clock_to(std::max(now, *repeat));
      repeat_held(m, m.clock_ms());
    }
  }
}

}  // namespace pc
