#pragma once
// The command line of the simulator's windows (q311-sim-remote,
// q311-sim-tv): "--socket PATH" and "--help", nothing else.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace quorvane::sim::ui {

struct WindowOptions {
  bool help = false;
  bool version = false;
  std::string socket;  // the daemon's socket; the usual place when not given
};

// argv[0] is the program. Qt's own options must have been taken out
// already, except when only asking whether help is wanted.
platform::Result<WindowOptions> ParseWindowOptions(int argc, const char* const* argv);

// True when the command line asks for help; decided before Qt needs a display.
bool WantsHelp(int argc, const char* const* argv);
// The same for the version.
bool WantsVersion(int argc, const char* const* argv);

// What a window's main does before Qt: help or the version on `out` (0), or
// a usage error on `err` (2); nothing (nullopt) when the window is wanted.
// `command` is "remote" or "tv".
std::optional<int> AnswerWithoutWindow(int argc, const char* const* argv, std::string_view command,
                                       std::string_view what, std::ostream& out, std::ostream& err);

// The help text of "q311-sim <command>" for the window `command`
// ("remote" or "tv"), `what` saying what it opens.
std::string WindowUsage(std::string_view command, std::string_view what);

}  // namespace quorvane::sim::ui
