#pragma once
// One piece of a recording: an MPEG-TS file written by libavformat's muxer
// through an I/O context of our own over the file's descriptor, so that
// the file is created safely (RecordingFiles.h), its size is known at every
// packet, and a failed write is reported in plain words.
//
// A piece ends either finished (trailer written, flushed to the disk) or
// abandoned after a failure: an unfinished piece must not look like a
// complete recording, so it gets ".partial" added to its name, or goes
// when it holds no picture.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/Result.h"
#include "platform/files/UniqueFd.h"
#include "tools/TestCmd/AvHandles.h"

namespace quorvane::tools::testcmd {

class PieceOutput {
 public:
  // Creates the file and writes the stream headers for the two encoders
  // (stream 0 the picture, stream 1 the sound).
  static platform::Result<std::unique_ptr<PieceOutput>> Create(const std::string& path, const AVCodecContext* video,
                                                               const AVCodecContext* audio);
  ~PieceOutput();
  PieceOutput(const PieceOutput&) = delete;
  PieceOutput& operator=(const PieceOutput&) = delete;

  // Takes the packet's data; its times are in the encoder's time base.
  platform::Status Write(AVPacket* packet, int stream, AVRational encoderTimeBase);
  platform::Status Finish();
  // Returns what became of the file, for the log.
  std::string Abandon();

  // Bytes of the file so far, with what the muxer still buffers.
  std::int64_t Bytes() const { return muxer_ && !done_ ? avio_tell(muxer_->pb) : bytes_; }
  const std::string& Path() const { return path_; }

 private:
  explicit PieceOutput(std::string path) : path_(std::move(path)) {}
  static int WritePacket(void* opaque, std::uint8_t* data, int size);
  platform::Error Failure(const std::string& what, int code) const;

  std::string path_;
  platform::UniqueFd fd_;
  AvIoContext io_;
  AvOutput muxer_;
  std::int64_t bytes_ = 0;
  int writeErrno_ = 0;
  bool holdsPicture_ = false;
  bool done_ = false;
};

}  // namespace quorvane::tools::testcmd
