// Posters of real clips and photos, made on the room's thumbnail worker with
// the libav engine, and the host records that carry the room's items.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/gdi/image_mgr.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_obj_wrapper.h"
#include "host_sdk/media/media_name.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_import.h"
#include "rooms/media/media_room.h"
#include "test_support/plugin/room_host.h"

namespace rooms_test {
namespace {

namespace fs = std::filesystem;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::ClipStream;
using host_sdk_media_test::NumberedGrey;
using host_sdk_media_test::Picture;

// Turns a filesystem path into a CString through its UTF-8 form and Utf8ToWide. Every real file
// name these tests hand to the room goes through it.
CString Name(const fs::path& path) { return CString(Utf8ToWide(path.string()).c_str()); }

// The clips and photos, made once for the whole program.
class MediaFiles {
 public:
  // The function-local static builds every clip and photo on the first call only. All tests then
  // share one temp folder that lives until the program exits.
  static const MediaFiles& Get() {
    static const MediaFiles files;
    return files;
  }
  // Gives the file's full name as a CString, the form that ImportEntity and the by-name lookups
  // compare against. Path gives the same file as a filesystem path, for writing and copying.
  CString operator[](const char* name) const { return Name(folder_ / name); }
  fs::path Path(const char* name) const { return folder_ / name; }

 private:
  MediaFiles() {
    // The default spec gives the 4:3 clip that the poster test expects to fit as 160 x 120.
    host_sdk_media_test::WriteClip(Path("four_three.mp4"), ClipSpec{});
    ClipSpec wide;
    wide.streams = {ClipStream{320, 180}};
    host_sdk_media_test::WriteClip(Path("wide.mp4"), wide);
    ClipSpec blackStart;
    // Of the 30 frames, the first 12 are black. A poster that skips plain frames therefore lands
    // on frame 12, the value the frame test expects.
    blackStart.frames = 30;
    blackStart.blackFrames = 12;
    host_sdk_media_test::WriteClip(Path("black_start.mp4"), blackStart);
    ClipSpec programs;
    // Each stream gets its own program in the transport stream. Program 0 is the 320 x 240 (4:3)
    // picture and program 1 the 640 x 360 (16:9) one, matching the two program cases.
    programs.container = "mpegts";
    programs.videoCodec = "mpeg2video";
    programs.streams = {ClipStream{320, 240}, ClipStream{640, 360}};
    programs.programPerStream = true;
    host_sdk_media_test::WriteClip(Path("programs.ts"), programs);
    ClipSpec stereo;
    stereo.container = "matroska";
    stereo.videoCodec = "mpeg2video";
    // Two 320 x 240 views sit side by side in one 640 x 240 frame. Showing only one view gives a
    // 4:3 poster and a 4:3 display aspect.
    stereo.streams = {ClipStream{640, 240}};
    stereo.sideBySide = true;
    stereo.picture = Picture::kStereoRedBlue;
    stereo.frames = 5;
    host_sdk_media_test::WriteClip(Path("stereo.mkv"), stereo);
    host_sdk_media_test::WriteWav(Path("tone.wav"));
    const struct {
      const char* name;
      int w, h;
    } photos[] = {{"four_three.jpg", 800, 600}, {"wide.png", 1280, 720}, {"portrait.png", 300, 400},
                  {"pair.png", 640, 240}};
    // Each photo is red on its left half and blue on its right. The right rectangle starts at w /
    // 2 and spans w - w / 2, so an odd width is still covered to its last column.
    for (const auto& p : photos) {
      QImage image(p.w, p.h, QImage::Format_RGB32);
      QPainter painter(&image);
      painter.fillRect(0, 0, p.w / 2, p.h, QColor(200, 30, 30));
      painter.fillRect(p.w / 2, 0, p.w - p.w / 2, p.h, QColor(30, 30, 200));
      // Painting is ended before the save, so the file holds the finished picture.
      painter.end();
      image.save(QString::fromStdString(Path(p.name).string()));
    }
  }
  qv::test::TempFolder folder_;
};

// The thread each frame (a poster's picture) was taken on, by file.
class FrameThreads {
 public:
  // Called on the thumbnail worker while the test thread may read, hence the lock. Every call
  // appends, so one file can list several threads.
  void Note(const CString& path) {
    std::lock_guard lock(mutex_);
    seen_.emplace_back(path, std::this_thread::get_id());
  }
  // Returns a copy of the threads noted under exactly this name, or an empty vector if none were.
  // The caller reads the copy without holding the lock.
  std::vector<std::thread::id> Of(const CString& path) const {
    std::lock_guard lock(mutex_);
    std::vector<std::thread::id> threads;
    for (const auto& [file, thread] : seen_)
      if (file == path) threads.push_back(thread);
    return threads;
  }

