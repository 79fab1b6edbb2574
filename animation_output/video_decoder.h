#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "layout_core/user_text.h"

namespace qv {

// The time of a file or picture that has none.
inline constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();

// A picture of 32-bit pixels, top row first. In memory each pixel's bytes are
// blue, green, red and a fourth byte (alpha as the decoder delivers it).
struct TBgraBitmap {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Pixels;

  bool Empty() const { return Width <= 0 || Height <= 0; }
  // Resizes to w x h (0 x 0 when either side is not above 0) and fills with `fill`.
  void SetSize(std::int32_t w, std::int32_t h, std::uint32_t fill = 0);
  void Clear() { SetSize(0, 0); }
  std::uint32_t At(std::int32_t x, std::int32_t y) const {
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
  }
};

// What a file says about its first video stream.
struct TVideoStreamInfo {
  // Microseconds; 0 when the stream states none.
  std::int64_t Duration = 0;
  std::int32_t FrameRateNum = 0;
  std::int32_t FrameRateDen = 0;
};

// Decodes the first video stream of a media file into BGRA pictures of a
// chosen size. Times are microseconds from the start of the file. Opening
// reads local files only: a playlist inside a file cannot reach the network.
//
// One thread at a time: the capture's worker and the GUI thread take turns,
// handing over through a synchronising call.
class TVideoDecoder {
 public:
  // Seek flags: nearest picture at or before the time; any picture, key
  // picture or not. Without flags a seek lands exactly: the next decoded
  // picture is the first one at or after the time.
  static constexpr int kSeekBackward = 1;
  static constexpr int kSeekAny = 4;

  TVideoDecoder();
  ~TVideoDecoder();
  TVideoDecoder(const TVideoDecoder&) = delete;
  TVideoDecoder& operator=(const TVideoDecoder&) = delete;

  // Closes a previous file first. False (with LastError) when the file cannot
  // be opened or read; a file without video opens and has VideoStreamCount 0.
  bool LoadFile(const std::string& fileName);
  void CloseFile();
  bool IsOpen() const;
  const std::string& LastError() const { return FLastError.Fallback; }
  // The same for the user's language.
  const UserText& LastErrorText() const { return FLastError; }

  // The file's duration, or kNoTime.
  std::int64_t GetFileStreamInfo() const;
  std::int32_t VideoStreamCount() const;
  TVideoStreamInfo GetVideoStreamInfo() const;
  // The container's format name; "image1" for a single still picture.
  std::string GetFormatName() const;

  // Pictures are copied out scaled to w x h; 0 x 0 keeps the stream's size.
  void SetScaleSize(std::int32_t w, std::int32_t h);

  // The next picture; false at the end or on a read error.
  bool Decode();
  // The picture before the current one; false when there is none (the
  // decoder then goes on after the current picture).
  bool DecodePreviousFrame();
  // See the flags above. False when the file cannot be positioned there.
  bool Seek(std::int64_t time, int flags);

  // The current picture's time, or kNoTime.
  std::int64_t CurrentPTS() const;
  bool HasPicture() const;
  // Copies the current picture out, scaled on the way; the bitmap takes its
  // size. False without a picture (the bitmap then stays as it was).
  bool CopyToBitmap(TBgraBitmap& bitmap) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
  UserText FLastError;
};

}  // namespace qv
