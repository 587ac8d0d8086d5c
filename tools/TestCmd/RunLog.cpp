#include "tools/TestCmd/RunLog.h"

#include <time.h>

#include <cstdio>

#include "tools/TestCmd/RecordingFiles.h"

namespace quorvane::tools::testcmd {

platform::Status RunLog::OpenFile(const std::string& path) {
  auto fd = CreateRecordingFile(path);
  if (!fd) return fd.error();
  std::lock_guard<std::mutex> lock(mutex_);
  file_ = std::move(*fd);
  path_ = path;
  return platform::Status::Ok();
}

void RunLog::Line(const std::string& text) {
  const std::string line = Stamp() + " " + text + "\n";
  std::lock_guard<std::mutex> lock(mutex_);
  out_ << line << std::flush;
  // A log that cannot be written (a full disk) must not end the recording;
  // the same line still reaches the output.
  if (file_.Valid()) (void)WriteAll(file_.Get(), line.data(), line.size(), path_);
}

std::string RunLog::Stamp() const {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(clock_.Wall());
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace quorvane::tools::testcmd
