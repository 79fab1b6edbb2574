/*
 * Wraps libavformat, libavcodec and libswscale to step through the first video stream of a file
 * and hand out BGRA pictures. LoadFile opens the demuxer and decoder inside Impl. Decode pulls
 * packets through Receive and moves each finished frame into Impl's current picture, which
 * CopyToBitmap scales on demand. Seeks reposition the demuxer and flush the decoder. An exact seek
 * or a step back may already have decoded the following picture, which then waits in the pending
 * frame for the next Decode. Times cross the interface as microseconds from the container's start,
 * converted to and from stream ticks by TimeOf and StreamTs.
 */
#include "animation_output/video_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace qv {

void TBgraBitmap::SetSize(std::int32_t w, std::int32_t h, std::uint32_t fill) {
  // Either side not above 0 empties both, so SetSize(3, 0) gives a 0 x 0 bitmap with no pixels
  // rather than a 3 x 0 one.
  if (w <= 0 || h <= 0) w = h = 0;
  Width = w;
  Height = h;
  // The count is multiplied in size_t so that large sides do not overflow int; assign refills
  // every pixel, unlike the resize in ScaleInto.
  Pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
}

namespace {

// AV_TIME_BASE ticks are microseconds, so rescaling to this base gives the interface's time unit.
constexpr AVRational kMicroseconds{1, AV_TIME_BASE};

// The library's own wording, under a key for the causes a user meets.
UserText ErrorText(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  // The library's text is kept as the fallback whatever key is chosen below.
  av_strerror(code, buf, sizeof buf);
  // Only these four codes get a named key; any other code carries just the library's text.
  const char* key = code == AVERROR_INVALIDDATA           ? "msg_media_invalid_data"
                    : code == AVERROR(ENOENT)             ? "msg_media_not_found"
                    : code == AVERROR(EACCES)             ? "msg_media_no_access"
                    : code == AVERROR_DECODER_NOT_FOUND   ? "msg_media_no_decoder"
                                                          : "";
  return {key, buf, {}};
}

// Demuxers of single pictures and picture sequences.
bool IsStillPictureFormat(std::string_view name) {
  if (name == "image2" || name == "image2pipe") return true;
  constexpr std::string_view pipe = "_pipe";
  // Any other name ending in _pipe counts too, such as png_pipe; the bare name _pipe does not,
  // since the name must be longer than the suffix.
  return name.size() > pipe.size() && name.substr(name.size() - pipe.size()) == pipe;
}

std::int64_t FrameTs(const AVFrame* f) {
  // Prefers the decoder's best-effort timestamp, which can exist when the frame's own pts is
  // missing; the fallback pts may itself be AV_NOPTS_VALUE.
  return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
}

}  // namespace

// Holds all library state behind the pimpl; the frames and the packet are allocated once per
// decoder and only unreferenced between files.
struct TVideoDecoder::Impl {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* dec = nullptr;
  AVPacket* pkt = nullptr;
  // The picture delivered last, the next one when a seek already read it,
  // and two frames to read into.
  AVFrame* current = nullptr;
  AVFrame* pending = nullptr;
  AVFrame* scratch = nullptr;
  AVFrame* candidate = nullptr;
  SwsContext* sws = nullptr;
  // Index of the first video stream, or -1 before a file is open or when it has none; Video()
  // returns null then.
  int vi = -1;
  bool hasPicture = false;
  // True while pending holds a picture read ahead by a seek or a step back; Decode hands it out
  // before reading more.
  bool hasPending = false;
  // Set once av_read_frame fails; the decoder has then been sent its drain packet, and Receive
  // reads no further until Flush clears this.
  bool demuxEnded = false;
  // The container's start in microseconds, subtracted from every time so that the first picture of
  // a file that starts late still reads as about 0.
  std::int64_t startUs = 0;
  // Output size for CopyToBitmap, used only when both sides are above 0.
  std::int32_t scaleW = 0;
  std::int32_t scaleH = 0;

