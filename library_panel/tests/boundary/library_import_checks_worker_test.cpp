// What the clip-import worker checks on each video it imported, driven
// through the real libLibrary.so with real clips: the HD-video question, the
// shadow files it queues and the stream index tasks. The worker reads the
// files on its own thread, where the media room's engine object answers
// nothing, so each of these shows whether the worker really looked.

#include <QImage>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "test_support/plugin/library_panel_fixture.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_object.h"
#include "host_sdk/media/scene_manager.h"
#include "host_sdk/media/shadow_mgr.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/media/trevalin_helper.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room_item.h"

namespace library_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::WriteClip;

// Holds every shadow file in work until the manager stops it: what was
// queued stays registered for the test to see.
class HeldProducer : public IShadowProducer {
 public:
  bool Produce(const CString&, int, const CString&, const std::atomic<bool>& cancel) override {
    cancel.wait(false);
    return false;
  }
};

// The same for stream index tasks.
bool HoldTask(const CString&, const std::atomic<bool>& cancel) {
  cancel.wait(false);
  return false;
}

CString Name(const fs::path& path) { return EncryptMediaName(CString(path.wstring().c_str()), -1); }

class ImportChecksWorkerTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    shadows_ = std::make_unique<ShadowMgr>(std::make_shared<HeldProducer>());
    ShadowMgr::SetInst(shadows_.get());
    tasks_.SetTaskRunner(TREVALIN_TASK_STREAM_PARSE, &HoldTask);
    TrevalinHelper::SetInst(&tasks_);
    host_sdk::SetModalDialogHook([this](CGBaseDlg& dialog) {
      ++questions_;
      askedOnGuiThread_ = std::this_thread::get_id() == guiThread_;
      dialog.EndDialog(IDCANCEL);
    });
    ASSERT_NE(CreateInitialized(), nullptr);
  }

  void TearDown() override {
    EXPECT_TRUE(presenter_.Failures().empty());
    host_sdk::SetModalDialogHook(nullptr);
    PanelTest::TearDown();
    ShadowMgr::SetInst(nullptr);
    shadows_.reset();
    TrevalinHelper::SetInst(nullptr);
    DwordReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"ConfirmShadowCount").Delete();
    DwordReg(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableShadowEdit").Delete();
  }

  void Import(const std::vector<fs::path>& files) {
    CStringArray paths;
    for (const fs::path& file : files) paths.Add(CString(file.wstring().c_str()));
    library_->ImportFiles(paths, 0, 1);
    RunImportToEnd();
  }

  fs::path Video(const char* name, int width, int height, const char* container = "mp4",
                 const char* codec = "mpeg4") {
    const fs::path path = media_.path() / name;
    ClipSpec spec;
    spec.container = container;
    spec.videoCodec = codec;
    spec.streams = {ClipStream{width, height}};
    spec.frames = 3;
    WriteClip(path, spec);
    return path;
  }

  // True when the shadow manager had the file registered (it forgets it now).
  bool ShadowQueued(const fs::path& file) { return shadows_->SkipConversion(Name(file)) != FALSE; }
  // True when a stream index task of the file was queued (it is dropped now).
  bool ParseQueued(const fs::path& file) {
    return TrevalinHelper::RemoveTask(Name(file), TREVALIN_TASK_STREAM_PARSE, TRUE) != FALSE;
  }

  qv::test::TempFolder media_;
  ScriptedModalPresenter presenter_;
  ScopedModalPresenter scoped_{&presenter_};
  std::unique_ptr<ShadowMgr> shadows_;
  TrevalinHelper tasks_;
  const std::thread::id guiThread_ = std::this_thread::get_id();
  int questions_ = 0;
  bool askedOnGuiThread_ = false;
};

