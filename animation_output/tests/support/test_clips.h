#pragma once

// Media fixtures made with libavcodec: small clips whose pictures are known,
// and still pictures. Header-only so that the editor's tests and the
// benchmarks can share it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::test {

// A pixel as the decoder delivers it: bytes blue, green, red, alpha in memory.
inline std::uint32_t Bgra(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return static_cast<std::uint32_t>(b) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(r) << 16 |
         static_cast<std::uint32_t>(a) << 24;
}

// Fills picture `index` (BGRA, width x height, top row first).
using PicturePainter = std::function<void(int index, int width, int height, std::vector<std::uint32_t>& pixels)>;

struct ClipSpec {
  // "ffv1" stores BGRA losslessly; "mpeg4" is lossy with real inter pictures.
  std::string codec = "ffv1";
  std::string container = "matroska";
  int width = 32;
  int height = 24;
  int frames = 10;
  int fps = 25;
  // Pictures from one key picture to the next.
  int gop = 1;
  PicturePainter paint;
};

namespace detail {

inline void Check(int r, const char* what) {
  if (r < 0) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(r, buf, sizeof buf);
    throw std::runtime_error(std::string(what) + ": " + buf);
  }
}

// Converts a BGRA picture into a frame of the encoder's format.
inline void FillFrame(AVFrame* frame, const std::vector<std::uint32_t>& bgra, int w, int h) {
  SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, static_cast<AVPixelFormat>(frame->format),
                                   SWS_POINT, nullptr, nullptr, nullptr);
  if (!sws) throw std::runtime_error("sws_getContext");
  const std::uint8_t* src[4] = {reinterpret_cast<const std::uint8_t*>(bgra.data()), nullptr, nullptr, nullptr};
  const int lines[4] = {w * 4, 0, 0, 0};
  Check(av_frame_make_writable(frame), "av_frame_make_writable");
  sws_scale(sws, src, lines, 0, h, frame->data, frame->linesize);
  sws_freeContext(sws);
}

}  // namespace detail

// Writes the clip; throws std::runtime_error when FFmpeg refuses.
inline void WriteClip(const std::filesystem::path& file, const ClipSpec& spec) {
  using detail::Check;
  AVFormatContext* out = nullptr;
  Check(avformat_alloc_output_context2(&out, nullptr, spec.container.c_str(), file.string().c_str()), "output");
  const AVCodec* codec = avcodec_find_encoder_by_name(spec.codec.c_str());
  if (!codec) throw std::runtime_error("no encoder " + spec.codec);
  AVStream* st = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = spec.width;
  enc->height = spec.height;
  enc->time_base = AVRational{1, spec.fps};
  enc->framerate = AVRational{spec.fps, 1};
  enc->gop_size = spec.gop;
  enc->max_b_frames = 0;
  enc->pix_fmt = spec.codec == "ffv1" ? AV_PIX_FMT_BGRA : AV_PIX_FMT_YUV420P;
  if (spec.codec == "mpeg4") {
    enc->bit_rate = 4000000;
    // Key pictures only where the group says, not at every change of content.
    av_opt_set_int(enc, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
  }
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  Check(avcodec_open2(enc, codec, nullptr), "avcodec_open2");
  Check(avcodec_parameters_from_context(st->codecpar, enc), "parameters");
  st->time_base = enc->time_base;
  st->avg_frame_rate = enc->framerate;
  Check(avio_open(&out->pb, file.string().c_str(), AVIO_FLAG_WRITE), "avio_open");
  Check(avformat_write_header(out, nullptr), "write_header");

  AVFrame* frame = av_frame_alloc();
  frame->format = enc->pix_fmt;
  frame->width = spec.width;
  frame->height = spec.height;
  Check(av_frame_get_buffer(frame, 0), "frame buffer");
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    for (;;) {
      const int r = avcodec_receive_packet(enc, pkt);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      Check(r, "receive_packet");
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      Check(av_interleaved_write_frame(out, pkt), "write_frame");
    }
  };
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(spec.width) * spec.height);
  for (int i = 0; i < spec.frames; ++i) {
    spec.paint(i, spec.width, spec.height, pixels);
    detail::FillFrame(frame, pixels, spec.width, spec.height);
    frame->pts = i;
    Check(avcodec_send_frame(enc, frame), "send_frame");
    drain();
  }
  Check(avcodec_send_frame(enc, nullptr), "flush");
  drain();
  Check(av_write_trailer(out), "trailer");
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  avio_closep(&out->pb);
  avformat_free_context(out);
}

// A single PNG picture.
inline void WritePng(const std::filesystem::path& file, int width, int height, const PicturePainter& paint) {
  using detail::Check;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (!codec) throw std::runtime_error("no PNG encoder");
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = width;
  enc->height = height;
  enc->pix_fmt = AV_PIX_FMT_RGBA;
  enc->time_base = AVRational{1, 25};
  Check(avcodec_open2(enc, codec, nullptr), "avcodec_open2");
  AVFrame* frame = av_frame_alloc();
  frame->format = enc->pix_fmt;
  frame->width = width;
  frame->height = height;
  Check(av_frame_get_buffer(frame, 0), "frame buffer");
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  paint(0, width, height, pixels);
  detail::FillFrame(frame, pixels, width, height);
  frame->pts = 0;
  Check(avcodec_send_frame(enc, frame), "send_frame");
  Check(avcodec_send_frame(enc, nullptr), "flush");
  AVPacket* pkt = av_packet_alloc();
  Check(avcodec_receive_packet(enc, pkt), "receive_packet");
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(pkt->data), pkt->size);
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
}

// Picture i in one colour that no other picture of a short clip shares.
inline std::uint32_t FlatColour(int i) {
  return Bgra(static_cast<std::uint8_t>(40 + 20 * i), static_cast<std::uint8_t>(200 - 15 * i),
              static_cast<std::uint8_t>((70 * i + 30) % 256));
}

// Quadrant q (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) of picture i.
inline std::uint32_t QuadrantColour(int i, int q) {
  return Bgra(static_cast<std::uint8_t>(10 * i + 60 * q), static_cast<std::uint8_t>(250 - 12 * i - 40 * q),
              static_cast<std::uint8_t>(q == 0 ? 255 : 30 * q + i));
}

inline void PaintFlat(int i, int, int, std::vector<std::uint32_t>& pixels) {
  std::fill(pixels.begin(), pixels.end(), FlatColour(i));
}

inline void PaintQuadrants(int i, int w, int h, std::vector<std::uint32_t>& pixels) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int q = (y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0);
      pixels[static_cast<std::size_t>(y) * w + x] = QuadrantColour(i, q);
    }
  }
}

// A grey picture whose level tells its index through lossy coding.
inline void PaintGrey(int i, int, int, std::vector<std::uint32_t>& pixels) {
  const auto v = static_cast<std::uint8_t>(20 + 12 * i);
  std::fill(pixels.begin(), pixels.end(), Bgra(v, v, v));
}

inline int GreyIndex(std::uint32_t pixel) {
  const int g = static_cast<int>((pixel >> 8) & 0xFF);
  return (g - 20 + 6) / 12;
}

}  // namespace qv::test
