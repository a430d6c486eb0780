/*
 * Turns the argument list into an Options value and prints the same option table as help text and
 * as manual markup. parse_options finds the table row for each argument, checks the value by the
 * row's kind and lets the row's set function store it; check_combinations then judges the finished
 * result. A refusal leaves as a UsageError, so the caller gets either complete options or none.
 * usage_text and manual_options walk the rows in table order, and manual_page splices the latter
 * into a page.
 */
#include "pc/host/options.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

namespace pc {

namespace {

using Kind = OptionRow::Kind;

// The table: name, kind, value's name, range, help line, what the option sets, and what
// else the manual page says of it.
constexpr OptionRow kOptions[] = {
    {"--dir", Kind::Path, "DIR", 0, 0, "keep the game's files and screenshots in DIR",
     [](Options& o, const std::string& v, int) { o.dir = v; },
     "DIR must exist; it stands for the data folder (see FILES). For example, --dir . keeps "
     "them beside a DOS copy of the game."},
    {"--fullscreen", Kind::Flag, "", 0, 0, "start full screen",
     [](Options& o, const std::string&, int) {
       o.sdl.fullscreen = true;
       // The given mark keeps apply_settings from replacing this choice with the settings file's
       // value. --window writes the same two fields, so the later of the two on the command line
       // wins.
       o.fullscreen_given = true;
     }},
    {"--window", Kind::Flag, "", 0, 0, "start in a window (the default)",
     [](Options& o, const std::string&, int) {
       o.sdl.fullscreen = false;
       o.fullscreen_given = true;
     }},
    {"--scale", Kind::Number, "N", 1, 16, "window size N times 320 x 240 (1..16)",
     [](Options& o, const std::string&, int n) {
       // Number rows get n already checked against the row's range, here 1..16, so nothing is
       // clamped at this point.
       o.sdl.scale = n;
       o.scale_given = true;
     },
     "The size is lowered to what the desktop can show whole."},
    {"--volume", Kind::Number, "N", 0, 100, "speaker volume 0..100 (default 40)",
     [](Options& o, const std::string&, int n) {
       o.sdl.volume = n;
       o.volume_given = true;
     }},
    {"--mute", Kind::Flag, "", 0, 0, "no sound",
     [](Options& o, const std::string&, int) {
       o.sdl.mute = true;
       o.mute_given = true;
     }},
    {"--sound", Kind::Flag, "", 0, 0, "sound on, even when the settings file says mute",
     [](Options& o, const std::string&, int) {
       o.sdl.mute = false;
       o.mute_given = true;
     },
     "The last of --mute and --sound wins; --volume sets only how loud the sound is."},
    {"--record", Kind::Path, "FILE", 0, 0, "record a demo while playing",
     [](Options& o, const std::string& v, int) { o.record = v; },
     "The demo carries every file the game read, so it replays the same anywhere. FILE must "
     "be new: an existing file is never replaced. A demo that cannot be written whole (a full "
     "disk) is removed, and the run ends with status 1."},
    {"--play", Kind::Path, "FILE", 0, 0, "play a script or demo",
     [](Options& o, const std::string& v, int) { o.play = v; },
     "In a window at real speed, or with --headless. The game's files come from the demo when "
     "it carries them, else from the current folder (or the one --dir names). Playing writes "
     "nothing except into --out, and screenshots taken meanwhile go into its screenshots "
     "folder."},
    {"--out", Kind::Path, "DIR", 0, 0, "with --play: write the files the game wrote into DIR",
     [](Options& o, const std::string& v, int) { o.out = v; }, "Without it they are dropped."},
    {"--headless", Kind::Flag, "", 0, 0,
     "with --play: no window, no sound, virtual time (no display)",
     [](Options& o, const std::string&, int) { o.headless = true; },
     "The run goes as fast as the machine allows, with input only from --play; the settings "
     "file is not read."},
    {"--screenshot", Kind::Path, "FILE", 0, 0,
     "at the end, write the last picture as an indexed PNG",
     [](Options& o, const std::string& v, int) { o.screenshot = v; },
     "The PNG keeps the colour numbers, so a test can read them back."},
    {"--wav", Kind::Path, "FILE", 0, 0, "write the speaker's output as a WAV file",
     [](Options& o, const std::string& v, int) { o.wav = v; },
     "It is written as the run goes and is complete when the run ends; a pipe or device is "
     "written into as the sound is made."},
    {"--help", Kind::Flag, "", 0, 0, "show the options and where the files are (or -h)",
     [](Options& o, const std::string&, int) { o.help = true; }},
    {"--version", Kind::Flag, "", 0, 0, "show the version",
     [](Options& o, const std::string&, int) { o.version = true; }},
};

// Names must match in full: "--vol" does not find "--volume". The pointer leads into the constant
// table and stays valid for the whole run.
const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// std::stoi is laxer than an option should be, so its result counts only when it used up the whole
// text. "12x" stops after 2 of 3 characters and is refused; "-1" reads whole but fails a range
// that starts at 0.
int parse_int(const std::string& option, const std::string& value, int min, int max) {
  std::size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(value, &used);
  } catch (const std::exception&) {
    // Text without digits and numbers too large for an int both end here. A used count of 0 cannot
    // equal the length of a non-empty value, so the test below refuses them.
    used = 0;
  }
  // The empty test is needed because used and size are then both 0: without it "--volume=" would
  // pass as volume 0.
  if (value.empty() || used != value.size() || value[0] == '+' || value[0] == ' ' || v < min ||
      v > max) {
    throw UsageError{option + " wants a number " + std::to_string(min) + ".." +
                     std::to_string(max) + ", not '" + value + "'"};
  }
  return v;
}

// Checks of options against each other, once all are read.
void check_combinations(const Options& o) {
  if (!o.dir.empty()) {
    // The error_code form does not throw for a file system error; a path that cannot be examined
    // is refused like a missing one.
    std::error_code ec;
    if (!std::filesystem::is_directory(o.dir, ec))
      throw UsageError{"--dir: no such directory " + o.dir};
  }
  if (!o.out.empty()) {
    if (o.play.empty()) throw UsageError{"--out needs --play"};
    std::error_code ec;
    if (!std::filesystem::is_directory(o.out, ec)) {
      throw UsageError{"--out: no such directory " + o.out};
    }
  }
  // Deliberate: headless, nothing but a script can drive the game, and without one the run
  // would end at once having done nothing.
  if (o.headless && o.play.empty()) throw UsageError{"--headless needs --play"};
  // Comparing the files and not their names catches two spellings or a link, such as demo and
  // ./demo. A record file that does not exist yet gives false here and passes.
  if (!o.record.empty() && !o.play.empty()) {
    std::error_code ec;
    if (std::filesystem::equivalent(o.record, o.play, ec)) {
      throw UsageError{"--record would overwrite the demo being played, " + o.play};
    }
  }
}

// "--scale N", or the bare name of a flag.
std::string synopsis(const OptionRow& row) {
  std::string s(row.name);
  if (!row.value.empty()) s.append(" ").append(row.value);
  return s;
}

}  // namespace