 private:
  // Mutable so that the const Of can lock it.
  mutable std::mutex mutex_;
  std::vector<std::pair<CString, std::thread::id>> seen_;
};

// The libav engine, noting where each frame is exported.
class FrameNotingEngine final : public IMediaObject {
 public:
  // Forwards every call to a real MediaObjWrapper. Only the two frame-exporting calls also note
  // the calling thread, keyed by the clip name the engine reports.
  explicit FrameNotingEngine(FrameThreads& threads) : threads_(threads) {}
  int LoadClip(const CString& path, int a, int b, int c) override { return engine_.LoadClip(path, a, b, c); }
  void Unload() override { engine_.Unload(); }
  CString GetClipName() const override { return engine_.GetClipName(); }
  int GetMediaInfo(int item, int* out) override { return engine_.GetMediaInfo(item, out); }
  int GetMediaInfo(int item, std::int64_t* out) override { return engine_.GetMediaInfo(item, out); }
  int GetMediaInfo(int item, float* out) override { return engine_.GetMediaInfo(item, out); }
  std::int64_t GetCNSDuration() override { return engine_.GetCNSDuration(); }
  int GetProgramCount() override { return engine_.GetProgramCount(); }
  int SetTransportStreamProgIdx(int index) override { return engine_.SetTransportStreamProgIdx(index); }
  int GetCurrentProgramIndex() override { return engine_.GetCurrentProgramIndex(); }
  int QueryRenderableStream(BOOL* video, BOOL* audio) override { return engine_.QueryRenderableStream(video, audio); }
  int GetSourceStereoMode() override { return engine_.GetSourceStereoMode(); }
  int SetSourceStereoMode(int mode) override { return engine_.SetSourceStereoMode(mode); }
  int SetDisplayStereoMode(int mode) override { return engine_.SetDisplayStereoMode(mode); }
  int GetDisplayAspectRatio(double* ratio) override { return engine_.GetDisplayAspectRatio(ratio); }
  int ExportEditFrame(HBITMAP bitmap, std::int64_t frame, int a, int b) override {
    // The note is taken before the export runs, so a frame request counts whether or not the
    // export succeeds.
    threads_.Note(engine_.GetClipName());
    return engine_.ExportEditFrame(bitmap, frame, a, b);
  }
  int GetNonMonochromicFrame(HBITMAP bitmap, std::int64_t* frame) override {
    threads_.Note(engine_.GetClipName());
    return engine_.GetNonMonochromicFrame(bitmap, frame);
  }
  void SetEventCB(MediaEventCallback callback, void* user) override { engine_.SetEventCB(callback, user); }
  void ClipStop() override { engine_.ClipStop(); }
  void SetStillStopping(BOOL stopping) override { engine_.SetStillStopping(stopping); }
  void EnableSnapShotGraphMode() override { engine_.EnableSnapShotGraphMode(); }
  void SetDisplayWnd(HWND window, const CRect& rect) override { engine_.SetDisplayWnd(window, rect); }
  int GetVROSegmentNum() override { return engine_.GetVROSegmentNum(); }
  int GetVROCacheInfo(int segment, VRO_CACHE_INFO* info) override { return engine_.GetVROCacheInfo(segment, info); }
  void AdoptByCurrentThread() override { engine_.AdoptByCurrentThread(); }
  BOOL ProbeVideo(const CString& path, int program, VIDEO_PROBE_INFO* info) override {
    return engine_.ProbeVideo(path, program, info);
  }

