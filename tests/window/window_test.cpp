// The game's real window, on an X server of the test's own, driven by real X input and read
// back from the server's pixels: the real program, drawing on the CPU.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "game/sprites.h"
#include "tests/support/files.h"
#include "tests/support/picture.h"
#include "tests/window/child.h"
#include "tests/window/desk.h"
#include "tests/window/picture_checks.h"
#include "tests/window/xvfb.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zxwin::Geometry;
using zxwin::Image;
using namespace zxwin;

namespace {

// The screen is 800 x 600: the game's first window is then 640 x 480.
constexpr int kScreenW = 800, kScreenH = 600;
// Generous: a loaded two-core machine with sanitizers is slow to start and to draw.
constexpr auto kStep = 30s;

// The sanitizer build's leak check, told about what libraries keep to the end on purpose.
std::string lsan_options() {
  const char* given = std::getenv("LSAN_OPTIONS");
  const std::string own = "suppressions=" ZX_WINDOW_DIR "/lsan.supp";
  return given && *given ? std::string(given) + ":" + own : own;
}

class RealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"home", "config", "data", "cache", "files", "runtime"})
      fs::create_directory(tmp_ / d);
    chmod((tmp_ / "runtime").c_str(), 0700);
    // A settings file with a line the game cannot use, as a player may leave it.
    fs::create_directory(tmp_ / "config" / "zorvanix");
    std::ofstream(settings()) << kSettings;
    x_.emplace(zxwin::start_xvfb(tmp_, kScreenW, kScreenH, kStep, server_options_));
    desk_ = std::make_unique<zxwin::Desk>(x_->display);
    std::vector<std::string> argv = {ZX_GAME, "--mute"};
    if (with_dir_) argv.insert(argv.end(), {"--dir", (tmp_ / "files").string()});
    game_.emplace(zxwin::Child::start(
        argv,
        {"DISPLAY=" + x_->display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ZX_PRESENT=cpu",
         "HOME=" + (tmp_ / "home").string(), "XDG_CONFIG_HOME=" + (tmp_ / "config").string(),
         "XDG_DATA_HOME=" + data_home_.string(), "XDG_CACHE_HOME=" + (tmp_ / "cache").string(),
         "XDG_RUNTIME_DIR=" + (tmp_ / "runtime").string(), "WAYLAND_DISPLAY", "XAUTHORITY",
         "LSAN_OPTIONS=" + lsan_options()},
        tmp_ / "game.out", tmp_ / "game.err"));
  }

  void TearDown() override {
    game_.reset();  // each ended by its process id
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

  Image grab() { return desk_->grab(window_); }
  bool mapped() {
    const auto w = desk_->window_of(game_->pid());
    if (w) window_ = *w;
    return w.has_value();
  }
  fs::path settings() const { return tmp_ / "config" / "zorvanix" / "settings.conf"; }
  static constexpr const char* kSettings = "# mine\nscale = 99\n";

  zxtest::TempDir temp_{"zx-window"};  // removed last
  const fs::path tmp_ = temp_.path;
  // How the game is started: with --dir, and the player's data folder.
  bool with_dir_ = true;
  fs::path data_home_ = tmp_ / "data";
  std::vector<std::string> server_options_;
  std::optional<zxwin::Xvfb> x_;
  std::unique_ptr<zxwin::Desk> desk_;
  std::optional<zxwin::Child> game_;
  Window window_ = 0;
};

