/*
 * Writes test media with libavformat and libavcodec. WriteClip sets up a Writer that holds the
 * output context, one Encoder per picture stream and an optional MP2 sound encoder, then writes
 * the header. For each frame index it paints and sends a picture to every video encoder and feeds
 * sound up to that frame's end. Send pushes a frame and Drain moves each finished packet into the
 * muxer. Every encoder is flushed with a null frame before the trailer, and Writer's destructor
 * releases everything on normal return and on exceptions alike.
 */
#include "test_support/media/media_fixtures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstring>
#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/stereo3d.h>
}

namespace host_sdk_media_test {

namespace {

// Turns a negative libav status into std::runtime_error carrying libav's message. Zero and
// positive results pass through.
void Check(int result, const char* what) {
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw std::runtime_error(std::string(what) + ": " + text);
  }
}

// Owns only the codec context, since the stream belongs to the format context and is freed with
// it.
struct Encoder {
  AVCodecContext* ctx = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&ctx); }
};

struct Writer {
  AVFormatContext* fmt = nullptr;
  std::vector<std::unique_ptr<Encoder>> encoders;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();

  // Encoders are freed before the format context, and the file is closed only if avio_open got as
  // far as setting pb.
  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    encoders.clear();
    if (fmt) {
      if (fmt->pb) avio_closep(&fmt->pb);
      avformat_free_context(fmt);
    }
  }

  void Drain(Encoder& e) {
    while (true) {
      const int got = avcodec_receive_packet(e.ctx, packet);
      // EAGAIN means the encoder wants more input, and EOF means a flush has been fully drained.
      // Both end this round without error.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      Check(got, "receive packet");
      // Encoders leave a picture's duration out; containers need it for the last one.
      if (packet->duration == 0 && e.ctx->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
      // Packet time stamps are in the encoder's 1/fps or 1/sample-rate base. The muxer may change
      // the stream's base while writing the header, so each packet is converted.
      av_packet_rescale_ts(packet, e.ctx->time_base, e.stream->time_base);
      packet->stream_index = e.stream->index;
      Check(av_interleaved_write_frame(fmt, packet), "write packet");
    }
  }

  // A null frame puts the encoder into flush mode, and Drain then empties it until EOF. No frame
  // may be sent to it afterwards.
  void Send(Encoder& e, AVFrame* f) {
    Check(avcodec_send_frame(e.ctx, f), "send frame");
    Drain(e);
  }
};

// Fills a rectangle of a YUV420P frame. Chroma planes are half size in both directions, so their
// bounds are halved and rounded down: x0 = 0 and x1 = 320 fill chroma columns 0 to 159.
void SetYuv(AVFrame* f, int x0, int y0, int x1, int y1, int y, int u, int v) {
  for (int row = y0; row < y1; ++row) std::memset(f->data[0] + row * f->linesize[0] + x0, y, x1 - x0);
  for (int row = y0 / 2; row < y1 / 2; ++row) {
    std::memset(f->data[1] + row * f->linesize[1] + x0 / 2, u, (x1 - x0) / 2);
    std::memset(f->data[2] + row * f->linesize[2] + x0 / 2, v, (x1 - x0) / 2);
  }
}

void Paint(AVFrame* f, const ClipSpec& spec, int n) {
  const int w = f->width, h = f->height;
  // Black in limited range is luma 16 with neutral chroma 128.
  if (n < spec.blackFrames) {
    SetYuv(f, 0, 0, w, h, 16, 128, 128);
  } else if (spec.picture == Picture::kSolid) {
    const double r = (spec.solidRgb >> 16) & 0xFF, g = (spec.solidRgb >> 8) & 0xFF, b = spec.solidRgb & 0xFF;
    const auto clamp = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    // Uses the BT.601 limited-range RGB to YCbCr formula. For 0x808080, Y = 16 + 0.859 × 128 ≈
    // 126, and each chroma row's coefficients sum to zero, so U = V = 128.
    SetYuv(f, 0, 0, w, h, clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b), clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b),
           clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b));
  } else if (spec.picture == Picture::kStereoRedBlue) {
    // Left half is red and right half blue, in YUV; with sideBySide these are the two views.
    SetYuv(f, 0, 0, w / 2, h, 81, 90, 240);
    SetYuv(f, w / 2, 0, w, h, 41, 240, 110);
  } else {
    // The top half is luma 225, and the bottom half's luma identifies the frame.
    SetYuv(f, 0, 0, w, h / 2, 225, 128, 128);
    SetYuv(f, 0, h / 2, w, h, NumberedLuma(n), 128, 128);
  }
}

}  // namespace

