// Files imported by their road, through the real media engine, into a list
// standing in for the room.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/media/tv_converter.h"
#include "rooms/media/media_import.h"

namespace {

namespace fs = std::filesystem;
using qv::test::TempFolder;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::WriteClip;

// A vector stands in for the room. IsImported compares each entity's file name case-insensitively,
// so a repeated import finds the items added before. FolderKeysFor ignores its flag and returns
// whatever the test put in keys.
class ListTarget : public IMediaImportTarget {
 public:
  bool IsImported(const CString& mediaName) override {
    for (const auto& e : entities)
      if (e->m_strFileName.CompareNoCase(mediaName) == 0) return true;
    return false;
  }
  std::vector<CString> FolderKeysFor(bool) override { return keys; }
  void Add(std::unique_ptr<MEDIAENTITY> entity) override { entities.push_back(std::move(entity)); }

  std::vector<CString> keys;
  std::vector<std::unique_ptr<MEDIAENTITY>> entities;
};

class MediaImportFlowTest : public ::testing::Test {
 protected:
  // The fixture's services are passed by reference, so a test changes the import's behaviour by
  // setting services before calling this.
  BOOL Import(const CString& mediaName, const CString& displayName = CString()) {
    return ImportMediaFile(target, engine, mediaName, displayName, FALSE, services, nullptr);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Reads the display name m_szName rather than the file name, so the numbering of repeated
    // names can be checked.
    for (const auto& e : target.entities) names.push_back(WideToUtf8(e->m_szName));
    return names;
  }

  TempFolder temp;
  ListTarget target;
  MediaObjWrapper engine;
  MediaImportServices services;
};

// A plain path adds one entity per program, and the second and later ones get " (1)" and " (2)". A
// name that carries program 2 adds only that program, under the plain display name.
TEST_F(MediaImportFlowTest, TransportStreamImportsItsProgramsOnce) {
  const fs::path ts = temp / "three.ts";
  WriteClip(ts, host_sdk_media_test::ThreeProgramStream());
  struct Case {
    const char* name;
    CString mediaName;
    std::vector<std::string> names;
    std::vector<int> programs;
  };
  const Case cases[] = {
      {"every program", FromPath(ts), {"Show", "Show (1)", "Show (2)"}, {0, 1, 2}},
      {"the program the name carries", EncryptMediaName(FromPath(ts), 2), {"Show"}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing matters because IsImported checks the shared list. Left over from the first case,
    // program 2 would already count as imported.
    target.entities.clear();
    ASSERT_TRUE(Import(c.mediaName, L"Show"));
    EXPECT_EQ(Names(), c.names);
    ASSERT_EQ(target.entities.size(), c.programs.size());
    for (std::size_t i = 0; i < c.programs.size(); ++i) {
      int index = -1;
      // The program index is recovered from the stored file name and must agree with
      // m_nProgramIndex.
      DecryptMediaName(target.entities[i]->m_strFileName, &index);
      EXPECT_EQ(index, c.programs[i]);
      EXPECT_EQ(dynamic_cast<VIDEOENTITY*>(target.entities[i].get())->m_nProgramIndex, c.programs[i]);
    }
    // Imported again: nothing more, and never the whole file as one item.
    EXPECT_TRUE(Import(c.mediaName, L"Show"));
    // The repeat still returns TRUE but adds nothing, because every program's name is already in
    // the list.
    EXPECT_EQ(target.entities.size(), c.programs.size());
  }
}

TEST_F(MediaImportFlowTest, EachRoadAddsWhatItCan) {
  // The converter library is loaded from the plugin folder; the dvr-ms recording needs it.
  services.tvConverter = host_sdk::TvConverterLibrary::Get(CString(Utf8ToWide(QV_PLUGIN_DIR).c_str()));
  ASSERT_NE(services.tvConverter, nullptr);
  const fs::path clip = temp / "plain.mp4";
  WriteClip(clip, ClipSpec{});
  const fs::path recording = temp / "news.dvr-ms";
  ClipSpec asf;
  asf.container = "asf";
  WriteClip(recording, asf);
  const fs::path vro = temp / "VR_MOVIE.VRO";
  ClipSpec ps;
  ps.container = "vob";
  ps.videoCodec = "mpeg2video";
  WriteClip(vro, ps);
  struct Case {
    const char* name;
    fs::path file;
    BOOL result;
    const char* added;  // file name of the new item; null for none
  };
  // The cases share the target and run in order. The repeated clip returns TRUE but adds nothing
  // only because the first case added it. The recording arrives as a ".ts" item, and the VRO
  // item's name ends in "|0". A missing file returns FALSE.
  const Case cases[] = {
      {"ordinary clip", clip, TRUE, "plain.mp4"},
      {"the same clip again", clip, TRUE, nullptr},
      {"a recording through the converter", recording, TRUE, "news.ts"},
      {"a DVD-VR file of one recording", vro, TRUE, "VR_MOVIE.VRO|0"},
      {"a missing file", temp / "gone.mp4", FALSE, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = target.entities.size();
    EXPECT_EQ(Import(FromPath(c.file)), c.result);
    if (!c.added) {
      EXPECT_EQ(target.entities.size(), before);
      continue;
    }
    ASSERT_EQ(target.entities.size(), before + 1);
    EXPECT_EQ(ToPath(target.entities.back()->m_strFileName).filename(), c.added);
  }
  // Keys are set only now, so only this later import is asked for them, and the new entity carries
  // "trip".
  target.keys = {L"trip"};
  const fs::path second = temp / "second.mp4";
  WriteClip(second, ClipSpec{});
  ASSERT_TRUE(Import(FromPath(second)));
  EXPECT_TRUE(target.entities.back()->HasFolderKey(L"trip"));
}

// The 4096 'x' bytes carry a raw extension but no raw content.
TEST_F(MediaImportFlowTest, RawPhotosFollowTheStoredAnswer) {
  const fs::path raw = temp / "IMG_1.NEF";
  TempFolder::Write(raw, std::string(4096, 'x'));
  services.defaultFolder = FromPath(temp / "out");
  fs::create_directories(temp / "out");
  int asked = 0;
  // The callback gets the planned JPEG path inside defaultFolder. Its answer 2 is stored in
  // services.rawAnswer, which later imports read instead of asking again.
  services.askRawConversion = [&](const CString&, const CString& jpeg) {
    ++asked;
    EXPECT_EQ(ToPath(jpeg), temp / "out" / "IMG_1.jpg");
    return 2;  // convert no raw photo any more
  };
  EXPECT_FALSE(Import(FromPath(raw)));
  EXPECT_EQ(services.rawAnswer, 2);
  EXPECT_FALSE(Import(FromPath(raw)));
  EXPECT_EQ(asked, 1) << "not asked again";
  services.rawAnswer = 0;  // convert without asking: this file is no raw picture, so nothing comes of it
  EXPECT_FALSE(Import(FromPath(raw)));
  EXPECT_EQ(asked, 1);
  // No route leaves an entity in the list or a JPEG in the output folder.
  EXPECT_TRUE(target.entities.empty());
  EXPECT_FALSE(fs::exists(temp / "out" / "IMG_1.jpg"));
}

}  // namespace
