#include "host_sdk/media/program_stream_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>

#include "host_sdk/media/media_object.h"

namespace host_sdk {

namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr std::int64_t kWrap = std::int64_t{1} << 33;  // the 33-bit clocks
constexpr std::uint8_t kPack = 0xBA;
constexpr std::uint8_t kSystemHeader = 0xBB;
constexpr std::uint8_t kEndCode = 0xB9;
constexpr std::uint8_t kPrivate1 = 0xBD;
constexpr std::uint8_t kSequenceHeader = 0xB3;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Bytes of the file by position, read a chunk at a time.
class Reader {
 public:
  explicit Reader(std::FILE* file) : file_(file) {}

  // Whether [pos, pos + n) can be read; the bytes are then at Data(pos).
  bool Ensure(std::int64_t pos, std::size_t n) {
    if (pos >= start_ && pos + static_cast<std::int64_t>(n) <= start_ + static_cast<std::int64_t>(buffer_.size()))
      return true;
    if (std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0) return false;
    buffer_.resize(std::max(kChunk, n));
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.resize(got);
    start_ = pos;
    return got >= n;
  }
  const std::uint8_t* Data(std::int64_t pos) const { return buffer_.data() + (pos - start_); }

  // The next pack start code at or after pos; nullopt at the end.
  std::optional<std::int64_t> FindPack(std::int64_t pos) {
    while (Ensure(pos, 4)) {
      const std::uint8_t* base = Data(pos);
      const std::size_t avail = buffer_.size() - static_cast<std::size_t>(pos - start_);
      for (std::size_t i = 0; i + 3 < avail; ++i)
        if (base[i] == 0 && base[i + 1] == 0 && base[i + 2] == 1 && base[i + 3] == kPack)
          return pos + static_cast<std::int64_t>(i);
      // The last three bytes again: a start code may straddle two chunks.
      pos += static_cast<std::int64_t>(avail) - 3;
    }
    return std::nullopt;
  }

 private:
  std::FILE* file_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t start_ = 0;
};

std::int64_t Timestamp(const std::uint8_t* p) {
  return (static_cast<std::int64_t>((p[0] >> 1) & 0x07) << 30) | (static_cast<std::int64_t>(p[1]) << 22) |
         (static_cast<std::int64_t>(p[2] >> 1) << 15) | (static_cast<std::int64_t>(p[3]) << 7) | (p[4] >> 1);
}

// The PTS of a packet (p at its start code, n bytes in all), when it has one.
std::optional<std::int64_t> PacketPts(const std::uint8_t* p, std::size_t n) {
  if (n < 9) return std::nullopt;
  if ((p[6] & 0xC0) == 0x80) {  // MPEG-2 packet header
    if ((p[7] & 0x80) && n >= 14) return Timestamp(p + 9);
    return std::nullopt;
  }
  std::size_t i = 6;  // MPEG-1: stuffing, buffer size, then the stamps
  while (i < n && p[i] == 0xFF) ++i;
  if (i + 1 < n && (p[i] & 0xC0) == 0x40) i += 2;
  if (i + 5 <= n && ((p[i] & 0xF0) == 0x20 || (p[i] & 0xF0) == 0x30)) return Timestamp(p + i);
  return std::nullopt;
}

// Where a packet's payload starts (p at its start code, n bytes in all).
std::size_t PayloadOffset(const std::uint8_t* p, std::size_t n) {
  if (n < 9) return n;
  if ((p[6] & 0xC0) == 0x80) return std::min<std::size_t>(n, 9 + p[8]);
  std::size_t i = 6;
  while (i < n && p[i] == 0xFF) ++i;
  if (i + 1 < n && (p[i] & 0xC0) == 0x40) i += 2;
  if (i < n && (p[i] & 0xF0) == 0x20) return std::min(n, i + 5);
  if (i < n && (p[i] & 0xF0) == 0x30) return std::min(n, i + 10);
  return std::min(n, i + 1);
}

struct Rate {
  int num;
  int den;
};

Rate RateOfCode(int code) {
  static const Rate kRates[] = {{30000, 1001}, {24000, 1001}, {24, 1},      {25, 1},    {30000, 1001},
                                {30, 1},       {50, 1},       {60000, 1001}, {60, 1}};
  return code >= 1 && code <= 8 ? kRates[code] : kRates[0];
}

struct Building {
  VRO_CACHE_INFO info{};
  std::int64_t pictures = 0;  // picture start codes seen
  bool anyPts = false;
  bool sequenceSeen = false;
  int aspectCode = 0;
  bool mpeg2Video = false;
};

// Reads the sequence header when the payload holds one.
void ReadSequenceHeader(Building& b, const std::uint8_t* payload, std::size_t n) {
  for (std::size_t i = 0; i + 12 <= n; ++i) {
    if (payload[i] != 0 || payload[i + 1] != 0 || payload[i + 2] != 1 || payload[i + 3] != kSequenceHeader) continue;
    const std::uint8_t* s = payload + i + 4;
    b.info.nWidth = (s[0] << 4) | (s[1] >> 4);
    b.info.nHeight = ((s[1] & 0x0F) << 8) | s[2];
    b.aspectCode = s[3] >> 4;
    const Rate rate = RateOfCode(s[3] & 0x0F);
    b.info.nFrameRateNum = rate.num;
    b.info.nFrameRateDen = rate.den;
    // A sequence extension follows at once in MPEG-2 video.
    for (std::size_t j = i + 12; j + 4 < n && j < i + 160; ++j)
      if (payload[j] == 0 && payload[j + 1] == 0 && payload[j + 2] == 1 && payload[j + 3] == 0xB5 &&
          (payload[j + 4] >> 4) == 1) {
        b.mpeg2Video = true;
        break;
      }
    b.sequenceSeen = true;
    return;
  }
}

// Picture start codes in a payload: a packet stamps only the first picture
// that starts in it, so the stamps alone miss the last pictures.
std::int64_t CountPictures(const std::uint8_t* p, std::size_t n) {
  std::int64_t count = 0;
  std::size_t i = 2;
  while (i + 1 < n) {
    const void* hit = std::memchr(p + i, 0x01, n - 1 - i);
    if (!hit) break;
    i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - p);
    if (p[i - 1] == 0 && p[i - 2] == 0 && p[i + 1] == 0) ++count;
    ++i;
  }
  return count;
}