  Impl() {
    pkt = av_packet_alloc();
    current = av_frame_alloc();
    pending = av_frame_alloc();
    scratch = av_frame_alloc();
    candidate = av_frame_alloc();
  }
  ~Impl() {
    Close();
    av_packet_free(&pkt);
    av_frame_free(&current);
    av_frame_free(&pending);
    av_frame_free(&scratch);
    av_frame_free(&candidate);
  }

  // Frees the demuxer, decoder and scaler and empties every frame, but keeps the frame and packet
  // allocations so that LoadFile can reuse them; the destructor calls it before freeing those.
  void Close() {
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    sws_freeContext(sws);
    sws = nullptr;
    av_frame_unref(current);
    av_frame_unref(pending);
    av_frame_unref(scratch);
    av_frame_unref(candidate);
    vi = -1;
    hasPicture = hasPending = demuxEnded = false;
    startUs = 0;
  }

  // Needs an open file whenever vi is set, since it reads fmt without checking it.
  AVStream* Video() const { return vi >= 0 ? fmt->streams[vi] : nullptr; }

  std::int64_t TimeOf(std::int64_t ts) const {
    if (ts == AV_NOPTS_VALUE) return kNoTime;
    // Example: time base 1/90000, ts 180000 and a container start of 1 s give 2,000,000 -
    // 1,000,000 = 1,000,000 microseconds.
    return av_rescale_q(ts, Video()->time_base, kMicroseconds) - startUs;
  }
  // Rounded up for "at or after", down for "at or before".
  std::int64_t StreamTs(std::int64_t time, bool up) const {
    // AV_ROUND_PASS_MINMAX passes INT64_MIN and INT64_MAX through unchanged. Example: 1
    // microsecond in a 1/25 time base is 0.000025 ticks, which gives 1 rounded up and 0 rounded
    // down.
    return av_rescale_q_rnd(time + startUs, kMicroseconds, Video()->time_base,
                            static_cast<AVRounding>((up ? AV_ROUND_UP : AV_ROUND_DOWN) | AV_ROUND_PASS_MINMAX));
  }
  std::int64_t StreamStart() const {
    const AVStream* st = Video();
    // The lower limit of DecodePreviousFrame's backward search; a stream without a start time
    // counts from tick 0.
    return st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  }
  // One frame's duration in stream ticks, at least one tick.
  std::int64_t FrameStep() const {
    const AVStream* st = Video();
    AVRational rate = st->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = st->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return 1;
    // Example: 25 fps in a 1/12800 time base gives 512 ticks. In a 1/1 time base, 1/25 s rounds to
    // 0, and the floor of 1 keeps backward steps moving.
    return std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), st->time_base));
  }

  void Flush() {
    // Every seek must end here; otherwise frames buffered from before the seek would come out
    // after it, and a stale pending frame or end flag would survive.
    avcodec_flush_buffers(dec);
    av_frame_unref(pending);
    hasPending = false;
    demuxEnded = false;
  }

  // The decoder's next frame in decoding order of presentation.
  bool Receive(AVFrame* out) {
    av_frame_unref(out);
    for (;;) {
      // EAGAIN asks for another packet; the loop then reads one and retries, so a call returns
      // only with a frame, at the end, or on an error.
      int r = avcodec_receive_frame(dec, out);
      if (r == 0) return true;
      if (r == AVERROR_EOF) return false;
      // A damaged picture is skipped; the stream goes on.
      if (r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) return false;
      // Retries the receive without reading a packet, since the decoder may hold further frames
      // after the damaged one.
      if (r == AVERROR_INVALIDDATA) continue;
      if (demuxEnded) return false;
      r = av_read_frame(fmt, pkt);
      if (r < 0) {
        demuxEnded = true;
        // The null packet puts the decoder into draining, so the following receives return its
        // buffered frames and then AVERROR_EOF.
        avcodec_send_packet(dec, nullptr);
        continue;
      }
      // Packets of other streams are dropped, and LoadFile discards those streams, so few of them
      // reach here. Each packet is unreferenced after sending so that pkt can be reused.
      if (pkt->stream_index == vi) avcodec_send_packet(dec, pkt);
      av_packet_unref(pkt);
    }
  }

  // Scales the current picture straight into the bitmap: no copy in between.
  bool ScaleInto(TBgraBitmap& bitmap) {
    // The scale size applies only when both sides are above 0, so SetScaleSize(320, 0) keeps the
    // stream's size.
    const std::int32_t ow = scaleW > 0 && scaleH > 0 ? scaleW : current->width;
    const std::int32_t oh = scaleW > 0 && scaleH > 0 ? scaleH : current->height;
    if (ow <= 0 || oh <= 0 || current->width <= 0 || current->height <= 0) return false;
    // The cached context is reused while the sizes and source format stay the same, and rebuilt
    // when a picture differs.
    sws = sws_getCachedContext(sws, current->width, current->height, static_cast<AVPixelFormat>(current->format), ow,
                               oh, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    // resize rather than assign, because the scale overwrites every pixel. The bitmap is touched
    // only after all checks pass, so a false return leaves it as it was.
    bitmap.Pixels.resize(static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh));
    bitmap.Width = ow;
    bitmap.Height = oh;
    std::uint8_t* dst[4] = {reinterpret_cast<std::uint8_t*>(bitmap.Pixels.data()), nullptr, nullptr, nullptr};
    // One packed plane: each row is exactly ow pixels of 4 bytes, which matches the bitmap's
    // uint32 layout.
    const int lines[4] = {ow * 4, 0, 0, 0};
    sws_scale(sws, current->data, current->linesize, 0, current->height, dst, lines);
    return true;
  }

  // Makes `from` the current picture.
  bool Deliver(AVFrame* from) {
    av_frame_unref(current);
    // The reference moves over and leaves from empty for the next read; the function returns true
    // so callers can return its result directly.
    av_frame_move_ref(current, from);
    hasPicture = true;
    return true;
  }

  bool SeekKey(std::int64_t ts) {
    int r = av_seek_frame(fmt, vi, ts, AVSEEK_FLAG_BACKWARD);
    // Before the first key picture there is nothing backwards: take the first.
    if (r < 0) r = av_seek_frame(fmt, vi, ts, 0);
    if (r < 0) return false;
    // Only a successful seek flushes, so a failed one leaves the decoder where it was.
    Flush();
    return true;
  }

  // Positions so that the next delivered picture is the first at or after ts.
  bool SeekExact(std::int64_t ts) {
    if (!SeekKey(ts)) return false;
    // Pictures from the key picture up to ts are decoded and dropped.
    while (Receive(scratch)) {
      const std::int64_t t = FrameTs(scratch);
      // A picture without a timestamp cannot be compared, so it is taken as the landing picture.
      if (t == AV_NOPTS_VALUE || t >= ts) {
        // The picture is kept in pending rather than delivered, so current still shows the old
        // picture until the next Decode.
        av_frame_move_ref(pending, scratch);
        hasPending = true;
        return true;
      }
    }
    // The stream ended before ts; nothing is pending and the decoder sits at its end.
    return false;
  }
};

