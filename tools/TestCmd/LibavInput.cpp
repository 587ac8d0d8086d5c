/*
 * Wraps one FFmpeg input, a lavfi graph or a capture device, with a decoder for its best video and
 * best audio stream. Open resolves the input format, opens it and sets up the decoders; Next hands
 * out decoded frames, reading a packet only when neither decoder has one ready, and reports the
 * end once both are drained after end of file.
 */
#include "tools/TestCmd/LibavInput.h"

#include <cerrno>

extern "C" {
#include <libavdevice/avdevice.h>
}

namespace quorvane::tools::testcmd {

namespace {

using platform::MakeError;
using platform::Result;

// Builds a decoder from the stream's parameters and gives it the stream's time base as the time
// base of the packets it will receive.
Result<AvCodecContext> OpenDecoder(const AVStream* stream, const std::string& what) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) return MakeError(what + ": no decoder for its " + avcodec_get_name(stream->codecpar->codec_id));
  AvCodecContext decoder(avcodec_alloc_context3(codec));
  if (!decoder) return MakeError(what + ": out of memory");
  int result = avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  if (result >= 0) result = avcodec_open2(decoder.get(), codec, nullptr);
  if (result < 0) return MakeError(what + ": cannot decode its " + codec->name + ": " + AvErrorText(result));
  decoder->pkt_timebase = stream->time_base;
  return decoder;
}

}  // namespace

// ENOENT, ENODEV and ENXIO all count as a device that is not there; V4l2Source stops retrying on
// the resulting is missing message.
bool IsMissingDeviceError(int code) {
  return code == AVERROR(ENOENT) || code == AVERROR(ENODEV) || code == AVERROR(ENXIO);
}

bool IsBusyDeviceError(int code) { return code == AVERROR(EBUSY); }

Result<std::unique_ptr<LibavInput>> LibavInput::Open(const std::string& format, const std::string& url,
                                                     AvDictionary& options, bool nonBlocking, const std::string& what) {
  // Registers the device inputs such as video4linux2 and alsa, without which av_find_input_format
  // would not find them.
  avdevice_register_all();
  const AVInputFormat* inputFormat = av_find_input_format(format.c_str());
  if (inputFormat == nullptr) return MakeError(what + ": this FFmpeg has no " + format + " input");
  std::unique_ptr<LibavInput> input(new LibavInput());
  input->what_ = what;
  AVFormatContext* context = avformat_alloc_context();
  if (context == nullptr) return MakeError(what + ": out of memory");
  if (nonBlocking) context->flags |= AVFMT_FLAG_NONBLOCK;
  // On failure the library frees the context itself.
  int result = avformat_open_input(&context, url.c_str(), inputFormat, options.Address());
  if (result < 0) {
    if (IsMissingDeviceError(result)) return MakeError(what + " is missing (" + AvErrorText(result) + ")");
    if (IsBusyDeviceError(result)) return MakeError(what + " is busy: another program holds it");
    return MakeError(what + " cannot be opened: " + AvErrorText(result));
  }
  input->input_.reset(context);
  // A non-blocking device is not probed for stream info, since probing reads packets ahead; the
  // best streams are chosen from what opening reported.
  if (!nonBlocking) {
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) return MakeError(what + ": cannot read its streams: " + AvErrorText(result));
  }
  input->videoIndex_ = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  input->audioIndex_ = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  // Either stream may be absent, but not both; each present stream gets its own decoder.
  if (input->videoIndex_ < 0 && input->audioIndex_ < 0) return MakeError(what + " delivers neither picture nor sound");
  for (const auto& [index, decoder] : {std::pair{input->videoIndex_, &input->video_},
                                       std::pair{input->audioIndex_, &input->audio_}}) {
    if (index < 0) continue;
    auto opened = OpenDecoder(context->streams[index], what);
    if (!opened) return opened.error();
    *decoder = std::move(*opened);
  }
  // packet_ is not set in this method; a null one is reported as a failed allocation.
  if (!input->packet_) return MakeError(what + ": out of memory");
  return input;
}

AVRational LibavInput::FrameRate() const {
  if (videoIndex_ < 0) return {0, 1};
  const AVStream* stream = input_->streams[videoIndex_];
  // Prefers the average rate, then the base rate; {0, 1} means unknown, which V4l2Source leaves
  // alone.
  if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) return stream->avg_frame_rate;
  if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0) return stream->r_frame_rate;
  return {0, 1};
}

Result<bool> LibavInput::Receive(AVCodecContext* decoder, AVFrame* frame) {
  if (decoder == nullptr) return false;
  const int result = avcodec_receive_frame(decoder, frame);
  // EAGAIN and end of stream both mean no frame now; a null decoder, for an absent stream, never
  // has one.
  if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return false;
  if (result < 0) return MakeError(what_ + ": cannot decode: " + AvErrorText(result));
  return true;
}

Result<SourceFrame> LibavInput::Next(AVFrame* frame) {
  av_frame_unref(frame);
  for (;;) {
    // Video is drained before audio each time round, so every frame the decoders hold comes out
    // before another packet is read.
    for (const auto& [decoder, kind] : {std::pair{video_.get(), SourceFrame::kVideo},
                                        std::pair{audio_.get(), SourceFrame::kAudio}}) {
      Result<bool> got = Receive(decoder, frame);
      if (!got) return got.error();
      if (*got) return kind;
    }
    if (draining_) return SourceFrame::kEnd;

    const int result = av_read_frame(input_.get(), packet_.get());
    // With a non-blocking device this means no packet yet, reported as kNothingYet rather than
    // waited for.
    if (result == AVERROR(EAGAIN)) return SourceFrame::kNothingYet;
    if (result == AVERROR_EOF) {
      // Whatever the decoders still hold comes out before the end.
      draining_ = true;
      if (video_) avcodec_send_packet(video_.get(), nullptr);
      if (audio_) avcodec_send_packet(audio_.get(), nullptr);
      continue;
    }
    if (result < 0) return MakeError(what_ + " stopped delivering: " + AvErrorText(result));
    // Packets of a stream without a decoder are read and dropped.
    AVCodecContext* decoder = packet_->stream_index == videoIndex_   ? video_.get()
                              : packet_->stream_index == audioIndex_ ? audio_.get()
                                                                     : nullptr;
    int sent = 0;
    if (decoder != nullptr) sent = avcodec_send_packet(decoder, packet_.get());
    av_packet_unref(packet_.get());
    // A damaged packet from a device costs its picture, not the recording.
    if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) {
      return MakeError(what_ + ": cannot decode: " + AvErrorText(sent));
    }
  }
}

}  // namespace quorvane::tools::testcmd