void Reduce(int w, int h, std::int32_t* x, std::int32_t* y) {
  const int g = std::gcd(w, h);
  *x = g > 0 ? w / g : 0;
  *y = g > 0 ? h / g : 0;
}

VRO_CACHE_INFO Finish(Building& b) {
  VRO_CACHE_INFO& info = b.info;
  if (info.nFrameRateNum <= 0) {
    info.nFrameRateNum = 30000;
    info.nFrameRateDen = 1001;
  }
  switch (b.mpeg2Video ? b.aspectCode : 0) {
    case 2: info.nAspectX = 4, info.nAspectY = 3; break;
    case 3: info.nAspectX = 16, info.nAspectY = 9; break;
    case 4: info.nAspectX = 221, info.nAspectY = 100; break;
    default: Reduce(info.nWidth, info.nHeight, &info.nAspectX, &info.nAspectY); break;
  }
  info.nVideoSubtype = b.mpeg2Video ? VIDEO_SUBTYPE_MPEG2 : VIDEO_SUBTYPE_MPEG1;
  info.nStereoMode = MO_STEREO_2D;
  return info;
}

}  // namespace

std::vector<VRO_CACHE_INFO> ScanProgramStreamSegments(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return {};
  Reader reader(file.get());
  std::vector<Building> segments;
  std::optional<std::int64_t> lastClock;
  int videoId = -1;
  std::int64_t pos = 0;
  std::int64_t end = 0;
  while (reader.Ensure(pos, 6)) {
    const std::uint8_t* p = reader.Data(pos);
    if (p[0] != 0 || p[1] != 0 || p[2] != 1) {
      const auto next = reader.FindPack(pos + 1);
      if (!next) break;
      pos = *next;
      continue;
    }
    const std::uint8_t id = p[3];
    if (id == kPack) {
      std::size_t size = 0;
      std::int64_t clock = 0;
      if (reader.Ensure(pos, 14) && (reader.Data(pos)[4] & 0xC0) == 0x40) {
        p = reader.Data(pos);
        clock = (static_cast<std::int64_t>((p[4] >> 3) & 0x07) << 30) | (static_cast<std::int64_t>(p[4] & 0x03) << 28) |
                (static_cast<std::int64_t>(p[5]) << 20) | (static_cast<std::int64_t>(p[6] >> 3) << 15) |
                (static_cast<std::int64_t>(p[6] & 0x03) << 13) | (static_cast<std::int64_t>(p[7]) << 5) | (p[8] >> 3);
        size = 14 + (p[13] & 0x07);
      } else if (reader.Ensure(pos, 12) && (reader.Data(pos)[4] & 0xF0) == 0x20) {
        clock = Timestamp(reader.Data(pos) + 4);
        size = 12;
      } else {
        const auto next = reader.FindPack(pos + 1);
        if (!next) break;
        pos = *next;
        continue;
      }
      // A recording ends where the clock goes back or jumps ahead; counted
      // round the 33-bit clock, so that its wrap is no end.
      const std::int64_t step = lastClock ? ((clock - *lastClock) % kWrap + kWrap) % kWrap : 0;
      if (!lastClock || step > kSegmentClockJump90k) {
        if (!segments.empty()) segments.back().info.llEndByte = pos;
        segments.emplace_back();
        segments.back().info.llStartByte = pos;
      }
      lastClock = clock;
      pos += static_cast<std::int64_t>(size);
      end = pos;
      continue;
    }
    if (id == kEndCode) {
      pos += 4;
      end = pos;
      continue;
    }
    if (id < kSystemHeader) {
      const auto next = reader.FindPack(pos + 1);
      if (!next) break;
      pos = *next;
      continue;
    }
    const std::size_t total = 6 + ((static_cast<std::size_t>(p[4]) << 8) | p[5]);
    const bool video = id >= 0xE0 && id <= 0xEF;
    const bool audio = (id >= 0xC0 && id <= 0xDF) || id == kPrivate1;
    if (!segments.empty() && (video || audio)) {
      Building& b = segments.back();
      if (audio) b.info.nHasAudio = 1;
      if (video && (videoId < 0 || id == videoId) && reader.Ensure(pos, total)) {
        videoId = id;
        const std::uint8_t* packet = reader.Data(pos);
        if (const auto pts = PacketPts(packet, total)) {
          std::int64_t t = *pts;
          if (b.anyPts && t < b.info.llFirstPts - kWrap / 2) t += kWrap;  // the clock wrapped within the recording
          if (!b.anyPts) {
            b.info.llFirstPts = b.info.llLastPts = t;
            b.anyPts = true;
          }
          b.info.llFirstPts = std::min(b.info.llFirstPts, t);
          b.info.llLastPts = std::max(b.info.llLastPts, t);
        }
        const std::size_t at = PayloadOffset(packet, total);
        b.pictures += CountPictures(packet + at, total - at);
        if (!b.sequenceSeen) ReadSequenceHeader(b, packet + at, total - at);
      }
    }
    pos += static_cast<std::int64_t>(total);
    end = pos;
  }
  // A last packet may claim more bytes than the file has.
  std::error_code ec;
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
  if (!ec) end = std::min(end, size);
  if (!segments.empty()) segments.back().info.llEndByte = end;

  // Stretches without pictures (a clock jump inside the sound, padding) are
  // no recordings of their own: they join the one before.
  std::vector<Building> kept;
  for (Building& b : segments) {
    if (b.anyPts) {
      kept.push_back(b);
    } else if (!kept.empty()) {
      kept.back().info.llEndByte = b.info.llEndByte;
    }
  }
  std::vector<VRO_CACHE_INFO> result;
  std::int64_t timeline = 0;
  for (Building& b : kept) {
    VRO_CACHE_INFO info = Finish(b);
    info.llPictureCount = b.pictures;
    info.cbSize = sizeof(VRO_CACHE_INFO);
    info.nSegment = static_cast<std::int32_t>(result.size());
    const std::int64_t frame90k = 90'000LL * info.nFrameRateDen / info.nFrameRateNum;
    const std::int64_t span = std::max(info.llLastPts - info.llFirstPts + frame90k, b.pictures * frame90k);
    info.llStartTime = timeline;
    info.llEndTime = timeline + span * 1000 / 9;  // 90 kHz ticks in 100 ns
    timeline = info.llEndTime;
    result.push_back(info);
  }
  return result;
}

}  // namespace host_sdk
