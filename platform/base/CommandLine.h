#pragma once
// The suite's command-line conventions, shared by its tools and programs:
// --help and --version, exit codes 0 (success), 1 (failure), 2 (usage), and
// a usage error as one line that names where the help is.

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::platform::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The suite's version, one for every program (the project's version).
std::string_view Version();

// "PROGRAM VERSION\n", what --version prints.
std::string VersionText(std::string_view program);

// The paragraph every --help ends with.
std::string_view ExitStatusText();

bool IsHelp(std::string_view argument);     // --help, -h
bool IsVersion(std::string_view argument);  // --version

// "PROGRAM: PROBLEM (see 'PROGRAM[ COMMAND] --help')\n". Control characters
// in the problem (a quoted argument) become '?', so it stays one line.
std::string UsageErrorLine(std::string_view program, std::string_view problem, std::string_view command = {});

// The hint alone: "see 'PROGRAM[ COMMAND] --help'".
std::string HelpHint(std::string_view program, std::string_view command = {});

// For programs whose own arguments are few: when the only argument is
// --help (-h) or --version, prints `help` (with the exit-status paragraph)
// or the version to stdout and gives the exit code; nothing otherwise.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view program, std::string_view help);

// The command line as the programs compare it: everything after the
// program's name, the words joined by one blank ("//restart", "tesk").
std::string CommandLineAfterProgram(int argc, char** argv);

}  // namespace quorvane::platform::cli
