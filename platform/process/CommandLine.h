#pragma once
// The command line as the programs compare it: everything after the
// program's name, the words joined by one blank ("//restart", "tesk").

#include <string>

namespace quorvane::platform {

std::string CommandLineAfterProgram(int argc, char** argv);

}  // namespace quorvane::platform