// Luma steps by 10 from 40 and wraps every 16 frames: frame 0 gives 40, frame 15 gives 190 and
// frame 17 gives 50. NumberedGrey stretches that to full range, so frame 0 gives (40 − 16) × 255 /
// 219 ≈ 27.9, which rounds to grey 28.
int NumberedLuma(int n) { return 40 + 10 * (n % 16); }
int NumberedGrey(int n) { return static_cast<int>(std::lround((NumberedLuma(n) - 16) * 255.0 / 219.0)); }

void WriteClip(const std::filesystem::path& path, const ClipSpec& spec) {
  // The muxers' advice on buffer sizes and the failed opens of broken files
  // would bury the test output.
  av_log_set_level(AV_LOG_FATAL);
  Writer w;
  // The container is chosen by muxer name, and the path is passed as well so the muxer has the
  // file name.
  Check(avformat_alloc_output_context2(&w.fmt, nullptr, spec.container.c_str(), path.string().c_str()),
        "output context");
  const AVCodec* videoCodec = avcodec_find_encoder_by_name(spec.videoCodec.c_str());
  if (!videoCodec) throw std::runtime_error("no encoder " + spec.videoCodec);
  // Each picture stream gets its own encoder of the same codec, sized from its ClipStream.
  for (size_t i = 0; i < spec.streams.size(); ++i) {
    const ClipStream& s = spec.streams[i];
    auto e = std::make_unique<Encoder>();
    e->ctx = avcodec_alloc_context3(videoCodec);
    e->ctx->width = s.width;
    e->ctx->height = s.height;
    e->ctx->sample_aspect_ratio = AVRational{s.sarNum, s.sarDen};
    e->ctx->time_base = AVRational{1, spec.fps};
    e->ctx->framerate = AVRational{spec.fps, 1};
    e->ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    // A key frame every 10 frames and no B-frames mean packets leave in display order. The fixed
    // quantiser of 2 (QSCALE with FF_QP2LAMBDA * 2) keeps flat colours close to the painted
    // values.
    e->ctx->gop_size = 10;
    e->ctx->max_b_frames = 0;
    e->ctx->flags |= AV_CODEC_FLAG_QSCALE;
    e->ctx->global_quality = FF_QP2LAMBDA * 2;
    // Containers that keep codec headers out of band need them in extradata, and this flag must be
    // set before avcodec_open2.
    if (w.fmt->oformat->flags & AVFMT_GLOBALHEADER) e->ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(e->ctx, videoCodec, nullptr), "open video encoder");
    e->stream = avformat_new_stream(w.fmt, nullptr);
    Check(avcodec_parameters_from_context(e->stream->codecpar, e->ctx), "video parameters");
    e->stream->time_base = e->ctx->time_base;
    e->stream->sample_aspect_ratio = e->ctx->sample_aspect_ratio;
    if (spec.sideBySide) {
      // On success, av_stream_add_side_data takes ownership of the allocated struct.
      AVStereo3D* stereo = av_stereo3d_alloc();
      stereo->type = AV_STEREO3D_SIDEBYSIDE;
      Check(av_stream_add_side_data(e->stream, AV_PKT_DATA_STEREO3D, reinterpret_cast<std::uint8_t*>(stereo),
                                    sizeof *stereo),
            "stereo side data");
    }
    if (spec.programPerStream) {
      // Program ids start at 1, one per picture stream, in stream order.
      const int id = static_cast<int>(i) + 1;
      if (!av_new_program(w.fmt, id)) throw std::runtime_error("new program");
      av_program_add_stream_index(w.fmt, id, static_cast<unsigned>(e->stream->index));
    }
    w.encoders.push_back(std::move(e));
  }
  Encoder* audio = nullptr;
  if (spec.withAudio) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    auto e = std::make_unique<Encoder>();
    e->ctx = avcodec_alloc_context3(codec);
    e->ctx->sample_rate = 48000;
    e->ctx->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&e->ctx->ch_layout, 2);
    e->ctx->bit_rate = 128000;
    e->ctx->time_base = AVRational{1, 48000};
    if (w.fmt->oformat->flags & AVFMT_GLOBALHEADER) e->ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(e->ctx, codec, nullptr), "open audio encoder");
    e->stream = avformat_new_stream(w.fmt, nullptr);
    Check(avcodec_parameters_from_context(e->stream->codecpar, e->ctx), "audio parameters");
    e->stream->time_base = e->ctx->time_base;
    audio = e.get();
    w.encoders.push_back(std::move(e));
  }
  Check(avio_open(&w.fmt->pb, path.string().c_str(), AVIO_FLAG_WRITE), "open file");
  // startSeconds is shifted into every time stamp through output_ts_offset, in AV_TIME_BASE
  // (microsecond) units, so 10 gives 10 000 000.
  w.fmt->output_ts_offset = static_cast<std::int64_t>(spec.startSeconds) * AV_TIME_BASE;
  AVDictionary* options = nullptr;
  for (const auto& [name, value] : spec.muxerOptions) av_dict_set(&options, name.c_str(), value.c_str(), 0);
  // avformat_write_header removes each option it consumes from the dictionary, so any entry left
  // over was not taken.
  const int header = avformat_write_header(w.fmt, &options);
  // An option the muxer did not take would leave the clip without what the test asked for.
  const bool unused = av_dict_count(options) > 0;
  // The dictionary is freed before either check can throw.
  av_dict_free(&options);
  Check(header, "header");
  if (unused) throw std::runtime_error("the muxer ignored an option");

  // This is the total sound matching the picture length: 25 frames at 25 fps gives 48000 samples.
  const std::int64_t sampleCount = 48000LL * spec.frames / spec.fps;
  std::int64_t samplesDone = 0;
  for (int n = 0; n < spec.frames; ++n) {
    // The sound encoder shares the list but is skipped here, because the loop below feeds it.
    for (auto& e : w.encoders) {
      if (e.get() == audio) continue;
      // The frame is unreferenced and given a new buffer for each send, because the encoder may
      // still hold the previous one.
      av_frame_unref(w.frame);
      w.frame->format = AV_PIX_FMT_YUV420P;
      w.frame->width = e->ctx->width;
      w.frame->height = e->ctx->height;
      Check(av_frame_get_buffer(w.frame, 0), "frame buffer");
      Paint(w.frame, spec, n);
      w.frame->pts = n;
      w.Send(*e, w.frame);
    }
    // Sound up to the end of this picture frame.
    while (audio && samplesDone < sampleCount && samplesDone * spec.fps < 48000LL * (n + 1)) {
      // Each pass adds one encoder frame of silence while sound lags the end of picture n. At 25
      // fps picture 0 ends at sample 1920, so frames go out until samplesDone reaches 1920 or
      // more. The total therefore rounds up to whole encoder frames.
      av_frame_unref(w.frame);
      w.frame->format = AV_SAMPLE_FMT_S16;
      w.frame->nb_samples = audio->ctx->frame_size;
      av_channel_layout_copy(&w.frame->ch_layout, &audio->ctx->ch_layout);
      Check(av_frame_get_buffer(w.frame, 0), "audio buffer");
      // Packed stereo S16 keeps all samples in plane 0, so zeroing linesize[0] bytes silences the
      // whole frame.
      std::memset(w.frame->data[0], 0, static_cast<size_t>(w.frame->linesize[0]));
      // Sound time stamps count samples, matching the 1/48000 time base.
      w.frame->pts = samplesDone;
      samplesDone += audio->ctx->frame_size;
      w.Send(*audio, w.frame);
    }
  }
  // Flushes every encoder, sound included, so buffered packets reach the file before the trailer.
  for (auto& e : w.encoders) w.Send(*e, nullptr);
  Check(av_write_trailer(w.fmt), "trailer");
}

