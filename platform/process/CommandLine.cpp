/*
 * Joins argv[1] to argv[argc-1] with single spaces, so {"prog", "a", "b"} gives "a b". It stops
 * early at a null entry and adds no quoting.
 */
#include "platform/process/CommandLine.h"

namespace quorvane::platform {

std::string CommandLineAfterProgram(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace quorvane::platform