 private:
  // A reference into the fixture. The fixture's destructor resets the room, and with it its
  // engines, while frames is still alive.
  FrameThreads& threads_;
  MediaObjWrapper engine_;
};

// Lets the test wait for the worker: it ends by itself once the queue is empty.
class PosterRoom : public CMediaRoom {
 public:
  using CMediaRoom::CMediaRoom;
  // Blocks without sleeping: it runs the current thread's loop until the room reports no thumbnail
  // work pending. Running the loop also handles the posters posted back to this thread.
  void WaitForPosters() {
    // The posters come back to this thread's loop, one hop each.
    host_sdk::MessageLoop::Current()->RunUntil([this] { return !IsThumbnailWorkPending(); });
  }
  // Puts an entity straight into the room's list and queues its poster, bypassing import. Tests
  // that use it must call StartThumbnailThread themselves.
  void Take(MEDIAENTITY* entity) {
    m_arrEntity.push_back(entity);
    QueueThumbnail(entity);
  }
};

class MediaRoomThumbnailWorkerTest : public ::testing::Test {
 protected:
  // The frame rate and the engine factory are set before the room is made. The room is therefore
  // created at 25 fps, and each media object it asks for is a FrameNotingEngine writing into
  // frames.
  MediaRoomThumbnailWorkerTest() : files(MediaFiles::Get()) {
    SetCurrentFrameRate(25.0);
    CMediaRoom::SetMediaObjectFactory([this] { return std::make_unique<FrameNotingEngine>(frames); });
    room = host.Make<PosterRoom>(1451, 1456, L"MediaRoom");
    room->SetImageManager(&images);
  }
  // The room goes first, so no engine outlives the factory or frames. The factory and the 29.97
  // rate are then put back for the tests that follow.
  ~MediaRoomThumbnailWorkerTest() override {
    room.reset();
    CMediaRoom::SetMediaObjectFactory(nullptr);
    SetCurrentFrameRate(29.97);
  }
  // Compares names exactly, so an encoded program name must be passed encoded. Returns null when
  // nothing matches.
  MEDIAENTITY* Find(const CString& name) {
    for (ENTITY* entity : room->Entities())
      if (auto* media = dynamic_cast<MEDIAENTITY*>(entity); media && media->m_strFileName == name) return media;
    return nullptr;
  }
  // Looks the poster up in this fixture's image manager; a null QImage means no poster was stored.
  QImage Poster(const ENTITY* entity) { return images.GetImage(entity->m_ImageInfo); }