// The span views the static table, so callers may keep it and its rows.
std::span<const OptionRow> option_table() {
  return kOptions;
}

// Accepts "--scale 3" and "--scale=3" alike. Options are stored as they are met, so a repeated one
// overwrites the earlier value.
Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inline_value;
    // Only arguments that start with "--" are split, and at the first equals sign: "--dir=a=b"
    // gives the value "a=b".
    if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      // The value must be copied before the resize below cuts it off.
      inline_value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    if (arg == "-h") arg = "--help";  // the one short name, as players type it
    const OptionRow* row = find_option(arg);
    // A word without dashes ends here too, since there are no positional arguments.
    if (row == nullptr) throw UsageError{"unknown option '" + arg + "' (try --help)"};
    if (row->kind == Kind::Flag) {
      // The optional tells an empty value from none, so even "--mute=" is refused.
      if (inline_value) throw UsageError{arg + " takes no value"};
      row->set(o, {}, 0);
      continue;
    }
    std::string value;
    if (inline_value) {
      value = *inline_value;
    } else {
      if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
      // The next argument is taken as it stands, dashes included, and skipped by the loop. That
      // lets "--volume -5" reach the range message.
      value = argv[++i];
    }
    int number = 0;
    if (row->kind == Kind::Number) number = parse_int(arg, value, row->min, row->max);
    // An empty number was already refused by parse_int, so only paths need this test.
    if (row->kind == Kind::Path && value.empty()) throw UsageError{arg + " needs a file name"};
    row->set(o, value, number);
  }
  // Done after the loop so that the order of arguments does not matter: --out may come before the
  // --play it needs.
  check_combinations(o);
  return o;
}