// Only the picture kind, the colour, the frame count and the one stream's size differ from the
// defaults.
ClipSpec SolidClip(unsigned rgb, int frames, ClipStream size) {
  ClipSpec spec;
  spec.picture = Picture::kSolid;
  spec.solidRgb = rgb;
  spec.frames = frames;
  spec.streams = {size};
  return spec;
}

ClipSpec EncryptedMp4() {
  ClipSpec spec;
  // These are options for the mp4 muxer's sample encryption, and WriteClip throws if the muxer
  // does not take all of them.
  spec.withAudio = true;
  spec.muxerOptions = {{"encryption_scheme", "cenc-aes-ctr"},
                       {"encryption_key", "00112233445566778899aabbccddeeff"},
                       {"encryption_kid", "0123456789abcdef0123456789abcdef"}};
  return spec;
}

ClipSpec ThreeProgramStream() {
  ClipSpec spec;
  spec.container = "mpegts";
  spec.videoCodec = "mpeg2video";
  // Three default-sized streams, which programPerStream turns into programs 1, 2 and 3.
  spec.streams = {ClipStream{}, ClipStream{}, ClipStream{}};
  spec.programPerStream = true;
  return spec;
}

// recordings is taken by value, so overriding each container and codec leaves the caller's specs
// unchanged.
void WriteDvdVrRecording(const std::filesystem::path& path, std::vector<ClipSpec> recordings) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  for (std::size_t i = 0; i < recordings.size(); ++i) {
    ClipSpec& spec = recordings[i];
    spec.container = "vob";
    spec.videoCodec = "mpeg2video";
    // Each recording goes to its own file named path plus ".partN", is appended to the output,
    // then deleted.
    std::filesystem::path part = path;
    part += ".part" + std::to_string(i);
    WriteClip(part, spec);
    std::ifstream in(part, std::ios::binary);
    out << in.rdbuf();
    in.close();
    std::filesystem::remove(part);
  }
  // Flushing and checking the stream catches a failed append before returning.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Writes ten chunks of 4410 samples, 44100 in all.
