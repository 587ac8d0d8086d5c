/*
 * Opens the recorder's sources: a test pattern read through FFmpeg's lavfi input, and a
 * Video4Linux capture device with the ALSA card on the same USB device, if any. V4l2Source::Open
 * picks the capture input by name, tries PAL size and rate before the device's own format, and
 * records geometry, sample aspect and a description. V4l2Source::Next alternates between the video
 * and audio LibavInput; without a sound card it emits stereo silence after each picture so sound
 * keeps pace. A device silent for kDeviceSilence ends the recording with an error.
 */
#include "tools/TestCmd/DeviceSources.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <system_error>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include "platform/files/UniqueFd.h"

namespace quorvane::tools::testcmd {

namespace {

namespace fs = std::filesystem;
using platform::MakeError;
using platform::Result;

constexpr int kSilenceRate = 48000;
// A device that delivers nothing for this long has stopped.
constexpr std::chrono::seconds kDeviceSilence{10};
constexpr std::chrono::milliseconds kPollPause{5};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// Lists input names by VIDIOC_ENUMINPUT, stopping at the first index the driver rejects or after
// 32; a node that cannot be opened gives an empty list. strnlen bounds each name because the fixed
// field need not end in a NUL.
std::vector<std::string> V4l2InputNames(const std::string& node) {
  std::vector<std::string> names;
  platform::UniqueFd fd(::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd.Valid()) return names;
  for (__u32 index = 0; index < 32; ++index) {
    v4l2_input input{};
    input.index = index;
    if (::ioctl(fd.Get(), VIDIOC_ENUMINPUT, &input) != 0) break;
    names.emplace_back(reinterpret_cast<const char*>(input.name),
                       strnlen(reinterpret_cast<const char*>(input.name), sizeof input.name));
  }
  return names;
}

// The USB device a sysfs device folder hangs off: the nearest folder up
// that carries vendor and product ids.
std::optional<fs::path> UsbDeviceOf(const fs::path& deviceLink) {
  std::error_code ec;
  fs::path dir = fs::canonical(deviceLink, ec);
  if (ec) return std::nullopt;
  // Starts at the resolved folder itself and climbs at most four levels, stopping at the
  // filesystem root.
  for (int up = 0; up < 4 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path()) {
    if (fs::exists(dir / "idVendor", ec) && fs::exists(dir / "idProduct", ec)) return dir;
  }
  return std::nullopt;
}

}  // namespace

Result<std::unique_ptr<TestPatternSource>> TestPatternSource::Open() {
  AvDictionary options;
  // One lavfi graph with two labelled outputs, out0 for the picture and out1 for the tone; opened
  // blocking, so stream info is read first.
  const std::string graph = std::string(kTestPatternVideo) + "[out0];" + kTestPatternAudio + "[out1]";
  auto input = LibavInput::Open("lavfi", graph, options, false, "the test pattern");
  if (!input) return input.error();
  return std::unique_ptr<TestPatternSource>(new TestPatternSource(std::move(*input)));
}

std::string TestPatternSource::Describe() const {
  return "the test pattern: FFmpeg's testsrc2 at 720x576, 25 frame/s, and a 1000 Hz tone";
}

// Codes 1, 2 and 4 select composite, S-Video and component by a case-insensitive word in the name;
// otherwise the code is a 1-based input number if in range, else input 0. Example: inputs {Tuner,
// Composite, S-Video} with code 2 give 2 by name; code 3 gives 2 by position.
int PickV4l2Input(const std::vector<std::string>& inputNames, int videoInput) {
  std::vector<std::string> wanted;
  if (videoInput == 1) wanted = {"composite", "cvbs"};
  if (videoInput == 2) wanted = {"s-video", "svideo", "s video"};
  if (videoInput == 4) wanted = {"component", "ypbpr"};
  for (std::size_t i = 0; i < inputNames.size(); ++i) {
    const std::string name = Lower(inputNames[i]);
    for (const std::string& word : wanted) {
      if (name.find(word) != std::string::npos) return static_cast<int>(i);
    }
  }
  if (videoInput >= 1 && static_cast<std::size_t>(videoInput) <= inputNames.size()) return videoInput - 1;
  return 0;
}

// Each cardN folder under class/sound is walked up to its USB device; the lowest N matching the
// video node's device becomes plughw:N,0, that card's first device through ALSA's plug layer.
std::optional<std::string> AlsaDeviceBeside(const fs::path& sysfsRoot, const std::string& videoNode) {
  const std::string node = fs::path(videoNode).filename().string();
  const auto usb = UsbDeviceOf(sysfsRoot / "class" / "video4linux" / node / "device");
  if (!usb) return std::nullopt;
  std::error_code ec;
  std::vector<int> cards;
  for (fs::directory_iterator it(sysfsRoot / "class" / "sound", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only names of card followed by a non-empty run of digits count, which also keeps stoi from
    // failing.
    if (name.size() <= 4 || name.compare(0, 4, "card") != 0 ||
        !std::all_of(name.begin() + 4, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
      continue;
    }
    if (UsbDeviceOf(it->path() / "device") == usb) cards.push_back(std::stoi(name.substr(4)));
  }
  if (cards.empty()) return std::nullopt;
  return "plughw:" + std::to_string(*std::min_element(cards.begin(), cards.end())) + ",0";
}

Result<std::unique_ptr<V4l2Source>> V4l2Source::Open(const std::string& videoNode, int videoInput,
                                                     const fs::path& sysfsRoot, platform::Clock& clock, LogLine log) {
  std::unique_ptr<V4l2Source> source(new V4l2Source(clock));
  const std::vector<std::string> inputs = V4l2InputNames(videoNode);
  const int input = PickV4l2Input(inputs, videoInput);
  const std::string inputName =
      static_cast<std::size_t>(input) < inputs.size() ? inputs[input] : "input " + std::to_string(input);

  // The suite's format first; a device that refuses it records in its own.
  Result<std::unique_ptr<LibavInput>> video = MakeError("not opened");
  // The first try asks for 720x576 at 25 frames per second, the second opens the same channel in
  // the device's default format; a missing or busy device ends the loop, since retrying would fail
  // the same way.
  for (const bool pal : {true, false}) {
    AvDictionary options;
    options.Set("channel", std::to_string(input));
    if (pal) {
      options.Set("video_size", "720x576");
      options.Set("framerate", "25");
    }
    video = LibavInput::Open("video4linux2", videoNode, options, true, "the capture device " + videoNode);
    if (video || video.error().message.find(" is missing") != std::string::npos ||
        video.error().message.find(" is busy") != std::string::npos) {
      break;
    }
  }
  if (!video) return video.error();
  source->video_ = std::move(*video);
  if (!source->video_->Video()) return MakeError("the capture device " + videoNode + " delivers no picture");
  // For 720x576 the sample aspect below is 4*576 : 3*720 = 2304 : 2160, reduced to 16:15.
  const AVCodecContext* picture = source->video_->Video();
  source->format_.width = picture->width;
  source->format_.height = picture->height;
  if (const AVRational rate = source->video_->FrameRate(); rate.num > 0) source->format_.frameRate = rate;
  // Standard definition shows 4:3 whatever the pixel count.
  av_reduce(&source->format_.sampleAspect.num, &source->format_.sampleAspect.den, 4LL * picture->height,
            3LL * picture->width, 1000);

  std::string sound = "silence (no sound card beside it)";
  // Without a card beside the device, Next generates silence; a card that fails to open or has no
  // audio stream is logged and also replaced by silence.
  if (const auto alsa = AlsaDeviceBeside(sysfsRoot, videoNode)) {
    AvDictionary options;
    options.Set("sample_rate", "48000");
    options.Set("channels", "2");
    auto audio = LibavInput::Open("alsa", *alsa, options, true, "the sound device " + *alsa);
    if (audio && (*audio)->Audio()) {
      source->audio_ = std::move(*audio);
      sound = "sound from " + *alsa;
    } else {
      log(audio ? "the sound device " + *alsa + " delivers no sound: recording silence"
                : audio.error().message + ": recording silence");
      sound = "silence";
    }
  }
  source->description_ = "the capture device " + videoNode + ", " + inputName + ", " +
                         std::to_string(source->format_.width) + "x" + std::to_string(source->format_.height) +
                         ", with " + sound;
  source->lastFrame_ = clock.Mono();
  return source;
}

Result<SourceFrame> V4l2Source::Next(AVFrame* frame) {
  av_frame_unref(frame);
  // Owed silence is handed out before the devices are polled again, as one signed 16-bit stereo
  // frame at 48 kHz.
  if (!audio_ && silenceDue_ > 0) {
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = kSilenceRate;
    frame->nb_samples = static_cast<int>(silenceDue_);
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (av_channel_layout_copy(&frame->ch_layout, &stereo) < 0 || av_frame_get_buffer(frame, 0) < 0) {
      return MakeError("out of memory for sound");
    }
    av_samples_set_silence(frame->data, 0, frame->nb_samples, 2, AV_SAMPLE_FMT_S16);
    silenceDue_ = 0;
    return SourceFrame::kAudio;
  }
  // Both devices are asked in turn, so neither waits behind the other.
  askAudioFirst_ = !askAudioFirst_;
  for (LibavInput* input : askAudioFirst_ ? std::initializer_list<LibavInput*>{audio_.get(), video_.get()}
                                          : std::initializer_list<LibavInput*>{video_.get(), audio_.get()}) {
    if (input == nullptr) continue;
    Result<SourceFrame> next = input->Next(frame);
    if (!next) return next.error();
    if (*next == SourceFrame::kNothingYet) continue;
    if (*next == SourceFrame::kEnd) return MakeError("the capture device stopped delivering");
    lastFrame_ = clock_.Mono();
    if (*next == SourceFrame::kVideo && !audio_) {
      ++pictures_;
      const AVRational rate = format_.frameRate;
      // Silence per picture is the difference of cumulative sample counts, so rounding never
      // drifts: at 25 frame/s each picture owes 1920 samples; at 30000/1001 the first owes 1602
      // and the second 3203 - 1602 = 1601.
      silenceDue_ = av_rescale(pictures_, static_cast<std::int64_t>(kSilenceRate) * rate.den, rate.num) -
                    av_rescale(pictures_ - 1, static_cast<std::int64_t>(kSilenceRate) * rate.den, rate.num);
    }
    return *next;
  }
  // Reached only when both devices had nothing; after 10 seconds without a frame this is an error,
  // otherwise the caller retries after a 5 ms pause.
  if (clock_.Mono() - lastFrame_ > kDeviceSilence) return MakeError("the capture device stopped delivering");
  clock_.SleepFor(kPollPause);
  return SourceFrame::kNothingYet;
}

}  // namespace quorvane::tools::testcmd
