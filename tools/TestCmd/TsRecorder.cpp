/*
 * Encodes pictures to MPEG-2 and sound to MP2 and writes them into a series of MPEG-TS pieces.
 * Start opens both encoders before the first piece, because each piece is created from the encoder
 * contexts. AddPicture converts pictures to the encoder's size and format when they differ.
 * AddSound resamples into a queue that EncodeQueuedSound drains in encoder-sized frames. Encode
 * sends each packet to the current piece and starts a new piece at a video key packet once the
 * split size is reached. Finish pads the sound to the pictures' length, drains the queue and both
 * encoders, then closes the last piece; Abandon handles failures.
 */
#include "tools/TestCmd/TsRecorder.h"

#include <algorithm>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include "tools/TestCmd/RecordingFiles.h"

namespace quorvane::tools::testcmd {

namespace {

using platform::MakeError;
using platform::Result;
using platform::Status;

// The stream index passed to Write for video and audio packets.
constexpr int kVideoStream = 0;
constexpr int kAudioStream = 1;

// The compare returns 0 only for equal layouts; any other value, errors included, counts as
// different.
bool SameLayout(const AVChannelLayout& a, const AVChannelLayout& b) { return av_channel_layout_compare(&a, &b) == 0; }

}  // namespace

Result<std::unique_ptr<TsRecorder>> TsRecorder::Start(RecorderSettings settings) {
  std::unique_ptr<TsRecorder> recorder(new TsRecorder(std::move(settings)));
  if (!recorder->converted_ || !recorder->soundFrame_ || !recorder->packet_) return MakeError("out of memory");
  if (Status opened = recorder->OpenEncoders(); !opened) return opened.error();
  if (Status started = recorder->StartPiece(); !started) return started.error();
  return recorder;
}

TsRecorder::~TsRecorder() { av_channel_layout_uninit(&resamplerLayout_); }

Status TsRecorder::OpenEncoders() {
  const SourceFormat& picture = settings_.picture;
  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
  const AVCodec* audioCodec = avcodec_find_encoder_by_name("mp2");
  if (videoCodec == nullptr || audioCodec == nullptr) return MakeError("this FFmpeg lacks the MPEG-2 or MP2 encoder");

  video_.reset(avcodec_alloc_context3(videoCodec));
  audio_.reset(avcodec_alloc_context3(audioCodec));
  if (!video_ || !audio_) return MakeError("out of memory for the encoders");

  AVCodecContext& v = *video_;
  v.width = picture.width;
  v.height = picture.height;
  v.pix_fmt = AV_PIX_FMT_YUV420P;
  v.framerate = picture.frameRate;
  v.time_base = av_inv_q(picture.frameRate);
  v.sample_aspect_ratio = picture.sampleAspect;
  // A key picture every half second; closed groups so that a piece that
  // starts at one needs nothing from the piece before.
  v.gop_size = std::max(1, static_cast<int>(av_q2d(picture.frameRate) / 2));
  v.max_b_frames = 2;
  v.flags |= AV_CODEC_FLAG_CLOSED_GOP;
  v.bit_rate = settings_.videoRate.averageBps;
  v.rc_min_rate = settings_.videoRate.minimumBps;
  v.rc_max_rate = settings_.videoRate.maximumBps;
  v.rc_buffer_size = static_cast<int>(settings_.videoRate.bufferBits);
  // 0 lets FFmpeg choose the number of threads.
  v.thread_count = 0;
  // Scene-change key pictures would break the closed groups.
  av_opt_set_int(video_->priv_data, "sc_threshold", 1000000000, 0);
  int result = avcodec_open2(video_.get(), videoCodec, nullptr);
  if (result < 0) return MakeError("cannot open the MPEG-2 encoder: " + AvErrorText(result));

  AVCodecContext& a = *audio_;
  a.sample_fmt = AV_SAMPLE_FMT_S16;
  a.sample_rate = kAudioSampleRate;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (av_channel_layout_copy(&a.ch_layout, &stereo) < 0) return MakeError("out of memory for the encoders");
  a.bit_rate = static_cast<std::int64_t>(settings_.audioKbps) * 1000;
  a.time_base = AVRational{1, kAudioSampleRate};
  result = avcodec_open2(audio_.get(), audioCodec, nullptr);
  if (result < 0) return MakeError("cannot open the MP2 encoder: " + AvErrorText(result));

  // Two channels of s16, with room for four encoder frames at first; the queue grows on writing.
  soundQueue_.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, 2, audio_->frame_size * 4));
  if (!soundQueue_) return MakeError("out of memory for the sound queue");
  return Status::Ok();
}