TVideoDecoder::TVideoDecoder() : FImpl(std::make_unique<Impl>()) {
  // The log level is global to the library, so it is set once per process, by the first decoder
  // made.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
}

TVideoDecoder::~TVideoDecoder() = default;

bool TVideoDecoder::LoadFile(const std::string& fileName) {
  CloseFile();
  // Cleared first, so an error from an earlier load does not remain after this one.
  FLastError = {};
  Impl& d = *FImpl;
  // Local files only, also for whatever a playlist in the file refers to.
  AVDictionary* options = nullptr;
  // protocol_whitelist limits which protocols the demuxer may open, for this input and for any
  // input nested in it; av_dict_free releases whatever options the call did not consume.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int r = avformat_open_input(&d.fmt, fileName.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (r < 0) {
    FLastError = ErrorText(r);
    return false;
  }
  r = avformat_find_stream_info(d.fmt, nullptr);
  if (r < 0) {
    FLastError = ErrorText(r);
    // Close releases the half-opened demuxer, so a failed load leaves IsOpen false.
    d.Close();
    return false;
  }
  // Given in AV_TIME_BASE units, that is microseconds, to match kMicroseconds.
  d.startUs = d.fmt->start_time != AV_NOPTS_VALUE ? d.fmt->start_time : 0;
  for (unsigned i = 0; i < d.fmt->nb_streams; ++i) {
    // Only the first video stream is taken; later ones still count in VideoStreamCount but are
    // never decoded.
    if (d.vi < 0 && d.fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) d.vi = static_cast<int>(i);
  }
  for (unsigned i = 0; i < d.fmt->nb_streams; ++i) {
    // The demuxer skips packets of discarded streams, so Receive mostly sees video packets.
    if (static_cast<int>(i) != d.vi) d.fmt->streams[i]->discard = AVDISCARD_ALL;
  }
  // A file without video stays open with no decoder, and Decode, DecodePreviousFrame and Seek then
  // return false.
  if (d.vi < 0) return true;

  const AVCodecParameters* par = d.fmt->streams[d.vi]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) {
    FLastError = {"msg_media_no_decoder", "No decoder for the video stream", {}};
    d.Close();
    return false;
  }
  d.dec = avcodec_alloc_context3(codec);
  if (!d.dec || avcodec_parameters_to_context(d.dec, par) < 0) {
    FLastError = {"msg_media_no_setup", "Cannot set up the video decoder", {}};
    d.Close();
    return false;
  }
  // With pkt_timebase set, the decoder reads packet timestamps in the stream's time base, and
  // frame times come out in it too.
  d.dec->pkt_timebase = d.fmt->streams[d.vi]->time_base;
  // 0 lets libavcodec pick the thread count itself.
  d.dec->thread_count = 0;
  r = avcodec_open2(d.dec, codec, nullptr);
  if (r < 0) {
    FLastError = ErrorText(r);
    d.Close();
    return false;
  }
  return true;
}

