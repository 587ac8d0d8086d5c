#pragma once
// Where a recording's pictures and sound come from: the capture device
// (V4L2 video and its ALSA sound), the simulator's generated picture, or a
// test pattern. A source hands out decoded frames one at a time, pictures
// and sound interleaved in time order as far as it can tell.

#include <string>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

#include "platform/base/Result.h"

namespace quorvane::tools::testcmd {

enum class SourceFrame {
  kVideo,       // a picture
  kAudio,       // sound
  kNothingYet,  // the device has nothing ready; ask again shortly
  kEnd,         // the source has ended
};

struct SourceFormat {
  int width = 720;
  int height = 576;
  AVRational frameRate{25, 1};
  AVRational sampleAspect{16, 15};  // 4:3 on a 720 x 576 picture
};

class RecordingSource {
 public:
  virtual ~RecordingSource() = default;

  // The picture format; frames may still differ (they are converted).
  virtual SourceFormat Format() const = 0;
  // One line for the log.
  virtual std::string Describe() const = 0;
  // Generated sources produce frames as fast as they are asked; the
  // recorder then keeps them to real time. A device keeps its own pace.
  virtual bool Generated() const = 0;
  // The next frame into `frame` (which is unreferenced first).
  virtual platform::Result<SourceFrame> Next(AVFrame* frame) = 0;
};

}  // namespace quorvane::tools::testcmd
