/*
 * Opens a media file for the host, either as a stream file through ffmpeg's demuxers and decoders
 * or as a photo through Qt's image reader, and answers queries about it from a table of info items
 * filled when it opens. LoadClip runs OpenClip, which fills a Clip, then MarkDvdVr, which turns a
 * program stream in a .VRO file holding recordings into a DVD-VR clip whose frames are read
 * through separate clips over each segment's bytes. A frame is exported by seeking to a key frame
 * and decoding forward to the frame nearest the asked time. It is then converted with swscale,
 * cropped to the left view where a stereo source meets a non-stereo display, and stretched into
 * the caller's bitmap. Most calls refuse to run off the owning thread; ClipStop and
 * SetStillStopping only set the atomic stop flag, so a load can be stopped from elsewhere.
 */
#include "host_sdk/media/media_obj_wrapper.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/stereo3d.h>
#include <libswscale/swscale.h>
}

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/media/frame_time.h"

namespace {

// Units of 100 ns per second, and the same unit as an ffmpeg time base for av_rescale_q.
constexpr std::int64_t kCnsPerSecond = 10'000'000;
constexpr AVRational kCnsBase{1, 10'000'000};
// Luma statistics are taken on a small copy: enough to tell a plain frame.
constexpr int kLumaProbeSize = 64;

// Each deleter calls ffmpeg's matching free function; those take the pointer's address, so they
// get the local copy here. unique_ptr never calls a deleter on null.
struct FormatDeleter {
  void operator()(AVFormatContext* fmt) const { avformat_close_input(&fmt); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* ctx) const { avcodec_free_context(&ctx); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsDeleter {
  void operator()(SwsContext* sws) const { sws_freeContext(sws); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Case-insensitive suffix test: "Trip.WEBM" matches L".webm", and a path shorter than the
// extension never matches.
bool HasExtension(const CString& path, const wchar_t* ext) {
  const std::wstring name = path.GetString();
  const std::size_t n = std::wcslen(ext);
  if (name.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::towlower(name[name.size() - n + i]) != std::towlower(ext[i])) return false;
  return true;
}

// The file's container code; videos by the room's numbering, told apart
// within one demuxer by their brand, their extension or their picture codec.
int FormatCode(const AVFormatContext* fmt, const CString& path, const AVCodecParameters* video) {
  // An audio-only file gets its container's own audio code where there is one, and OTHER_AUDIO
  // otherwise.
  const std::string name = fmt->iformat->name ? fmt->iformat->name : "";
  const bool hasVideo = video != nullptr;
  if (name == "mpegts") return MEDIA_FORMAT_TRANSPORT_STREAM;
  if (name.rfind("mov,mp4", 0) == 0) {
    if (!hasVideo) return MEDIA_FORMAT_M4A;
    const AVDictionaryEntry* brand = av_dict_get(fmt->metadata, "major_brand", nullptr, 0);
    const std::string major = brand && brand->value ? brand->value : "";
    // A major brand such as "3gp5" gives 3GP and "qt  " gives QuickTime; anything else, or no
    // brand at all, gives MP4.
    if (major.rfind("3g", 0) == 0) return MEDIA_FORMAT_3GP;
    if (major.rfind("qt", 0) == 0) return MEDIA_FORMAT_QUICKTIME;
    return MEDIA_FORMAT_MP4;
  }
  if (name == "mpeg") {
    if (!hasVideo) return MEDIA_FORMAT_OTHER_AUDIO;
    // A program stream is told MPEG-1 or MPEG-2 by its picture codec.
    return video->codec_id == AV_CODEC_ID_MPEG1VIDEO ? MEDIA_FORMAT_PROGRAM_STREAM_MPEG1 : MEDIA_FORMAT_PROGRAM_STREAM;
  }
  if (name == "avi") return hasVideo ? MEDIA_FORMAT_AVI : MEDIA_FORMAT_OTHER_AUDIO;
  if (name == "matroska,webm") {
    if (!hasVideo) return MEDIA_FORMAT_OTHER_AUDIO;
    return HasExtension(path, L".webm") ? MEDIA_FORMAT_WEBM : MEDIA_FORMAT_MATROSKA;
  }
  if (name == "asf") return hasVideo ? MEDIA_FORMAT_ASF : MEDIA_FORMAT_OTHER_AUDIO;
  if (name == "flv") return hasVideo ? MEDIA_FORMAT_FLV : MEDIA_FORMAT_OTHER_AUDIO;
  if (name == "dv") return hasVideo ? MEDIA_FORMAT_DV : MEDIA_FORMAT_OTHER_AUDIO;
  if (name == "mjpeg") return hasVideo ? MEDIA_FORMAT_MJPEG : MEDIA_FORMAT_OTHER_AUDIO;
  if (name == "mp3") return MEDIA_FORMAT_MP3;
  if (name == "wav") return MEDIA_FORMAT_WAV;
  if (name == "flac") return MEDIA_FORMAT_FLAC;
  // An Ogg file with pictures counts as other video; only a sound-only Ogg gets its own code.
  if (name == "ogg") return hasVideo ? MEDIA_FORMAT_OTHER_VIDEO : MEDIA_FORMAT_OGG;
  return hasVideo ? MEDIA_FORMAT_OTHER_VIDEO : MEDIA_FORMAT_OTHER_AUDIO;
}

// H.264 counts as AVCHD only inside a transport stream. The MPEG-4 part 2, WMV and QuickTime codec
// families each fold into one subtype.
int VideoSubtype(AVCodecID id, int format) {
  switch (id) {
    case AV_CODEC_ID_MPEG1VIDEO: return VIDEO_SUBTYPE_MPEG1;
    case AV_CODEC_ID_MPEG2VIDEO: return VIDEO_SUBTYPE_MPEG2;
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_MSMPEG4V1:
    case AV_CODEC_ID_MSMPEG4V2:
    case AV_CODEC_ID_MSMPEG4V3: return VIDEO_SUBTYPE_MPEG4;
    case AV_CODEC_ID_H264:
      return format == MEDIA_FORMAT_TRANSPORT_STREAM ? VIDEO_SUBTYPE_AVCHD : VIDEO_SUBTYPE_H264;
    case AV_CODEC_ID_HEVC: return VIDEO_SUBTYPE_HEVC;
    case AV_CODEC_ID_VC1:
    case AV_CODEC_ID_WMV1:
    case AV_CODEC_ID_WMV2:
    case AV_CODEC_ID_WMV3: return VIDEO_SUBTYPE_VC1;
    case AV_CODEC_ID_SVQ1:
    case AV_CODEC_ID_SVQ3:
    case AV_CODEC_ID_PRORES:
    case AV_CODEC_ID_QTRLE: return VIDEO_SUBTYPE_QUICKTIME;
    case AV_CODEC_ID_FLV1: return VIDEO_SUBTYPE_FLV;
    case AV_CODEC_ID_MJPEG: return VIDEO_SUBTYPE_MJPEG;
    case AV_CODEC_ID_VP8: return VIDEO_SUBTYPE_VP8;
    case AV_CODEC_ID_VP9: return VIDEO_SUBTYPE_VP9;
    case AV_CODEC_ID_AV1: return VIDEO_SUBTYPE_AV1;
    case AV_CODEC_ID_DVVIDEO: return VIDEO_SUBTYPE_DV;
    default: return VIDEO_SUBTYPE_OTHER;
  }
}

// PCM takes the container's name (WAV, AIFF), since the codec alone does not tell them apart.
// Everything else goes by codec, with E-AC-3 under AC-3 and the WMA family under WMA.
int AudioSubtype(AVCodecID id, const char* demuxer) {
  const std::string name = demuxer ? demuxer : "";
  // The PCM codecs come first among the audio codec ids.
  if (id >= AV_CODEC_ID_FIRST_AUDIO && id < AV_CODEC_ID_ADPCM_IMA_QT) {
    if (name == "wav") return AUDIO_SUBTYPE_WAV;
    if (name == "aiff") return AUDIO_SUBTYPE_AIFF;
    return AUDIO_SUBTYPE_LPCM;
  }
  switch (id) {
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2: return AUDIO_SUBTYPE_MP2;
    case AV_CODEC_ID_MP3: return AUDIO_SUBTYPE_MP3;
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_AAC_LATM: return AUDIO_SUBTYPE_AAC;
    case AV_CODEC_ID_AC3:
    case AV_CODEC_ID_EAC3: return AUDIO_SUBTYPE_AC3;
    case AV_CODEC_ID_WMAV1:
    case AV_CODEC_ID_WMAV2:
    case AV_CODEC_ID_WMAPRO:
    case AV_CODEC_ID_WMALOSSLESS: return AUDIO_SUBTYPE_WMA;
    case AV_CODEC_ID_VORBIS: return AUDIO_SUBTYPE_VORBIS;
    case AV_CODEC_ID_OPUS: return AUDIO_SUBTYPE_OPUS;
    case AV_CODEC_ID_FLAC: return AUDIO_SUBTYPE_FLAC;
    case AV_CODEC_ID_AMR_NB:
    case AV_CODEC_ID_AMR_WB: return AUDIO_SUBTYPE_AMR;
    case AV_CODEC_ID_DTS: return AUDIO_SUBTYPE_DTS;
    default: return AUDIO_SUBTYPE_OTHER;
  }
}

// Any format not listed yields MEDIA_FORMAT_UNKNOWN, which OpenClip treats as a file it cannot
// open.
int PhotoFormat(const QByteArray& format) {
  if (format == "jpeg" || format == "jpg") return MEDIA_FORMAT_JPEG;
  if (format == "png") return MEDIA_FORMAT_PNG;
  if (format == "bmp") return MEDIA_FORMAT_BMP;
  if (format == "gif") return MEDIA_FORMAT_GIF;
  if (format == "tiff" || format == "tif") return MEDIA_FORMAT_TIFF;
  if (format == "webp") return MEDIA_FORMAT_WEBP;
  return MEDIA_FORMAT_UNKNOWN;
}

// Demuxers that read single pictures: those files are photos and go to QImage.
bool IsPictureDemuxer(const char* demuxer) {
  // Besides the named ones, every demuxer whose name ends in "_pipe", such as "png_pipe", counts
  // as a picture reader.
  const std::string name = demuxer ? demuxer : "";
  return name == "image2" || name == "gif" || name == "apng" || name == "webp" ||
         (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0);
}

// A file whose only stream is plain PCM sound described by its header (WAV,
// AIFF): nothing is left to learn by reading packets, which otherwise takes
// most of the time of opening it.
bool IsHeaderDescribedPcm(const AVFormatContext* fmt) {
  // One stream only, and a header the demuxer has already read (AVFMTCTX_NOHEADER unset), so rate,
  // channels and sample size are known without reading packets.
  if (!fmt || fmt->nb_streams != 1 || (fmt->ctx_flags & AVFMTCTX_NOHEADER)) return false;
  const AVCodecParameters* par = fmt->streams[0]->codecpar;
  const AVCodecDescriptor* codec = avcodec_descriptor_get(par->codec_id);
  return par->codec_type == AVMEDIA_TYPE_AUDIO && codec && std::string(codec->name).rfind("pcm_", 0) == 0 &&
         par->sample_rate > 0 && par->ch_layout.nb_channels > 0 && par->bits_per_coded_sample > 0;
}

int StereoModeOf(const AVStream* stream) {
  size_t size = 0;
  // The layout comes from the stream's stereo 3D side data; missing or undersized data means a 2D
  // picture.
  const auto* data = av_stream_get_side_data(stream, AV_PKT_DATA_STEREO3D, &size);
  if (!data || size < sizeof(AVStereo3D)) return MO_STEREO_2D;
  const auto* stereo = reinterpret_cast<const AVStereo3D*>(data);
  // The invert flag marks the right view stored first, which maps to the _RL modes. Quincunx
  // counts as plain side by side, and any other layout as 2D.
  const bool inverted = (stereo->flags & AV_STEREO3D_FLAG_INVERT) != 0;
  switch (stereo->type) {
    case AV_STEREO3D_SIDEBYSIDE:
    case AV_STEREO3D_SIDEBYSIDE_QUINCUNX:
      return inverted ? MO_STEREO_SIDE_BY_SIDE_RL : MO_STEREO_SIDE_BY_SIDE;
    case AV_STEREO3D_TOPBOTTOM: return inverted ? MO_STEREO_TOP_BOTTOM_RL : MO_STEREO_TOP_BOTTOM;
    default: return MO_STEREO_2D;
  }
}

bool IsStereo(int mode) { return mode >= MO_STEREO_SIDE_BY_SIDE && mode <= MO_STEREO_TOP_BOTTOM_RL; }

// The part of a stored picture that is the left view.
QRect LeftView(const QSize& size, int stereoMode) {
  // On an odd size the second half gets the extra pixel: at width 1921 side by side the left view
  // is 960 wide from x 0, and in the reversed layout it is 961 wide from x 960. max(1, …) keeps a
  // 1-pixel picture from giving an empty view.
  const int w = size.width(), h = size.height();
  switch (stereoMode) {
    case MO_STEREO_SIDE_BY_SIDE: return QRect(0, 0, std::max(1, w / 2), h);
    case MO_STEREO_SIDE_BY_SIDE_RL: return QRect(w / 2, 0, std::max(1, w - w / 2), h);
    case MO_STEREO_TOP_BOTTOM: return QRect(0, 0, w, std::max(1, h / 2));
    case MO_STEREO_TOP_BOTTOM_RL: return QRect(0, h / 2, w, std::max(1, h - h / 2));
    default: return QRect(QPoint(0, 0), size);
  }
}

// Scales the picture to fill the bitmap and writes it there.
int WriteIntoBitmap(const QImage& picture, HBITMAP bitmap) {
  // The bitmap's own size decides the scale; a handle that is not a bitmap, or has no area, is an
  // argument error.
  BITMAP bm;
  if (!bitmap || GetObject(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight <= 0)
    return MO_E_ARGUMENT;
  // The aspect is not kept: the picture is stretched to the bitmap, and RGB32 gives one 32-bit
  // word per pixel, so rows can be copied as words.
  const QImage scaled = picture.scaled(bm.bmWidth, bm.bmHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
  // Copied line by line through constScanLine, so the buffer holds exactly width × height pixels
  // with no gap between rows, as the DIB description below expects.
  std::vector<std::uint32_t> rows(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
  for (int y = 0; y < bm.bmHeight; ++y) {
    const auto* line = reinterpret_cast<const std::uint32_t*>(scaled.constScanLine(y));
    std::copy(line, line + bm.bmWidth, rows.begin() + static_cast<std::ptrdiff_t>(y) * bm.bmWidth);
  }
  BITMAPINFO info{};
  info.bmiHeader.biWidth = bm.bmWidth;
  // A negative height makes the DIB top-down, matching QImage's first line at the top.
  info.bmiHeader.biHeight = -bm.bmHeight;
  info.bmiHeader.biBitCount = 32;
  // SetDIBits returns the number of lines it set; anything short of the full height counts as
  // failure.
  const int written = SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), rows.data(), &info,
                                DIB_RGB_COLORS);
  return written == bm.bmHeight ? MO_S_OK : MO_E_FAIL;
}

// Bytes [start, end) of a file as the whole input of a demuxer: one segment
// of a DVD-VR recording read as a program stream of its own.
struct RangeInput {
  std::FILE* file = nullptr;
  std::int64_t start = 0;
  std::int64_t size = 0;
  // pos counts from start; Read and Seek keep it within [0, size].
  std::int64_t pos = 0;
  AVIOContext* io = nullptr;

  // ffmpeg may have replaced the buffer given at allocation, so the one the context holds now is
  // freed, then the context; the file is closed last.
  ~RangeInput() {
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    if (file) std::fclose(file);
  }

  // Reads at most what is left of the range, seeking the file to start + pos each time, so a Seek
  // that only moved pos takes effect. Example: start 1000, size 500, pos 480 and 4096 bytes asked
  // reads 20 bytes from offset 1480. The end of the range, or a short file, gives AVERROR_EOF.
  static int Read(void* opaque, std::uint8_t* buffer, int size) {
    auto* r = static_cast<RangeInput*>(opaque);
    const std::int64_t left = r->size - r->pos;
    if (left <= 0 || size <= 0) return AVERROR_EOF;
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size, left));
    if (fseeko(r->file, static_cast<off_t>(r->start + r->pos), SEEK_SET) != 0) return AVERROR(EIO);
    const std::size_t got = std::fread(buffer, 1, want, r->file);
    r->pos += static_cast<std::int64_t>(got);
    return got > 0 ? static_cast<int>(got) : AVERROR_EOF;
  }

  // AVSEEK_SIZE asks for the range's length. SEEK_SET, SEEK_CUR and SEEK_END are taken relative to
  // the range and AVSEEK_FORCE is ignored. A target outside [0, size] is refused without moving.
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* r = static_cast<RangeInput*>(opaque);
    if (whence & AVSEEK_SIZE) return r->size;
    std::int64_t to = offset;
    switch (whence & ~AVSEEK_FORCE) {
      case SEEK_SET: break;
      case SEEK_CUR: to = r->pos + offset; break;
      case SEEK_END: to = r->size + offset; break;
      default: return AVERROR(EINVAL);
    }
    if (to < 0 || to > r->size) return AVERROR(EINVAL);
    r->pos = to;
    return to;
  }
};

// Case-insensitive, so "TAKE01.VRO" matches.
bool HasVroExtension(const CString& path) {
  std::wstring ext = ToPath(path).extension().wstring();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return std::towlower(c); });
  return ext == L".vro";
}

}  // namespace