TEST_F(RealWindow, PlaysThroughRealInput) {
  // The window maps at a 4:3 size, with the game's name as its title.
  ASSERT_TRUE(until([&] { return mapped(); }, kStep)) << "no window mapped";
  const Geometry windowed = desk_->geometry(window_);
  EXPECT_EQ(windowed.w * 3, windowed.h * 4) << windowed.w << " x " << windowed.h;
  EXPECT_EQ(windowed.w, 640) << "the largest multiple of 320 x 240 within 90% of the screen";
  EXPECT_EQ(desk_->title(window_), "Zorvanix");
  // Its icon is the ship, enlarged five times, sharp.
  Image icon;
  EXPECT_TRUE(until([&] { return (icon = desk_->icon(window_)).w > 0; }, kStep)) << "no icon";
  EXPECT_EQ(icon.w, 64);
  EXPECT_EQ(std::count(icon.rgb.begin(), icon.rgb.end(), 0xFF000000u | kWing), 34 * 5 * 5);

  // The title screen, then F1 starts an easy mission: the level with the ship at its start.
  ASSERT_TRUE(until([&] { return shows_logo(grab()); }, kStep)) << "no title logo";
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

  // Motion of the mouse to the left steers the ship to the left. (Motion made while the
  // level is still being shown is dropped by the game, so it is sent until the ship goes.)
  std::optional<Point> now;
  ASSERT_TRUE(until(
      [&] {
        now = ship(grab());
        return now && now->x <= start->x - 12 && std::abs(now->y - start->y) < 1;
      },
      kStep, [&] { desk_->move_pointer_by(-40, 0); }))
      << "the ship did not go left from (" << start->x << ", " << start->y << ")"
      << (now ? " to (" + std::to_string(now->x) + ", " + std::to_string(now->y) + ")" : "");

  // The Pause key holds the game still for what follows, and says so over the picture as
  // well as in the title.
  const int ink_playing = note_ink(grab());
  desk_->press({"Pause"});
  ASSERT_TRUE(
      until([&] { return desk_->title(window_).find("paused") != std::string::npos; }, kStep))
      << "title: " << desk_->title(window_);
  EXPECT_TRUE(until([&] { return note_ink(grab()) > ink_playing + 40; }, kStep))
      << "no note over the picture: " << note_ink(grab()) << " white pixels, " << ink_playing
      << " before";

  // Alt+Enter: full screen, the picture filling the screen; again: the window as before.
  // Full screen has no title bar: the note is over the picture there too.
  desk_->press({"Alt_L", "Return"});
  ASSERT_TRUE(until(
      [&] {
        const Image img = grab();
        return desk_->fullscreen_state(window_) && img.w == kScreenW && img.h == kScreenH &&
               shows_border(img) && note_ink(img) > ink_playing + 40;
      },
      kStep))
      << "not full screen with the note: " << desk_->geometry(window_).w << " x "
      << desk_->geometry(window_).h << ", " << note_ink(grab()) << " white pixels";
  desk_->press({"Alt_L", "Return"});
  ASSERT_TRUE(until(
      [&] {
        return !desk_->fullscreen_state(window_) && desk_->geometry(window_) == windowed &&
               shows_border(grab());
      },
      kStep))
      << "not back in the window";

  // F12 writes a screenshot whose pixels are the game's screen as the window shows it round
  // the notes (which it does not hold); the name is printed and shown in the title.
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
  EXPECT_GT(note_ink(grab()), ink_playing + 40);  // the pause's note is still on show
  EXPECT_EQ(zxtest::slurp(tmp_ / "game.out"), shot.string() + "\n");

  // Closing the window ends the game, with status 0.
  desk_->ask_to_close(window_);
  ASSERT_TRUE(until([&] { return !game_->running(); }, kStep)) << "the game did not end";
  EXPECT_EQ(game_->wait_for(0ms), 0) << zxtest::slurp(tmp_ / "game.err");
  // The settings line it could not use was named once, and the file is as the player left
  // it: nothing was changed for good (full screen was left again).
  const std::string err = zxtest::slurp(tmp_ / "game.err");
  const std::string named = "zorvanix: " + settings().string() + ":2: ";
  EXPECT_EQ(lines_starting(err, named), 1) << err;
  EXPECT_EQ(zxtest::slurp(settings()), kSettings);
  // Its files went into --dir alone.
  EXPECT_TRUE(fs::exists(tmp_ / "files" / "zorvanix.dat"));
  EXPECT_FALSE(fs::exists(tmp_ / "data" / "zorvanix"));
}

