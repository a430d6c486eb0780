// Fuzzes the script reader, then plays what it accepts on a headless machine for a while.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pc/host/headless.h"
#include "pc/script/key_names.h"
#include "pc/script/player.h"
#include "pc/script/reader.h"

// Aborts when the reader or the player breaks a promise; refusing the input is a normal result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pc::ScriptError error;
  auto script = pc::parse_script(text, "fuzz", &error);
  if (!script) {
    // A refusal must carry a reason and a line number that is not negative.
    if (error.reason.empty() || error.line < 0) std::abort();
    return 0;
  }
  for (auto& group : script->groups) {
    for (const auto& e : group.events) {
      if (e.type == pc::ScriptEvent::Type::Key || e.type == pc::ScriptEvent::Type::Down) {
        // A key's name must lead back to the same key.
        if (pc::key_by_name(pc::key_name(e.key)) != e.key) std::abort();
      }
    }
    // Shots would write files; everything else is played.
    std::erase_if(group.events,
                  [](const pc::ScriptEvent& e) { return e.type == pc::ScriptEvent::Type::Shot; });
  }

  // The host is given the player's address, so the player is declared first and outlives it.
  pc::ScriptPlayer player(std::move(*script), "");
  auto host = pc::make_headless_host(&player);
  pc::Machine m(*host);
  try {
    for (unsigned i = 0; i < 300; ++i) {
      // The Key test comes first: 6 is also a multiple of 3, but gives Key, not Poll.
      const auto kind = i % 7 == 6   ? pc::WaitKind::Key
                        : i % 3 == 0 ? pc::WaitKind::Poll
                                     : pc::WaitKind::Delay;
      m.wait(kind, (i * 37) % 200);
      // A Key wait may return only with a key ready; the one other way out is ProgramExit, whose
      // status must be 0.
      if (kind == pc::WaitKind::Key && !m.key_waiting()) std::abort();
      while (m.key_waiting()) m.pop_key();
      m.take_motion();
    }
  } catch (const pc::ProgramExit& e) {
    if (e.status != 0) std::abort();
  }
  return 0;
}
