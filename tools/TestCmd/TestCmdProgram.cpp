/*
 * Runs one recording from the command line through to an exit code. It strips the test switches,
 * parses the rest, creates the folder and log, derives encoder settings and opens a source: the
 * test pattern, the simulator or a V4L2 device, whichever the device finder selects. It then pulls
 * frames from the source into a TsRecorder until the picture limit, a stop, the source's end or an
 * error. The Pacer is shared with Stop, which may run on another thread, through mutex_; each
 * failure stage maps to its own exit code, and failed recordings are abandoned.
 */
#include "tools/TestCmd/TestCmdProgram.h"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/capture/V4l2DeviceSource.h"
#include "tools/TestCmd/AvHandles.h"
#include "tools/TestCmd/DeviceSources.h"
#include "tools/TestCmd/EncodingSettings.h"
#include "tools/TestCmd/RecordingFiles.h"
#include "tools/TestCmd/SimulatorSource.h"
#include "tools/TestCmd/TsRecorder.h"

namespace quorvane::tools::testcmd {

namespace {

using platform::MakeError;
using platform::Result;

// A device that keeps delivering less than real time must still end.
constexpr std::chrono::seconds kDeviceOvertime{30};
// A progress line is logged each time another 60 s of pictures has been recorded.
constexpr std::chrono::seconds kProgressEvery{60};

std::string Seconds(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld s", static_cast<long long>(duration.count() / 1000),
                static_cast<long long>(duration.count() % 1000));
  return text;
}

// For example, 25/1 gives "25.00" and 30000/1001 gives "29.97".
std::string FrameRateText(AVRational rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", av_q2d(rate));
  return text;
}

// Truncates; for example, 191999 bps gives "191 kbit/s".
std::string Kbps(std::int64_t bps) { return std::to_string(bps / 1000) + " kbit/s"; }

}  // namespace

// `args` is replaced only on success. Element 0 is always kept, and any other argument beginning
// with "--" must be one of the two switches. Arguments with a single dash or none pass through to
// the command-line parser, and a switch given twice just sets its flag again.
Result<TestSwitches> TakeTestSwitches(std::vector<std::string>& args) {
  TestSwitches switches;
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (i == 0 || arg.rfind("--", 0) != 0) {
      kept.push_back(arg);
    } else if (arg == "--test-pattern") {
      switches.testPattern = true;
    } else if (arg == "--no-pacing") {
      switches.noPacing = true;
    } else {
      return MakeError("unknown switch " + arg);
    }
  }
  args = std::move(kept);
  return switches;
}

TestCmdProgram::TestCmdProgram(platform::Clock& clock, std::ostream& out, std::ostream& err)
    : clock_(clock), out_(out), err_(err) {}

// Only the first reason is kept. If Run has not yet created the pacer, stopAsked_ makes Run stop
// it as soon as it exists.
void TestCmdProgram::Stop(const std::string& reason) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!stopAsked_) stopReason_ = reason;
  stopAsked_ = true;
  if (pacer_) pacer_->Stop();
}

Result<std::unique_ptr<RecordingSource>> TestCmdProgram::OpenSource(const RecordingOptions& options,
                                                                    const TestSwitches& switches, RunLog& log) {
  const auto logLine = [&log](const std::string& line) { log.Line(line); };
  // The test pattern skips the device search entirely.
  if (switches.testPattern) {
    auto pattern = TestPatternSource::Open();
    if (!pattern) return pattern.error();
    return std::unique_ptr<RecordingSource>(std::move(*pattern));
  }
  // The service tuned the box through the first Q311 device it found; the
  // recording takes the same.
  platform::CaptureDeviceFinder finder;
  const std::vector<std::string> devices = finder.Enumerate();
  // Fails when nothing is listed, when selecting the first entry does not return 0, or when no
  // filter results.
  if (devices.empty() || finder.Select(1) != 0 || finder.Filter() == nullptr) {
    return MakeError("no capture device found: no Q311 video device, and no simulator answers on " +
                     platform::SimulatorSocketPath());
  }
  const platform::CaptureDevice& device = finder.Filter()->device;
  if (device.backend == platform::CaptureBackend::kSimulator) {
    // For a simulator device, the location is the daemon's socket path.
    auto simulated = SimulatorSource::Open(device.simulator, device.location, options.videoInput, options.name,
                                           clock_, logLine);
    if (!simulated) return simulated.error();
    return std::unique_ptr<RecordingSource>(std::move(*simulated));
  }
  auto captured = V4l2Source::Open(device.location, options.videoInput, platform::V4l2DeviceSource::DefaultSysfsRoot(),
                                   clock_, logLine);
  if (!captured) return captured.error();
  return std::unique_ptr<RecordingSource>(std::move(*captured));
}