// One open file: a photo (its reader's facts) or a stream file (its demuxer,
// the chosen program's streams and a decoder made on the first frame asked).
struct MediaObjWrapper::Clip {
  CString path;
  // kind is MO_MEDIA_PHOTO, _VIDEO or _AUDIO once opened; format is the subtype code reported as
  // MO_INFOTYPE_MEDIASUBTYPE.
  int kind = 0;
  int format = MEDIA_FORMAT_UNKNOWN;
  std::int64_t fileSize = 0;
  // The info items GetMediaInfo answers, keyed by MO_INFOTYPE_*; filled by SelectStreams or, for
  // photos, by OpenClip.
  std::map<int, std::int64_t> items;
  // hasRate is set whenever a video stream was chosen; its rate (0 when unknown) is read only
  // through the float GetMediaInfo.
  bool hasRate = false;
  float rate = 0.0f;
  std::int64_t duration = 0;  // 100 ns
  // sourceStereo is the stored picture's layout, taken from side data and overridable by
  // SetSourceStereoMode. viewAspect is the display aspect of the whole stored picture, 0 when
  // unknown.
  int sourceStereo = MO_STEREO_2D;
  double viewAspect = 0.0;

  // photos
  QSize photoSize;

  // stream files; a segment's input outlives its demuxer
  std::unique_ptr<RangeInput> range;
  std::unique_ptr<AVFormatContext, FormatDeleter> fmt;
  std::vector<int> programs;  // indexes into fmt->programs holding streams
  // An index into programs, not into fmt->programs; it stays 0 when programs is empty.
  int program = 0;
  // -1 when the chosen program has no stream of that kind.
  int videoStream = -1;
  int audioStream = -1;
  std::unique_ptr<AVCodecContext, CodecDeleter> decoder;
  // Kept between frames so sws_getCachedContext can reuse them while the frame format stays the
  // same.
  std::unique_ptr<SwsContext, SwsDeleter> toRgb;
  std::unique_ptr<SwsContext, SwsDeleter> toGray;