// The question is asked once per HD video, only while the host offers shadow
// files and the user has neither turned it off nor enabled shadow editing;
// the shadow file is queued whatever the question's settings.
TEST_F(ImportChecksWorkerTest, AnHDVideoRaisesTheQuestionAndQueuesItsShadow) {
  struct Case {
    const char* name;
    bool hd;
    BOOL shadowFiles;
    int confirmCount;  // -1: no value stored
    int enableEdit;    // -1: no value stored
    int questions;
  };
  const Case cases[] = {
      {"hd video, nothing stored", true, TRUE, -1, -1, 1},
      {"hd video, confirmation on", true, TRUE, 1, 0, 1},
      {"standard video", false, TRUE, -1, -1, 0},
      {"host offers no shadow files", true, FALSE, -1, -1, 0},
      {"confirmation turned off", true, TRUE, 0, -1, 0},
      {"shadow editing enabled", true, TRUE, -1, 1, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.BasicSetting().record.bShadowFiles = c.shadowFiles;
    DwordReg confirm(HKEY_CURRENT_USER, QNV_REG_PATH(), L"ConfirmShadowCount");
    DwordReg enable(HKEY_CURRENT_USER, QNV_REG_PATH(), L"EnableShadowEdit");
    confirm.Delete();
    enable.Delete();
    if (c.confirmCount >= 0) confirm = static_cast<DWORD>(c.confirmCount);
    if (c.enableEdit >= 0) enable = static_cast<DWORD>(c.enableEdit);
    shadows_->SuppressShadowEdit(FALSE);
    questions_ = 0;

    const std::string file = "clip" + std::to_string(n++) + ".mp4";
    const fs::path video = c.hd ? Video(file.c_str(), 1280, 720) : Video(file.c_str(), 640, 480);
    Import({video});

    EXPECT_EQ(questions_, c.questions);
    if (c.questions > 0) {
      EXPECT_TRUE(askedOnGuiThread_);
      // Answered No: shadow editing waits.
      EXPECT_TRUE(shadows_->IsShadowEditSuppressed());
    }
    EXPECT_EQ(ShadowQueued(video), c.hd);
    // No value stored: the worker stores 1.
    if (c.confirmCount < 0) {
      EXPECT_TRUE(confirm.Load());
      EXPECT_EQ(static_cast<DWORD>(confirm), 1u);
    }
  }
}

// In one import: only the HD video of a mix is asked about and shadowed; a
// photo of HD size and a sound are never looked at; a file whose shadow is
// ready already is not queued again.
TEST_F(ImportChecksWorkerTest, OnlyHDVideosOfAMixedImportAreAskedAboutAndShadowed) {
  host_.BasicSetting().record.bShadowFiles = TRUE;
  const fs::path hd = Video("wide.mp4", 1280, 720);
  const fs::path small = Video("small.mp4", 320, 240);
  const fs::path photo = media_.path() / "wide.png";
  QImage picture(1280, 720, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(QString::fromStdString(photo.string())));
  const fs::path sound = media_.path() / "tone.wav";
  host_sdk_media_test::WriteWav(sound);
  const fs::path ready = Video("ready.mp4", 1920, 1080);
  const CString shadow = ConversionPolicy::GetShadowFilePath(Name(ready));
  ASSERT_FALSE(shadow.IsEmpty());
  fs::create_directories(ToPath(shadow).parent_path());
  std::ofstream(ToPath(shadow)).put('s');

  Import({photo, hd, sound, small, ready});
  EXPECT_EQ(library_->GetMediaClipCount(), 5);
  // The ready one is HD too: it is asked about, but needs no shadow.
  EXPECT_EQ(questions_, 2);
  EXPECT_EQ(shadows_->GetEntryCount(), 1);
  EXPECT_TRUE(ShadowQueued(hd));
  for (const fs::path& other : {small, photo, sound, ready}) EXPECT_FALSE(ShadowQueued(other)) << other;
}

// The host's request for shadow files looks at the discs as they are now:
// an HD video whose shadow is missing is queued and marked as waiting, one
// whose shadow is there is marked ready, and any other item is left alone.
TEST_F(ImportChecksWorkerTest, TheHostsShadowRequestFollowsTheShadowsOnDisc) {
  host_.BasicSetting().record.bShadowFiles = FALSE;
  const fs::path gains = Video("gains.mp4", 1280, 720);
  const fs::path small = Video("small.mp4", 320, 240);
  const fs::path loses = Video("loses.mp4", 1920, 1080);
  auto shadowOf = [](const fs::path& file) {
    const CString shadow = ConversionPolicy::GetShadowFilePath(Name(file));
    EXPECT_FALSE(shadow.IsEmpty());
    return ToPath(shadow);
  };
  fs::create_directories(shadowOf(loses).parent_path());
  std::ofstream(shadowOf(loses)).put('s');
  Import({gains, small, loses});
  ASSERT_EQ(library_->GetMediaClipCount(), 3);
  ShadowQueued(gains);  // what the import queued is forgotten
  ASSERT_EQ(shadows_->GetEntryCount(), 0);
  // Since the import, one shadow was made and the other one deleted.
  fs::create_directories(shadowOf(gains).parent_path());
  std::ofstream(shadowOf(gains)).put('s');
  fs::remove(shadowOf(loses));

  library_->CreateShadowFiles();
  EXPECT_EQ(shadows_->GetEntryCount(), 1);
  EXPECT_TRUE(ShadowQueued(loses));
  struct Expected {
    fs::path file;
    int state;  // 0 none needed, 1 waiting, 2 ready
  };
  for (const Expected& e : {Expected{gains, 2}, Expected{small, 0}, Expected{loses, 1}}) {
    SCOPED_TRACE(e.file.filename().string());
    // The room's items are the plug-in's: their kinds tell a video.
    VIDEOENTITY* video = nullptr;
    ENTITY* entity = nullptr;
    for (int i = 0; !video && library_->GetEntity(i, &entity, kRoomMedia, TRUE) && entity; ++i) {
      if (entity->m_nRoomKind != ROOM_KIND_MEDIA) continue;
      auto* item = static_cast<MEDIAENTITY*>(entity);
      if (item->m_nMediaKind == 1 && DecryptMediaName(item->m_strFileName) == CString(e.file.wstring().c_str()))
        video = static_cast<VIDEOENTITY*>(item);
    }
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->m_nShadowState, e.state);
  }
}