void TVideoDecoder::CloseFile() { FImpl->Close(); }

bool TVideoDecoder::IsOpen() const { return FImpl->fmt != nullptr; }

std::int64_t TVideoDecoder::GetFileStreamInfo() const {
  const Impl& d = *FImpl;
  if (!d.fmt || d.fmt->duration == AV_NOPTS_VALUE) return kNoTime;
  // Already in microseconds (AV_TIME_BASE units).
  return d.fmt->duration;
}

std::int32_t TVideoDecoder::VideoStreamCount() const {
  const Impl& d = *FImpl;
  if (!d.fmt) return 0;
  std::int32_t n = 0;
  for (unsigned i = 0; i < d.fmt->nb_streams; ++i) {
    // Counts every video stream, although only the first is decoded.
    if (d.fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++n;
  }
  return n;
}

TVideoStreamInfo TVideoDecoder::GetVideoStreamInfo() const {
  TVideoStreamInfo info;
  const AVStream* st = FImpl->fmt ? FImpl->Video() : nullptr;
  if (!st) return info;
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
    // Converts stream ticks to microseconds; for example, 3000 ticks at 1/25 give 120,000,000.
    info.Duration = av_rescale_q(st->duration, st->time_base, kMicroseconds);
  }
  AVRational rate = st->avg_frame_rate;
  // Same fallback as FrameStep. The rate is passed on as it is, so callers must expect a part that
  // is not positive when neither rate is known.
  if (rate.num <= 0 || rate.den <= 0) rate = st->r_frame_rate;
  info.FrameRateNum = rate.num;
  info.FrameRateDen = rate.den;
  return info;
}

std::string TVideoDecoder::GetFormatName() const {
  const Impl& d = *FImpl;
  if (!d.fmt || !d.fmt->iformat) return std::string();
  const std::string name = d.fmt->iformat->name;
  // Picture sequences and piped pictures all report image1, so callers need only one check for a
  // still picture.
  return IsStillPictureFormat(name) ? "image1" : name;
}

