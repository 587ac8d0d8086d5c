#pragma once
// Encodes a recording into MPEG-TS pieces: MPEG-2 video at the command
// line's rate (closed groups of pictures, so that each piece decodes on
// its own), MPEG-1 Layer II sound at 48 kHz stereo. Pictures and sound of
// any format are converted first (libswscale, libswresample). A new piece
// starts at the first key picture after the piece has reached the split
// size. Order of calls and ownership as in FFmpeg's muxing example.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Result.h"
#include "tools/TestCmd/AvHandles.h"
#include "tools/TestCmd/EncodingSettings.h"
#include "tools/TestCmd/PieceOutput.h"
#include "tools/TestCmd/RecordingSource.h"

namespace quorvane::tools::testcmd {

inline constexpr int kAudioSampleRate = 48000;

struct RecorderSettings {
  SourceFormat picture;
  VideoRateControl videoRate;
  int audioKbps = kDefaultAudioKbps;
  std::string folder;
  std::string name;
  std::int64_t splitBytes = 0;  // 0: one piece
  // Told the path of each piece as it is created.
  std::function<void(const std::string& path)> onPiece;
};

class TsRecorder {
 public:
  // Opens the encoders and creates the first piece.
  static platform::Result<std::unique_ptr<TsRecorder>> Start(RecorderSettings settings);
  ~TsRecorder();
  TsRecorder(const TsRecorder&) = delete;
  TsRecorder& operator=(const TsRecorder&) = delete;

  platform::Status AddPicture(AVFrame* frame);
  platform::Status AddSound(const AVFrame* frame);
  // Brings the sound to the pictures' length, empties the encoders and
  // finishes the last piece.
  platform::Status Finish();
  // After a failure; returns what became of the unfinished piece.
  std::string Abandon();

  std::int64_t Pictures() const { return pictures_; }
  std::chrono::milliseconds Recorded() const;
  std::int64_t Bytes() const;
  int Pieces() const { return pieceNumber_; }

 private:
  explicit TsRecorder(RecorderSettings settings) : settings_(std::move(settings)) {}
  platform::Status OpenEncoders();
  platform::Status StartPiece();
  platform::Status Encode(AVCodecContext* encoder, const AVFrame* frame);
  platform::Status EncodeQueuedSound(bool flushAll);

  RecorderSettings settings_;
  AvCodecContext video_;
  AvCodecContext audio_;
  SwsHandle scaler_;
  SwrHandle resampler_;
  AVSampleFormat resamplerFormat_ = AV_SAMPLE_FMT_NONE;
  int resamplerRate_ = 0;
  AVChannelLayout resamplerLayout_{};
  AvAudioFifo soundQueue_;
  AvFrame converted_ = MakeFrame();
  AvFrame soundFrame_ = MakeFrame();
  AvPacket packet_ = MakePacket();
  std::unique_ptr<PieceOutput> piece_;
  int pieceNumber_ = 0;
  std::int64_t finishedBytes_ = 0;  // of the pieces before the current one
  std::int64_t pictures_ = 0;
  std::int64_t samplesQueued_ = 0;  // sound samples taken into the queue
  std::int64_t samplesEncoded_ = 0;
};

}  // namespace quorvane::tools::testcmd
