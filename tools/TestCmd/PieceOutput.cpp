/*
 * Writes one MPEG-TS piece through an AVIOContext whose write callback is WritePacket on the
 * piece's own descriptor. Create writes the header for two streams, Write feeds the interleaving
 * muxer, and Finish writes the trailer, syncs and closes. After a failure, Abandon (or the
 * destructor) renames or removes the file. Failure prefers the errno that WritePacket recorded
 * over libav's code.
 */
#include "tools/TestCmd/PieceOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tools/TestCmd/RecordingFiles.h"

namespace quorvane::tools::testcmd {

namespace {

using platform::MakeError;
using platform::Result;
using platform::Status;

// A whole number of transport packets per write.
constexpr int kIoBufferBytes = 188 * 348;

}  // namespace

// `opaque` is the PieceOutput given to avio_alloc_context in Create. The loop is needed because
// write may take fewer bytes than asked, and EINTR simply retries.
int PieceOutput::WritePacket(void* opaque, std::uint8_t* data, int size) {
  auto* self = static_cast<PieceOutput*>(opaque);
  int left = size;
  while (left > 0) {
    const ssize_t n = ::write(self->fd_.Get(), data, static_cast<std::size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept so Failure reports the system's reason, such as a full disk, in plain words.
      self->writeErrno_ = errno;
      return AVERROR(errno);
    }
    data += n;
    left -= static_cast<int>(n);
    self->bytes_ += n;
  }
  return size;
}

platform::Error PieceOutput::Failure(const std::string& what, int code) const {
  if (writeErrno_ != 0) return MakeError("cannot write " + path_ + ": " + WriteErrorText(writeErrno_));
  return MakeError(what + " " + path_ + ": " + AvErrorText(code));
}

Result<std::unique_ptr<PieceOutput>> PieceOutput::Create(const std::string& path, const AVCodecContext* video,
                                                         const AVCodecContext* audio) {
  std::unique_ptr<PieceOutput> piece(new PieceOutput(path));
  auto fd = CreateRecordingFile(path);
  if (!fd) return fd.error();
  piece->fd_ = std::move(*fd);

  // Once avio_alloc_context succeeds, the AVIOContext holds this buffer, so it is freed here only
  // when that call fails.
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return MakeError("out of memory for " + path);
  piece->io_.reset(avio_alloc_context(buffer, kIoBufferBytes, 1, piece.get(), nullptr, &PieceOutput::WritePacket,
                                      nullptr));
  if (!piece->io_) {
    av_free(buffer);
    return MakeError("out of memory for " + path);
  }

  AVFormatContext* muxer = nullptr;
  int result = avformat_alloc_output_context2(&muxer, nullptr, "mpegts", nullptr);
  if (result < 0 || muxer == nullptr) return piece->Failure("cannot prepare", result);
  piece->muxer_.reset(muxer);
  muxer->pb = piece->io_.get();
  muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Streams are created in this order, so stream 0 is the picture and stream 1 the sound, as
  // Write's holdsPicture_ check expects.
  for (const AVCodecContext* encoder : {video, audio}) {
    AVStream* stream = avformat_new_stream(muxer, nullptr);
    if (stream == nullptr) return MakeError("out of memory for " + path);
    result = avcodec_parameters_from_context(stream->codecpar, encoder);
    if (result < 0) return piece->Failure("cannot prepare", result);
    stream->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
      stream->avg_frame_rate = encoder->framerate;
      stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
    }
  }
  result = avformat_write_header(muxer, nullptr);
  if (result < 0) return piece->Failure("cannot start", result);
  // Pushes the header out now, so a failing disk shows at creation rather than at the first
  // packet.
  avio_flush(muxer->pb);
  if (muxer->pb->error < 0) return piece->Failure("cannot start", muxer->pb->error);
  return piece;
}

PieceOutput::~PieceOutput() {
  if (!done_) Abandon();
}

Status PieceOutput::Write(AVPacket* packet, int stream, AVRational encoderTimeBase) {
  packet->stream_index = stream;
  // With a stream time base of 1/90000, pts 3 in an encoder base of 1/25 (0.12 s) becomes 10800.
  av_packet_rescale_ts(packet, encoderTimeBase, muxer_->streams[stream]->time_base);
  // Any packet for stream 0 marks the piece as holding a picture, which later decides between
  // renaming and removing in Abandon.
  if (stream == 0) holdsPicture_ = true;
  const int result = av_interleaved_write_frame(muxer_.get(), packet);
  if (result < 0) return Failure("cannot write", result);
  if (muxer_->pb->error < 0) return Failure("cannot write", muxer_->pb->error);
  return Status::Ok();
}

Status PieceOutput::Finish() {
  int result = av_write_trailer(muxer_.get());
  if (result >= 0) {
    avio_flush(muxer_->pb);
    result = muxer_->pb->error;
  }
  if (result < 0) return Failure("cannot finish", result);
  // EINVAL means the descriptor does not support syncing, so it does not count as a failure.
  if (::fsync(fd_.Get()) != 0 && errno != EINVAL) {
    return MakeError("cannot write " + path_ + ": " + WriteErrorText(errno));
  }
  // Release gives up ownership first, so the descriptor is not closed a second time. EINTR from
  // close is not reported.
  if (::close(fd_.Release()) != 0 && errno != EINTR) {
    return MakeError("cannot write " + path_ + ": " + WriteErrorText(errno));
  }
  done_ = true;
  return Status::Ok();
}

std::string PieceOutput::Abandon() {
  // Set first so that Bytes stops asking the muxer and the destructor does not abandon again.
  done_ = true;
  fd_.Reset();
  if (!holdsPicture_) {
    ::unlink(path_.c_str());
    return path_ + " removed (it held no picture)";
  }
  const std::string partial = path_ + ".partial";
  // When the rename fails the file is removed, so no unfinished file stays under the complete
  // name.
  if (::rename(path_.c_str(), partial.c_str()) != 0) {
    ::unlink(path_.c_str());
    return path_ + " removed";
  }
  return "the unfinished piece is kept as " + partial;
}

}  // namespace quorvane::tools::testcmd
