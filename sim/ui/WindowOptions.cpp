/*
 * Reads the window programs' command line in two passes. AnswerWithoutWindow runs before Qt
 * starts: it answers help or the version, rejects a "--socket" with no path, and lets every other
 * word through, since Qt's own options are still present then. ParseWindowOptions runs after Qt
 * has removed those options and rejects anything it does not know. Both follow the rule that the
 * word after "--socket" is a path and never a request. WindowUsage builds the help text that the
 * first pass prints.
 */
#include "sim/ui/WindowOptions.h"

#include "platform/base/CommandLine.h"
#include "platform/capture/SimulatorSocket.h"

namespace quorvane::sim::ui {

namespace {

// Scanning starts at argv[1]. The word after "--socket" is skipped, so "--socket --help" names a
// socket path and does not ask for help. A trailing "--socket" just ends the loop, because i moves
// past argc.
bool Wants(int argc, const char* const* argv, bool (*matches)(std::string_view)) {
  for (int i = 1; i < argc; ++i) {
    if (matches(argv[i])) return true;
    if (std::string_view(argv[i]) == "--socket") ++i;  // a socket path is no request
  }
  return false;
}

}  // namespace

bool WantsHelp(int argc, const char* const* argv) {
  return Wants(argc, argv, [](std::string_view arg) { return platform::cli::IsHelp(arg) || arg == "help"; });
}

bool WantsVersion(int argc, const char* const* argv) {
  return Wants(argc, argv, [](std::string_view arg) { return platform::cli::IsVersion(arg); });
}

std::optional<int> AnswerWithoutWindow(int argc, const char* const* argv, std::string_view command,
                                       std::string_view what, std::ostream& out, std::ostream& err) {
  const std::string program = "q311-sim " + std::string(command);
  // Help is checked before the version, so a command line holding both prints only the usage.
  if (WantsHelp(argc, argv)) {
    out << WindowUsage(command, what);
    return platform::cli::kExitSuccess;
  }
  if (WantsVersion(argc, argv)) {
    out << platform::cli::VersionText(program);
    return platform::cli::kExitSuccess;
  }
  // Qt takes its own options (-platform, -style...) out of the command line
  // later; they are no usage error here.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--socket") {
      // A path that is present but empty counts as missing. ParseWindowOptions makes the same
      // test, so the two passes agree.
      if (i + 1 >= argc || *argv[i + 1] == '\0') {
        err << platform::cli::UsageErrorLine("q311-sim", "--socket needs a path", command);
        return platform::cli::kExitUsage;
      }
      ++i;
    }
  }
  return std::nullopt;
}

platform::Result<WindowOptions> ParseWindowOptions(int argc, const char* const* argv) {
  WindowOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (platform::cli::IsHelp(arg) || arg == "help") {
      options.help = true;
    } else if (platform::cli::IsVersion(arg)) {
      options.version = true;
    } else if (arg == "--socket") {
      if (i + 1 >= argc || *argv[i + 1] == '\0') return platform::MakeError("--socket needs a path");
      // A later "--socket" overrides an earlier one, so the last path given wins.
      options.socket = argv[++i];
    } else if (arg.starts_with("--socket=") && arg.size() > 9) {
      options.socket = arg.substr(9);
    } else {
      return platform::MakeError("unexpected argument \"" + arg + "\"");
    }
  }
  // The usual path is filled in only when no socket was given by either spelling.
  if (options.socket.empty()) options.socket = platform::SimulatorSocketPath();
  return options;
}

std::string WindowUsage(std::string_view command, std::string_view what) {
  std::string text = "Usage: q311-sim [--socket PATH] ";
  text += command;
  text += "\n\n";
  text += what;
  text +=
      "\n\nIt talks to the running simulator (\"q311-sim serve\") on PATH, else\n"
      "$QUORVANE_SIM_SOCKET, else $XDG_RUNTIME_DIR/quorvane/q311-sim.sock, else\n"
      "/tmp/quorvane-<uid>/q311-sim.sock, and waits for one to start when none runs.\n";
  text += "--version prints the version.\n";
  text += platform::cli::ExitStatusText();
  return text;
}

}  // namespace quorvane::sim::ui
