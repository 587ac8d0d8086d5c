/*
 * Implements the suite's shared command-line conventions: fixed texts for --version and the
 * exit-status paragraph, recognisers for the help and version flags, and one-line usage errors
 * that point to the help. AnswerHelpOrVersion ties these together for programs with few arguments,
 * printing to stdout and returning the success code.
 */
#include "platform/base/CommandLine.h"

#include <cstdio>

#ifndef QUORVANE_VERSION
#error "QUORVANE_VERSION comes from the build (the project's version)"
#endif

namespace quorvane::platform::cli {

// The text comes from QUORVANE_VERSION, which the build must define or compilation stops.
std::string_view Version() { return QUORVANE_VERSION; }

std::string VersionText(std::string_view program) {
  return std::string(program) + " " + std::string(Version()) + "\n";
}

std::string_view ExitStatusText() {
  return "Exit status: 0 on success, 1 on failure, 2 on a usage error.\n";
}

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

bool IsVersion(std::string_view argument) { return argument == "--version"; }

std::string HelpHint(std::string_view program, std::string_view command) {
  std::string hint = "see '" + std::string(program);
  if (!command.empty()) hint += " " + std::string(command);
  return hint + " --help'";
}

std::string UsageErrorLine(std::string_view program, std::string_view problem, std::string_view command) {
  std::string line = std::string(program) + ": ";
  for (char c : problem) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x20 and 0x7F become '?', so "bad\nname" prints as "bad?name"; bytes from 0x80
    // up pass through, which keeps UTF-8 intact.
    line += (byte < 0x20 || byte == 0x7F) ? '?' : c;
  }
  return line + " (" + HelpHint(program, command) + ")\n";
}

std::string CommandLineAfterProgram(int argc, char** argv) {
  std::string line;
  // Stops early at a null entry, so a short argv is never read past its end.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view program, std::string_view help) {
  // Answers only when there is exactly one argument; "prog --help extra" falls through to the
  // program's own parsing.
  if (argc != 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view argument = argv[1];
  if (IsVersion(argument)) {
    std::fputs(VersionText(program).c_str(), stdout);
    return kExitSuccess;
  }
  if (!IsHelp(argument)) return std::nullopt;
  // Written with fwrite and an explicit size, since a string_view need not end in a null.
  std::fwrite(help.data(), 1, help.size(), stdout);
  std::fputs(std::string(ExitStatusText()).c_str(), stdout);
  return kExitSuccess;
}

}  // namespace quorvane::platform::cli
