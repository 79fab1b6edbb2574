/*
 * Makes the demo host's sample media and hands a folder's media to the library panel.
 * EnsureSampleMedia fills a sample_media folder once, writing each sample under a temporary name
 * and then renaming it. Clips are encoded as MPEG-4 in MP4 through FFmpeg, photos are painted with
 * Qt, and a WAV tone is written by hand. MediaFilesIn lists a folder's files by extension.
 * HandMediaToPanel gives records for those files to ReloadMediaRoom, checks which the panel took,
 * and sends raw camera pictures not already settled according to RawCopies to the panel's raw
 * handler. It returns each file it left out, with the reason.
 */
#include "host/library_host_samples.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "host/library_host_raw_copies.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/types.h"
#include "library_panel/library_contract.h"

namespace library_host {
namespace fs = std::filesystem;

namespace {

const char* const kVideoExtensions[] = {".mp4", ".mov", ".mkv", ".avi", ".mpg", ".ts", ".m2ts", ".webm"};
const char* const kPhotoExtensions[] = {".jpg", ".jpeg", ".png", ".bmp", ".gif", ".webp", ".tif"};
const char* const kAudioExtensions[] = {".wav", ".mp3", ".m4a", ".flac", ".ogg"};
// What the plug-in's import takes as raw pictures of cameras.
const char* const kRawExtensions[] = {".arw", ".cr2", ".cr3", ".crw", ".dcr", ".dng", ".erf", ".k25",
                                      ".kdc", ".mef", ".mos", ".mrw", ".nef", ".nrw", ".orf", ".pef",
                                      ".raf", ".raw", ".rw2", ".sr2", ".srf", ".x3f"};

// Lowercases the extension, dot included, before comparing, so CLIP.MP4 matches .mp4. A file
// without an extension matches nothing.
template <std::size_t N>
bool HasExtension(const fs::path& file, const char* const (&list)[N]) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find_if(std::begin(list), std::end(list), [&](const char* e) { return extension == e; }) != std::end(list);
}

// One frame of a sample clip: a dark lead-in, then a colour wash with a bar
// that moves, so every clip has a poster worth seeing.
QImage SampleFrame(int width, int height, int n, int hue) {
  QImage image(width, height, QImage::Format_RGB32);
  // Frames 0 to 7, the first 0.32 s at 25 frames a second, are plain black.
  if (n < 8) {
    image.fill(Qt::black);
    return image;
  }
  QPainter painter(&image);
  QLinearGradient wash(0, 0, width, height);
  wash.setColorAt(0, QColor::fromHsv(hue, 160, 230));
  wash.setColorAt(1, QColor::fromHsv((hue + 60) % 360, 200, 90));
  painter.fillRect(image.rect(), wash);
  const int bar = width / 8;
  // The bar is an eighth of the width, moves 7 pixels a frame and wraps within width - bar. At 320
  // wide the bar is 40 pixels, so it starts at x = (n * 7) % 280 and is back at 0 on frame 40.
  painter.fillRect((n * 7) % (width - bar), height / 3, bar, height / 3, QColor(255, 255, 255, 200));
  return image;
}

// Encodes 75 frames at 25 frames a second, a three-second clip, as MPEG-4 Part 2 in an MP4
// container. formatOwner closes the output and frees the context on every return.
bool WriteSampleClip(const fs::path& path, int width, int height, int hue) {
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.string().c_str()) < 0) return false;
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatOwner(format, [](AVFormatContext* f) {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  });
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return false;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  // The owner holds the address of ctx because avcodec_free_context takes a pointer to the
  // pointer.
  std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> ctxOwner(&ctx, avcodec_free_context);
  ctx->width = width;
  ctx->height = height;
  ctx->time_base = AVRational{1, 25};
  ctx->framerate = AVRational{25, 1};
  ctx->pix_fmt = AV_PIX_FMT_YUV420P;
  ctx->gop_size = 12;
  // Sets a constant quantiser of 3 instead of a bit rate; global_quality is given in lambda units.
  ctx->flags |= AV_CODEC_FLAG_QSCALE;
  ctx->global_quality = FF_QP2LAMBDA * 3;
  // The global-header flag must be set before avcodec_open2, and the stream parameters are copied
  // after it, so the header the MP4 muxer needs reaches the stream.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(ctx, codec, nullptr) < 0) return false;
  AVStream* stream = avformat_new_stream(format, nullptr);
  if (!stream || avcodec_parameters_from_context(stream->codecpar, ctx) < 0) return false;
  // avformat_write_header may replace the stream's time base, which is why drain rescales every
  // packet from ctx->time_base.
  stream->time_base = ctx->time_base;
  if (avio_open(&format->pb, path.string().c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(format, nullptr) < 0) return false;

  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  bool ok = frame && packet;
  const auto drain = [&] {
    while (avcodec_receive_packet(ctx, packet) >= 0) {
      // A packet with no duration gets one tick of the codec time base, 1/25 s, before it is
      // rescaled.
      if (packet->duration == 0) packet->duration = 1;
      av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) ok = false;
    }
  };
  for (int n = 0; ok && n < 75; ++n) {
    // av_frame_get_buffer needs a frame without buffers. Unreferencing first gives each frame
    // fresh buffers while the encoder may still hold the previous ones.
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame, 0) < 0) {
      ok = false;
      break;
    }
    const QImage image = SampleFrame(width, height, n, hue);
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < width; ++x) {
        const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
        // Converts to BT.601 studio range in integers. White (255, 255, 255) gives Y = 16 + 220 *
        // 255 / 256 = 235 and U = V = 128, while black gives Y = 16.
        frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(16 + (66 * r + 129 * g + 25 * b) / 256);
        // Chroma is half size in each direction (4:2:0), taken from the top-left pixel of each 2 x
        // 2 block.
        if (y % 2 == 0 && x % 2 == 0) {
          frame->data[1][(y / 2) * frame->linesize[1] + x / 2] = static_cast<uint8_t>(128 + (-38 * r - 74 * g + 112 * b) / 256);
          frame->data[2][(y / 2) * frame->linesize[2] + x / 2] = static_cast<uint8_t>(128 + (112 * r - 94 * g - 18 * b) / 256);
        }
      }
    }
    frame->pts = n;
    if (avcodec_send_frame(ctx, frame) < 0) ok = false;
    drain();
  }
  // A null frame flushes the encoder, and the final drain writes the packets it still held.
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
  // The trailer is written whatever ok is, and the result is false when either step failed.
  return av_write_trailer(format) >= 0 && ok;
}