void WriteWav(const std::filesystem::path& path) {
  Writer w;
  Check(avformat_alloc_output_context2(&w.fmt, nullptr, "wav", path.string().c_str()), "output context");
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  auto e = std::make_unique<Encoder>();
  e->ctx = avcodec_alloc_context3(codec);
  e->ctx->sample_rate = 44100;
  e->ctx->sample_fmt = AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&e->ctx->ch_layout, 1);
  e->ctx->time_base = AVRational{1, 44100};
  Check(avcodec_open2(e->ctx, codec, nullptr), "open pcm encoder");
  e->stream = avformat_new_stream(w.fmt, nullptr);
  Check(avcodec_parameters_from_context(e->stream->codecpar, e->ctx), "pcm parameters");
  e->stream->time_base = e->ctx->time_base;
  // The reference stays valid after the move, since only the unique_ptr changes hands and the
  // Encoder stays where it is.
  Encoder& enc = *e;
  w.encoders.push_back(std::move(e));
  Check(avio_open(&w.fmt->pb, path.string().c_str(), AVIO_FLAG_WRITE), "open file");
  Check(avformat_write_header(w.fmt, nullptr), "header");
  constexpr int kChunk = 4410;
  for (int i = 0; i < 10; ++i) {
    av_frame_unref(w.frame);
    w.frame->format = AV_SAMPLE_FMT_S16;
    w.frame->nb_samples = kChunk;
    av_channel_layout_default(&w.frame->ch_layout, 1);
    Check(av_frame_get_buffer(w.frame, 0), "pcm buffer");
    auto* samples = reinterpret_cast<std::int16_t*>(w.frame->data[0]);
    // A sine of amplitude 8000 stepping 0.06 radians a sample, about 421 Hz at 44.1 kHz. s counts
    // within the chunk, so the wave restarts at each chunk.
    for (int s = 0; s < kChunk; ++s) samples[s] = static_cast<std::int16_t>(8000 * std::sin(s * 0.06));
    // pts counts samples in the 1/44100 base.
    w.frame->pts = static_cast<std::int64_t>(i) * kChunk;
    w.Send(enc, w.frame);
  }
  // Flushes the PCM encoder before the trailer.
  w.Send(enc, nullptr);
  Check(av_write_trailer(w.fmt), "trailer");
}

}  // namespace host_sdk_media_test
