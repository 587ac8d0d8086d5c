#pragma once
// TestCmd, the recording program the service starts: it takes the
// service's command line (RecordingCommandLine.h), records from the
// capture device (V4L2 picture and ALSA sound, or the simulator's picture
// of the set-top box) into <folder>/<name>.ts, <name>-2.ts, ... as MPEG-2
// video and MPEG-1 Layer II sound in MPEG-TS, for -limit seconds or until
// stopped, and logs its arguments, progress and any error to `out` and to
// <folder>/<name>.log.
//
// Switches for tests and benchmarks, never given by the service:
//   --test-pattern   record FFmpeg's test pattern instead of a device
//   --no-pacing      make generated pictures as fast as the encoder takes
//                    them instead of in real time
//
// Exit codes: 0 recorded (to the limit or until stopped); 1 the folder,
// the log or the recording could not be written; 2 the command line is
// malformed (the reason and the usage go to `err`); 3 the capture device
// is missing, busy or failed.

#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/clock/Clock.h"
#include "tools/TestCmd/Pacer.h"
#include "tools/TestCmd/RecordingCommandLine.h"
#include "tools/TestCmd/RecordingSource.h"
#include "tools/TestCmd/RunLog.h"

namespace quorvane::tools::testcmd {

inline constexpr int kExitRecorded = 0;
inline constexpr int kExitWriteFailed = 1;
inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitDeviceFailed = 3;

struct TestSwitches {
  bool testPattern = false;
  bool noPacing = false;
};

// Takes the test switches out of `args`; fails on an unknown "--" switch.
platform::Result<TestSwitches> TakeTestSwitches(std::vector<std::string>& args);

class TestCmdProgram {
 public:
  TestCmdProgram(platform::Clock& clock, std::ostream& out, std::ostream& err);
  TestCmdProgram(const TestCmdProgram&) = delete;
  TestCmdProgram& operator=(const TestCmdProgram&) = delete;

  // `args` from argv[0] on. Run once per program.
  int Run(std::vector<std::string> args);
  // Any thread: ends the recording cleanly (SIGTERM). `reason` is logged.
  void Stop(const std::string& reason);

 private:
  platform::Result<std::unique_ptr<RecordingSource>> OpenSource(const RecordingOptions& options,
                                                                const TestSwitches& switches, RunLog& log);

  platform::Clock& clock_;
  std::ostream& out_;
  std::ostream& err_;
  // Created by Run once it knows whether to pace; Stop before then is kept.
  std::mutex mutex_;
  std::unique_ptr<Pacer> pacer_;
  bool stopAsked_ = false;
  std::string stopReason_;
};

}  // namespace quorvane::tools::testcmd
