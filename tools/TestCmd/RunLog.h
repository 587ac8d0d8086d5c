#pragma once
// TestCmd's progress lines: each goes to the program's output and to the
// log beside the recording, stamped with the local wall time.

#include <mutex>
#include <ostream>
#include <string>

#include "platform/base/Result.h"
#include "platform/clock/Clock.h"
#include "platform/files/UniqueFd.h"

namespace quorvane::tools::testcmd {

class RunLog {
 public:
  RunLog(platform::Clock& clock, std::ostream& out) : clock_(clock), out_(out) {}

  // Creates (or empties) the log file; lines before it go to the output only.
  platform::Status OpenFile(const std::string& path);
  // Any thread.
  void Line(const std::string& text);

 private:
  std::string Stamp() const;

  platform::Clock& clock_;
  std::ostream& out_;
  std::mutex mutex_;
  platform::UniqueFd file_;
  std::string path_;
};

}  // namespace quorvane::tools::testcmd
