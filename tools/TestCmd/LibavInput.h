#pragma once
// One input opened through libavformat/libavdevice (a V4L2 device, an ALSA
// device, a lavfi source) with a decoder for its first picture and first
// sound stream: it hands out decoded frames. Order of calls and ownership
// as in FFmpeg's decode examples: the input owns the format context, each
// decoder its codec context; frames belong to the caller.

#include <memory>
#include <string>

#include "platform/base/Result.h"
#include "tools/TestCmd/AvHandles.h"
#include "tools/TestCmd/RecordingSource.h"

namespace quorvane::tools::testcmd {

class LibavInput {
 public:
  // `format` is a libavformat input or device name ("video4linux2",
  // "alsa", "lavfi"). Non-blocking inputs answer kNothingYet instead of
  // waiting for the device. The message of a failure names `what`.
  static platform::Result<std::unique_ptr<LibavInput>> Open(const std::string& format, const std::string& url,
                                                            AvDictionary& options, bool nonBlocking,
                                                            const std::string& what);

  platform::Result<SourceFrame> Next(AVFrame* frame);

  // Null when the input has no such stream.
  const AVCodecContext* Video() const { return video_.get(); }
  const AVCodecContext* Audio() const { return audio_.get(); }
  // The picture rate the input announces; {0, 1} when it names none.
  AVRational FrameRate() const;

 private:
  LibavInput() = default;
  platform::Result<bool> Receive(AVCodecContext* decoder, AVFrame* frame);

  std::string what_;
  AvInput input_;
  AvCodecContext video_;
  AvCodecContext audio_;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  AvPacket packet_ = MakePacket();
  bool draining_ = false;
};

// Whether an opening error means the device is not there, or that another
// program holds it.
bool IsMissingDeviceError(int code);
bool IsBusyDeviceError(int code);

}  // namespace quorvane::tools::testcmd