int TestCmdProgram::Run(std::vector<std::string> args) {
  // A copy taken before the switches are removed, so the log and the usage error show every
  // argument as given.
  const std::vector<std::string> given = args;
  Result<TestSwitches> switches = TakeTestSwitches(args);
  // A switch error is carried into `parsed`, so it is reported like any malformed command line,
  // with exit code 2.
  const Result<RecordingOptions> parsed =
      switches ? ParseRecordingCommandLine(args) : Result<RecordingOptions>(switches.error());
  if (!parsed) {
    err_ << "TestCmd: " << parsed.error().message << "\n";
    for (std::size_t i = 0; i < given.size(); ++i) err_ << "  argument " << i << ": " << given[i] << "\n";
    err_ << RecordingUsage() << std::flush;
    return kExitBadCommandLine;
  }
  const RecordingOptions& options = *parsed;

  std::error_code error;
  // The error_code overload reports failures instead of throwing; an existing folder is not an
  // error.
  std::filesystem::create_directories(options.folder, error);
  if (error) {
    err_ << "TestCmd: cannot create the folder " << options.folder << ": " << error.message() << "\n" << std::flush;
    return kExitWriteFailed;
  }
  // Errors before this point can only go to err_; from here on they also reach the log file.
  RunLog log(clock_, out_);
  if (platform::Status opened = log.OpenFile(LogPath(options.folder, options.name)); !opened) {
    err_ << "TestCmd: " << opened.error().message << "\n" << std::flush;
    return kExitWriteFailed;
  }

  log.Line("TestCmd started with " + std::to_string(given.size()) + " argument(s)");
  for (std::size_t i = 0; i < given.size(); ++i) log.Line("argument " + std::to_string(i) + ": " + given[i]);
  log.Line("recording \"" + options.name + "\" to " + options.folder + " for " +
           std::to_string(options.limitSeconds) + " s at " + std::to_string(options.videoKbps) + " kbit/s (" +
           (options.constantBitRate ? "constant" : "variable") + " bit rate, video input " +
           std::to_string(options.videoInput) + ", audio format " + std::to_string(options.audioFormat) +
           ", audio bit rate code " + std::to_string(options.audioBitRateIndex) + ")");
  log.Line(options.splitBytes > 0 ? "new piece at the first key picture after " + std::to_string(options.splitBytes) +
                                        " bytes"
                                  : "single piece");

  // Logs the message, repeats it on err_ and returns the given exit code, so each failure site is
  // a single return.
  const auto fail = [&](const std::string& message, int status) {
    log.Line("recording failed: " + message);
    err_ << "TestCmd: " << message << "\n" << std::flush;
    return status;
  };

  RecorderSettings settings;
  settings.folder = options.folder;
  settings.name = options.name;
  settings.splitBytes = options.splitBytes;
  settings.videoRate = VideoRateFor(options.videoKbps, options.constantBitRate);
  // The rate was moved into the encoder's range; the log records the rate actually used.
  if (settings.videoRate.adjusted) {
    log.Line("video bit rate " + std::to_string(options.videoKbps) + " kbit/s is outside " +
             std::to_string(kMinEncodedVideoKbps) + " to " + std::to_string(kMaxEncodedVideoKbps) + " kbit/s: recording at " +
             Kbps(settings.videoRate.averageBps));
  }
  if (const auto kbps = AudioKbpsForCode(options.audioBitRateIndex)) {
    settings.audioKbps = *kbps;
  } else {
    // An unknown code does not fail the run; it falls back to the default rate.
    settings.audioKbps = kDefaultAudioKbps;
    log.Line("audio bit rate code " + std::to_string(options.audioBitRateIndex) + " is no code: recording at " +
             std::to_string(kDefaultAudioKbps) + " kbit/s");
  }
  // Captures the log by reference; the recorder and the log both live until Run returns.
  settings.onPiece = [&log](const std::string& path) { log.Line("writing " + path); };

  // `switches` holds a value here, because a failed TakeTestSwitches makes `parsed` fail and Run
  // return above.
  Result<std::unique_ptr<RecordingSource>> opened = OpenSource(options, *switches, log);
  if (!opened) return fail(opened.error().message, kExitDeviceFailed);
  RecordingSource& source = **opened;
  // The encoder's size and frame rate come from the source.
  settings.picture = source.Format();
  const AVRational rate = settings.picture.frameRate;
  log.Line("source: " + source.Describe());
  log.Line("encoding MPEG-2 video " + std::to_string(settings.picture.width) + "x" +
           std::to_string(settings.picture.height) + " at " + FrameRateText(rate) + " frame/s, " + Kbps(settings.videoRate.averageBps) +
           (options.constantBitRate ? " constant"
                                    : " variable (" + Kbps(settings.videoRate.minimumBps) + " to " +
                                          Kbps(settings.videoRate.maximumBps) + ")") +
           ", and MPEG-1 Layer II sound, 48000 Hz stereo, " + std::to_string(settings.audioKbps) + " kbit/s");

  Result<std::unique_ptr<TsRecorder>> started = TsRecorder::Start(settings);
  if (!started) return fail(started.error().message, kExitWriteFailed);
  TsRecorder& recorder = **started;

  Pacer* pacer = nullptr;
  {
    // The pacer is published under the mutex, so a Stop on another thread either finds it or
    // leaves stopAsked_ for the check below.
    std::lock_guard<std::mutex> lock(mutex_);
    // Pacing is asked only for generated sources without --no-pacing; devices deliver at their own
    // speed.
    pacer_ = std::make_unique<Pacer>(clock_, source.Generated() && !switches->noPacing);
    pacer = pacer_.get();
    if (stopAsked_) pacer_->Stop();
  }
  pacer->Start();

  // Seconds times frames per second, rounded; for example, 60 s at 30000/1001 gives 1798 pictures,
  // and at 25/1 gives 1500.
  const std::int64_t limitPictures = av_rescale(options.limitSeconds, rate.num, rate.den);
  std::chrono::milliseconds nextProgress = kProgressEvery;
  AvFrame frame = MakeFrame();
  if (!frame) return fail("out of memory", kExitWriteFailed);
  while (recorder.Pictures() < limitPictures && !pacer->Stopped()) {
    // Only device sources end early, once elapsed time passes the limit plus 30 s; for example, 90
    // s for a 60 s limit.
    if (!source.Generated() && pacer->Elapsed() > std::chrono::seconds(options.limitSeconds) + kDeviceOvertime) {
      log.Line("the capture device delivered too slowly: ending at the time limit");
      break;
    }
    Result<SourceFrame> next = source.Next(frame.get());
    if (!next) {
      // The pieces written so far are abandoned; their outcome is appended to the error.
      const std::string outcome = recorder.Abandon();
      return fail(next.error().message + "; " + outcome, kExitDeviceFailed);
    }
    platform::Status added;
    if (*next == SourceFrame::kVideo) {
      // Picture n is due n * den / num seconds after the start; for example, picture 25 at 25/1 is
      // due at 1 s. The wait happens before the picture is added, and a false return ends the
      // loop.
      const auto due = std::chrono::nanoseconds(av_rescale(recorder.Pictures(), 1000000000LL * rate.den, rate.num));
      if (!pacer->WaitUntilOffset(due)) break;
      added = recorder.AddPicture(frame.get());
    } else if (*next == SourceFrame::kAudio) {
      added = recorder.AddSound(frame.get());
    } else if (*next == SourceFrame::kEnd) {
      log.Line("the source has ended");
      break;
    }
    if (!added) {
      const std::string outcome = recorder.Abandon();
      return fail(added.error().message + "; " + outcome, kExitWriteFailed);
    }
    // The progress target moves by 60 s each time, so a check logs at most one line.
    if (recorder.Recorded() >= nextProgress) {
      log.Line("recorded " + Seconds(recorder.Recorded()) + ": " + std::to_string(recorder.Bytes()) + " bytes in " +
               std::to_string(recorder.Pieces()) + " piece(s)");
      nextProgress += kProgressEvery;
    }
  }
  if (platform::Status finished = recorder.Finish(); !finished) {
    const std::string outcome = recorder.Abandon();
    // The outcome is appended only when Abandon reports one.
    return fail(finished.error().message + (outcome.empty() ? "" : "; " + outcome), kExitWriteFailed);
  }

  const std::string summary =
      std::to_string(recorder.Bytes()) + " bytes in " + std::to_string(recorder.Pieces()) + " piece(s)";
  std::string reason;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read under the mutex, since Stop may write it from another thread.
    reason = stopAsked_ ? stopReason_ : "";
  }
  // "stopped" is logged only when a reason was given and the limit was not reached. The exit code
  // is 0 either way, as it is after the source ends or a slow device is cut off.
  if (!reason.empty() && recorder.Pictures() < limitPictures) {
    log.Line("stopped (" + reason + ") after " + Seconds(recorder.Recorded()) + ": " + summary);
  } else {
    log.Line("recording ended after " + Seconds(recorder.Recorded()) + ": " + summary);
  }
  return kExitRecorded;
}

}  // namespace quorvane::tools::testcmd