  // DVD-VR recordings: the segments, and the one opened for frames.
  std::shared_ptr<const std::vector<VRO_CACHE_INFO>> vro;
  std::unique_ptr<Clip> segment;
  int segmentIndex = -1;

  bool IsPhoto() const { return kind == MO_MEDIA_PHOTO; }
  // Null for an audio-only clip; the decoding paths reach it only after OpenDecoder has succeeded.
  AVStream* Video() const { return videoStream >= 0 ? fmt->streams[videoStream] : nullptr; }

  // With programs, the streams the demuxer lists for the chosen program (indexes checked by the
  // caller); without programs, every stream.
  std::vector<unsigned> CandidateStreams() const {
    std::vector<unsigned> streams;
    if (!programs.empty()) {
      const AVProgram* p = fmt->programs[programs[static_cast<size_t>(program)]];
      streams.assign(p->stream_index, p->stream_index + p->nb_stream_indexes);
    } else {
      for (unsigned i = 0; i < fmt->nb_streams; ++i) streams.push_back(i);
    }
    return streams;
  }

  // Picks the program's streams and fills the items from them.
  bool SelectStreams() {
    // The choice is reset and any decoder dropped, since another program may choose another video
    // stream.
    videoStream = audioStream = -1;
    decoder.reset();
    int videoCount = 0, audioCount = 0;
    std::int64_t bestArea = -1;
    for (unsigned i : CandidateStreams()) {
      if (i >= fmt->nb_streams) continue;
      const AVStream* st = fmt->streams[i];
      const AVCodecParameters* par = st->codecpar;
      // Cover art (attached pictures) and sizeless streams do not count as video. Among the rest
      // the largest area wins, the first one on a tie; for audio, the first stream wins.
      if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
          par->width > 0 && par->height > 0) {
        ++videoCount;
        const std::int64_t area = static_cast<std::int64_t>(par->width) * par->height;
        if (area > bestArea) {
          bestArea = area;
          videoStream = static_cast<int>(i);
        }
      } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        ++audioCount;
        if (audioStream < 0) audioStream = static_cast<int>(i);
      }
    }
    // A program with neither kind fails here, before kind, format or the items change.
    if (videoStream < 0 && audioStream < 0) return false;
    kind = videoStream >= 0 ? MO_MEDIA_VIDEO : MO_MEDIA_AUDIO;
    format = FormatCode(fmt.get(), path, videoStream >= 0 ? fmt->streams[videoStream]->codecpar : nullptr);

    items.clear();
    hasRate = false;
    items[MO_INFOTYPE_MEDIATYPE] = kind;
    items[MO_INFOTYPE_MEDIASUBTYPE] = format;
    items[MO_INFOTYPE_FILESIZE] = fileSize;
    // Bit rates are kept in kbit/s, 0 when the demuxer does not know them.
    items[MO_INFOTYPE_BITRATE] = fmt->bit_rate > 0 ? fmt->bit_rate / 1000 : 0;
    items[MO_INFOTYPE_AUDIOSUBTYPE] =
        audioStream >= 0 ? AudioSubtype(fmt->streams[audioStream]->codecpar->codec_id, fmt->iformat->name)
                         : AUDIO_SUBTYPE_NONE;
    items[MO_INFOTYPE_AUDIO_STREAMS] = audioCount;

    // Duration comes from the main stream (video if any) in its time base, e.g. 900000 ticks at
    // 1/90000 give 100000000 units (10 s). Otherwise it is the container's microseconds times 10;
    // 0 when neither is known.
    const AVStream* main = fmt->streams[videoStream >= 0 ? videoStream : audioStream];
    duration = 0;
    if (main->duration != AV_NOPTS_VALUE && main->duration > 0)
      duration = av_rescale_q(main->duration, main->time_base, kCnsBase);
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
      duration = fmt->duration * (kCnsPerSecond / AV_TIME_BASE);

    if (audioStream >= 0) {
      const AVCodecParameters* par = fmt->streams[audioStream]->codecpar;
      items[MO_INFOTYPE_AUDIO_CHANNELS] = par->ch_layout.nb_channels;
      items[MO_INFOTYPE_AUDIO_SAMPLERATE] = par->sample_rate;
      items[MO_INFOTYPE_AUDIO_BITS] = av_get_bits_per_sample(par->codec_id);
      items[MO_INFOTYPE_AUDIO_BITRATE] = par->bit_rate > 0 ? par->bit_rate / 1000 : 0;
      // Only for sound-only clips: samples = duration × rate / 10^7, so 10 s at 48000 Hz gives
      // 480000.
      if (kind == MO_MEDIA_AUDIO)
        items[MO_INFOTYPE_AUDIO_SAMPLES] = av_rescale(duration, par->sample_rate, kCnsPerSecond);
    }

    sourceStereo = MO_STEREO_2D;
    viewAspect = 0.0;
    if (videoStream >= 0) {
      AVStream* st = fmt->streams[videoStream];
      const AVCodecParameters* par = st->codecpar;
      items[MO_INFOTYPE_VIDEOSUBTYPE] = VideoSubtype(par->codec_id, format);
      items[MO_INFOTYPE_WIDTH] = par->width;
      items[MO_INFOTYPE_HEIGHT] = par->height;
      // The average rate comes first, then the demuxer's base rate. An unusable rate is stored as
      // 0/1 with rate 0, but hasRate is still set.
      AVRational fps = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
      if (fps.num <= 0 || fps.den <= 0) fps = AVRational{0, 1};
      items[MO_INFOTYPE_FRAMERATE_NUM] = fps.num;
      items[MO_INFOTYPE_FRAMERATE_DEN] = fps.den;
      hasRate = true;
      rate = fps.num > 0 ? static_cast<float>(av_q2d(fps)) : 0.0f;
      // Scan is 1 for progressive, 2 for interlaced whatever the field order, and 0 when unknown.
      switch (par->field_order) {
        case AV_FIELD_PROGRESSIVE: items[MO_INFOTYPE_SCAN] = 1; break;
        case AV_FIELD_TT:
        case AV_FIELD_BB:
        case AV_FIELD_TB:
        case AV_FIELD_BT: items[MO_INFOTYPE_SCAN] = 2; break;
        default: items[MO_INFOTYPE_SCAN] = 0; break;
      }
      items[MO_INFOTYPE_VIDEO_BITRATE] = par->bit_rate > 0 ? par->bit_rate / 1000 : 0;
      // Display aspect is width × SAR against height, reduced with terms up to 65536: 720×480 with
      // SAR 32:27 gives 23040:12960, that is 16:9. A missing SAR is taken as square pixels.
      AVRational sar = av_guess_sample_aspect_ratio(fmt.get(), st, nullptr);
      if (sar.num <= 0 || sar.den <= 0) sar = AVRational{1, 1};
      int ax = 0, ay = 0;
      av_reduce(&ax, &ay, static_cast<std::int64_t>(par->width) * sar.num,
                static_cast<std::int64_t>(par->height) * sar.den, 1 << 16);
      items[MO_INFOTYPE_ASPECT_X] = ax;
      items[MO_INFOTYPE_ASPECT_Y] = ay;
      items[MO_INFOTYPE_HAS_AUDIO] = audioStream >= 0 ? 1 : 0;
      items[MO_INFOTYPE_VIDEO_STREAMS] = videoCount;
      sourceStereo = StereoModeOf(st);
      viewAspect = ay > 0 ? static_cast<double>(ax) / ay : 0.0;
    }
    return true;
  }

  // Aspect of one view for the stereo layout the caller goes by.
  double ViewAspect(int stereo) const {
    // The stored picture holds two views, so side by side halves its aspect and top-bottom doubles
    // it: 3840×1080 side by side is 32:9 stored and 16:9 per view.
    if (viewAspect <= 0.0) return 0.0;
    if (stereo == MO_STEREO_SIDE_BY_SIDE || stereo == MO_STEREO_SIDE_BY_SIDE_RL) return viewAspect / 2.0;
    if (stereo == MO_STEREO_TOP_BOTTOM || stereo == MO_STEREO_TOP_BOTTOM_RL) return viewAspect * 2.0;
    return viewAspect;
  }

  // Made on the first frame asked and kept until SelectStreams drops it; it decodes on a single
  // thread.
  bool OpenDecoder() {
    if (decoder) return true;
    const AVStream* st = Video();
    if (!st) return false;
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) return false;
    std::unique_ptr<AVCodecContext, CodecDeleter> ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0) return false;
    ctx->thread_count = 1;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return false;
    decoder = std::move(ctx);
    return true;
  }

  // The first pts of the video stream, or 0 when unknown; the times callers ask for count from it.
  std::int64_t StartPts() const {
    const AVStream* st = Video();
    return st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
  }

  // Back to a key frame at or before pts (stream time base). The demuxers
  // of program and transport streams may land after it; the caller checks
  // and at last goes back to the first byte, which only those can do.
  void SeekTo(std::int64_t pts, bool firstByte) {
    // firstByte has effect only for the program and transport stream demuxers. Others seek by time
    // even then, falling back to byte 0 only when that seek fails.
    const std::string demuxer = fmt->iformat->name;
    const bool byteSeek = firstByte && (demuxer == "mpegts" || demuxer == "mpeg");
    if (byteSeek || av_seek_frame(fmt.get(), videoStream, std::max(pts, StartPts()), AVSEEK_FLAG_BACKWARD) < 0)
      av_seek_frame(fmt.get(), -1, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD);
    // Flushing drops frames the decoder still holds from before the seek.
    avcodec_flush_buffers(decoder.get());
  }

  // Decodes the frames from the key frame at or before target on, handing
  // each to take until it answers true; false when the stream ended first.
  // A seek that lands past target, or where no key frame follows, is retried
  // further back, at last from the start of the file.
  template <typename Take>
  bool DecodeFrom(std::int64_t target, Take take) {
    const AVStream* st = Video();
    // One second in stream ticks, e.g. 90000 at 1/90000. The first four tries seek 0, 1, 2 and 4 s
    // before target; the fifth goes back 8 s (byte 0 for program and transport streams) and ends
    // the loop whatever it decodes.
    const std::int64_t second = av_rescale_q(1, AVRational{1, 1}, st->time_base);
    std::int64_t back = 0;
    for (int attempt = 0;; ++attempt) {
      const bool fromStart = attempt >= 4;
      SeekTo(target - back, fromStart);
      bool keySeen = false, overshot = false;
      const bool taken = DecodeFrames([&](AVFrame* f) {
        if (!keySeen) {
          // Frames before the first key frame after a seek lack their references.
          if (!f->key_frame) return false;
          keySeen = true;
          const std::int64_t pts = FramePts(f);
          // A first key frame past target means the seek landed too late, so the try is abandoned
          // to go further back; the last try accepts it anyway.
          if (!fromStart && pts != AV_NOPTS_VALUE && pts > target) {
            overshot = true;
            return true;
          }
        }
        return take(f);
      });
      // A seek may also land after the last key frame (on the closing packs): nothing decodes then.
      if (!overshot && (keySeen || fromStart)) return taken;
      back = back == 0 ? second : back * 2;
    }
  }

  // Decodes on from the read position, handing each frame to take until it
  // answers true; false when the stream ended first.
  template <typename Take>
  bool DecodeFrames(Take take) {
    // Only packets of the video stream reach the decoder. At end of input a null packet drains it,
    // so the last buffered frames still come out.
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return false;
    bool draining = false;
    while (true) {
      if (!draining) {
        const int read = av_read_frame(fmt.get(), packet.get());
        if (read < 0) {
          draining = true;
          avcodec_send_packet(decoder.get(), nullptr);
        } else {
          const bool ours = packet->stream_index == videoStream;
          if (ours && avcodec_send_packet(decoder.get(), packet.get()) == AVERROR(EAGAIN)) {
            // The decoder is full: take its frames first, then give the packet again.
            while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
              if (take(frame.get())) return true;
              av_frame_unref(frame.get());
            }
            avcodec_send_packet(decoder.get(), packet.get());
          }
          av_packet_unref(packet.get());
          if (!ours) continue;
        }
      }
      int got;
      while ((got = avcodec_receive_frame(decoder.get(), frame.get())) >= 0) {
        if (take(frame.get())) return true;
        av_frame_unref(frame.get());
      }
      // Once draining, the receive loop ends at end of stream, so false means no frame was taken.
      if (draining) return false;
    }
  }

  // The picture shown at a time (100 ns after the first frame).
  QImage PictureAt(std::int64_t cns) {
    if (!OpenDecoder()) return QImage();
    const AVStream* st = Video();
    // target in stream ticks: 10000000 units (1 s) at 1/90000 with a start of 0 is 90000.
    const std::int64_t target = StartPts() + av_rescale_q(cns, kCnsBase, st->time_base);
    AVRational fps = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
    // Half a frame in ticks: at 25 fps and 1/90000, 3600 / 2 = 1800. The first frame with pts +
    // halfFrame ≥ target is taken, so the frame nearest target wins. For target 10000, the frame
    // at 7200 falls short (9000) and the one at 10800 is taken; for target 8900, the frame at 7200
    // is taken.
    const std::int64_t halfFrame = fps.num > 0 ? av_rescale_q(1, av_inv_q(fps), st->time_base) / 2 : 0;
    QImage picture;
    FramePtr last;
    const bool found = DecodeFrom(target, [&](AVFrame* f) {
      const std::int64_t pts = FramePts(f);
      // A frame without a timestamp is taken as it is.
      if (pts == AV_NOPTS_VALUE || pts + halfFrame >= target) {
        picture = ToImage(f);
        return true;
      }
      // A copy of the latest frame before target is kept, so a time past the stream's end still
      // shows its final picture.
      last.reset(av_frame_clone(f));
      return false;
    });
    if (!found && last) picture = ToImage(last.get());
    return picture;
  }

  std::int64_t FramePts(const AVFrame* frame) const {
    return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  }

  // sws_getCachedContext frees the old context when it makes a new one, so ownership is released
  // into the call and taken back. On a little-endian machine, BGRA bytes fill a Format_RGB32
  // image's pixels directly.
  QImage ToImage(const AVFrame* frame) {
    if (frame->width <= 0 || frame->height <= 0) return QImage();
    toRgb.reset(sws_getCachedContext(toRgb.release(), frame->width, frame->height,
                                     static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!toRgb) return QImage();
    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    std::uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    sws_scale(toRgb.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    return image;
  }

  // The frame is shrunk to 64×64 gray by area averaging, then the population standard deviation of
  // those 4096 values is taken. It is 0 for a uniform frame and grows as the picture varies; it is
  // also 0 when the conversion cannot be made.
  double LumaDeviation(const AVFrame* frame) {
    toGray.reset(sws_getCachedContext(toGray.release(), frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), kLumaProbeSize, kLumaProbeSize,
                                      AV_PIX_FMT_GRAY8, SWS_AREA, nullptr, nullptr, nullptr));
    if (!toGray) return 0.0;
    std::vector<std::uint8_t> gray(kLumaProbeSize * kLumaProbeSize);
    std::uint8_t* dst[4] = {gray.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {kLumaProbeSize, 0, 0, 0};
    sws_scale(toGray.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    double sum = 0.0, squares = 0.0;
    for (std::uint8_t v : gray) {
      sum += v;
      squares += static_cast<double>(v) * v;
    }
    const double n = static_cast<double>(gray.size());
    const double mean = sum / n;
    // max(0, …) keeps rounding from giving a slightly negative variance to sqrt.
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
  }
};

namespace {

// A demuxer over one segment's bytes, with the streams chosen as for a file.
std::unique_ptr<MediaObjWrapper::Clip> OpenSegment(const MediaObjWrapper::Clip& whole, const VRO_CACHE_INFO& info) {
  auto clip = std::make_unique<MediaObjWrapper::Clip>();
  clip->path = whole.path;
  // The segment clip reads the same file through its own FILE, limited to bytes [llStartByte,
  // llEndByte); an empty range or an unopenable file gives null.
  clip->fileSize = info.llEndByte - info.llStartByte;
  clip->range = std::make_unique<RangeInput>();
  RangeInput& range = *clip->range;
  range.file = std::fopen(ToPath(whole.path).c_str(), "rb");
  range.start = info.llStartByte;
  range.size = clip->fileSize;
  if (!range.file || range.size <= 0) return nullptr;
  constexpr int kBuffer = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
  if (!buffer) return nullptr;
  // A read-only context (write flag 0) that hands the RangeInput to Read and Seek; if it cannot be
  // made, the buffer is still this function's to free.
  range.io = avio_alloc_context(buffer, kBuffer, 0, &range, &RangeInput::Read, nullptr, &RangeInput::Seek);
  if (!range.io) {
    av_free(buffer);
    return nullptr;
  }
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return nullptr;
  raw->pb = range.io;
  // The demuxer is forced to MPEG program stream; a segment without video is refused, since it is
  // opened only for frames.
  if (avformat_open_input(&raw, nullptr, av_find_input_format("mpeg"), nullptr) < 0) return nullptr;
  clip->fmt.reset(raw);
  if (avformat_find_stream_info(raw, nullptr) < 0 || !clip->SelectStreams() || !clip->Video()) return nullptr;
  return clip;
}

// The clip of the segment that shows a frame of a recording's timeline,
// opened on first use; *position receives the frame's place within it.
MediaObjWrapper::Clip* SegmentClipAt(MediaObjWrapper::Clip& whole, std::int64_t frame, std::int64_t* position) {
  const std::vector<VRO_CACHE_INFO>& segments = *whole.vro;
  if (segments.empty()) return nullptr;
  // Segments start where NormalizeVRInOutTime puts them, so an item's in point lands in its own segment.
  std::size_t index = 0;
  std::int64_t start = 0;
  // The last segment whose offset is at or before frame is chosen, and frames before the second
  // segment's offset go to the first. Example: offsets 0, 900 and 2000 with frame 950 give segment
  // 1 at position 50.
  for (std::size_t i = 0; i < segments.size(); ++i) {
    std::int64_t in = 0, out = 0, offset = 0;
    NormalizeVRInOutTime(segments[i], &in, &out, &offset);
    if (i > 0 && frame < offset) break;
    index = i;
    start = offset;
  }
  *position = std::max<std::int64_t>(0, frame - start);
  // The segment clip is reopened only when another segment is asked for or the last open failed,
  // so frames read within one segment reuse one decoder.
  if (whole.segmentIndex != static_cast<int>(index) || !whole.segment) {
    whole.segment = OpenSegment(whole, segments[index]);
    whole.segmentIndex = whole.segment ? static_cast<int>(index) : -1;
  }
  return whole.segment.get();
}

// A non-zero answer makes ffmpeg abort the blocking operation in progress, so a stop takes effect
// inside a slow open or stream probe.
int InterruptLoad(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }

// Opens path as a stream file or a photo; MO_E_OPEN or MO_E_ABORTED when it
// cannot be read.
int OpenClip(const CString& path, std::atomic<bool>& stopping,
             const std::function<void(int, int)>& event, std::unique_ptr<MediaObjWrapper::Clip>& out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = ToPath(path);
  // An empty path, or anything but a regular file, fails before ffmpeg is involved.
  if (path.IsEmpty() || !fs::is_regular_file(file, ec)) return MO_E_OPEN;
  auto clip = std::make_unique<MediaObjWrapper::Clip>();
  clip->path = path;
  clip->fileSize = static_cast<std::int64_t>(fs::file_size(file, ec));
  // A size that cannot be read fails the load; the size becomes MO_INFOTYPE_FILESIZE.
  if (ec) return MO_E_OPEN;

  // OPEN and PROGRESS 0 come first. A stream file then gets PROGRESS 30 and ANALYSE, plus
  // STREAM_PARSE for a transport stream, and PROGRESS 100 on success. The stop flag is checked
  // after each step.
  event(MO_EVENT_OPEN, 0);
  event(MO_EVENT_PROGRESS, 0);
  if (stopping) return MO_E_ABORTED;
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return MO_E_FAIL;
  raw->interrupt_callback.callback = InterruptLoad;
  raw->interrupt_callback.opaque = &stopping;
  AVDictionary* options = nullptr;
  // Only the file protocol is allowed, and the "file:" prefix keeps a path containing ':' from
  // being taken as another protocol's URL.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + file.string();
  const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  // A file ffmpeg cannot open, or one that a picture demuxer reads, goes on to the photo path
  // below.
  bool picture = opened < 0;
  if (opened >= 0) {
    clip->fmt.reset(raw);
    picture = IsPictureDemuxer(raw->iformat->name);
  }
  if (!picture) {
    event(MO_EVENT_PROGRESS, 30);
    event(MO_EVENT_ANALYSE, 0);
    if (stopping) return MO_E_ABORTED;
    // A WAV or AIFF fully described by its header is probed with 32 bytes and 0.1 s instead of the
    // default amounts.
    if (IsHeaderDescribedPcm(clip->fmt.get())) {
      clip->fmt->probesize = 32;
      clip->fmt->max_analyze_duration = AV_TIME_BASE / 10;
    }
    // A failure while the stop flag is set is reported as an abort, since the interrupt callback
    // is what makes ffmpeg fail then.
    if (avformat_find_stream_info(clip->fmt.get(), nullptr) < 0) return stopping ? MO_E_ABORTED : MO_E_OPEN;
    if (stopping) return MO_E_ABORTED;
    if (clip->fmt->iformat && std::string(clip->fmt->iformat->name) == "mpegts") {
      event(MO_EVENT_STREAM_PARSE, 0);
      if (stopping) return MO_E_ABORTED;
    }
    // Programs without streams are left out, so program indexes count only programs that can be
    // selected.
    for (unsigned i = 0; i < clip->fmt->nb_programs; ++i)
      if (clip->fmt->programs[i]->nb_stream_indexes > 0) clip->programs.push_back(static_cast<int>(i));
    // Only a transport stream is read program by program.
    if (std::string(clip->fmt->iformat->name) != "mpegts") clip->programs.clear();
    if (!clip->SelectStreams()) return MO_E_OPEN;
    event(MO_EVENT_PROGRESS, 100);
    out = std::move(clip);
    return MO_S_OK;
  }

  // The demuxer, if any, is closed before the image reader opens the file.
  clip->fmt.reset();
  QImageReader reader(QString::fromStdWString(path.GetString()));
  // The format is judged by content, not extension, and auto-transform turns the picture upright
  // as it is read.
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const int photoFormat = reader.canRead() ? PhotoFormat(reader.format()) : MEDIA_FORMAT_UNKNOWN;
  if (photoFormat == MEDIA_FORMAT_UNKNOWN) return MO_E_OPEN;
  QSize size = reader.size();
  // photoSize is kept upright: a 4000×3000 picture stored with a quarter turn is recorded as
  // 3000×4000.
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
  if (!size.isValid()) return MO_E_OPEN;
  clip->kind = MO_MEDIA_PHOTO;
  clip->format = photoFormat;
  clip->photoSize = size;
  clip->items[MO_INFOTYPE_MEDIATYPE] = MO_MEDIA_PHOTO;
  clip->items[MO_INFOTYPE_MEDIASUBTYPE] = photoFormat;
  clip->items[MO_INFOTYPE_FILESIZE] = clip->fileSize;
  clip->items[MO_INFOTYPE_WIDTH] = size.width();
  clip->items[MO_INFOTYPE_HEIGHT] = size.height();
  const QImage::Format pixels = reader.imageFormat();
  // Bits per pixel of the format the reader would produce, 32 when it cannot say.
  clip->items[MO_INFOTYPE_PHOTO_DEPTH] =
      pixels == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(pixels).bitsPerPixel();
  clip->viewAspect = static_cast<double>(size.width()) / size.height();
  event(MO_EVENT_PROGRESS, 100);
  out = std::move(clip);
  return MO_S_OK;
}

}  // namespace

MediaObjWrapper::MediaObjWrapper() = default;
MediaObjWrapper::~MediaObjWrapper() = default;

// A refused call is logged with its name, and the caller returns its own wrong-thread result.
bool MediaObjWrapper::CheckThread(const char* call) const {
  if (owner_.IsOwner()) return true;
  ddumpf("MediaObjWrapper::%s refused: called from a thread that does not own the object", call);
  return false;
}

int MediaObjWrapper::LoadClip(const CString& path, int, int, int) {
  if (!CheckThread("LoadClip")) return MO_E_WRONG_THREAD;
  // The previous clip goes first, so a failed load leaves nothing loaded. The stop flag is cleared
  // so an earlier ClipStop does not abort this load.
  clip_.reset();
  stopping_ = false;
  const auto event = [this](int e, int value) {
    if (callback_) callback_(e, value, callbackUser_);
  };
  std::unique_ptr<Clip> clip;
  const int result = OpenClip(path, stopping_, event, clip);
  // Negative results are errors, passed on as they are.
  if (result < 0) return result;
  MarkDvdVr(*clip);
  clip_ = std::move(clip);
  return MO_S_OK;
}

void MediaObjWrapper::MarkDvdVr(Clip& clip) {
  const bool programStream =
      clip.format == MEDIA_FORMAT_PROGRAM_STREAM || clip.format == MEDIA_FORMAT_PROGRAM_STREAM_MPEG1;
  // Only a video clip read as a program stream from a file named ".vro" is scanned for recordings.
  if (clip.kind != MO_MEDIA_VIDEO || !programStream || !HasVroExtension(clip.path)) return;
  auto segments = Segments(clip.path);
  // A ".VRO" in which no recording can be found stays a plain program stream.
  if (!segments || segments->empty()) return;
  clip.vro = std::move(segments);
  // MPEG-1 pictures give the MPEG-1 DVD-VR code, anything else plain DVD-VR.
  clip.format = clip.items[MO_INFOTYPE_VIDEOSUBTYPE] == VIDEO_SUBTYPE_MPEG1 ? MEDIA_FORMAT_DVD_VR_MPEG1
                                                                            : MEDIA_FORMAT_DVD_VR;
  clip.items[MO_INFOTYPE_MEDIASUBTYPE] = clip.format;
  // The clip's duration becomes the last segment's end time, replacing the demuxer's figure for
  // the whole file.
  clip.duration = clip.vro->back().llEndTime;
}

std::shared_ptr<const std::vector<VRO_CACHE_INFO>> MediaObjWrapper::Segments(const CString& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path file = ToPath(path);
  const auto size = static_cast<std::int64_t>(fs::file_size(file, ec));
  if (ec) return nullptr;
  const std::int64_t modified = fs::last_write_time(file, ec).time_since_epoch().count();
  if (ec) return nullptr;
  ScanEntry& entry = scans_[path];
  // A path is rescanned only on its first request or after its size or last-write time changed.
  // Clips holding the earlier table keep it through their shared pointer.
  if (!entry.segments || entry.size != size || entry.modified != modified) {
    entry.segments = std::make_shared<const std::vector<VRO_CACHE_INFO>>(host_sdk::ScanProgramStreamSegments(file));
    entry.size = size;
    entry.modified = modified;
  }
  return entry.segments;
}

void MediaObjWrapper::Unload() {
  if (!CheckThread("Unload")) return;
  clip_.reset();
}

CString MediaObjWrapper::GetClipName() const {
  if (!CheckThread("GetClipName") || !clip_) return CString();
  return clip_->path;
}

int MediaObjWrapper::GetMediaInfo(int item, std::int64_t* out) {
  if (!CheckThread("GetMediaInfo")) return MO_E_WRONG_THREAD;
  if (!out) return MO_E_ARGUMENT;
  if (!clip_) return MO_E_NOT_LOADED;
  // For example, 100000000 units (10 s) at 30000/1001 is 299.7 frames, rounded to 300; a photo has
  // no LENGTH item and gets NO_ITEM.
  if (item == MO_INFOTYPE_LENGTH && !clip_->IsPhoto()) {
    // Counted at the project's rate of the moment.
    *out = CNSTimeToFrameNumEX(clip_->duration);
    return MO_S_OK;
  }
  // A video clip's rate is fractional, so the integer overloads refuse it and the caller uses the
  // float one, or FRAMERATE_NUM and FRAMERATE_DEN.
  if (item == MO_INFOTYPE_FRAMERATE && clip_->hasRate) return MO_E_ITEM_TYPE;
  const auto it = clip_->items.find(item);
  if (it == clip_->items.end()) return MO_E_NO_ITEM;
  *out = it->second;
  return MO_S_OK;
}

// Takes the thread check, argument check and lookup from the 64-bit overload.
int MediaObjWrapper::GetMediaInfo(int item, int* out) {
  if (!out) return MO_E_ARGUMENT;
  std::int64_t value = 0;
  const int result = GetMediaInfo(item, &value);
  if (result < 0) return result;
  // Values beyond 32 bits, such as a large file size, are refused rather than truncated.
  if (value < INT32_MIN || value > INT32_MAX) return MO_E_ITEM_TYPE;
  *out = static_cast<int>(value);
  return result;
}

int MediaObjWrapper::GetMediaInfo(int item, float* out) {
  if (!CheckThread("GetMediaInfo")) return MO_E_WRONG_THREAD;
  if (!out) return MO_E_ARGUMENT;
  if (!clip_) return MO_E_NOT_LOADED;
  if (item == MO_INFOTYPE_FRAMERATE && clip_->hasRate) {
    *out = clip_->rate;
    return MO_S_OK;
  }
  // Items held only as integers, and LENGTH, give ITEM_TYPE; anything else gives NO_ITEM, e.g. an
  // audio clip's FRAMERATE.
  return clip_->items.count(item) || item == MO_INFOTYPE_LENGTH ? MO_E_ITEM_TYPE : MO_E_NO_ITEM;
}

std::int64_t MediaObjWrapper::GetCNSDuration() {
  // Also 0 when called off the owning thread or with nothing loaded.
  if (!CheckThread("GetCNSDuration") || !clip_) return 0;
  return clip_->duration;
}

int MediaObjWrapper::GetProgramCount() {
  if (!CheckThread("GetProgramCount")) return MO_E_WRONG_THREAD;
  if (!clip_) return 0;
  if (clip_->IsPhoto()) return 0;
  // A file read without programs counts as one program.
  return clip_->programs.empty() ? 1 : static_cast<int>(clip_->programs.size());
}

int MediaObjWrapper::SetTransportStreamProgIdx(int index) {
  if (!CheckThread("SetTransportStreamProgIdx")) return MO_E_WRONG_THREAD;
  if (!clip_) return MO_E_NOT_LOADED;
  if (clip_->IsPhoto()) return MO_E_ARGUMENT;
  // With no programs only index 0 is accepted, and it changes nothing.
  const int count = clip_->programs.empty() ? 1 : static_cast<int>(clip_->programs.size());
  if (index < 0 || index >= count) return MO_E_ARGUMENT;
  if (clip_->programs.empty()) return MO_S_OK;
  const int previous = clip_->program;
  clip_->program = index;
  // On failure the previous program is selected again so the clip stays usable.
  if (!clip_->SelectStreams()) {
    clip_->program = previous;
    clip_->SelectStreams();
    return MO_E_FAIL;
  }
  return MO_S_OK;
}

int MediaObjWrapper::GetCurrentProgramIndex() {
  if (!CheckThread("GetCurrentProgramIndex")) return MO_E_WRONG_THREAD;
  if (!clip_) return MO_E_NOT_LOADED;
  return clip_->program;
}

int MediaObjWrapper::QueryRenderableStream(BOOL* hasVideo, BOOL* hasAudio) {
  if (!CheckThread("QueryRenderableStream")) return MO_E_WRONG_THREAD;
  if (!clip_) return MO_E_NOT_LOADED;
  // A photo counts as video.
  if (hasVideo) *hasVideo = clip_->IsPhoto() || clip_->videoStream >= 0 ? TRUE : FALSE;
  if (hasAudio) *hasAudio = clip_->audioStream >= 0 ? TRUE : FALSE;
  return MO_S_OK;
}

int MediaObjWrapper::GetSourceStereoMode() {
  if (!CheckThread("GetSourceStereoMode") || !clip_) return MO_STEREO_NONE;
  return clip_->sourceStereo;
}

int MediaObjWrapper::SetSourceStereoMode(int mode) {
  if (!CheckThread("SetSourceStereoMode")) return MO_E_WRONG_THREAD;
  if (!clip_) return MO_E_NOT_LOADED;
  if (mode < MO_STEREO_NONE || mode > MO_STEREO_TOP_BOTTOM_RL) return MO_E_ARGUMENT;
  // NONE resets the clip to plain 2D instead of being stored.
  clip_->sourceStereo = mode == MO_STEREO_NONE ? MO_STEREO_2D : mode;
  return MO_S_OK;
}

int MediaObjWrapper::SetDisplayStereoMode(int mode) {
  if (!CheckThread("SetDisplayStereoMode")) return MO_E_WRONG_THREAD;
  if (mode < MO_STEREO_NONE || mode > MO_STEREO_TOP_BOTTOM_RL) return MO_E_ARGUMENT;
  // Held by the wrapper, not the clip, so it applies to whichever clip is loaded and is kept
  // across LoadClip.
  displayStereoMode_ = mode;
  return MO_S_OK;
}

int MediaObjWrapper::GetDisplayAspectRatio(double* ratio) {
  if (!CheckThread("GetDisplayAspectRatio")) return MO_E_WRONG_THREAD;
  if (!ratio) return MO_E_ARGUMENT;
  if (!clip_) return MO_E_NOT_LOADED;
  // The aspect of one view in the source layout; audio clips and videos of unknown aspect give 0
  // and so NO_ITEM.
  const double r = clip_->ViewAspect(clip_->sourceStereo);
  if (r <= 0.0) return MO_E_NO_ITEM;
  *ratio = r;
  return MO_S_OK;
}

namespace {

// Cropped to the left view only when the source is stereo and the display is not; a stereo display
// gets the packed picture.
QImage ViewToExport(const QImage& picture, int sourceStereo, int displayStereo) {
  if (!IsStereo(sourceStereo) || IsStereo(displayStereo)) return picture;
  return picture.copy(LeftView(picture.size(), sourceStereo));
}

// The size a photo is decoded at to fill a bitmap: no larger than the part
// exported needs, so a picture of any size a camera makes decodes in a few
// megabytes (the JPEG reader scales while it decodes) and stays within the
// image reader's allocation limit. Empty: read the picture as it is.
QSize PhotoDecodeSize(const QSize& picture, int sourceStereo, int displayStereo, const QSize& bitmap) {
  // The larger of the two ratios is used so the decoded part covers the bitmap both ways. Example:
  // 6000×4000 into 160×90 gives factor 160/6000 and decodes at 160×107. Side by side on a 2D
  // display, the part is 3000×4000, the factor 160/3000, and the size 320×214.
  if (picture.isEmpty() || bitmap.isEmpty()) return QSize();
  const QSize part = IsStereo(sourceStereo) && !IsStereo(displayStereo) ? LeftView(picture, sourceStereo).size()
                                                                         : picture;
  const double factor = std::max(static_cast<double>(bitmap.width()) / part.width(),
                                 static_cast<double>(bitmap.height()) / part.height());
  if (factor >= 1.0) return QSize();
  return QSize(std::max(1, static_cast<int>(std::ceil(picture.width() * factor))),
               std::max(1, static_cast<int>(std::ceil(picture.height() * factor))));
}

}  // namespace

int MediaObjWrapper::ExportEditFrame(HBITMAP bitmap, std::int64_t frame, int, int) {
  if (!CheckThread("ExportEditFrame")) return MO_E_WRONG_THREAD;
  if (!clip_) return MO_E_NOT_LOADED;
  if (frame < 0) return MO_E_ARGUMENT;
  QImage picture;
  if (clip_->IsPhoto()) {
    BITMAP bm;
    // The bitmap's size sets the decode size; WriteIntoBitmap checks the bitmap again.
    if (!bitmap || GetObject(bitmap, sizeof bm, &bm) != sizeof bm) return MO_E_ARGUMENT;
    QImageReader reader(QString::fromStdWString(clip_->path.GetString()));
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QSize decode =
        PhotoDecodeSize(clip_->photoSize, clip_->sourceStereo, displayStereoMode_, QSize(bm.bmWidth, bm.bmHeight));
    // The reader scales the stored picture, before it is turned upright.
    if (decode.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90)) decode.transpose();
    if (decode.isValid()) reader.setScaledSize(decode);
    picture = reader.read();
  } else {
    const host_sdk::FrameRate project = host_sdk::CurrentFrameRate();
    Clip* source = clip_.get();
    std::int64_t position = frame;
    // A recording's frame is looked up in the segment that holds it, its position counted from
    // that segment's start.
    if (clip_->vro) {
      source = SegmentClipAt(*clip_, frame, &position);
      if (!source) return MO_E_NO_FRAME;
    }
    // frame is at the project's rate: time = frame × den × 10^7 / num, so frame 30 at 30000/1001
    // is 10010000 units (1.001 s).
    picture = source->PictureAt(av_rescale(position, project.den * kCnsPerSecond, project.num));
  }
  if (picture.isNull()) return MO_E_NO_FRAME;
  // Stereo handling follows the loaded clip's layout, even when the picture came from a segment
  // clip.
  return WriteIntoBitmap(ViewToExport(picture, clip_->sourceStereo, displayStereoMode_), bitmap);
}

namespace {

// Shared by the whole process: the count covers ProbeVideo calls of every wrapper, and the
// observer is guarded by g_observerLock.
std::atomic<std::uint64_t> g_probeCount{0};
std::mutex g_observerLock;
std::function<void(const CString&)> g_frameSearchObserver;

}  // namespace

std::uint64_t MediaObjWrapper::ProbeCount() { return g_probeCount.load(); }

void MediaObjWrapper::SetFrameSearchObserver(std::function<void(const CString& path)> observer) {
  std::lock_guard lock(g_observerLock);
  g_frameSearchObserver = std::move(observer);
}

int MediaObjWrapper::GetNonMonochromicFrame(HBITMAP bitmap, std::int64_t* frame) {
  if (!CheckThread("GetNonMonochromicFrame")) return MO_E_WRONG_THREAD;
  if (!clip_) return MO_E_NOT_LOADED;
  std::function<void(const CString&)> observer;
  {
    std::lock_guard lock(g_observerLock);
    // Copied under the lock and called outside it, so the observer may itself call
    // SetFrameSearchObserver without deadlock.
    observer = g_frameSearchObserver;
  }
  if (observer) observer(GetClipName());
  if (clip_->IsPhoto()) {
    if (frame) *frame = 0;
    return ExportEditFrame(bitmap, 0);
  }
  // A recording's first frames are its first segment's.
  std::int64_t unused = 0;
  // The search reads the start of the first segment, and the frame it reports counts within that
  // segment.
  Clip* source = clip_->vro ? SegmentClipAt(*clip_, 0, &unused) : clip_.get();
  if (!source || !source->OpenDecoder()) return MO_E_NO_FRAME;
  const AVStream* st = source->Video();
  const std::int64_t start = source->StartPts();
  // The search ends at the first frame with pts at or past start + kNonMonochromeSearchSeconds, at
  // a frame that passes the test, or at the end of the stream.
  const std::int64_t limit = start + av_rescale_q(kNonMonochromeSearchSeconds, AVRational{1, 1}, st->time_base);
  FramePtr first;
  FramePtr chosen;
  source->DecodeFrom(start, [&](AVFrame* f) {
    const std::int64_t pts = source->FramePts(f);
    // The first decoded frame is kept in case no frame in the window varies enough.
    if (!first) first.reset(av_frame_clone(f));
    if (source->LumaDeviation(f) > kMonochromeDeviation) {
      chosen.reset(av_frame_clone(f));
      return true;
    }
    return pts != AV_NOPTS_VALUE && pts >= limit;
  });
  const AVFrame* picked = chosen ? chosen.get() : first.get();
  if (!picked) return MO_E_NO_FRAME;
  if (frame) {
    const std::int64_t pts = source->FramePts(picked);
    *frame = pts == AV_NOPTS_VALUE ? 0
                                   : CNSTimeToFrameNumEX(av_rescale_q(pts - start, st->time_base, kCnsBase));
  }
  const QImage picture = source->ToImage(picked);
  if (picture.isNull()) return MO_E_NO_FRAME;
  const int written = WriteIntoBitmap(ViewToExport(picture, clip_->sourceStereo, displayStereoMode_), bitmap);
  if (written < 0) return written;
  // MO_S_FALLBACK tells the caller the bitmap holds the first frame, because no frame in the
  // window passed kMonochromeDeviation.
  return chosen ? MO_S_OK : MO_S_FALLBACK;
}

void MediaObjWrapper::SetEventCB(MediaEventCallback callback, void* user) {
  if (!CheckThread("SetEventCB")) return;
  callback_ = callback;
  callbackUser_ = user;
}

// No thread check here: this call and SetStillStopping only set the atomic flag, which OpenClip
// polls and ffmpeg's interrupt callback reads during a load on the owning thread.
void MediaObjWrapper::ClipStop() { stopping_ = true; }

void MediaObjWrapper::SetStillStopping(BOOL stopping) { stopping_ = stopping != FALSE; }

void MediaObjWrapper::EnableSnapShotGraphMode() {
  if (!CheckThread("EnableSnapShotGraphMode")) return;
  snapshotMode_ = true;
}

void MediaObjWrapper::SetDisplayWnd(HWND window, const CRect& rect) {
  if (!CheckThread("SetDisplayWnd")) return;
  displayWnd_ = window;
  displayRect_ = rect;
}

int MediaObjWrapper::GetVROSegmentNum() {
  if (!CheckThread("GetVROSegmentNum")) return MO_E_WRONG_THREAD;
  if (!clip_) return MO_E_NOT_LOADED;
  // 0 for anything but a recognised DVD-VR recording.
  return clip_->vro ? static_cast<int>(clip_->vro->size()) : 0;
}

int MediaObjWrapper::GetVROCacheInfo(int segment, VRO_CACHE_INFO* info) {
  if (!CheckThread("GetVROCacheInfo")) return MO_E_WRONG_THREAD;
  if (!info) return MO_E_ARGUMENT;
  if (!clip_) return MO_E_NOT_LOADED;
  if (!clip_->vro || segment < 0 || segment >= static_cast<int>(clip_->vro->size())) return MO_E_ARGUMENT;
  *info = (*clip_->vro)[static_cast<std::size_t>(segment)];
  return MO_S_OK;
}

// Makes the calling thread the owner that CheckThread accepts.
void MediaObjWrapper::AdoptByCurrentThread() { owner_.Adopt(); }

BOOL MediaObjWrapper::ProbeVideo(const CString& path, int programIndex, VIDEO_PROBE_INFO* info) {
  if (!CheckThread("ProbeVideo") || !info) return FALSE;
  // Counted even when the probe fails.
  ++g_probeCount;
  // The probe opens its own clip and leaves clip_ alone. Its stop flag never turns, so it cannot
  // be interrupted, and its events go nowhere.
  std::atomic<bool> never{false};
  std::unique_ptr<Clip> clip;
  if (OpenClip(path, never, [](int, int) {}, clip) < 0) return FALSE;
  MarkDvdVr(*clip);
  // programIndex 0 keeps the default program and an index past the programs fails. Any index on a
  // file without programs is ignored.
  if (programIndex > 0 && !clip->programs.empty()) {
    if (programIndex >= static_cast<int>(clip->programs.size())) return FALSE;
    clip->program = programIndex;
    if (!clip->SelectStreams()) return FALSE;
  }
  *info = VIDEO_PROBE_INFO{};
  info->format = clip->format;
  info->hasVideo = clip->kind == MO_MEDIA_VIDEO ? TRUE : FALSE;
  if (info->hasVideo) {
    info->width = static_cast<int>(clip->items[MO_INFOTYPE_WIDTH]);
    info->height = static_cast<int>(clip->items[MO_INFOTYPE_HEIGHT]);
    info->aspectX = static_cast<int>(clip->items[MO_INFOTYPE_ASPECT_X]);
    info->aspectY = static_cast<int>(clip->items[MO_INFOTYPE_ASPECT_Y]);
  }
  return TRUE;
}