// QImage::save is given no format, so it picks one from the file's suffix.
bool WriteSamplePhoto(const fs::path& path, int width, int height, int hue) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QRadialGradient glow(width * 0.3, height * 0.3, std::max(width, height));
  glow.setColorAt(0, QColor::fromHsv(hue, 120, 255));
  glow.setColorAt(1, QColor::fromHsv((hue + 200) % 360, 220, 60));
  painter.fillRect(image.rect(), glow);
  painter.setPen(QPen(QColor(255, 255, 255, 180), std::max(2, width / 100)));
  painter.drawEllipse(QPointF(width * 0.6, height * 0.55), width * 0.2, height * 0.2);
  // Painting ends before the save so the whole drawing is in the image.
  painter.end();
  return image.save(QString::fromStdString(path.string()));
}

// Writes a 44-byte header, then two seconds of 16-bit mono PCM at 22050 Hz. That is 44100 samples
// and 88200 data bytes, with a RIFF size of 36 + 88200, a byte rate of 44100 and a block align of
// 2.
bool WriteSampleSound(const fs::path& path) {
  constexpr int kRate = 22050;
  constexpr int kSamples = kRate * 2;
  std::ofstream out(path, std::ios::binary);
  const auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  put32(36 + kSamples * 2);
  out.write("WAVEfmt ", 8);
  put32(16);
  put16(1);
  put16(1);
  put32(kRate);
  put32(kRate * 2);
  put16(2);
  put16(16);
  out.write("data", 4);
  put32(kSamples * 2);
  for (int i = 0; i < kSamples; ++i)
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * 440.0 * i / kRate))));
  return static_cast<bool>(out);
}

}  // namespace

// Lists only regular files with a video, photo or audio extension, sorted by path; raw pictures
// are not included. An unreadable folder gives an empty list.
std::vector<fs::path> MediaFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const fs::path& file = entry.path();
    if (HasExtension(file, kVideoExtensions) || HasExtension(file, kPhotoExtensions) ||
        HasExtension(file, kAudioExtensions))
      files.push_back(file);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A folder already holding any media file is returned as it is. Otherwise each sample is made, and
// the folder is returned only if at least one media file ended up in it; if none did, the result
// is an empty path.
fs::path EnsureSampleMedia(const fs::path& dataDir) {
  const fs::path folder = dataDir / "sample_media";
  std::error_code error;
  fs::create_directories(folder, error);
  if (!MediaFilesIn(folder).empty()) return folder;
  // Sets FFmpeg's log level to errors only before any clip is encoded.
  av_log_set_level(AV_LOG_ERROR);
  // Made under temporary names, so an interrupted first start is made again.
  const struct {
    const char* name;
    int kind;  // 0 clip, 1 photo, 2 sound
    int width, height, hue;
  } samples[] = {{"harbour.mp4", 0, 320, 240, 200}, {"meadow.mp4", 0, 480, 270, 100},
                 {"sunset.jpg", 1, 800, 600, 20},  {"skyline.png", 1, 1280, 720, 230},
                 {"tower.png", 1, 480, 640, 280},  {"chime.wav", 2, 0, 0, 0}};
  for (const auto& s : samples) {
    const fs::path target = folder / s.name;
    const fs::path temporary = folder / (std::string(".part-") + s.name);
    bool made = false;
    if (s.kind == 0) made = WriteSampleClip(temporary, s.width, s.height, s.hue);
    if (s.kind == 1) made = WriteSamplePhoto(temporary, s.width, s.height, s.hue);  // keeps the extension
    if (s.kind == 2) made = WriteSampleSound(temporary);
    // A sample whose writing or rename fails is reported on stderr and its temporary file is
    // removed; the remaining samples are still made.
    if (made) fs::rename(temporary, target, error);
    if (!made || error) {
      std::fprintf(stderr, "LibraryHost: the sample %s could not be made\n", s.name);
      fs::remove(temporary, error);
    }
  }
  return MediaFilesIn(folder).empty() ? fs::path() : folder;
}

