// The format column of real files: the codes the engine gives a file must be
// the ones the room's tables name, for each kind of media.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>

#include <filesystem>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resources.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/media_name.h"
#include "test_support/media/media_fixtures.h"
#include "rooms/media/media_room.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::WriteClip;

// Chooses which writer Make uses; each FormatCase fills only the field its kind reads.
enum class Made { kClip, kPhoto, kWav };

struct FormatCase {
  const char* file;
  Made made;
  ClipSpec clip;        // kClip
  const char* photo;    // kPhoto: QImage's writer format
  const wchar_t* text;  // the format column
};

// Sets the container, the video codec and the audio flag on a default ClipSpec.
ClipSpec Clip(const char* container, const char* codec, bool withAudio = false) {
  ClipSpec spec;
  spec.container = container;
  spec.videoCodec = codec;
  spec.withAudio = withAudio;
  return spec;
}

ClipSpec SoundOnly(const char* container) {
  ClipSpec spec;
  spec.container = container;
  // The default streams are cleared, so the file holds sound only.
  spec.streams.clear();
  spec.withAudio = true;
  return spec;
}

class MediaFormatTextTest : public ::testing::Test {
 protected:
  // Each test opens its own room. The destructor clears the room before the members go, so the
  // room is emptied while the temp folder still exists.
  MediaFormatTextTest() : room(host.Make<CMediaRoom>(CMediaRoom::kRoomId, 1456, L"MediaRoom")) {}
  ~MediaFormatTextTest() override { room->ClearMedia(FALSE); }

  void Make(const FormatCase& c, const fs::path& path) {
    switch (c.made) {
      case Made::kClip: WriteClip(path, c.clip); break;
      case Made::kWav: host_sdk_media_test::WriteWav(path); break;
      case Made::kPhoto: {
        QImage image(64, 48, QImage::Format_RGB32);
        // A flat 64 x 48 picture is enough, since only the encoder format is under test.
        image.fill(0x3366aa);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()), c.photo));
        break;
      }
    }
  }
  // Column 4 of the file's list item, as the list draws it.
  std::wstring FormatColumn(const fs::path& path) {
    for (std::size_t i = 0; i < room->Shown().size(); ++i) {
      // Entries are matched by their decrypted name, so a stored program or segment name still
      // matches its file.
      if (ToPath(DecryptMediaName(static_cast<MEDIAENTITY*>(room->Shown()[i])->m_strFileName)) != path) continue;
      // The buffer holds up to 259 characters plus the terminator.
      wchar_t text[260] = {};
      EXPECT_TRUE(CMediaRoom::GetSubItemText(static_cast<int>(i), 4, text, room.get()));
      return text;
    }
    ADD_FAILURE() << "not listed: " << path;
    return {};
  }

  TempFolder temp;
  RoomHost host;
  std::unique_ptr<Open<CMediaRoom>> room;
};

TEST_F(MediaFormatTextTest, EachKindOfFileShowsItsOwnFormat) {
  // Some pairs share a codec but show different text. camera.mts and h264.mp4 both use libx264,
  // yet show AVCHD and H.264. program.mpg and stream.ts both show MPEG-2 here; the container test
  // below tells them apart.
  const std::vector<FormatCase> cases = {
      {"photo.jpg", Made::kPhoto, {}, "JPEG", L"JPEG"},
      {"photo.png", Made::kPhoto, {}, "PNG", L"PNG"},
      {"photo.bmp", Made::kPhoto, {}, "BMP", L"BMP"},
      {"tone.wav", Made::kWav, {}, nullptr, L"WAV"},
      {"sound.mp2", Made::kClip, SoundOnly("mp2"), nullptr, L"MPEG Audio"},
      // Videos are named by their picture codec.
      {"h264.mp4", Made::kClip, Clip("mp4", "libx264"), nullptr, L"H.264"},
      {"part2.mp4", Made::kClip, Clip("mp4", "mpeg4"), nullptr, L"MPEG-4"},
      {"program.mpg", Made::kClip, Clip("mpeg", "mpeg2video", true), nullptr, L"MPEG-2"},
      {"vcd.mpg", Made::kClip, Clip("mpeg", "mpeg1video"), nullptr, L"MPEG-1"},
      {"stream.ts", Made::kClip, Clip("mpegts", "mpeg2video", true), nullptr, L"MPEG-2"},
      {"camera.mts", Made::kClip, Clip("mpegts", "libx264"), nullptr, L"AVCHD"},
      {"spark.flv", Made::kClip, Clip("flv", "flv"), nullptr, L"Flash Video"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = temp / c.file;
    Make(c, path);
    ASSERT_TRUE(room->ImportEntity(FromPath(path), nullptr, 0, nullptr, FALSE));
    EXPECT_EQ(FormatColumn(path), c.text);
  }
  // TIFF is checked only when this Qt build can write it, so a build without that writer skips the
  // case.
  if (QImageWriter::supportedImageFormats().contains("tiff")) {
    const FormatCase tiff{"photo.tif", Made::kPhoto, {}, "TIFF", L"TIFF"};
    Make(tiff, temp / tiff.file);
    ASSERT_TRUE(room->ImportEntity(FromPath(temp / tiff.file), nullptr, 0, nullptr, FALSE));
    EXPECT_EQ(FormatColumn(temp / tiff.file), tiff.text);
  }
}

// The panel names the file format itself (kind 1) besides the codec.
TEST_F(MediaFormatTextTest, VideoFilesCarryTheContainerThePanelNames) {
  struct Case {
    const char* file;
    ClipSpec clip;
    const wchar_t* text;
  };
  const std::vector<Case> cases = {
      {"clip.mp4", Clip("mp4", "mpeg4"), L"MPEG-4"},
      {"program.mpg", Clip("mpeg", "mpeg2video"), L"MPEG-2"},
      {"stream.ts", Clip("mpegts", "mpeg2video"), L"MPEG-2 Transport Stream"},
      {"clip.avi", Clip("avi", "mpeg4"), L"AVI"},
      {"clip.mkv", Clip("matroska", "mpeg4"), L"Matroska"},
      {"clip.mov", Clip("mov", "mpeg4"), L"QuickTime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = temp / c.file;
    WriteClip(path, c.clip);
    ASSERT_TRUE(room->ImportEntity(FromPath(path), nullptr, 0, nullptr, FALSE));
    const MEDIAENTITY* media = nullptr;
    // The last listed entity with this path wins; the assert stops the case if none matched.
    for (ENTITY* e : room->Shown())
      if (ToPath(DecryptMediaName(static_cast<MEDIAENTITY*>(e)->m_strFileName)) == path)
        media = static_cast<MEDIAENTITY*>(e);
    ASSERT_NE(media, nullptr);
    CString text;
    // Uses the same subtype the column uses. For stream.ts this mode gives the container name,
    // where the column gave MPEG-2.
    EXPECT_TRUE(GetMediaFormatText(media->m_nMediaSubtype, &text, 1));
    EXPECT_EQ(std::wstring(text.GetString()), c.text);
  }
}

}  // namespace
}  // namespace rooms_test
