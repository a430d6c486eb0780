// The Windows build's program in its real window under wine, on an X server of the test's
// own, driven by real X input and read back from the server's pixels. Run by
// tests/windows/window.sh, which names the program (ZX_WINDOWS_EXE), wine (ZX_WINE) and the
// wine prefix of the test's own (WINEPREFIX), and ends that prefix's server afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/files.h"
#include "tests/support/picture.h"
#include "tests/window/child.h"
#include "tests/window/desk.h"
#include "tests/window/picture_checks.h"
#include "tests/window/xvfb.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zxwin;

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
// Generous: wine starts slowly on a loaded machine, and draws through one more layer.
constexpr auto kStep = 60s;

std::string needed(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') throw std::runtime_error(std::string(name) + " is unset");
  return value;
}

// A path of the build machine as wine's programs name it.
std::string on_wine_drive(const fs::path& p) {
  std::string s = "Z:" + p.string();
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

class WineWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(tmp_ / "files");
    x_.emplace(start_xvfb(tmp_, kScreenW, kScreenH, kStep));
    desk_ = std::make_unique<Desk>(x_->display);
    game_.emplace(Child::start({needed("ZX_WINE"), needed("ZX_WINDOWS_EXE"), "--mute", "--dir",
                                on_wine_drive(tmp_ / "files")},
                               {"DISPLAY=" + x_->display, "WINEDEBUG=-all", "SDL_AUDIODRIVER=dummy",
                                "ZX_PRESENT=cpu", "WAYLAND_DISPLAY"},
                               tmp_ / "game.out", tmp_ / "game.err"));
  }
  void TearDown() override {
    game_.reset();
    desk_.reset();
    x_.reset();
  }

  // Serves the desk until ready() holds, calling every_tick() about ten times a second
  // meanwhile; false when timeout passes first or the game ends.
  bool until(const std::function<bool()>& ready, std::chrono::milliseconds timeout,
             const std::function<void()>& every_tick = {}) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    auto tick = std::chrono::steady_clock::now();
    for (;;) {
      desk_->serve(0ms);
      if (ready()) return true;
      if (!game_->running()) {
        ADD_FAILURE() << "the game ended: " << zxtest::slurp(tmp_ / "game.err");
        return false;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= until) return false;
      if (every_tick && now >= tick) {
        every_tick();
        tick = now + 100ms;
      }
      desk_->serve(20ms);
    }
  }
  // The game's window: the one of its process that has the game's title.
  bool mapped() {
    const auto w = desk_->window_of(game_->pid());
    if (w && desk_->title(*w) == "Zorvanix") window_ = *w;
    return window_ != 0;
  }
  Image grab() { return desk_->grab(window_); }

  zxtest::TempDir temp_{"zx-wine-window"};
  const fs::path tmp_ = temp_.path;
  std::optional<Xvfb> x_;
  std::unique_ptr<Desk> desk_;
  std::optional<Child> game_;
  Window window_ = 0;
};

TEST_F(WineWindow, PlaysThroughRealInputAndClosesWithStatusZero) {
  ASSERT_TRUE(until([&] { return mapped(); }, kStep)) << "no window titled Zorvanix";
  ASSERT_TRUE(until([&] { return shows_logo(grab()); }, kStep)) << "no title logo";

  // F1 reaches the game: an easy mission, the ship at its start.
  desk_->press({"F1"});
  std::optional<Point> start;
  ASSERT_TRUE(until(
      [&] {
        const Image img = grab();
        start = ship(img);
        return shows_border(img) && start && start->x > 150 && start->x < 165 && start->y > 88 &&
               start->y < 102;
      },
      kStep))
      << "no level with the ship in the middle";
  // The mouse steers the ship to the left (motion while the level is being shown is
  // dropped, so it is sent until the ship goes).
  std::optional<Point> now;
  ASSERT_TRUE(until(
      [&] {
        now = ship(grab());
        return now && now->x <= start->x - 12;
      },
      kStep, [&] { desk_->move_pointer_by(-40, 0); }))
      << "the ship did not go left from (" << start->x << ", " << start->y << ")";

  // The Pause key holds the game still; F12 then writes a screenshot equal to the window.
  desk_->press({"Pause"});
  ASSERT_TRUE(
      until([&] { return desk_->title(window_).find("paused") != std::string::npos; }, kStep))
      << "title: " << desk_->title(window_);
  desk_->press({"F12"});
  const fs::path shot = tmp_ / "files" / "screenshots" / "zorvanix-0001.png";
  EXPECT_TRUE(until(
      [&] { return desk_->title(window_).find("saved zorvanix-0001.png") != std::string::npos; },
      kStep))
      << "title: " << desk_->title(window_);
  zxtest::Picture picture;
  ASSERT_TRUE(until(
      [&] {
        picture = zxtest::readpng(shot);
        return picture.w == 320 && picture.h == 200;
      },
      kStep))
      << "no screenshot " << shot;
  const std::vector<std::uint32_t> want = colours(picture);
  std::string first;
  int diff = 0;
  EXPECT_TRUE(
      until([&] { return (diff = differences(grab(), want, &first, kNoteTop)) == 0; }, kStep))
      << diff << " pixels differ, the first at " << first;

  // Closing the window ends the program, with status 0.
  desk_->ask_to_close(window_);
  ASSERT_TRUE(until([&] { return !game_->running(); }, kStep)) << "the game did not end";
  EXPECT_EQ(game_->wait_for(0ms), 0) << zxtest::slurp(tmp_ / "game.err");
}

}  // namespace
