#include "sim/ui/WindowOptions.h"

#include "platform/capture/SimulatorSocket.h"

namespace quorvane::sim::ui {

bool WantsHelp(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "help") return true;
    if (arg == "--socket") ++i;  // a socket path is no request for help
  }
  return false;
}

platform::Result<WindowOptions> ParseWindowOptions(int argc, const char* const* argv) {
  WindowOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "help") {
      options.help = true;
    } else if (arg == "--socket") {
      if (i + 1 >= argc || *argv[i + 1] == '\0') return platform::MakeError("--socket needs a path");
      options.socket = argv[++i];
    } else if (arg.starts_with("--socket=") && arg.size() > 9) {
      options.socket = arg.substr(9);
    } else {
      return platform::MakeError("unexpected argument \"" + arg + "\" (see --help)");
    }
  }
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
  return text;
}

}  // namespace quorvane::sim::ui
