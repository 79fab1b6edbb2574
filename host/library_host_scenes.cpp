/*
 * Finds the frames where a new scene starts by decoding a clip's best video stream with libavcodec
 * and pushing every decoded frame through a libavfilter graph: buffer source, then select by scene
 * score, then buffersink. Each frame that passes becomes a start, counted in frames at the clip's
 * own rate. The small deleters let unique_ptr free every FFmpeg object on each early return.
 * CutAtRate then maps one of those frame numbers to another rate.
 */
#include "host/library_host_scenes.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace library_host {

namespace {

// Each closer turns an FFmpeg free call, which takes the address of the pointer, into a unique_ptr
// deleter, so every return below frees what was made up to that point.
struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct GraphCloser {
  void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

}  // namespace

// start counts at cuts.rate, the clip's own rate, and FrameNumToFrameNum does the conversion.
std::int64_t CutAtRate(const SceneCuts& cuts, std::int64_t start, const host_sdk::FrameRate& rate) {
  return FrameNumToFrameNum(start, cuts.rate, rate);
}

SceneCuts DetectSceneCuts(const std::filesystem::path& video, double threshold, const std::atomic<bool>& cancel,
                          const std::function<void(std::int64_t, std::int64_t)>& progress) {
  SceneCuts result;
  AVFormatContext* rawFormat = nullptr;
  // On failure avformat_open_input frees the context itself, so it is wrapped only after success.
  if (avformat_open_input(&rawFormat, video.string().c_str(), nullptr, nullptr) < 0) {
    result.error = "the clip cannot be opened";
    return result;
  }
  std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) {
    result.error = "the clip cannot be read";
    return result;
  }
  const AVCodec* decoder = nullptr;
  const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (streamIndex < 0 || !decoder) {
    result.error = "the clip has no picture";
    return result;
  }
  AVStream* stream = format->streams[streamIndex];
  std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
      avcodec_open2(codec.get(), decoder, nullptr) < 0) {
    result.error = "the clip's pictures cannot be decoded";
    return result;
  }
  // With no usable rate, result.rate keeps its default and frameNumber gives -1 for every frame,
  // so no start is found.
  const AVRational rate = av_guess_frame_rate(format.get(), stream, nullptr);
  if (rate.num > 0 && rate.den > 0) result.rate = host_sdk::FrameRate{rate.num, rate.den};
  // Without a frame count in the container, the duration is turned from time-base units into
  // frames: 90000 at 1/90000 with rate 25/1 gives 25 frames.
  const std::int64_t total =
      stream->nb_frames > 0 ? stream->nb_frames
      : (stream->duration > 0 && rate.num > 0)
          ? av_rescale_q(stream->duration, stream->time_base, av_inv_q(rate))
          : 0;

  // buffer -> select frames whose scene score passes -> sink
  std::unique_ptr<AVFilterGraph, GraphCloser> graph(avfilter_graph_alloc());
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  char arguments[256];
  // The source takes the decoder's size and pixel format and the stream's time base, so the pts
  // fed in stay in stream units.
  std::snprintf(arguments, sizeof arguments, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1",
                codec->width, codec->height, codec->pix_fmt, stream->time_base.num, stream->time_base.den);
  char selection[64];
  // Printed with three decimals: a threshold of 0.3 gives gt(scene\,0.300), so thresholds closer
  // than 0.001 print alike.
  std::snprintf(selection, sizeof selection, "gt(scene\\,%.3f)", threshold);
  AVFilterContext* select = nullptr;
  // A failed step leaves the partly built graph to GraphCloser.
  if (!graph ||
      avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", arguments, nullptr, graph.get()) < 0 ||
      avfilter_graph_create_filter(&select, avfilter_get_by_name("select"), "select", selection, nullptr, graph.get()) < 0 ||
      avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get()) < 0 ||
      avfilter_link(source, 0, select, 0) < 0 || avfilter_link(select, 0, sink, 0) < 0 ||
      avfilter_graph_config(graph.get(), nullptr) < 0) {
    result.error = "the scene filter cannot be set up";
    return result;
  }

  std::unique_ptr<AVPacket, PacketCloser> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameCloser> frame(av_frame_alloc());
  std::unique_ptr<AVFrame, FrameCloser> passed(av_frame_alloc());
  // Frame numbers count from the stream's start, so its first frame is 0: with time base 1/12800
  // and rate 25/1, pts 25600 gives 2 s, which is frame 50.
  const std::int64_t firstPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  auto frameNumber = [&](std::int64_t pts) {
    if (pts == AV_NOPTS_VALUE || rate.num <= 0) return std::int64_t{-1};
    return static_cast<std::int64_t>(std::llround(
        static_cast<double>(pts - firstPts) * av_q2d(stream->time_base) * av_q2d(rate)));
  };
  auto drainSink = [&] {
    while (av_buffersink_get_frame(sink, passed.get()) >= 0) {
      const std::int64_t n = frameNumber(passed->best_effort_timestamp != AV_NOPTS_VALUE ? passed->best_effort_timestamp
                                                                                           : passed->pts);
      // Frame 0 and unknown times (-1) never count as a start.
      if (n > 0) result.starts.push_back(n);
      av_frame_unref(passed.get());
    }
  };
  // A null frame closes the source, so select hands on whatever it still holds and drainSink
  // collects it.
  auto feed = [&](AVFrame* decoded) {
    if (decoded) {
      // The buffer source reads pts, so the decoder's best-effort time is used for it, the same
      // time frameNumber reads back.
      decoded->pts = decoded->best_effort_timestamp;
      ++result.frames;
      // Progress is reported every 25 decoded frames, and once more at the end.
      if (progress && result.frames % 25 == 0) progress(result.frames, total);
    }
    if (av_buffersrc_add_frame(source, decoded) >= 0) drainSink();
  };
  auto receive = [&] {
    // Takes every frame the decoder has ready and unrefs each so the frame object can be reused.
    while (avcodec_receive_frame(codec.get(), frame.get()) >= 0) {
      feed(frame.get());
      av_frame_unref(frame.get());
    }
  };
  // Cancel is checked before each packet. Packets of other streams, and packets the decoder
  // refuses, are only unreferenced.
  while (!cancel && av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == streamIndex && avcodec_send_packet(codec.get(), packet.get()) >= 0) receive();
    av_packet_unref(packet.get());
  }
  // A cancelled run skips the flush and returns the starts found so far without an error.
  // Otherwise the null packet drains the decoder and feed(nullptr) ends the graph's input.
  if (!cancel) {
    avcodec_send_packet(codec.get(), nullptr);
    receive();
    feed(nullptr);
  }
  // Reports the final count even when it is not a multiple of 25.
  if (progress) progress(result.frames, total);
  return result;
}

}  // namespace library_host
