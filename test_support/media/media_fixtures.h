#pragma once
// Media files made by the tests with libavcodec and QImage: clips whose frames
// say which they are, so exported pixels can be checked.
//
// Frame n of a numbered clip: the top half near white, the bottom half grey
// of luma NumberedLuma(n); the first blackFrames frames are plain black. A
// stereo clip's left view is red and its right view blue.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace host_sdk_media_test {

enum class Picture { kNumbered, kStereoRedBlue, kSolid };

struct ClipStream {
  int width = 320;
  int height = 240;
  int sarNum = 1;  // sample aspect: 1:1 square pixels
  int sarDen = 1;
};

struct ClipSpec {
  std::string container = "mp4";  // a libavformat muxer name
  std::string videoCodec = "mpeg4";
  std::vector<ClipStream> streams{ClipStream{}};
  bool programPerStream = false;  // each picture stream its own program (transport streams)
  int frames = 25;
  int fps = 25;
  int blackFrames = 0;
  bool withAudio = false;  // MPEG-1 layer 2 sound, 48 kHz stereo
  bool sideBySide = false; // stereo side data: side by side, left view first
  Picture picture = Picture::kNumbered;
  int startSeconds = 0;           // where the clock starts (time stamps shifted by it)
  unsigned solidRgb = 0x808080;  // every frame's colour for Picture::kSolid (0xRRGGBB)
  // Options given to the muxer as it writes the header (name, value).
  std::vector<std::pair<std::string, std::string>> muxerOptions;
};

// Every frame of one colour (0xRRGGBB).
ClipSpec SolidClip(unsigned rgb, int frames, ClipStream size = ClipStream{});
// An MP4 whose samples are encrypted. It has sound, which the engine reads
// from the header; the picture's size would take decoding, which the
// encryption prevents.
ClipSpec EncryptedMp4();
// A transport stream of three programs, one MPEG-2 picture each.
ClipSpec ThreeProgramStream();

// Writes the clip; throws std::runtime_error when libav refuses.
void WriteClip(const std::filesystem::path& path, const ClipSpec& spec);
// A DVD-VR recording: each clip written as an MPEG-2 program stream of its
// own (container and codec set so), the streams appended in order into one
// file, so each recording's clock starts again.
void WriteDvdVrRecording(const std::filesystem::path& path, std::vector<ClipSpec> recordings);
// One second of 16-bit mono PCM at 44.1 kHz in a WAV file.
void WriteWav(const std::filesystem::path& path);

// A baseline JPEG written a row at a time (jpeg_fixtures.cpp), so a picture
// of a camera's size (12000 x 9000) never sits in the test's memory: of one
// colour (0xRRGGBB; it compresses to little), its left half of the colour
// and its right half of the opposite one, or photo-like (gradients with
// grain) for timing. An orientation other than 1 is stored as the Exif tag
// (6: to be turned a quarter clockwise to stand upright). Throws
// std::runtime_error when it cannot be written.
enum class JpegPicture { kPlain, kHalves, kPhotoLike };
void WriteLargeJpeg(const std::filesystem::path& path, int width, int height, unsigned rgb,
                    JpegPicture picture = JpegPicture::kPlain, int orientation = 1);
// A JPEG whose header reads (size and format) and whose picture data no
// decoder can read: its scan names a Huffman table the file never defines.
void WriteUndecodableJpeg(const std::filesystem::path& path, int width, int height);

// Luma (16 to 235) of the grey of frame n, and that grey in full-range RGB.
int NumberedLuma(int n);
int NumberedGrey(int n);

}  // namespace host_sdk_media_test