// Finishes the current piece and adds its bytes to the total before opening the next file.
// pieceNumber_ rises only after a successful create, so the first piece is number 1, and a failed
// create is retried with the same number.
Status TsRecorder::StartPiece() {
  if (piece_) {
    if (Status finished = piece_->Finish(); !finished) return finished;
    finishedBytes_ += piece_->Bytes();
    piece_.reset();
  }
  const std::string path = PiecePath(settings_.folder, settings_.name, pieceNumber_ + 1);
  auto piece = PieceOutput::Create(path, video_.get(), audio_.get());
  if (!piece) return piece.error();
  piece_ = std::move(*piece);
  ++pieceNumber_;
  if (settings_.onPiece) settings_.onPiece(path);
  return Status::Ok();
}

std::chrono::milliseconds TsRecorder::Recorded() const {
  const AVRational rate = settings_.picture.frameRate;
  // Pictures times den / num seconds; for example, 1500 pictures at 25/1 give 60000 ms.
  return std::chrono::milliseconds(av_rescale(pictures_, 1000LL * rate.den, rate.num));
}

std::int64_t TsRecorder::Bytes() const { return finishedBytes_ + (piece_ ? piece_->Bytes() : 0); }

// Sends one frame, or nullptr to flush, then writes every packet the encoder has ready. EAGAIN and
// EOF both mean there is nothing more for now.
Status TsRecorder::Encode(AVCodecContext* encoder, const AVFrame* frame) {
  int result = avcodec_send_frame(encoder, frame);
  if (result < 0) return MakeError(std::string("cannot encode: ") + AvErrorText(result));
  const bool isVideo = encoder == video_.get();
  for (;;) {
    result = avcodec_receive_packet(encoder, packet_.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return Status::Ok();
    if (result < 0) return MakeError(std::string("cannot encode: ") + AvErrorText(result));
    // Splits only before a video key packet and only after the current piece reaches splitBytes.
    // With closed groups, the new piece decodes on its own.
    if (isVideo && (packet_->flags & AV_PKT_FLAG_KEY) && settings_.splitBytes > 0 &&
        piece_->Bytes() >= settings_.splitBytes) {
      if (Status started = StartPiece(); !started) {
        // The packet is released on this early return as well, so it is empty for the next
        // receive.
        av_packet_unref(packet_.get());
        return started;
      }
    }
    // The encoder's time base is passed along with each packet.
    const Status written = piece_->Write(packet_.get(), isVideo ? kVideoStream : kAudioStream, encoder->time_base);
    av_packet_unref(packet_.get());
    if (!written) return written;
  }
}

Status TsRecorder::AddPicture(AVFrame* frame) {
  AVFrame* input = frame;
  if (frame->format != AV_PIX_FMT_YUV420P || frame->width != video_->width || frame->height != video_->height) {
    // The cached context is released and re-owned because the call may free it and return another;
    // it is reused while the parameters stay the same.
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), video_->width, video_->height,
                                       AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler_) return MakeError("cannot convert the pictures of the source");
    // The converted frame is reallocated only when the encoder size differs from what it holds.
    if (converted_->width != video_->width || converted_->height != video_->height) {
      av_frame_unref(converted_.get());
      converted_->format = AV_PIX_FMT_YUV420P;
      converted_->width = video_->width;
      converted_->height = video_->height;
      if (av_frame_get_buffer(converted_.get(), 0) < 0) return MakeError("out of memory for a picture");
    }
    // The encoder may still hold the last picture.
    if (av_frame_make_writable(converted_.get()) < 0) return MakeError("out of memory for a picture");
    sws_scale(scaler_.get(), frame->data, frame->linesize, 0, frame->height, converted_->data, converted_->linesize);
    input = converted_.get();
  }
  // A source's own picture types (a decoder marks every raw picture as a
  // key picture) must not force the encoder's hand.
  input->pict_type = AV_PICTURE_TYPE_NONE;
  // The timestamp is the picture count, so the source's own timestamps are ignored.
  input->pts = pictures_;
  // The encoder's aspect ratio replaces the source's.
  input->sample_aspect_ratio = video_->sample_aspect_ratio;
  if (Status encoded = Encode(video_.get(), input); !encoded) return encoded;
  // Counted only after a successful encode, so Recorded and the limit match what was sent.
  ++pictures_;
  return Status::Ok();
}

