/*
 * Makes the simulated recording source: pictures painted from the scene at 720x576 in YUV 4:2:0,
 * alternating with stereo 16-bit tone frames, each tone frame covering the time one picture shows.
 * Open checks the device port, selects the input, connects to the daemon and asks for the box's
 * state once. After that, MakePicture refreshes the signal and channel every 12 pictures through
 * AskStatus. AskStatus drops the connection on any failed exchange and makes one new connection
 * attempt on the next ask. The painted clock is derived from the start wall time and the picture
 * count rather than read afresh, so it advances exactly with recorded time.
 */
#include "tools/TestCmd/SimulatorSource.h"

#include <time.h>

#include <cmath>
#include <cstdio>
#include <numbers>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include "platform/capture/SimulatorProtocol.h"

namespace quorvane::tools::testcmd {

namespace {

using platform::MakeError;
using platform::Result;
using platform::Status;

// 25 pictures per second, so with the status asked every 12 pictures the state is refreshed every
// 0.48 s of recording.
constexpr int kFramesPerSecond = 25;
constexpr int kStatusEveryFrames = 12;
// 48000 / 25 = 1920 samples of sound per picture.
constexpr int kSamplesPerFrame = kToneSampleRate / kFramesPerSecond;
// 48000 / 1000 = 48 samples per tone cycle, a whole number, which FillTone relies on.
constexpr int kTonePeriod = kToneSampleRate / kToneHz;

// Formats in the local time zone; the 16-byte buffer holds "HH:MM:SS" and its terminator.
std::string LocalClock(platform::WallTime at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

void FillTone(std::int16_t* out, std::int64_t first, int count) {
  // A quarter of full scale; the period is a whole number of samples, so
  // the tone repeats exactly.
  for (int i = 0; i < count; ++i) {
    // Taking the sample number modulo the period keeps the phase exact at any length. For example,
    // sample 12 gives phase pi/2 and value 8192, and sample 60 gives the same.
    const double phase = 2.0 * std::numbers::pi * static_cast<double>((first + i) % kTonePeriod) / kTonePeriod;
    const auto value = static_cast<std::int16_t>(std::lround(8192.0 * std::sin(phase)));
    // Interleaved left/right with the same value, so `out` must hold 2 * `count` values.
    out[2 * i] = value;
    out[2 * i + 1] = value;
  }
}

// The wall time is taken once here; every later clock reading is this plus recorded time.
SimulatorSource::SimulatorSource(std::string socketPath, int videoInput, std::string description,
                                 platform::Clock& clock, LogLine log)
    : socketPath_(std::move(socketPath)),
      videoInput_(videoInput),
      description_(std::move(description)),
      startWall_(clock.Wall()),
      log_(std::move(log)) {}

Result<std::unique_ptr<SimulatorSource>> SimulatorSource::Open(std::shared_ptr<platform::SimulatedDevicePort> port,
                                                               const std::string& socketPath, int videoInput,
                                                               std::string description, platform::Clock& clock,
                                                               LogLine log) {
  // A failed query means the port did not answer; true means another program holds the device.
  // Both are checked before the input is switched.
  Result<bool> occupied = port->IsOccupied();
  if (!occupied) return MakeError("the simulated capture device does not answer: " + occupied.error().message);
  if (*occupied) return MakeError("the simulated capture device is busy: another program holds it");
  if (Status selected = port->SelectInput(videoInput); !selected) {
    return MakeError("the simulated capture device cannot select video input " + std::to_string(videoInput) + ": " +
                     selected.error().message);
  }
  std::unique_ptr<SimulatorSource> source(
      new SimulatorSource(socketPath, videoInput, std::move(description), clock, std::move(log)));
  auto connection = platform::SimulatorConnection::Connect(socketPath);
  if (!connection) return MakeError("the simulator does not answer on " + socketPath + ": " + connection.error().message);
  source->connection_.emplace(std::move(*connection));
  // This first ask also logs the initial picture line, because pictures_ is still 0.
  source->AskStatus();
  // The connection was just made, so a loss reported here comes from a failed or non-ok STATUS
  // reply.
  if (source->reportedLoss_) return MakeError("the simulator does not report the set-top box's state");
  return source;
}

std::string SimulatorSource::Describe() const {
  return "the simulated capture device, video input " + std::to_string(videoInput_) +
         ": a 720x576 picture of the set-top box at 25 frame/s and a " + std::to_string(kToneHz) + " Hz tone";
}

// Refreshes scene_.signal and scene_.channel from the daemon's STATUS reply. It logs a loss only
// once until the daemon answers again.
void SimulatorSource::AskStatus() {
  // A daemon that hangs must not stall the recording for long.
  constexpr std::chrono::milliseconds kPatience{500};
  if (!connection_) {
    // The daemon may have been restarted; one new try each time.
    if (auto again = platform::SimulatorConnection::Connect(socketPath_)) connection_.emplace(std::move(*again));
  }
  // The timeout of 500 ms bounds how long one picture can be held up by the daemon.
  Result<std::string> reply = connection_ ? connection_->Exchange("STATUS", kPatience)
                                          : Result<std::string>(MakeError("no connection"));
  Result<platform::simwire::Reply> parsed =
      reply ? platform::simwire::ParseReply(*reply) : Result<platform::simwire::Reply>(reply.error());
  if (!parsed || !parsed->ok) {
    // Dropping the connection makes the next AskStatus reconnect. Meanwhile the picture shows no
    // signal.
    connection_.reset();
    scene_.signal = false;
    if (!reportedLoss_) {
      log_("the simulator does not answer: the picture shows no signal (" +
           (parsed ? parsed->error : parsed.error().message) + ")");
    }
    reportedLoss_ = true;
    return;
  }
  if (reportedLoss_) log_("the simulator answers again");
  reportedLoss_ = false;
  const auto& words = parsed->words;
  // Only the value "locked" counts as a signal; a missing field counts as "none".
  const bool signal = platform::simwire::FindField(words, "signal").value_or("none") == "locked";
  const std::string channel = platform::simwire::FindField(words, "channel").value_or("");
  // Logs on the first status (pictures_ == 0) and then only when the signal or channel changes.
  if (pictures_ == 0 || signal != scene_.signal || channel != scene_.channel) {
    log_(signal ? "picture: channel " + channel : std::string("picture: no signal"));
  }
  scene_.signal = signal;
  scene_.channel = channel;
}

Status SimulatorSource::MakePicture(AVFrame* frame) {
  // Skips picture 0, whose state Open already fetched; asks at pictures 12, 24, ...
  if (pictures_ > 0 && pictures_ % kStatusEveryFrames == 0) AskStatus();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = 720;
  frame->height = 576;
  // Format and size must be set before the buffer is allocated.
  if (av_frame_get_buffer(frame, 0) < 0) return MakeError("out of memory for a picture");
  scene_.description = description_;
  // Picture n is n * 40 ms after the start; for example, picture 50 shows the start time plus 2 s.
  scene_.clock = LocalClock(startWall_ + std::chrono::milliseconds(pictures_ * 1000 / kFramesPerSecond));
  YuvImage image;
  // The image is a view onto the frame's own planes, so painting fills the frame directly.
  for (int plane = 0; plane < 3; ++plane) {
    image.planes[plane] = frame->data[plane];
    image.strides[plane] = frame->linesize[plane];
  }
  image.width = frame->width;
  image.height = frame->height;
  PaintSimulatorScene(image, scene_);
  // pts counts pictures.
  frame->pts = pictures_++;
  frame->sample_aspect_ratio = AVRational{16, 15};
  return Status::Ok();
}

Status SimulatorSource::MakeSound(AVFrame* frame) {
  frame->format = AV_SAMPLE_FMT_S16;
  frame->sample_rate = kToneSampleRate;
  frame->nb_samples = kSamplesPerFrame;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (av_channel_layout_copy(&frame->ch_layout, &stereo) < 0 || av_frame_get_buffer(frame, 0) < 0) {
    return MakeError("out of memory for sound");
  }
  // pts counts samples, so the tone continues seamlessly across frames: the second frame starts at
  // sample 1920.
  FillTone(reinterpret_cast<std::int16_t*>(frame->data[0]), samples_, kSamplesPerFrame);
  frame->pts = samples_;
  samples_ += kSamplesPerFrame;
  return Status::Ok();
}

Result<SourceFrame> SimulatorSource::Next(AVFrame* frame) {
  // av_frame_get_buffer in MakePicture and MakeSound needs a frame without buffers.
  av_frame_unref(frame);
  // A picture, then the sound that plays while it shows.
  const bool sound = soundDue_;
  // soundDue_ starts false, so the order is picture, sound, picture, sound, and so on.
  soundDue_ = !soundDue_;
  if (Status made = sound ? MakeSound(frame) : MakePicture(frame); !made) return made.error();
  return sound ? SourceFrame::kAudio : SourceFrame::kVideo;
}

}  // namespace quorvane::tools::testcmd
