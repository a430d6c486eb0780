// Fuzzes the high-score reader, then the end of a game on what it read: the end screen
// with its initials, the save, and a reload of what was saved. Bytes 0 to 5 give the game's
// result (mission, score, red hostages), the rest is the file.
#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "game/game.h"
#include "pc/machine.h"
#include "pc/say.h"
#include "pc/storage/score_table.h"
#include "tests/support/test_host.h"

namespace {

using namespace game;

constexpr std::size_t kResult = 6;

std::optional<pc::SaidLines> said;

void showsaid() {
  if (said && !said->text().empty())
    std::fprintf(stderr, "fuzz_hiscore: what the input's file made the game say:\n%s",
                 said->text().c_str());
}

[[noreturn]] void fault(const char* what) {
  showsaid();
  std::fprintf(stderr, "fuzz_hiscore: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

struct Tables {
  i32 points[5][11];
  i16 progress[5][11];
  char names[5][11][4];
};

Tables tables() {
  Tables t;
  std::memcpy(t.points, hi, sizeof t.points);
  std::memcpy(t.progress, hip, sizeof t.progress);
  std::memcpy(t.names, hiname, sizeof t.names);
  return t;
}

bool same(const Tables& a, const Tables& b) {
  return std::memcmp(a.points, b.points, sizeof a.points) == 0 &&
         std::memcmp(a.progress, b.progress, sizeof a.progress) == 0 &&
         std::memcmp(a.names, b.names, sizeof a.names) == 0;
}

}  // namespace

// The reader's word on a bad table, for most inputs, is held back: that of the input that
// fails is shown with its fault.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  said.emplace(pc::SaidLines::Echo::HeldBack);
  __sanitizer_set_death_callback(showsaid);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kResult) return 0;
  said->clear();
  static_assert(sizeof hi == sizeof(Tables::points) && sizeof hip == sizeof(Tables::progress) &&
                sizeof hiname == sizeof(Tables::names));
  const std::string file(reinterpret_cast<const char*>(data) + kResult, size - kResult);
  zxtest::TestHost host;
  host.record = false;
  host.out_of_keys = zxtest::TestHost::OutOfKeys::Exit;
  // Initials for a place in the table, then Enter to leave the end screen.
  host.keys = {{'z', 0x2C}, {' ', 0x39}, {'q', 0x10}, pc::kEnterKey};
  pc::Machine m(host);
  pc::set_machine(&m);
  m.set_mode(0x13);
  m.files().set_directory("");
  m.files().set_mode(pc::Files::Mode::Playback);
  m.files().write("zorvanix.sco", file);

  resetstate();
  loadhiscores();
  // The PC, which reads the file again when it saves, reads it as the game did.
  const pc::ScoreFileRead pcread = pc::read_score_file(file);
  for (int mm = 1; mm <= 4; mm++)
    for (int p = 1; p <= 10; p++) {
      const pc::ScoreEntry& e = pcread.tables[mm - 1][p - 1];
      if (std::memcmp(e.name.data(), hiname[mm][p], 4) != 0 || e.score != hi[mm][p] ||
          e.progress != hip[mm][p])
        fault("the PC reads the file differently from the game");
    }
  mission = static_cast<i8>(1 + data[0] % 4);
  score = static_cast<i32>(static_cast<std::uint32_t>(data[1]) | data[2] << 8 | data[3] << 16 |
                           static_cast<std::uint32_t>(data[4]) << 24);
  redskilled = static_cast<uchar>(data[5] % 21);
  lives = 0;
  try {
    endgame();
  } catch (const pc::ProgramExit&) {
    fault("the end screen did not end on Enter");
  }

  const auto& written = m.files().written();
  const auto saved = written.find("zorvanix.sco");
  if (saved == written.end()) fault("nothing saved");
  const std::string& text = saved->second;
  if (std::count(text.begin(), text.end(), '\n') != 120 ||
      std::count(text.begin(), text.end(), '\r') != 120)
    fault("the saved file is not 120 CR LF lines");
  // A file that was kept before it was replaced is kept byte for byte.
  if (const auto kept = written.find("zorvanix.sco.bak");
      kept != written.end() && kept->second != file)
    fault("the kept file differs from the one read");

  // What was saved reads back as the tables that were saved.
  const Tables before = tables();
  std::memset(hi, 0, sizeof hi);
  std::memset(hip, 0, sizeof hip);
  std::memset(hiname, 0, sizeof hiname);
  loadhiscores();
  if (!same(before, tables())) fault("the saved tables read back differently");
  pc::set_machine(nullptr);
  return 0;
}
