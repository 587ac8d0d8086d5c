/*
 * Builds the tool's help texts from one table of commands. ToolHelp walks every entry to list each
 * synopsis and summary in aligned columns, then appends the schedule options, the global options
 * and the shared exit-status text. CommandHelp finds one entry by exact name and gives its usage
 * line and details. Only add and update also carry the schedule options list.
 */
#include "tools/wakeward-ctl/CtlHelp.h"

#include <array>

#include "platform/base/CommandLine.h"

namespace quorvane::ctl {
namespace {

// Shared by the tool's help and by the help of add and update, so a schedule option is described
// in one place.
constexpr char kScheduleOptions[] =
    "schedule options:\n"
    "  --description TEXT         what the recording is\n"
    "  --channel MAJOR[.MINOR]    up to 5 and 3 digits\n"
    "  --start \"YYYY-MM-DD HH:MM[:SS]\"  local time (also with T between date and time)\n"
    "  --minutes N                length of the recording\n"
    "  --once | --daily | --weekly DAYS  DAYS: mon,tue,... or 1..7 (1 = Monday) or all\n"
    "  --device NAME  --input N   capture device and its input\n"
    "  --folder PATH              where the recording goes\n"
    "  --after ACTION             standby, hibernate, logoff, shutdown, close-ap or none\n"
    "  --id ID                    (add) the new schedule's ID instead of one from the clock\n"
    "  --enable 0|1\n"
    "An option's value is taken as it is, even when it starts with '-'.\n";

// One entry per command: name is what CommandHelp matches, synopsis and summary make the tool's
// list, and details opens the command's own help; details may be empty, as for add, whose help is
// the options list.
struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view summary;
  std::string_view details;
};

// The array size must equal the number of entries given; this order is the order of the list in
// ToolHelp.
constexpr std::array<Command, 8> kCommands = {{
    {"list", "list", "the schedules",
     "One schedule a line: ID, start, minutes, repeat, channel, description.\n"},
    {"show", "show ID", "one schedule", "Every field of the schedule ID; fails when there is none.\n"},
    {"add", "add OPTIONS", "a new schedule", ""},
    {"update", "update ID OPTIONS", "changes a schedule",
     "Changes the given fields of the schedule ID; fails when there is none.\n"},
    {"delete", "delete ID", "removes a schedule", "Removes the schedule ID; fails when there is none.\n"},
    {"wakeup", "wakeup SECONDS", "wakes the PC that many seconds from now",
     "The service refuses less than a minute.\n"},
    {"sleep-time", "sleep-time get | set CATEGORY SECONDS | cancel", "the action after a recording",
     "get: the pending action and its seconds; set: CATEGORY (standby, hibernate, logoff,\n"
     "shutdown, close-ap, none or 0..5) in SECONDS; cancel: no action.\n"},
    {"events", "events", "prints the service's events until interrupted",
     "One event a line (one JSON object a line with --json) until Ctrl+C or SIGTERM.\n"},
}};

}  // namespace

std::string ToolHelp() {
  std::string text =
      "usage: wakeward-ctl [--json] [--system|--session] COMMAND [ARGS]\n"
      "       wakeward-ctl --help | --version | COMMAND --help\n"
      "The recording schedules of the TeskIrWakeward service over D-Bus.\n"
      "commands:\n";
  for (const Command& command : kCommands) {
    constexpr std::size_t kColumn = 24;
    std::string line = "  " + std::string(command.synopsis);
    // Summaries start at column 24 with at least two spaces before them: "  list" (6 characters)
    // is padded to 24, while "  sleep-time get | set CATEGORY SECONDS | cancel" is longer than 22,
    // so its summary goes on the next line after 24 spaces.
    if (line.size() + 2 > kColumn) {
      line += "\n";
      line.append(kColumn, ' ');
    } else {
      line.resize(kColumn, ' ');
    }
    text += line + std::string(command.summary) + "\n";
  }
  text += kScheduleOptions;
  text +=
      "options (before the command):\n"
      "  --json       output as JSON; a failure is {\"ok\":false,\"error\":WORD,...} on stdout\n"
      "  --system     the system bus only     --session   the session bus only\n"
      "  --help       this text               --version   the version\n";
  text += platform::cli::ExitStatusText();
  return text;
}

std::string CommandHelp(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name != name) continue;
    std::string text = "usage: wakeward-ctl [--json] [--system|--session] " + std::string(command.synopsis) + "\n";
    text += command.details;
    if (name == "add" || name == "update") text += kScheduleOptions;
    text += platform::cli::ExitStatusText();
    return text;
  }
  // Empty text tells the caller no command has this name; the comparison is exact, so "List" also
  // gives empty text.
  return {};
}

}  // namespace quorvane::ctl