// A transport stream gets its index built in the background; other videos
// and a stream whose index exists already do not.
TEST_F(ImportChecksWorkerTest, ATransportStreamGetsItsIndexTask) {
  const fs::path stream = Video("show.ts", 320, 240, "mpegts", "mpeg2video");
  const fs::path indexed = Video("indexed.ts", 320, 240, "mpegts", "mpeg2video");
  const fs::path clip = Video("plain.mp4", 320, 240);
  const CString index = ConversionPolicy::GenerateSplitterPath(Name(indexed));
  ASSERT_FALSE(index.IsEmpty());
  std::ofstream(ToPath(index)).put('i');

  Import({stream, indexed, clip});
  EXPECT_EQ(library_->GetMediaClipCount(), 3);
  EXPECT_TRUE(ParseQueued(stream));
  EXPECT_FALSE(ParseQueued(indexed));
  EXPECT_FALSE(ParseQueued(clip));
}

// A project opened: the host's records come back by the road of imported
// files, with what that road reads and registers; a file gone since is told.
TEST_F(ImportChecksWorkerTest, ReloadedRecordsTakeTheRoadOfImportedFiles) {
  host_.BasicSetting().record.bShadowFiles = FALSE;
  const fs::path hd = Video("wide.mp4", 1280, 720);
  const fs::path stream = Video("show.ts", 320, 240, "mpegts", "mpeg2video");
  const fs::path marked = Video("marked.mp4", 320, 240);
  const fs::path gone = Video("gone.mp4", 320, 240);
  Import({hd, stream, marked, gone});
  ASSERT_EQ(library_->GetMediaClipCount(), 4);
  std::vector<MEDIA_ROOM_ITEM*> records;
  ASSERT_EQ(library_->CollectMediaEntries(&records), 1);
  ASSERT_EQ(records.size(), 4u);

  // The project is opened in a new session: nothing queued, the marks made
  // since, one file deleted.
  library_->DeleteAllItems(kRoomMedia, 0);
  ASSERT_EQ(library_->GetMediaClipCount(), 0);
  ShadowQueued(hd);  // dropped, if the removal left it
  ParseQueued(stream);
  SceneManager marks(Name(marked));
  ASSERT_TRUE(marks.AddCustomScene(1, 0));
  ASSERT_TRUE(marks.AddCustomScene(2, 0));
  ASSERT_TRUE(marks.WriteToRV());
  fs::remove(gone);
  presenter_.ExpectMessageBox(IDOK);

  ASSERT_EQ(library_->ReloadMediaRoom(&records), 1);
  EXPECT_EQ(library_->GetMediaClipCount(), 3);
  ASSERT_EQ(presenter_.Seen().size(), 1u) << "the gone file is told of, once";
  EXPECT_EQ(presenter_.Seen()[0].text, LoadResString(IDS_IMPORT_FAILED) + L"\n" + FromPath(gone));
  EXPECT_TRUE(ShadowQueued(hd)) << "the HD video's shadow file is made again";
  // A stream comes back by its program's record, the name its task has.
  CString streamRecord;
  for (const MEDIA_ROOM_ITEM* record : records)
    if (DecryptMediaName(ReadRecordText(record->szFile)) == FromPath(stream)) streamRecord = ReadRecordText(record->szFile);
  EXPECT_TRUE(TrevalinHelper::RemoveTask(streamRecord, TREVALIN_TASK_STREAM_PARSE, TRUE))
      << "the stream's index is built again";
  const auto item = [this](const fs::path& file) -> VIDEOENTITY* {
    for (int i = 0; i < library_->GetItemCount(TRUE, kRoomMedia); ++i) {
      ENTITY* entity = nullptr;
      if (!library_->GetEntity(i, &entity, kRoomMedia, TRUE) || !entity || entity->m_nRoomKind != ROOM_KIND_MEDIA)
        continue;
      auto* media = static_cast<MEDIAENTITY*>(entity);
      if (media->m_nMediaKind == MO_MEDIA_VIDEO && DecryptMediaName(media->m_strFileName) == FromPath(file))
        return static_cast<VIDEOENTITY*>(media);
    }
    return nullptr;
  };
  ASSERT_NE(item(hd), nullptr);
  EXPECT_EQ(item(hd)->m_nShadowState, 1) << "converting, as after an import";
  ASSERT_NE(item(marked), nullptr);
  EXPECT_TRUE(item(marked)->m_bCustomScenesPending) << "its marks are read";
  EXPECT_EQ(item(gone), nullptr);
  for (MEDIA_ROOM_ITEM* record : records) delete record;
}

}  // namespace
}  // namespace library_test
