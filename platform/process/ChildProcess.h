#pragma once
// Starting other programs: a desktop program started and left running (as
// the shell's "open" does), or a tool run to its end.

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace quorvane::platform {

// Starts the program at `path` with `arguments` in a session of its own,
// with standard input from /dev/null, and does not wait for it.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  virtual Status Start(const std::string& path, const std::vector<std::string>& arguments = {}) = 0;
};

class DetachedStarter final : public ProgramStarter {
 public:
  Status Start(const std::string& path, const std::vector<std::string>& arguments = {}) override;
};

// Runs argv[0], looked up on PATH, and waits for it; what it prints on
// stdout is dropped, its stderr is ours. Its exit status, or nothing when
// no such program is installed.
Result<std::optional<int>> RunInstalledTool(const std::vector<std::string>& argv);

}  // namespace quorvane::platform