  const MediaFiles& files;
  FrameThreads frames;
  RoomHost host;
  CImageMgr images;
  std::unique_ptr<Open<PosterRoom>> room;
};

// What the reader's progress callback was last told.
struct Progress {
  // A plain static function because the room takes a function pointer. The message text is
  // ignored; only the last progress and context are kept.
  static void Report(int progress, const wchar_t*, int context) {
    last = progress;
    seenContext = context;
  }
  // They start at -1 and 0, so a callback that never ran is visible.
  static inline int last = -1;
  static inline int seenContext = 0;
};

// Accepts a colour within 8 of the grey on each of red, green and blue, rather than requiring an
// exact match.
bool Grey(const QColor& colour, int grey) {
  return std::abs(colour.red() - grey) <= 8 && std::abs(colour.green() - grey) <= 8 &&
         std::abs(colour.blue() - grey) <= 8;
}

TEST_F(MediaRoomThumbnailWorkerTest, PostersAreFittedToTheirPictureOffTheGuiThread) {
  struct PosterCase {
    const char* name;
    CString file;
    int stereo;  // the stereo mode the user gave; 0 keeps the imported one
    int width, height;
    int aspectClass;  // photos only: imported with no folder open they stay unclassified
  };
  // Each expected size fits the picture inside 160 x 120. 16:9 gives 160 x 90, and the 300 x 400
  // portrait is scaled by 120 / 400 to 90 x 120. pair.png's 640 x 240, halved by stereo mode 2 to
  // 320 x 240, gives 160 x 120.
  const PosterCase cases[] = {
      {"4:3 clip", files["four_three.mp4"], 0, 160, 120, 0},
      {"16:9 clip", files["wide.mp4"], 0, 160, 90, 0},
      {"first program of a stream", EncryptMediaName(files["programs.ts"], 0), 0, 160, 120, 0},
      {"second program of a stream", EncryptMediaName(files["programs.ts"], 1), 0, 160, 90, 0},
      {"side-by-side clip shows one view", files["stereo.mkv"], 0, 160, 120, 0},
      {"4:3 photo", files["four_three.jpg"], 0, 160, 120, 0},
      {"16:9 photo", files["wide.png"], 0, 160, 90, 0},
      {"portrait photo", files["portrait.png"], 0, 90, 120, 0},
      {"side-by-side photo has half its width", files["pair.png"], 2, 160, 120, 0},
  };
  // Every case is imported before any wait, so the worker has them all queued together.
  for (const PosterCase& c : cases) ASSERT_TRUE(room->ImportEntity(c.file.GetString(), nullptr, 0, nullptr, FALSE)) << c.name;
  // The sound is imported too, to check that no frame is taken for it.
  ASSERT_TRUE(room->ImportEntity(files["tone.wav"].GetString(), nullptr, 0, nullptr, FALSE));
  room->WaitForPosters();
  // Every picture of a poster was taken by the worker, none by this (the GUI) thread.
  const std::thread::id gui = std::this_thread::get_id();
  for (const PosterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Looked up by the decoded name because that is the name the engine reports. Both program
    // cases of programs.ts therefore read the same list.
    const std::vector<std::thread::id> taken = frames.Of(DecryptMediaName(c.file));
    EXPECT_FALSE(taken.empty()) << "no frame was taken for its poster";
    EXPECT_EQ(std::count(taken.begin(), taken.end(), gui), 0) << "a frame was taken on the GUI thread";
  }
  EXPECT_TRUE(frames.Of(files["tone.wav"]).empty());
  // A user's stereo choice re-renders on the GUI thread, borrowing the worker's object.
  for (const PosterCase& c : cases)
    if (c.stereo) Find(c.file)->m_nStereoMode = c.stereo;
  for (const PosterCase& c : cases)
    if (c.stereo) room->RefreshSceneThumbnails(Find(c.file));
  // The refresh queues work again, so the test waits a second time before reading posters.
  room->WaitForPosters();

  for (const PosterCase& c : cases) {
    SCOPED_TRACE(c.name);
    MEDIAENTITY* media = Find(c.file);
    ASSERT_NE(media, nullptr);
    // 1 marks a finished poster; the sound checked below stays at 0.
    EXPECT_EQ(media->m_bThumbnailDone.load(), 1);
    const QImage poster = Poster(media);
    EXPECT_EQ(poster.width(), c.width);
    EXPECT_EQ(poster.height(), c.height);
    if (auto* photo = dynamic_cast<IMAGEENTITY*>(media)) {
      EXPECT_EQ(photo->m_nAspectClass, c.aspectClass);
    }
  }
  auto* stereo = static_cast<VIDEOENTITY*>(Find(files["stereo.mkv"]));
  // The clip's side-by-side layout is read from the file. X * 3 == Y * 4 then checks a 4:3 display
  // aspect without fixing the scale of the pair.
  EXPECT_EQ(stereo->m_nStereoMode, MO_STEREO_SIDE_BY_SIDE);
  EXPECT_EQ(stereo->m_nDisplayAspectX * 3, stereo->m_nDisplayAspectY * 4);
  MEDIAENTITY* audio = Find(files["tone.wav"]);
  EXPECT_EQ(audio->m_bThumbnailDone.load(), 0);
  EXPECT_TRUE(Poster(audio).isNull());

  // The GUI thread's object is still the GUI thread's.
  int programs = 0;
  // Asked on the test thread after the worker has run, and expected to count the two programs of
  // programs.ts.
  EXPECT_TRUE(room->GetProgramCount(files["programs.ts"], &programs));
  EXPECT_EQ(programs, 2);
  // Only a transport stream counts programs.
  EXPECT_FALSE(room->GetProgramCount(files["four_three.mp4"], &programs));
  // A failed count still writes -1 into its output.
  EXPECT_EQ(programs, -1);
}

TEST_F(MediaRoomThumbnailWorkerTest, TheFrameOfAPosterSkipsPlainFramesUnlessAnInPointIsGiven) {
  struct FrameCase {
    const char* name;
    int format;
    std::int64_t inPoint;
    int frame;  // whose grey the poster shows
  };
  // Going by the case names, only the segment case shows its in point, frame 20. The others show
  // frame 12, the first frame after the black ones. That includes the ordinary clip given an in
  // point of 20.
  const FrameCase cases[] = {{"a clip that starts black", 0, 0, 12},
                             {"a recording at its start", 6, 0, 12},
                             {"a recording's segment", 7, 20, 20},
                             {"an in point of an ordinary clip is not used", 1, 20, 12}};
  for (const FrameCase& c : cases) {
    // CreateEntityFromFile makes the entity without adding it, so its subtype and in point are set
    // before the worker sees it.
    auto* video = static_cast<VIDEOENTITY*>(
        room->CreateEntityFromFile(files["black_start.mp4"].GetString(), nullptr, nullptr, nullptr, FALSE));
    ASSERT_NE(video, nullptr);
    video->m_nMediaSubtype = c.format;
    video->m_llInPoint = c.inPoint;
    CopyEditObjectName(video->m_szName, CString(Utf8ToWide(c.name).c_str()).GetString());
    room->Take(video);
  }
  // Take only queues work, so the worker is started here, once all four entities are queued.
  room->StartThumbnailThread();
  room->WaitForPosters();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Entities() keeps the order Take added them in, so index i belongs to case i.
    const QImage poster = Poster(room->Entities()[i]);
    ASSERT_FALSE(poster.isNull());
    // Samples the middle column at four fifths of the height and compares it with the numbered
    // grey of the expected frame.
    EXPECT_TRUE(Grey(poster.pixelColor(poster.width() / 2, poster.height() * 4 / 5), NumberedGrey(cases[i].frame)));
  }
}

TEST_F(MediaRoomThumbnailWorkerTest, AFileTheEngineCannotOpenLeavesNoPoster) {
  const fs::path copy = files.Path("gone.mp4");
  // The copy is still a valid clip when its entity is created, so creation succeeds.
  fs::copy_file(files.Path("four_three.mp4"), copy, fs::copy_options::overwrite_existing);
  MEDIAENTITY* media = room->CreateEntityFromFile(Name(copy).GetString(), nullptr, nullptr, nullptr, FALSE);
  ASSERT_NE(media, nullptr);
  // Overwritten after creation, so the worker's engine is handed a file it cannot open.
  qv::test::TempFolder::Write(copy, "no longer a clip");
  room->Take(media);
  room->StartThumbnailThread();
  room->WaitForPosters();
  EXPECT_EQ(media->m_bThumbnailDone.load(), 0);
  EXPECT_TRUE(Poster(media).isNull());
  // Nor can such a file be imported: the room says which. (The same name
  // again counts as imported already, so another broken file is tried.)
  const fs::path broken = files.Path("broken.mp4");
  qv::test::TempFolder::Write(broken, "no longer a clip");
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped(&presenter);
  // Scripts an OK answer to the one message box that the failed import shows.
  presenter.ExpectMessageBox(IDOK);
  EXPECT_FALSE(room->ImportEntity(Name(broken).GetString(), nullptr, 0, nullptr, FALSE));
  ASSERT_EQ(presenter.Seen().size(), 1u);
  EXPECT_EQ(presenter.Seen()[0].text, ImportFailedMessage(Name(broken), 0));
  // Only gone.mp4 remains; broken.mp4 added nothing.
  EXPECT_EQ(room->GetItemCount(FALSE), 1);
}

TEST_F(MediaRoomThumbnailWorkerTest, AScenePosterShowsItsInPointInThePosterShape) {
  const CString file = files["four_three.mp4"];
  ASSERT_TRUE(room->ImportEntity(file.GetString(), nullptr, 0, nullptr, FALSE));
  room->WaitForPosters();
  // A scene of frames 5 to 10 of the clip that was just imported.
  ASSERT_TRUE(room->AddScene(file, 5, 10, L"five", nullptr));
  auto* video = static_cast<VIDEOENTITY*>(Find(file));
  ASSERT_EQ(video->m_arrScenes.size(), 1u);
  VIDEOENTITY* scene = video->m_arrScenes[0];
  EXPECT_EQ(scene->m_nSceneState, 2);
  // The scene keeps its parent video's file name.
  EXPECT_EQ(scene->m_strFileName, file);
  const QImage poster = Poster(scene);
  EXPECT_EQ(poster.size(), QSize(120, 90));  // the 4:3 shape of the 120 x 90 poster rectangle
  // (60, 72) is the middle column and four fifths of the 90-pixel height, the same spot the frame
  // test samples. It should show frame 5's grey.
  EXPECT_TRUE(Grey(poster.pixelColor(60, 72), NumberedGrey(5)));
  // Destroying the video takes its scene's poster too; the file view lists the video.
  room->SetMediaView(CMediaRoom::kFileView, nullptr);
  const int before = images.GetImageCount();
  EXPECT_TRUE(room->RemoveEntitiesByFile(file.GetString()));
  // Two images go: the video's poster and its scene's poster.
  EXPECT_EQ(images.GetImageCount(), before - 2);
}

// The host keeps the room's items as records and hands them back.
TEST_F(MediaRoomThumbnailWorkerTest, RecordsRoundTripThroughAFreshRoom) {
  const CString clip = files["four_three.mp4"];
  const CString stream = EncryptMediaName(files["programs.ts"], 1);
  ASSERT_TRUE(room->ImportEntity(clip.GetString(), L"Clip", 0, nullptr, FALSE));
  ASSERT_TRUE(room->ImportEntity(stream.GetString(), L"Stream", 0, nullptr, FALSE));
  ASSERT_TRUE(room->ImportEntity(files["wide.png"].GetString(), L"Photo", 0, nullptr, FALSE));
  ASSERT_TRUE(room->ImportEntity(files["tone.wav"].GetString(), L"Tone", 0, nullptr, FALSE));
  // Both scenes travel inside the clip's record, not as records of their own.
  ASSERT_TRUE(room->AddScene(clip, 2, 8, L"opening", nullptr));
  ASSERT_TRUE(room->AddScene(clip, 8, 20, L"rest", nullptr));
  Find(clip)->AddFolderKey(L"Holiday");
  // A 300-character key; the export is expected to cut it to 259 characters.
  Find(clip)->AddFolderKey(CString(L'k', 300));
  // Set after import. The second room ignores it and reads the mode from the file again.
  Find(stream)->m_nStereoMode = 3;
  room->WaitForPosters();

  MediaRoomItemList first;
  room->ExportEntityRecords(&first);
  // Four records in import order: clip, stream, photo, sound.
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0]->nKind, MEDIA_ROOM_ITEM::kVideo);
  ASSERT_EQ(first[0]->nFolderKeyCount, 2u);
  EXPECT_EQ(ReadRecordText(first[0]->pFolderKeys[1]), CString(L'k', 259));
  EXPECT_EQ(ReadRecordText(first[1]->szFile), stream);
  EXPECT_EQ(first[1]->nStereoMode, 3);
  EXPECT_EQ(first[2]->nKind, MEDIA_ROOM_ITEM::kPhoto);
  EXPECT_EQ(first[3]->nKind, MEDIA_ROOM_ITEM::kAudio);
  EXPECT_EQ(first[3]->pScenes, nullptr);

  // A second room with its own image manager, so the two rooms share nothing but the records.
  CImageMgr otherImages;
  auto other = host.Make<PosterRoom>(1451, 1456, L"MediaRoom");
  other->SetImageManager(&otherImages);
  other->ImportEntityRecords(&first);
  other->WaitForPosters();
  MediaRoomItemList second;
  other->ExportEntityRecords(&second);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    const MEDIA_ROOM_ITEM& a = *first[i];
    const MEDIA_ROOM_ITEM& b = *second[i];
    EXPECT_EQ(b.nKind, a.nKind);
    EXPECT_EQ(ReadRecordText(b.szFile), ReadRecordText(a.szFile));
    EXPECT_EQ(ReadRecordText(b.szName), ReadRecordText(a.szName));
    ASSERT_EQ(b.nFolderKeyCount, a.nFolderKeyCount);
    for (unsigned k = 0; k < a.nFolderKeyCount; ++k)
      EXPECT_EQ(ReadRecordText(b.pFolderKeys[k]), ReadRecordText(a.pFolderKeys[k]));
    ASSERT_EQ(b.nSceneCount, a.nSceneCount);
    for (unsigned s = 0; s < a.nSceneCount; ++s) {
      EXPECT_EQ(ReadRecordText(b.pScenes[s].szName), ReadRecordText(a.pScenes[s].szName));
      EXPECT_EQ(b.pScenes[s].llInPoint, a.pScenes[s].llInPoint);
      EXPECT_EQ(b.pScenes[s].llOutPoint, a.pScenes[s].llOutPoint);
    }
  }
  // The reader derives the stereo mode from the file again.
  EXPECT_EQ(second[1]->nStereoMode, MO_STEREO_2D);
  // Each list owns its records, so the test deletes both lists' records.
  for (MEDIA_ROOM_ITEM* record : first) delete record;
  for (MEDIA_ROOM_ITEM* record : second) delete record;
}