void TVideoDecoder::SetScaleSize(std::int32_t w, std::int32_t h) {
  // Negative sizes become 0; the new size takes effect at the next CopyToBitmap.
  FImpl->scaleW = std::max<std::int32_t>(0, w);
  FImpl->scaleH = std::max<std::int32_t>(0, h);
}

bool TVideoDecoder::Decode() {
  Impl& d = *FImpl;
  if (!d.dec) return false;
  // A picture read ahead by a seek or a step back comes out first, without decoding.
  if (d.hasPending) {
    d.hasPending = false;
    return d.Deliver(d.pending);
  }
  if (!d.Receive(d.scratch)) return false;
  return d.Deliver(d.scratch);
}

bool TVideoDecoder::DecodePreviousFrame() {
  Impl& d = *FImpl;
  if (!d.dec || !d.hasPicture) return false;
  const std::int64_t cur = FrameTs(d.current);
  // Without a timestamp the current picture cannot be placed, so no step back is tried.
  if (cur == AV_NOPTS_VALUE) return false;
  const std::int64_t start = d.StreamStart();
  std::int64_t back = d.FrameStep();
  // Seek a little before the current picture, and further back each time
  // the key picture found lies at the current one.
  for (int attempt = 0; attempt < 62; ++attempt) {
    // Example: at 25 fps in a 1/12800 time base with cur 10240, the targets are 9728, then 9216,
    // 8192 and 6144, down to the stream start, which is the last attempt.
    const std::int64_t target = cur - back;
    const bool atStart = target <= start;
    if (d.SeekKey(atStart ? start : target)) {
      bool found = false;
      av_frame_unref(d.candidate);
      // Every picture before cur replaces candidate, so the last one before the current picture
      // wins.
      while (d.Receive(d.scratch)) {
        const std::int64_t t = FrameTs(d.scratch);
        if (t != AV_NOPTS_VALUE && t >= cur) {
          // The re-decoded current picture waits in pending, so a Decode after this returns it
          // again and steps forward one.
          av_frame_move_ref(d.pending, d.scratch);
          d.hasPending = true;
          break;
        }
        av_frame_unref(d.candidate);
        av_frame_move_ref(d.candidate, d.scratch);
        found = true;
      }
      // When no picture came out before cur, the seek landed too late, and the loop seeks further
      // back.
      if (found) return d.Deliver(d.candidate);
    }
    if (atStart) break;
    // Doubling stops near 2^61 so that back cannot overflow; the 62 attempts bound the loop.
    back = back > (std::int64_t{1} << 61) ? back : back * 2;
  }
  // Nothing before: carry on after the current picture.
  d.SeekExact(cur + 1);
  return false;
}

bool TVideoDecoder::Seek(std::int64_t time, int flags) {
  Impl& d = *FImpl;
  if (!d.dec || time == kNoTime) return false;
  // kSeekBackward and kSeekAny equal the library's AVSEEK_FLAG_BACKWARD and AVSEEK_FLAG_ANY, so
  // they pass straight through; the time is rounded down to keep the "at or before" sense.
  if (flags & (kSeekAny | kSeekBackward)) {
    if (av_seek_frame(d.fmt, d.vi, d.StreamTs(time, false), flags & (kSeekAny | kSeekBackward)) < 0) return false;
    d.Flush();
    return true;
  }
  // Rounded up, so that no picture before time can count as at or after it.
  return d.SeekExact(d.StreamTs(time, true));
}

std::int64_t TVideoDecoder::CurrentPTS() const {
  const Impl& d = *FImpl;
  if (!d.hasPicture) return kNoTime;
  // A picture without a timestamp gives kNoTime through TimeOf.
  return d.TimeOf(FrameTs(d.current));
}

bool TVideoDecoder::HasPicture() const { return FImpl->hasPicture; }

bool TVideoDecoder::CopyToBitmap(TBgraBitmap& bitmap) const {
  Impl& d = *FImpl;
  // The method is const, yet it updates the cached scaler, which it reaches through FImpl.
  return d.hasPicture && d.ScaleInto(bitmap);
}

}  // namespace qv