// A start from the menu whose data folder cannot be made: the game plays without saving,
// and says so in its own words, over the picture as well as on standard error.
class NoFolderWindow : public RealWindow {
 protected:
  void SetUp() override {
    std::ofstream(tmp_ / "taken") << "a file where the data folder would go";
    with_dir_ = false;
    data_home_ = tmp_ / "taken";
    RealWindow::SetUp();
  }
};

TEST_F(NoFolderWindow, SaysItPlaysWithoutSaving) {
  ASSERT_TRUE(until([&] { return mapped(); }, kStep)) << "no window mapped";
  ASSERT_TRUE(until([&] { return shows_logo(grab()); }, kStep)) << "no title logo";
  EXPECT_GT(note_ink(grab()), 40) << "no note over the title";
  EXPECT_NE(desk_->title(window_).find("playing without saving"), std::string::npos)
      << desk_->title(window_);
  // A mission reads the level file, which is not there.
  desk_->press({"F1"});
  ASSERT_TRUE(until([&] { return shows_border(grab()); }, kStep)) << "no level";
  // The screenshot key has nowhere to write either; the window says so.
  desk_->press({"F12"});
  EXPECT_TRUE(until(
      [&] { return desk_->title(window_).find("no screenshot") != std::string::npos; }, kStep))
      << "title: " << desk_->title(window_);
  EXPECT_GT(note_ink(grab()), 40) << "no note over the picture";
  desk_->ask_to_close(window_);
  ASSERT_TRUE(until([&] { return !game_->running(); }, kStep)) << "the game did not end";
  EXPECT_EQ(game_->wait_for(0ms), 0);
  const std::string err = zxtest::slurp(tmp_ / "game.err");
  EXPECT_EQ(lines_starting(err, "zorvanix: cannot make the folder for the game's files " +
                                    (tmp_ / "taken" / "zorvanix").string() + ": "),
            1)
      << err;
  EXPECT_EQ(lines_starting(err,
                           "zorvanix: zorvanix.dat not found: playing the built-in levels, "
                           "without saving"),
            1)
      << err;
  EXPECT_EQ(lines_starting(err, "zorvanix: no screenshot: playing without saving"), 1) << err;
  EXPECT_EQ(err.find("demo"), std::string::npos) << err;
  EXPECT_EQ(zxtest::slurp(tmp_ / "game.out"), "");
}

// A server that shares no memory with its clients (one on another machine, say): the picture
// goes through SDL's window surface instead, the same on screen.
class NoSharedMemoryWindow : public RealWindow {
 protected:
  void SetUp() override {
    server_options_ = {"-extension", "MIT-SHM"};
    RealWindow::SetUp();
  }
};

TEST_F(NoSharedMemoryWindow, ShowsThePictureAllTheSame) {
  ASSERT_TRUE(until([&] { return mapped(); }, kStep)) << "no window mapped";
  ASSERT_TRUE(until([&] { return shows_logo(grab()); }, kStep)) << "no title logo";
  desk_->press({"F1"});
  ASSERT_TRUE(until([&] { return shows_border(grab()) && ship(grab()); }, kStep))
      << "no level with the ship";
  // Held still, pixel for pixel the game's screen as a screenshot has it.
  desk_->press({"Pause"});
  ASSERT_TRUE(
      until([&] { return desk_->title(window_).find("paused") != std::string::npos; }, kStep))
      << "title: " << desk_->title(window_);
  desk_->press({"F12"});
  const fs::path shot = tmp_ / "files" / "screenshots" / "zorvanix-0001.png";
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
  desk_->ask_to_close(window_);
  ASSERT_TRUE(until([&] { return !game_->running(); }, kStep)) << "the game did not end";
  EXPECT_EQ(game_->wait_for(0ms), 0) << zxtest::slurp(tmp_ / "game.err");
}

}  // namespace
