// The port's command-line options. One table (options.cpp) feeds the parser, --help and the
// manual page's list; adding an option is adding a row.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "pc/host/sdl/sdl_host.h"

namespace pc {

struct Options {
  SdlOptions sdl;
  // Which of the display and sound options the command line gave; the others come from the
  // settings file.
  bool fullscreen_given = false, scale_given = false, volume_given = false, mute_given = false;
  bool headless = false;
  bool help = false;
  bool version = false;
  std::string dir, record, play, out, screenshot, wav;
};

// A refusal of the command line or of a script: one line, status 2.
struct UsageError {
  std::string message;
};

struct OptionRow {
  enum class Kind {
    Flag,    // takes no value
    Number,  // a whole number in min..max
    Path,    // a file or folder name, not empty
  };
  std::string_view name;  // "--scale"
  Kind kind = Kind::Flag;
  std::string_view value;  // how the help names the value: "N", "FILE", "DIR"
  int min = 0, max = 0;    // a number's range
  std::string_view help;   // one line for --help and the manual page
  // Stores the option: text is the value as given, number its value for a Number.
  void (*set)(Options& o, const std::string& text, int number) = nullptr;
  std::string_view more = {};  // what the manual page says after the help line, if anything
};

// Every option, in the order --help lists them.
std::span<const OptionRow> option_table();

// The options of a command line (argv[0] is skipped). Throws UsageError.
Options parse_options(int argc, char** argv);

// "usage: PROGRAM [options]" and a line for each option, as --help prints them.
std::string usage_text(std::string_view program);

// The options as the manual page lists them (man(7) markup: .TP, .B, .BI): the help line
// as a sentence, then the more of the row.
std::string manual_options();

// The manual page: page with its marker line (kManualOptionsMarker) replaced by
// manual_options(). Empty when page has no marker line.
inline constexpr std::string_view kManualOptionsMarker =
    ".\\\" The options, from the program's option table";
std::string manual_page(std::string_view page);

}  // namespace pc