std::string usage_text(std::string_view program) {
  constexpr std::size_t kHelpColumn = 20;  // where the help lines start, after the indent
  std::string text = "usage: " + std::string(program) + " [options]\n";
  for (const OptionRow& row : kOptions) {
    std::string line = synopsis(row);
    // Pads to the help column but leaves at least one space after a longer synopsis. "--scale N"
    // has 9 characters and gets 11 spaces.
    line.resize(std::max(kHelpColumn, line.size() + 1), ' ');
    text.append("  ").append(line).append(row.help).append("\n");
  }
  return text;
}

namespace {

// Text as troff prints it as typed: hyphens and backslashes escaped, and a line that starts
// with a control character kept from being read as a request.
std::string roff(std::string_view s) {
  std::string out;
  // The \& prints nothing but takes the first place on the line, where a dot or quote would start
  // a request. Only the start of the text is tested, so callers pass one line at a time.
  if (!s.empty() && (s[0] == '.' || s[0] == '\'')) out += "\\&";
  for (char c : s) {
    // A bare hyphen may be typeset as a different character than the minus a shell expects;
    // "--dir" becomes "\-\-dir".
    if (c == '-' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// A help line as a sentence: a capital first and a full stop last.
std::string sentence(std::string_view help) {
  std::string s(help);
  // Compares with plain letter ranges, so the locale has no say; "no sound" becomes "No sound."
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  if (!s.empty() && s.back() != '.') s += '.';
  return s;
}

}  // namespace

// Each row becomes a .TP entry: the line after the request is the tag, and the lines after that
// are its indented text.
std::string manual_options() {
  std::string text;
  for (const OptionRow& row : kOptions) {
    text.append(".TP\n");
    // .BI joins its arguments without a gap, so the space goes inside the quotes: .BI \-\-scale "
    // N" prints the name in bold, a space and N in italics.
    if (row.value.empty())
      text.append(".B ").append(roff(row.name)).append("\n");
    else
      text.append(".BI ").append(roff(row.name)).append(" \" ").append(row.value).append("\"\n");
    // The sentence is made first, so that the capital falls on the help's own first letter and not
    // on an escape put before it.
    text.append(roff(sentence(row.help))).append("\n");
    if (!row.more.empty()) text.append(roff(row.more)).append("\n");
  }
  return text;
}

// Looks at the page line by line and replaces the first line that equals the marker exactly; a
// trailing space would prevent the match.
std::string manual_page(std::string_view page) {
  std::size_t at = 0;
  while (at < page.size()) {
    // The min turns "not found" into the page's end, so a last line without a newline is compared
    // too.
    const std::size_t end = std::min(page.find('\n', at), page.size());
    if (page.substr(at, end - at) == kManualOptionsMarker) {
      std::string out(page.substr(0, at));
      out += manual_options();
      // The marker's own newline is dropped because the inserted text already ends with one.
      if (end < page.size()) out += page.substr(end + 1);
      return out;
    }
    at = end + 1;
  }
  return {};
}

}  // namespace pc
