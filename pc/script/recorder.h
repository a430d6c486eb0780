// Recording a demo.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"

namespace pc {

// Records a demo while a person plays: the seed, every input as it reached the game (timed
// by wait number) and every file read. Writes the demo as it goes, so a crash keeps it; a
// write that fails (a full disk) removes the new file at once rather than leave a demo cut
// short that cannot be replayed.
class DemoRecorder : public InputObserver {
 public:
  // Returns nullptr and fills *error when the file cannot be created.
  static std::unique_ptr<DemoRecorder> create(const std::string& path, std::uint32_t seed,
                                              std::string* error);
  // Writes `end` and closes the file. False when the demo could not be written whole (one
  // line has said so, and a file of its own making has been removed: it would not replay).
  virtual bool finish() = 0;
  // Like finish(), with `end` at that wait number: the run ends there on replay. Use the
  // wait in which a host ended the run, or one past the last wait when the game ended it.
  virtual bool finish_at(std::uint64_t wait) = 0;
};

}  // namespace pc
