#pragma once
// Owning handles for FFmpeg's objects: each frees its object the way the
// library asks (contexts by their own free functions, which also null the
// pointer), so no path through the recorder can leak one or free it twice.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace quorvane::tools::testcmd {

struct AvFrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct AvPacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct AvCodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
// An input opened with avformat_open_input.
struct AvInputClose {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
// An output made by avformat_alloc_output_context2; its I/O context is
// owned separately (AvIoContextFree).
struct AvOutputFree {
  void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
// A custom I/O context together with its buffer (which the library may
// have replaced by one of its own).
struct AvIoContextFree {
  void operator()(AVIOContext* io) const {
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
struct SwsContextFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrContextFree {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
struct AvAudioFifoFree {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using AvFrame = std::unique_ptr<AVFrame, AvFrameFree>;
using AvPacket = std::unique_ptr<AVPacket, AvPacketFree>;
using AvCodecContext = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using AvInput = std::unique_ptr<AVFormatContext, AvInputClose>;
using AvOutput = std::unique_ptr<AVFormatContext, AvOutputFree>;
using AvIoContext = std::unique_ptr<AVIOContext, AvIoContextFree>;
using SwsHandle = std::unique_ptr<SwsContext, SwsContextFree>;
using SwrHandle = std::unique_ptr<SwrContext, SwrContextFree>;
using AvAudioFifo = std::unique_ptr<AVAudioFifo, AvAudioFifoFree>;

// Options handed to an open call; whatever the call did not take is freed.
class AvDictionary {
 public:
  AvDictionary() = default;
  ~AvDictionary() { av_dict_free(&dict_); }
  AvDictionary(const AvDictionary&) = delete;
  AvDictionary& operator=(const AvDictionary&) = delete;

  void Set(const std::string& key, const std::string& value) { av_dict_set(&dict_, key.c_str(), value.c_str(), 0); }
  AVDictionary** Address() { return &dict_; }

 private:
  AVDictionary* dict_ = nullptr;
};

inline AvFrame MakeFrame() { return AvFrame(av_frame_alloc()); }
inline AvPacket MakePacket() { return AvPacket(av_packet_alloc()); }

// The library's text for an AVERROR code.
inline std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace quorvane::tools::testcmd