TEST_F(MediaRoomThumbnailWorkerTest, TheReaderBoundsEveryTextAndSkipsWhatItMustNotImport) {
  MediaRoomItemList list;
  // Allocates a record with its kind, import flag and file. The list holds the raw pointer, and
  // the test deletes it at the end.
  auto add = [&](int kind, int import, const CString& file) {
    auto* record = new MEDIA_ROOM_ITEM();
    record->nKind = kind;
    record->bImport = import;
    WriteRecordText(record->szFile, file);
    list.push_back(record);
    return record;
  };
  // A name field without a terminator: read to the field's end, shown cut.
  MEDIA_ROOM_ITEM* full = add(MEDIA_ROOM_ITEM::kVideo, 1, files["four_three.mp4"]);
  // Fills the whole name array, leaving no terminator.
  std::fill(std::begin(full->szName), std::end(full->szName), L'n');
  full->nFolderKeyCount = 1;
  // One folder key, also filled to its end without a terminator. The test expects it read whole,
  // as kMediaRoomRecordText characters.
  full->pFolderKeys = std::make_unique<wchar_t[][kMediaRoomRecordText]>(1);
  std::fill(std::begin(full->pFolderKeys[0]), std::end(full->pFolderKeys[0]), L'f');
  add(MEDIA_ROOM_ITEM::kPhoto, 0, files["wide.png"]);       // not to be imported
  add(MEDIA_ROOM_ITEM::kFolder, 1, files["portrait.png"]);  // a folder is the panel's
  add(MEDIA_ROOM_ITEM::kPhoto, 1, Name(files.Path("missing.png")));  // gone: told of, skipped
  // A null entry in the list; the test still expects exactly one item afterwards.
  list.push_back(nullptr);
  ScriptedModalPresenter presenter;
  ScopedModalPresenter scoped(&presenter);
  presenter.ExpectMessageBox(IDOK);

  // Context 42 should come back unchanged in each report. 1000 is the progress the last marked
  // record reaches.
  room->SetImportProgressCallback(&Progress::Report, 42, 1000);
  room->ImportEntityRecords(&list);
  room->WaitForPosters();
  ASSERT_EQ(room->GetItemCount(FALSE), 1);
  ENTITY* video = room->Entities()[0];
  // The unterminated name comes back as 79 'n' characters.
  EXPECT_EQ(CString(video->m_szName), CString(L'n', 79));
  EXPECT_TRUE(video->HasFolderKey(CString(L'f', kMediaRoomRecordText)));
  EXPECT_EQ(Progress::seenContext, 42);
  EXPECT_EQ(Progress::last, 1000);  // the second of the two records marked for import
  ASSERT_EQ(presenter.Seen().size(), 1u);
  // The message box text contains the missing file's path.
  EXPECT_NE(presenter.Seen()[0].text.Find(FromPath(files.Path("missing.png"))), -1);
  for (MEDIA_ROOM_ITEM* record : list) delete record;
}

}  // namespace
}  // namespace rooms_test