// Splits the folder's regular files three ways: media files go to the panel as records, raw
// pictures go to the panel's raw handler, and everything else goes into leftOut. No panel or an
// empty path gives an empty result; a path that is not a folder becomes the only leftOut entry.
MediaHandOver HandMediaToPanel(CLibrary* panel, const fs::path& folder, bool convertRaw, const RawCopies* copies) {
  MediaHandOver result;
  if (!panel || folder.empty()) return result;
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    result.leftOut.emplace_back(folder, "not a folder");
    return result;
  }
  std::vector<fs::path> others;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    // This loop keeps only non-media files; the media files are listed again by MediaFilesIn
    // below.
    if (!entry.is_regular_file(error) || HasExtension(entry.path(), kVideoExtensions) ||
        HasExtension(entry.path(), kPhotoExtensions) || HasExtension(entry.path(), kAudioExtensions))
      continue;
    (HasExtension(entry.path(), kRawExtensions) ? result.raw : others).push_back(entry.path());
  }
  std::sort(others.begin(), others.end());
  std::sort(result.raw.begin(), result.raw.end());
  // Without conversion every raw picture is reported as left out, and none reaches the handler.
  if (!convertRaw) {
    for (const fs::path& file : result.raw)
      result.leftOut.emplace_back(file, "a raw picture, not converted by this run");
    result.raw.clear();
  }
  // A raw picture whose converted copy the room holds already (an earlier
  // start with the same folder) is neither asked about nor converted again,
  // nor one that could not be converted, until it changes.
  std::erase_if(result.raw, [&](const fs::path& file) {
    const std::optional<RawCopies::Outcome> known = copies ? copies->Find(file) : std::nullopt;
    if (!known) return false;
    if (!known->converted) {
      result.leftOut.emplace_back(file, "it could not be converted before, and is unchanged since");
      return true;
    }
    // A converted picture whose copy the room no longer holds stays in result.raw and is offered
    // for conversion again.
    if (panel->FindMediaByName(FromPath(known->copy)) < 0) return false;
    ++result.rawHeld;
    return true;
  });
  const std::vector<fs::path> files = MediaFilesIn(folder);
  MediaRoomItemList records;
  for (const fs::path& file : files) {
    auto* record = new MEDIA_ROOM_ITEM();
    record->nKind = HasExtension(file, kPhotoExtensions)   ? MEDIA_ROOM_ITEM::kPhoto
                    : HasExtension(file, kAudioExtensions) ? MEDIA_ROOM_ITEM::kAudio
                                                           : MEDIA_ROOM_ITEM::kVideo;
    WriteRecordText(record->szFile, CString(Utf8ToWide(file.string()).c_str()));
    WriteRecordText(record->szName, CString(Utf8ToWide(file.filename().string()).c_str()), 79);
    records.push_back(record);
  }
  result.handed = static_cast<int>(records.size());
  // The records are deleted right after ReloadMediaRoom, so the host keeps their ownership.
  // Whether each file was taken is then asked of the panel.
  panel->ReloadMediaRoom(&records);
  for (MEDIA_ROOM_ITEM* record : records) delete record;
  // A file counts as imported when the panel finds it by its full path, the same text put into
  // szFile.
  for (const fs::path& file : files) {
    if (panel->FindMediaByName(CString(Utf8ToWide(file.string()).c_str())) >= 0) {
      ++result.imported;
      continue;
    }
    // Reading one byte separates a file that cannot be opened or read from one the media room
    // refused. An empty file also counts as unreadable.
    std::ifstream readable(file, std::ios::binary);
    char first = 0;
    const bool read = readable && readable.read(&first, 1);
    result.leftOut.emplace_back(file, !read ? "it cannot be read"
                                            : "the media room refused it (damaged, or a format it does not take)");
  }
  if (!result.raw.empty()) {
    CStringArray paths;
    for (const fs::path& file : result.raw) paths.Add(FromPath(file));
    panel->CallMediaRoomHandler(paths);
  }
  for (const fs::path& file : others) result.leftOut.emplace_back(file, "not a media file by its extension");
  // Entries sort by path, then by reason, so the report comes out in a fixed order.
  std::sort(result.leftOut.begin(), result.leftOut.end());
  return result;
}

}  // namespace library_host
