/*
 * Decodes one audio stream of a media file with the FFmpeg libraries and writes it as 16-bit
 * interleaved PCM in a WAVE file, optionally limited to a stretch given in 100-nanosecond units.
 * ExtractWave opens and probes the source, picks the stream, and builds a decoder and a resampler
 * that changes only the sample format. It then seeks near the start, reads packets and trims each
 * decoded frame against the requested sample range. Output goes to a .part file whose header is
 * rewritten with the real size before it is renamed over the target. WaveExtractJob runs
 * ExtractWave on its own thread and shares the cancel flag, fraction and result with the caller.
 */
#include "host_sdk/media/wave_extract.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/core/window.h"

namespace host_sdk {

namespace {

constexpr std::int64_t kCnsPerSecond = 10'000'000;
constexpr std::uint32_t kWaveHeaderSize = 44;

// Deleters that let unique_ptr free each FFmpeg object and the output file on every early return.
struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFreer {
  void operator()(SwrContext* c) const { swr_free(&c); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Appends value little-endian in the given number of bytes; 48000 in four bytes gives 80 BB 00 00.
void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The canonical 44-byte header of 16-bit PCM.
std::vector<unsigned char> WaveHeader(int channels, int rate, std::uint64_t dataBytes) {
  // The data size is capped so that the RIFF size, the data size plus 36, still fits in 32 bits.
  const auto data = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(dataBytes, std::numeric_limits<std::uint32_t>::max() - kWaveHeaderSize));
  std::vector<unsigned char> h;
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  PutLe(h, data + kWaveHeaderSize - 8, 4);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);  // PCM
  PutLe(h, static_cast<std::uint32_t>(channels), 2);
  PutLe(h, static_cast<std::uint32_t>(rate), 4);
  // For stereo at 48000 Hz this gives a byte rate of 192000 and, on the next line, a block of 4
  // bytes.
  PutLe(h, static_cast<std::uint32_t>(rate * channels * 2), 4);
  PutLe(h, static_cast<std::uint32_t>(channels * 2), 2);
  PutLe(h, 16, 2);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  PutLe(h, data, 4);
  return h;
}

// Builds a kFailed result; a negative FFmpeg code appends that code's message after the given
// phrase.
WaveExtractResult Fail(const char* what, int code = 0) {
  WaveExtractResult r;
  r.status = WaveExtractStatus::kFailed;
  std::string text = what;
  if (code < 0) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  r.error = Utf8ToWide(text).c_str();
  return r;
}

int PickAudioStream(AVFormatContext* fmt, int programIndex) {
  // With a program index, only that program's streams are searched and its first audio stream is
  // taken; an index past the last program gives -1, which callers report as no sound.
  if (programIndex >= 0) {
    if (static_cast<unsigned>(programIndex) >= fmt->nb_programs) return -1;
    const AVProgram* program = fmt->programs[programIndex];
    for (unsigned i = 0; i < program->nb_stream_indexes; ++i) {
      const unsigned s = program->stream_index[i];
      if (s < fmt->nb_streams && fmt->streams[s]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
        return static_cast<int>(s);
      }
    }
    return -1;
  }
  // Without a program, the library's best audio stream is used; any negative error code it returns
  // becomes -1.
  const int best = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  return best >= 0 ? best : -1;
}

}  // namespace

// Same open, probe and stream choice as ExtractWave, without any decoding.
bool HasSound(const CString& source, int programIndex) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, WideToUtf8(std::wstring_view(source.GetString())).c_str(), nullptr, nullptr) < 0) {
    return false;
  }
  std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw);
  if (avformat_find_stream_info(fmt.get(), nullptr) < 0) return false;
  return PickAudioStream(fmt.get(), programIndex) >= 0;
}

