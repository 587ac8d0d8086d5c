/*
 * Parses the q311-sim command line and carries it out. Tool options (--socket, --help, --version)
 * must come before the command word, and every argument after it belongs to the command. "serve"
 * runs the daemon in this process, "teach" writes a key file locally, and "remote" and "tv"
 * replace this process with a window program. Every other command becomes one request line sent
 * over the simulator socket, and the reply words are printed. The kCommands table feeds both the
 * tool help and each command's usage, and a command name is known only if it appears there.
 */
#include "sim/SimCli.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/base/CommandLine.h"
#include "platform/capture/SimulatorProtocol.h"
#include "platform/capture/SimulatorSocket.h"
#include "platform/paths/ExecutablePath.h"
#include "platform/paths/PathJoin.h"
#include "sim/CommandHandler.h"
#include "sim/SimServer.h"
#include "sim/SimulatedHardware.h"
#include "sim/StatusWire.h"
#include "sim/TeachCommand.h"

namespace quorvane::sim {
namespace {

namespace wire = platform::simwire;

// One help entry: the word CommandUsage matches, the synopsis shown in the left column, and the
// description.
struct CommandHelp {
  std::string_view name;
  std::string_view synopsis;
  std::string_view text;  // its lines, without indentation
};

// The tool help lists commands in this order. RunSimCli rejects as unknown any command missing
// here, even one a branch below would handle.
constexpr CommandHelp kCommands[] = {
    {"serve", "serve [--seed N]",
     "Run the simulator in the foreground until it is\n"
     "stopped (Ctrl+C, SIGTERM or \"q311-sim stop\").\n"
     "N seeds the remote's timing jitter.\n"},
    {"press", "press [--at WHERE] KEY",
     "Press a key of the remote. WHERE is both (the\n"
     "default: the remote points at the box and the\n"
     "capture device's IR sensor), sensor (only the\n"
     "sensor, which takes the code while it is\n"
     "learning) or box.\n"
     "Keys: 0-9 OK POWER PLUS100 DOT MENU EXIT GUIDE\n"
     "INFO MUTE (also ENTER, +100 and .).\n"},
    {"teach", "teach FILE",
     "Write a key file with this remote's keys in\n"
     "their key positions (0-9, OK, POWER, PLUS100,\n"
     "DOT), as learning them one by one would.\n"},
    {"status", "status",
     "Show the box (power, channel, the number being\n"
     "typed, settings), the capture device (selected\n"
     "input, signal, occupied, sensor) and the keys the\n"
     "box received, with their times.\n"},
    {"remote", "remote",
     "Open the remote control as a window; its keys\n"
     "press as \"press\" does (on a desktop).\n"},
    {"tv", "tv",
     "Open a TV window showing what the capture device\n"
     "sees: the box's picture with its channel, \"no\n"
     "signal\" when the box is off or on another input,\n"
     "and whether the device is occupied.\n"},
    {"occupy", "occupy on|off",
     "Mark the capture device as held by another\n"
     "capture application, or free it.\n"},
    {"configure", "configure SETTING=VALUE...",
     "Change settings, all or none of them:\n"
     "  digits=2|3|4    digits of a full channel number\n"
     "                  (a full number tunes at once)\n"
     "  ok=0|1          OK/Enter needed after a shorter\n"
     "                  number; without OK the box drops\n"
     "                  it after the pause\n"
     "  hundred=0|1     the box has a +100 key\n"
     "  decimal=0|1     channels like 13.2 with the dot key\n"
     "  commit-ms=N     pause after which a typed number\n"
     "                  is settled (default 2000)\n"
     "  min-gap-ms=N    keys closer than this to the\n"
     "                  previous key are missed (default 150)\n"
     "  boot-ms=N       start-up time after power on,\n"
     "                  without picture (default 0)\n"
     "  input=1..4      capture input the box is wired to\n"
     "  power=on|off    switch the box directly\n"
     "  channel=N[.M]   tune the box directly\n"},
    {"reset", "reset",
     "Back to the start: default settings, box off on\n"
     "channel 1, input 1, device free, log empty.\n"},
    {"stop", "stop", "End the running simulator.\n"},
    {"help", "help, --help", "Show this text; \"q311-sim COMMAND --help\" one command's.\n"},
};

// Appended to the tool help and to every command usage, before the exit status text.
constexpr const char* kSocketAndExit =
    "\nThe socket is PATH, else $QUORVANE_SIM_SOCKET, else\n"
    "$XDG_RUNTIME_DIR/quorvane/q311-sim.sock, else /tmp/quorvane-<uid>/q311-sim.sock.\n";

// `text` with each line indented by `indent` spaces.
std::string Indented(std::string_view text, std::size_t indent) {
  // Every line, including a last one with no newline, gets the indentation and a newline, so
  // "a\nb" with indent 2 becomes "  a\n  b\n". A trailing newline adds no blank line, because the
  // loop stops once the text is empty.
  std::string out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out.append(indent, ' ');
    out += text.substr(0, end);
    out += '\n';
    // With no newline left, substr already took the rest; remove_prefix(npos + 1) must not run.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

std::string ToolHelp() {
  // The column where every description starts.
  constexpr std::size_t kColumn = 26;
  std::string text =
      "Usage: q311-sim [--socket PATH] COMMAND [ARGUMENTS]\n"
      "       q311-sim --help | --version | COMMAND --help\n\n"
      "The simulated Q311 USB capture device, the set-top box wired to it and the\n"
      "box's remote control.\n\nCommands:\n";
  for (const CommandHelp& command : kCommands) {
    std::string head = "  " + std::string(command.synopsis);
    std::string body = Indented(command.text, kColumn);
    // The synopsis shares the first description line only when two spaces still fit before the
    // column. "  press [--at WHERE] KEY" is 24 characters, so it is padded to 26. "  configure
    // SETTING=VALUE..." is 28 characters, so its description starts on the next line.
    if (head.size() + 2 <= kColumn) {
      head.resize(kColumn, ' ');
      // Indented starts the body with exactly kColumn spaces, so this drops only the first line's
      // indentation.
      text += head + body.substr(kColumn);
    } else {
      text += head + "\n" + body;
    }
  }
  return text + kSocketAndExit + std::string(platform::cli::ExitStatusText());
}

// Empty when there is no such command.
std::string CommandUsage(std::string_view name) {
  for (const CommandHelp& command : kCommands) {
    // "help" is skipped, so CommandUsage("help") is empty; RunSimCli answers "help" before it
    // asks.
    if (command.name != name || name == "help") continue;
    return "Usage: q311-sim [--socket PATH] " + std::string(command.synopsis) + "\n\n" + std::string(command.text) +
           kSocketAndExit + std::string(platform::cli::ExitStatusText());
  }
  return {};
}

std::string FormatSeconds(long ms) {
  char text[32];
  // For example, 1234 ms prints as "1.234" and 5 ms as "0.005".
  std::snprintf(text, sizeof(text), "%ld.%03ld", ms / 1000, ms % 1000);
  return text;
}

void PrintStatus(const HardwareStatus& s, std::ostream& out) {
  out << "box:       ";
  if (!s.power) {
    out << "off (channel " << s.channel << " when switched on)\n";
  } else {
    out << "on, channel " << s.channel << (s.starting ? " (starting)" : "") << "\n";
  }
  if (!s.entry.empty()) out << "typing:    " << s.entry << "\n";
  out << "settings: ";
  for (const std::string& field : BoxConfigFields(s.config)) out << " " << field;
  out << "\n";
  out << "capture:   input " << s.selected_input << " selected, box on input " << s.config.input << ", "
      << (s.signal ? "signal locked" : "no signal") << "\n";
  out << "occupied:  " << (s.occupied ? "yes" : "no") << "\n";
  out << "sensor:    ";
  switch (s.sensor) {
    case SensorState::kIdle: out << "idle\n"; break;
    case SensorState::kWaiting: out << "waiting for a key press\n"; break;
    case SensorState::kHolding: out << "holding the code of key " << s.held_key << "\n"; break;
  }
  out << "received:\n";
  if (s.received.empty()) out << "  (nothing)\n";
  // -1 marks the first line, which has no gap column. A key at 1.000 s followed by one at 1.150 s
  // shows "+0.150s" on the second line.
  long previous = -1;
  for (const auto& line : s.received) {
    char head[64];
    const std::string gap = previous < 0 ? "" : "+" + FormatSeconds(line.at_ms - previous) + "s";
    // Times are right-aligned in 10 columns and the key name left-aligned in 8; snprintf cuts the
    // head at 63 characters.
    std::snprintf(head, sizeof(head), "  %10ss %10s  %-8s ", FormatSeconds(line.at_ms).c_str(), gap.c_str(),
                  line.key.c_str());
    out << head << line.effect << "\n";
    previous = line.at_ms;
  }
}

int Serve(const std::string& socket, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Without --seed the jitter seed differs from run to run.
  std::uint32_t seed = std::random_device{}();
  for (std::size_t i = 0; i < args.size(); ++i) {
    // "--seed" given as the last argument has no value and falls through to "unexpected argument".
    if (args[i] == "--seed" && i + 1 < args.size()) {
      const std::string& text = args[++i];
      // The whole text must parse as a uint32_t: "12x", a sign or an out-of-range value is a usage
      // error.
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
      if (ec != std::errc() || end != text.data() + text.size()) {
        err << platform::cli::UsageErrorLine("q311-sim", "--seed " + text + ": expected a whole number", "serve");
        return platform::cli::kExitUsage;
      }
    } else {
      err << platform::cli::UsageErrorLine("q311-sim", "unexpected argument \"" + args[i] + "\"", "serve");
      return platform::cli::kExitUsage;
    }
  }
  // The socket is bound before the hardware is built, so a refused Listen leaves nothing to tear
  // down.
  auto server = SimServer::Listen(socket);
  if (!server.ok()) {
    err << "q311-sim: " << server.error().message << "\n";
    return 1;
  }
  SimulatedHardware hardware(platform::RealClock(), seed);
  CommandHandler handler(hardware);
  // std::endl flushes, so a script reading standard output sees the line as soon as requests are
  // taken.
  auto ready = [&] { out << "q311-sim: serving on " << socket << std::endl; };
  // Blocks until the server stops.
  if (auto s = server->Run(handler, ready); !s) {
    err << "q311-sim: " << s.error().message << "\n";
    return 1;
  }
  return 0;
}

// The windows are Qt programs of their own beside this one (so that the
// daemon and this front end link no Qt); this process becomes the window.
int OpenWindow(const std::string& command, const std::string& socket, const std::vector<std::string>& args,
               std::ostream& out, std::ostream& err) {
  // The window program is looked for beside this executable, named q311-sim-<command>.
  auto folder = platform::ExecutableFolder();
  if (!folder.ok()) {
    err << "q311-sim: " << folder.error().message << "\n";
    return 1;
  }
  const std::string program = platform::JoinPath(*folder, "q311-sim-" + command);
  // The resolved socket is passed explicitly so the window talks to the same daemon. The command's
  // own arguments follow unchanged, --help included, since the help scan skips these commands.
  std::vector<std::string> words = {program, "--socket", socket};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // execv needs non-const char pointers. They point into `words`, which is not changed again and
  // outlives the call.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Anything still buffered would be lost once execv replaces the process image.
  out.flush();
  err.flush();
  ::execv(program.c_str(), argv.data());
  // Reached only when execv failed; errno says why.
  err << "q311-sim: cannot start the " << command << " window " << program << ": " << std::strerror(errno) << "\n";
  return 1;
}

// Sends one request; prints the daemon's refusal or the failure to reach it.
platform::Result<std::vector<std::string>> Ask(const std::string& socket, const std::string& request) {
  // Any failure to connect is reported as "no simulator is running". A reply with ok unset returns
  // the daemon's own error text.
  auto connection = platform::SimulatorConnection::Connect(socket);
  if (!connection.ok()) {
    return platform::MakeError("no simulator is running on " + socket + " (start one with \"q311-sim serve\")");
  }
  auto line = connection->Exchange(request);
  if (!line.ok()) return line.error();
  auto reply = wire::ParseReply(*line);
  if (!reply.ok()) return reply.error();
  if (!reply->ok) return platform::MakeError(reply->error);
  return std::move(reply->words);
}

}  // namespace

int RunSimCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  namespace cli = platform::cli;
  // Prints the usage error line, naming the command when one is given, and returns the usage exit
  // status.
  const auto usageError = [&](const std::string& problem, std::string_view command = {}) {
    err << cli::UsageErrorLine("q311-sim", problem, command);
    return cli::kExitUsage;
  };
  std::string socket;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // The tool's options go before the command; the rest is the command's.
    if (!args.empty()) {
      args.push_back(arg);
    } else if (arg == "--socket") {
      if (i + 1 >= argc) return usageError("--socket needs a path");
      socket = argv[++i];
    } else if (arg.starts_with("--socket=")) {
      socket = arg.substr(9);
    } else if (cli::IsHelp(arg)) {
      out << ToolHelp();
      return cli::kExitSuccess;
    } else if (cli::IsVersion(arg)) {
      out << cli::VersionText("q311-sim");
      return cli::kExitSuccess;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usageError("unknown option " + arg);
    } else {
      args.push_back(arg);
    }
  }
  if (args.empty()) return usageError("no command given");
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "help") {
    out << ToolHelp();
    return cli::kExitSuccess;
  }
  // The usage text doubles as the known-command check.
  const std::string commandUsage = CommandUsage(command);
  if (commandUsage.empty()) return usageError("unknown command \"" + command + "\"");
  // The windows explain themselves (their help says more).
  for (const std::string& arg : args) {
    // "--" ends the scan, so an argument after it is never taken as help. A --help before it wins
    // over other argument errors, as in "press --at box --help".
    if (arg == "--" || command == "remote" || command == "tv") break;
    if (cli::IsHelp(arg)) {
      out << commandUsage;
      return cli::kExitSuccess;
    }
  }
  // Only now is the default socket path needed; an empty --socket= value lands here too.
  if (socket.empty()) socket = platform::SimulatorSocketPath();
  if (command == "serve") return Serve(socket, args, out, err);
  if (command == "teach") {
    // One leading "--" is dropped, so "teach -- --help" writes a file named "--help".
    if (!args.empty() && args[0] == "--") args.erase(args.begin());
    if (args.size() != 1) return usageError("teach takes the key file to write", command);
    // Teach writes the file itself and needs no socket.
    return RunTeach(args[0], out, err);
  }
  if (command == "remote" || command == "tv") return OpenWindow(command, socket, args, out, err);

  auto fail = [&](const std::string& message) {
    err << "q311-sim: " << message << "\n";
    return cli::kExitFailure;
  };
  auto usage = [&](const std::string& message) { return usageError(message, command); };

  std::string request;
  if (command == "press") {
    std::string where = "both";
    std::vector<std::string> keys;
    // "--at" may come before or after the key. Its value is not checked here; the daemon judges
    // it.
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "--at") {
        if (i + 1 >= args.size()) return usage("--at needs sensor, box or both");
        where = args[++i];
      } else if (args[i].starts_with("--at=")) {
        where = args[i].substr(5);
      } else {
        keys.push_back(args[i]);
      }
    }
    if (keys.size() != 1) return usage("press takes one key");
    request = "PRESS " + wire::EscapeWord(keys[0]) + " " + wire::EscapeWord(where);
  } else if (command == "status") {
    if (!args.empty()) return usage("status takes no arguments");
    request = "STATUS";
  } else if (command == "occupy") {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return usage("occupy takes on or off");
    request = "OCCUPY " + args[0];
  } else if (command == "configure") {
    if (args.empty()) return usage("configure needs at least one SETTING=VALUE");
    request = "CONFIGURE";
    for (const std::string& a : args) {
      // Only the shape is checked: an "=" and a non-empty name, while the value may be empty. The
      // daemon validates the settings and applies them.
      if (a.find('=') == std::string::npos || a.front() == '=') return usage("\"" + a + "\" is not SETTING=VALUE");
      request += " " + wire::EscapeWord(a);
    }
  } else if (command == "reset") {
    if (!args.empty()) return usage("reset takes no arguments");
    request = "RESET";
  } else {
    if (!args.empty()) return usage("stop takes no arguments");
    request = "STOP";
  }

  auto words = Ask(socket, request);
  // A connection failure and a daemon refusal both end with kExitFailure.
  if (!words.ok()) return fail(words.error().message);

  if (command == "press") {
    // Echoes the key name the daemon reports, or "?" when the reply has none.
    out << "pressed " << wire::FindField(*words, "key").value_or("?");
    if (wire::FindField(*words, "caught").value_or("0") == "1") out << " (the sensor took the code)";
    out << "\n";
  } else if (command == "status") {
    auto status = ParseStatusFields(*words);
    if (!status.ok()) return fail(status.error().message);
    PrintStatus(*status, out);
  } else if (command == "configure") {
    out << "settings:";
    for (const std::string& w : *words) out << " " << w;
    out << "\n";
  } else if (command == "occupy") {
    // Printed from the argument, since the reply carries nothing needed here.
    out << "device " << (args[0] == "on" ? "occupied" : "free") << "\n";
  } else if (command == "reset") {
    out << "simulator reset\n";
  } else if (command == "stop") {
    out << "simulator stopped\n";
  }
  return 0;
}

}  // namespace quorvane::sim