Status TsRecorder::AddSound(const AVFrame* frame) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  // The resampler is built on the first sound and rebuilt whenever the source's format, rate or
  // layout changes.
  if (!resampler_ || format != resamplerFormat_ || frame->sample_rate != resamplerRate_ ||
      !SameLayout(frame->ch_layout, resamplerLayout_)) {
    SwrContext* context = nullptr;
    if (swr_alloc_set_opts2(&context, &audio_->ch_layout, AV_SAMPLE_FMT_S16, kAudioSampleRate,
                            const_cast<AVChannelLayout*>(&frame->ch_layout),
                            format, frame->sample_rate, 0, nullptr) < 0 ||
        swr_init(context) < 0) {
      // The context is freed on any failure before it is owned.
      swr_free(&context);
      return MakeError("cannot convert the sound of the source");
    }
    resampler_.reset(context);
    resamplerFormat_ = format;
    resamplerRate_ = frame->sample_rate;
    av_channel_layout_uninit(&resamplerLayout_);
    if (av_channel_layout_copy(&resamplerLayout_, &frame->ch_layout) < 0) return MakeError("out of memory");
  }
  // An upper bound on the output for this input, including what the resampler still holds; the
  // buffer gets at least one sample.
  const int room = swr_get_out_samples(resampler_.get(), frame->nb_samples);
  if (room < 0) return MakeError("cannot convert the sound of the source");
  std::uint8_t* buffer = nullptr;
  if (av_samples_alloc(&buffer, nullptr, 2, std::max(room, 1), AV_SAMPLE_FMT_S16, 0) < 0) {
    return MakeError("out of memory for sound");
  }
  const int converted = swr_convert(resampler_.get(), &buffer, room, const_cast<const std::uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
  int queued = 0;
  if (converted > 0) queued = av_audio_fifo_write(soundQueue_.get(), reinterpret_cast<void**>(&buffer), converted);
  av_freep(&buffer);
  // Fails when conversion fails or the queue takes fewer samples than were converted.
  if (converted < 0 || queued < converted) return MakeError("cannot convert the sound of the source");
  // samplesQueued_ counts samples at the encoder's rate; Finish compares it with the pictures'
  // length.
  samplesQueued_ += converted;
  return EncodeQueuedSound(false);
}

Status TsRecorder::EncodeQueuedSound(bool flushAll) {
  const int frameSize = audio_->frame_size;
  // Drains whole encoder frames; with flushAll it also sends the final partial frame.
  while (av_audio_fifo_size(soundQueue_.get()) >= frameSize || (flushAll && av_audio_fifo_size(soundQueue_.get()) > 0)) {
    av_frame_unref(soundFrame_.get());
    soundFrame_->format = AV_SAMPLE_FMT_S16;
    soundFrame_->sample_rate = kAudioSampleRate;
    soundFrame_->nb_samples = frameSize;
    if (av_channel_layout_copy(&soundFrame_->ch_layout, &audio_->ch_layout) < 0 ||
        av_frame_get_buffer(soundFrame_.get(), 0) < 0) {
      return MakeError("out of memory for sound");
    }
    // The last frame is filled up with silence.
    av_samples_set_silence(soundFrame_->data, 0, frameSize, 2, AV_SAMPLE_FMT_S16);
    const int read = av_audio_fifo_read(soundQueue_.get(), reinterpret_cast<void**>(soundFrame_->data), frameSize);
    if (read <= 0) return MakeError("cannot read the sound queue");
    // pts advances by a whole frame each time, including the padded last frame.
    soundFrame_->pts = samplesEncoded_;
    samplesEncoded_ += frameSize;
    if (Status encoded = Encode(audio_.get(), soundFrame_.get()); !encoded) return encoded;
  }
  return Status::Ok();
}

Status TsRecorder::Finish() {
  // Sound up to the end of the last picture, so that the recording plays
  // its sound to its last second even when the source's sound lagged.
  const AVRational rate = settings_.picture.frameRate;
  // Pictures times rate times den / num; for example, 1500 pictures at 25/1 and a rate of 48000
  // give 2,880,000 samples. Sound already past this is not cut.
  const std::int64_t wanted = av_rescale(pictures_, static_cast<std::int64_t>(kAudioSampleRate) * rate.den, rate.num);
  if (samplesQueued_ < wanted) {
    const int missing = static_cast<int>(wanted - samplesQueued_);
    std::uint8_t* silence = nullptr;
    if (av_samples_alloc(&silence, nullptr, 2, missing, AV_SAMPLE_FMT_S16, 0) < 0) return MakeError("out of memory");
    av_samples_set_silence(&silence, 0, missing, 2, AV_SAMPLE_FMT_S16);
    const int queued = av_audio_fifo_write(soundQueue_.get(), reinterpret_cast<void**>(&silence), missing);
    av_freep(&silence);
    if (queued < missing) return MakeError("out of memory for sound");
    samplesQueued_ = wanted;
  }
  // Sound is drained before the encoders are flushed, and both are flushed before the piece is
  // finished.
  if (Status sound = EncodeQueuedSound(true); !sound) return sound;
  if (Status flushed = Encode(video_.get(), nullptr); !flushed) return flushed;
  if (Status flushed = Encode(audio_.get(), nullptr); !flushed) return flushed;
  const Status finished = piece_->Finish();
  // On failure the piece is kept, so Abandon can still act on it.
  if (finished) {
    finishedBytes_ += piece_->Bytes();
    piece_.reset();
  }
  return finished;
}

std::string TsRecorder::Abandon() {
  // With no open piece, for example after a successful Finish, there is nothing to report.
  if (!piece_) return "";
  const std::string outcome = piece_->Abandon();
  piece_.reset();
  return outcome;
}

}  // namespace quorvane::tools::testcmd