WaveExtractResult ExtractWave(const WaveExtractRequest& request, const std::atomic<bool>& cancel,
                              const std::function<void(float)>& progress) {
  const std::string source = WideToUtf8(std::wstring_view(request.source.GetString()));
  AVFormatContext* rawFmt = nullptr;
  int rc = avformat_open_input(&rawFmt, source.c_str(), nullptr, nullptr);
  if (rc < 0) return Fail("cannot open the source", rc);
  std::unique_ptr<AVFormatContext, FormatCloser> fmt(rawFmt);
  if ((rc = avformat_find_stream_info(fmt.get(), nullptr)) < 0) return Fail("cannot read the source", rc);

  const int streamIndex = PickAudioStream(fmt.get(), request.programIndex);
  if (streamIndex < 0) {
    WaveExtractResult r;
    r.status = WaveExtractStatus::kNoSound;
    return r;
  }
  AVStream* stream = fmt->streams[streamIndex];
  // Every other stream is discarded, so the demuxer skips their packets.
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    fmt->streams[i]->discard = static_cast<int>(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return Fail("no decoder for the sound");
  std::unique_ptr<AVCodecContext, CodecFreer> dec(avcodec_alloc_context3(codec));
  if (!dec) return Fail("out of memory");
  if ((rc = avcodec_parameters_to_context(dec.get(), stream->codecpar)) < 0) return Fail("bad sound parameters", rc);
  // Gives the decoder the stream's time base so frame timestamps come out in it; the sample
  // position below is derived from them.
  dec->pkt_timebase = stream->time_base;
  if ((rc = avcodec_open2(dec.get(), codec, nullptr)) < 0) return Fail("cannot open the sound decoder", rc);

  const int rate = dec->sample_rate;
  const int channels = dec->ch_layout.nb_channels;
  if (rate <= 0 || channels <= 0) return Fail("the sound has no rate or channels");
  // A decoder whose channel order is unspecified gets the default layout for its channel count, so
  // the resampler can be set up.
  AVChannelLayout inLayout{};
  if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&inLayout, channels);
  } else {
    av_channel_layout_copy(&inLayout, &dec->ch_layout);
  }
  SwrContext* rawSwr = nullptr;
  // Input and output share layout and rate; only the sample format changes, to interleaved signed
  // 16-bit.
  rc = swr_alloc_set_opts2(&rawSwr, &inLayout, AV_SAMPLE_FMT_S16, rate, &inLayout, dec->sample_fmt, rate, 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  std::unique_ptr<SwrContext, SwrFreer> swr(rawSwr);
  if (rc < 0 || !swr || (rc = swr_init(swr.get())) < 0) return Fail("cannot convert the sound", rc);

  // Converts 100-nanosecond units to samples: a start of 5000000 at 48000 Hz gives 24000. A
  // negative start is treated as 0.
  const std::int64_t startSample = av_rescale(std::max<std::int64_t>(request.startCns, 0), rate, kCnsPerSecond);
  // An end not after the start means the end of the stream, marked by the largest int64.
  const std::int64_t endSample = request.endCns > request.startCns
                                     ? av_rescale(request.endCns, rate, kCnsPerSecond)
                                     : std::numeric_limits<std::int64_t>::max();
  std::int64_t totalSamples = endSample;
  if (endSample == std::numeric_limits<std::int64_t>::max()) {
    // Used for progress only: the container duration in AV_TIME_BASE units becomes a sample count,
    // or 0 when unknown, which turns progress off.
    totalSamples = fmt->duration > 0 ? av_rescale(fmt->duration, rate, AV_TIME_BASE) : 0;
  }
  const std::int64_t streamStart = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  if (startSample > 0) {
    // Seeking backward lands on a packet at or before the start, and the samples before it are
    // trimmed by position below; the flush keeps the decoder from returning anything from before
    // the seek.
    const std::int64_t target =
        streamStart + av_rescale_q(request.startCns, AVRational{1, static_cast<int>(kCnsPerSecond)}, stream->time_base);
    av_seek_frame(fmt.get(), streamIndex, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(dec.get());
  }

  const std::filesystem::path outPath = ToPath(request.output);
  std::filesystem::path tempPath = outPath;
  tempPath += ".part";
  // Writes into the .part file, so the target changes only with the rename at the end.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(tempPath.c_str(), "wb"));
  if (!file) return Fail("cannot write the wave file");
  // A header with a zero data size fills the first 44 bytes; it is rewritten once the sample count
  // is known.
  std::vector<unsigned char> header = WaveHeader(channels, rate, 0);
  bool writeOk = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();

  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  std::vector<std::int16_t> buffer;
  // Set once from the first decoded frame's timestamp and then advanced by each frame's converted
  // count, so frames after a seek keep their true positions.
  std::int64_t position = -1;  // sample position of the next decoded frame
  std::int64_t written = 0;
  bool reachedEnd = false;
  bool cancelled = false;

  auto takeFrames = [&]() {
    while (avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
      if (position < 0) {
        const std::int64_t pts = frame->best_effort_timestamp;
        // The timestamp relative to the stream start, in samples: with a time base of 1/90000, a
        // frame 45000 ticks in gives a position of 24000 at 48000 Hz.
        position = pts != AV_NOPTS_VALUE ? av_rescale_q(pts - streamStart, stream->time_base, AVRational{1, rate}) : 0;
      }
      const int n = frame->nb_samples;
      // Room for the frame plus 32 extra samples per channel, for samples the resampler may have
      // buffered.
      buffer.resize(static_cast<std::size_t>(n + 32) * channels);
      auto* out = reinterpret_cast<std::uint8_t*>(buffer.data());
      const int got = swr_convert(swr.get(), &out, n + 32, const_cast<const std::uint8_t**>(frame->extended_data), n);
      av_frame_unref(frame.get());
      if (got < 0) {
        writeOk = false;
        return;
      }
      // Keeps only the overlap of this frame with the range. A frame at 23040 with 1152 samples
      // and a start of 24000 writes samples 24000 to 24191, skipping 960 per channel, an offset of
      // 1920 values.
      const std::int64_t from = std::max(position, startSample);
      const std::int64_t to = std::min(position + got, endSample);
      if (to > from) {
        const std::size_t offset = static_cast<std::size_t>(from - position) * channels;
        const std::size_t count = static_cast<std::size_t>(to - from) * channels;
        writeOk = writeOk && std::fwrite(buffer.data() + offset, sizeof(std::int16_t), count, file.get()) == count;
        written += to - from;
      }
      position += got;
      // Once the end is passed, the read loop stops; with no end given this never fires, and the
      // loop ends at end of file.
      if (position >= endSample) reachedEnd = true;
    }
  };

  while (!reachedEnd && writeOk) {
    // Cancel is checked before each packet, so it takes effect after at most one packet's frames.
    if (cancel.load()) {
      cancelled = true;
      break;
    }
    rc = av_read_frame(fmt.get(), packet.get());
    // Any read error ends the loop as end of file does, and what was decoded so far is kept.
    if (rc < 0) break;
    if (packet->stream_index == streamIndex) {
      avcodec_send_packet(dec.get(), packet.get());
      takeFrames();
    }
    av_packet_unref(packet.get());
    // Progress is the share of the range covered so far; it stays silent until a frame has set
    // position, and whenever the total is unknown.
    if (progress && totalSamples > startSample && position >= 0) {
      progress(std::clamp(static_cast<float>(position - startSample) / static_cast<float>(totalSamples - startSample),
                          0.0f, 1.0f));
    }
  }
  if (!reachedEnd && !cancelled && writeOk) {
    // A null packet drains the frames the decoder still holds; this is skipped when the range end
    // was reached or the run is stopping.
    avcodec_send_packet(dec.get(), nullptr);
    takeFrames();
  }

  std::error_code ignored;
  // Partial output is closed and removed; a cancel is reported as kCancelled even if a write had
  // also failed.
  if (cancelled || !writeOk) {
    file.reset();
    std::filesystem::remove(tempPath, ignored);
    if (cancelled) {
      WaveExtractResult r;
      r.status = WaveExtractStatus::kCancelled;
      return r;
    }
    return Fail("cannot write the wave file");
  }
  // written counts samples per channel, so the data bytes are written times channels times 2.
  header = WaveHeader(channels, rate, static_cast<std::uint64_t>(written) * channels * 2);
  writeOk = std::fseek(file.get(), 0, SEEK_SET) == 0 &&
            std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
  // fclose runs even after a failed rewrite, and a failure to close also fails the run.
  writeOk = std::fclose(file.release()) == 0 && writeOk;
  std::error_code renamed;
  // The rename is tried only once everything was written; the old output stays in place until
  // then.
  if (writeOk) std::filesystem::rename(tempPath, outPath, renamed);
  if (!writeOk || renamed) {
    std::filesystem::remove(tempPath, ignored);
    return Fail("cannot write the wave file");
  }
  if (progress) progress(1.0f);
  WaveExtractResult r;
  r.status = WaveExtractStatus::kDone;
  r.samples = written;
  r.channels = channels;
  r.sampleRate = rate;
  return r;
}

WaveExtractJob::WaveExtractJob(WaveExtractRequest request, HWND notify, UINT message,
                               std::function<void(float)> onProgress)
    : request_(std::move(request)) {
  // The worker shares this object's cancel_, fraction_ and result fields with the caller; the
  // destructor joins it, so capturing this stays valid.
  thread_ = std::thread([this, notify, message, onProgress = std::move(onProgress)] {
    WaveExtractResult result = ExtractWave(request_, cancel_, [this, &onProgress](float f) {
      fraction_ = f;
      if (onProgress) onProgress(f);
    });
    {
      std::lock_guard lock(mutex_);
      // result_ and finished_ are set under mutex_ before the notify, so WaitFor cannot miss the
      // change; the message is posted last, once the result can be read.
      result_ = std::move(result);
      finished_ = true;
    }
    done_.notify_all();
    if (notify) PostMessage(notify, message);
  });
}

// Cancelling first makes a running extraction stop at its next loop check, so the join does not
// wait for the whole file.
WaveExtractJob::~WaveExtractJob() {
  Cancel();
  Join();
}

void WaveExtractJob::Join() {
  // joinMutex_ keeps Wait and the destructor from joining the same thread at once.
  std::lock_guard lock(joinMutex_);
  if (thread_.joinable()) thread_.join();
}

bool WaveExtractJob::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // A timed wait that returns true once the result is stored, without joining the thread.
  return done_.wait_for(lock, timeout, [this] { return finished_.load(); });
}

WaveExtractResult WaveExtractJob::Wait() {
  // Joining first makes sure result_ is final before it is copied.
  Join();
  std::lock_guard lock(mutex_);
  return result_;
}

}  // namespace host_sdk
