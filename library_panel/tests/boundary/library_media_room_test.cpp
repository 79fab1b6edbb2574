// The media room's items cross to the host as records and come back from it,
// through the plug-in loaded with dlopen.

#include <QColor>
#include <QImage>

#include <fstream>

#include "test_support/media/media_fixtures.h"
#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/gdi/image_mgr.h"
#include "rooms/media/media_room_item.h"
#include "rooms/media/media_room.h"

namespace library_test {
namespace {

class MediaRecordTest : public PanelTest {
 protected:
  CString Photo(const char* name, int width, int height) {
    const auto path = files_ / name;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    image.save(QString::fromStdString(path.string()));
    return CString(path.wstring().c_str());
  }
  // Sound writes a mono 8000 Hz WAV of 16-bit PCM: 4000 samples of 2 bytes make 8000 data bytes,
  // the RIFF size 36 + 8000 counts the rest of the header plus the data, the byte rate is 8000 × 2
  // = 16000 and each block is 2 bytes.
  CString Sound(const char* name) {
    const auto path = files_ / name;
    std::ofstream out(path, std::ios::binary);
    // put writes the first bytes of value as they lie in memory, so on a little-endian host each
    // field comes out little-endian, as WAV expects.
    const auto put = [&](std::uint32_t value, int bytes) { out.write(reinterpret_cast<const char*>(&value), bytes); };
    out.write("RIFF", 4);
    put(36 + 8000, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
    out.write("data", 4);
    put(8000, 4);
    // (i * 37) % 2000 keeps every sample in 0..1999, so the data is a varying tone rather than
    // silence.
    for (int i = 0; i < 4000; ++i) put(static_cast<std::uint16_t>((i * 37) % 2000), 2);
    return CString(path.wstring().c_str());
  }
  // The record is allocated here and the caller deletes it; the file and the display name are
  // copied into the record's fixed text fields.
  static MEDIA_ROOM_ITEM* Record(int kind, int import, const CString& file, const CString& name) {
    auto* record = new MEDIA_ROOM_ITEM();
    record->nKind = kind;
    record->bImport = import;
    WriteRecordText(record->szFile, file);
    WriteRecordText(record->szName, name);
    return record;
  }

  qv::test::TempFolder files_;
  CImageMgr images_;
};

TEST_F(MediaRecordTest, TheHostGetsBackTheMediaItItHandedOver) {
  // The host context has to be set after Create and before Initialize, which reports 1 on success.
  ASSERT_NE(Create(), nullptr);
  library_->SetHostContext(&images_);
  ASSERT_EQ(library_->Initialize(), 1);

  std::vector<MEDIA_ROOM_ITEM*> handed = {
      Record(MEDIA_ROOM_ITEM::kPhoto, 1, Photo("wide.png", 320, 180), L"Wide"),
      Record(MEDIA_ROOM_ITEM::kPhoto, 0, Photo("skipped.png", 64, 48), L"Skipped"),
      Record(MEDIA_ROOM_ITEM::kAudio, 1, Sound("tone.wav"), L"Tone"),
      Record(MEDIA_ROOM_ITEM::kFolder, 1, CString(), L"Trips"),
  };
  // One folder key naming "Trips" puts the wide photo into the folder that the fourth record
  // creates.
  handed[0]->nFolderKeyCount = 1;
  handed[0]->pFolderKeys = std::make_unique<wchar_t[][kMediaRoomRecordText]>(1);
  WriteRecordText(handed[0]->pFolderKeys[0], L"Trips");
  EXPECT_EQ(library_->ReloadMediaRoom(&handed), 1);
  // Only two items are expected: the photo with bImport 0 is not brought in, and the folder record
  // makes a folder, not an item.
  EXPECT_EQ(Room(CMediaRoom::kRoomId)->GetItemCount(FALSE), 2);

  std::vector<MEDIA_ROOM_ITEM*> collected;
  // CollectMediaEntries allocates the records it pushes into collected, and the test deletes them
  // below.
  EXPECT_EQ(library_->CollectMediaEntries(&collected), 1);
  // The items, then one record per user folder of the room.
  ASSERT_EQ(collected.size(), 3u);
  EXPECT_EQ(collected[0]->nKind, MEDIA_ROOM_ITEM::kPhoto);
  EXPECT_EQ(ReadRecordText(collected[0]->szFile), ReadRecordText(handed[0]->szFile));
  EXPECT_EQ(ReadRecordText(collected[0]->szName), L"Wide");
  ASSERT_EQ(collected[0]->nFolderKeyCount, 1u);
  EXPECT_EQ(ReadRecordText(collected[0]->pFolderKeys[0]), L"Trips");
  EXPECT_EQ(collected[0]->nStereoMode, 1);
  EXPECT_EQ(collected[1]->nKind, MEDIA_ROOM_ITEM::kAudio);
  EXPECT_EQ(ReadRecordText(collected[1]->szName), L"Tone");
  EXPECT_EQ(collected[1]->pFolderKeys, nullptr);
  EXPECT_EQ(collected[1]->pScenes, nullptr);
  EXPECT_EQ(collected[2]->nKind, MEDIA_ROOM_ITEM::kFolder);
  EXPECT_EQ(ReadRecordText(collected[2]->szName), L"Trips");
  EXPECT_EQ(collected[2]->nFolderKeyCount, 0u);
  EXPECT_EQ(collected[2]->nSceneCount, 0u);
  // The host owns both lists and frees them as it made them.
  for (MEDIA_ROOM_ITEM* record : handed) delete record;
  for (MEDIA_ROOM_ITEM* record : collected) delete record;
}

// The host's scenes of a clip come in as added scenes do: one per range and
// none beyond the clip, whether the record brings the clip in or the room
// holds it already; the host gets back what the room kept.
TEST_F(MediaRecordTest, RecordScenesAreOnePerRangeWithinTheClip) {
  ASSERT_NE(Create(), nullptr);
  library_->SetHostContext(&images_);
  ASSERT_EQ(library_->Initialize(), 1);
  const auto clipRecord = [](const CString& file, const std::vector<MEDIA_ROOM_SCENE>& scenes) {
    MEDIA_ROOM_ITEM* record = Record(MEDIA_ROOM_ITEM::kVideo, 1, file, L"Clip");
    record->nSceneCount = static_cast<unsigned>(scenes.size());
    record->pScenes = std::make_unique<MEDIA_ROOM_SCENE[]>(scenes.size());
    for (std::size_t i = 0; i < scenes.size(); ++i) record->pScenes[i] = scenes[i];
    return record;
  };
  const auto scene = [](const wchar_t* name, std::int64_t in, std::int64_t out) {
    MEDIA_ROOM_SCENE s;
    WriteRecordText(s.szName, name);
    s.llInPoint = in;
    s.llOutPoint = out;
    return s;
  };

  // Each pass writes a clip under a different name, so the case where the clip arrives with the
  // scenes and the case where it is already held do not share an item.
  for (const bool inRoomFirst : {false, true}) {
    SCOPED_TRACE(inRoomFirst ? "clip in the room already" : "clip brought in by the record");
    const std::string name = inRoomFirst ? "held.mp4" : "new.mp4";
    host_sdk_media_test::ClipSpec spec;
    spec.frames = 50;
    spec.fps = 30;
    host_sdk_media_test::WriteClip(files_ / name, spec);
    const CString file((files_ / name).wstring().c_str());
    if (inRoomFirst) {
      // A record with no scenes brings the clip in first, so the scene record that follows meets
      // an item that is already there.
      std::vector<MEDIA_ROOM_ITEM*> plain = {clipRecord(file, {})};
      ASSERT_EQ(library_->ReloadMediaRoom(&plain), 1);
      for (MEDIA_ROOM_ITEM* record : plain) delete record;
    }
    // The clip's length in the project's frames, as the room reads it.
    const std::int64_t end = 50;
    std::vector<MEDIA_ROOM_ITEM*> handed = {
        clipRecord(file, {scene(L"Wave", 20, end), scene(L"Twin", 20, end), scene(L"Past the end", 10, 400)})};
    ASSERT_EQ(library_->ReloadMediaRoom(&handed), 1);
    // Reloading the same records a second time must not add the scenes again.
    ASSERT_EQ(library_->ReloadMediaRoom(&handed), 1) << "the same project opened again";
    for (MEDIA_ROOM_ITEM* record : handed) delete record;

    std::vector<MEDIA_ROOM_ITEM*> collected;
    ASSERT_EQ(library_->CollectMediaEntries(&collected), 1);
    const MEDIA_ROOM_ITEM* kept = nullptr;
    // If more than one collected record names the file, the last one is the one checked.
    for (const MEDIA_ROOM_ITEM* record : collected)
      if (ReadRecordText(record->szFile) == file) kept = record;
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->nSceneCount, 1u);
    EXPECT_EQ(ReadRecordText(kept->pScenes[0].szName), L"Wave");
    EXPECT_EQ(kept->pScenes[0].llInPoint, 20);
    EXPECT_EQ(kept->pScenes[0].llOutPoint, end);
    for (MEDIA_ROOM_ITEM* record : collected) delete record;
  }
}

}  // namespace
}  // namespace library_test
