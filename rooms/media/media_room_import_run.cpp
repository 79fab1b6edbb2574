// The media room's import in two halves: a pool thread opens and probes each
// file and builds its entities, and the room adopts them on its own thread in
// one hop per file. The pool thread touches neither the room nor a window:
// the open folder and the services are read when the run begins; whether a
// file is in the room already, and what it asks or tells the user, go to the
// room's thread through the job.

#include <dlfcn.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/media_object.h"
#include "host_sdk/storage/settings.h"
#include "library_frame/library_strings.h"
#include "rooms/media/media_room_panel.h"
#include "rooms/media/load_progress.h"
#include "rooms/media/media_host_ops.h"
#include "rooms/media/media_import.h"
#include "rooms/media/media_room.h"

namespace {

CString PluginFolderOf() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&PluginFolderOf), &info) || !info.dli_fname) return CString();
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? CString() : FromPath(self.parent_path());
}

}  // namespace

struct MediaImportBatch {
  struct Item {
    std::unique_ptr<MEDIAENTITY> entity;
    bool ordinaryFile = true;
  };
  std::vector<Item> items;
};

int IMediaImportRun::BatchSize(const MediaImportBatch* batch) {
  return batch ? static_cast<int>(batch->items.size()) : 0;
}

class CMediaRoomImportRun final : public IMediaImportRun {
 public:
  CMediaRoomImportRun(CMediaRoom& room, BOOL withScenes) : room_(room), withScenes_(withScenes) {
    room.m_pLastImported = nullptr;
    room.m_lstImportedNow.clear();
    room.SetMediaView(CMediaRoom::kFileView, nullptr);
    // Once the background pictures are in (mode 2), an ordinary import never
    // goes into their hidden folder, though it is still the open one.
    folder_ = room.ImportFolderKey();
    services_.tvConverter = host_sdk::TvConverterLibrary::Get(PluginFolderOf());
    services_.tvConverterSetting = GetIBasicSetting()->GetRecordedTvConverterOption();
    services_.defaultFolder = GetDefaultSetting()->GetDefaultFolder();
    services_.rawAnswer = room.m_nRawConvertAnswer;
  }

  BOOL ImportFile(const CString& mediaName, host_sdk::JobContext& job, int rangeStart, int rangeEnd,
                  std::shared_ptr<MediaImportBatch>* batch) override {
    auto made = std::make_shared<MediaImportBatch>();
    *batch = made;
    if (mediaName.IsEmpty()) return FALSE;
    ddumpf(L"CMediaRoom::ImportEntity %s", mediaName.GetString());
    CMediaRoom* room = &room_;
    services_.askRawConversion = [&job, room](const CString& rawPath, const CString& jpegPath) {
      return static_cast<int>(job.CallOwner([&] { return LRESULT{room->AskRawConversion(rawPath, jpegPath)}; }));
    };
    // The file is read with an engine object of this thread; its load
    // events move the job's progress value, which the GUI thread shows.
    std::unique_ptr<IMediaObject> engine = CMediaRoom::MakeMediaObject();
    struct Load {
      LoadProgress stages;
      host_sdk::JobContext* job;
      IMediaObject* engine;
    } load{{}, &job, engine.get()};
    load.stages.SetRange(rangeStart, rangeEnd);
    engine->SetEventCB(
        [](int event, int value, void* user) -> BOOL {
          auto* l = static_cast<Load*>(user);
          int position = 0;
          LoadProgressAction action = LoadProgressAction::kNone;
          if (!l->stages.OnEvent(event, value, l->job->Cancelled(), &position, &action)) return FALSE;
          if (action == LoadProgressAction::kStopLoad && l->engine) l->engine->ClipStop();
          if (action == LoadProgressAction::kSetPosition || action == LoadProgressAction::kStopLoad)
            l->job->SetProgress(position, 100);
          return TRUE;
        },
        &load);
    Target target(*this, job, *made);
    UINT reason = 0;
    const BOOL imported =
        ImportMediaFile(target, *engine, mediaName, CString(), withScenes_, services_, &reason);
    engine->SetEventCB(nullptr, nullptr);
    services_.askRawConversion = nullptr;
    return imported;
  }

  void Adopt(const std::shared_ptr<MediaImportBatch>& batch) override {
    if (!batch) return;
    for (MediaImportBatch::Item& item : batch->items) {
      // Something else may have brought the same file in meanwhile.
      if (room_.FindEntityIndexByFile(item.entity->m_strFileName, FALSE) >= 0) continue;
      MEDIAENTITY* added = item.entity.release();
      if (item.ordinaryFile) {
        room_.AttachEntity(added);
        room_.AdoptEntity(added);
      } else {
        room_.AdoptEntity(added);
        if (room_.MatchesCategory(added)) CMediaRoom::TakeFileReference(added);
      }
    }
    batch->items.clear();
  }

  void End() override {
    room_.m_nRawConvertAnswer = services_.rawAnswer;
    room_.RefreshItems();
    room_.StartThumbnailThread();
    // One message for the whole import, once it has ended (the job that
    // gathered the failures is done by now).
    if (!unconverted_.empty())
      if (host_sdk::MessageLoop* loop = host_sdk::MessageLoop::Current())
        loop->PostTask([text = RawConversionFailedMessage(unconverted_)] {
          DumpMessageBox(text.GetString(), 0, nullptr);
        });
    for (const auto& [raw, jpeg] : converted_) {
      const CString text = raw + L"\n" + jpeg;
      room_.NotifyParent(kRawPhotoConvertedNotice, reinterpret_cast<LPARAM>(text.GetString()));
    }
    for (const RawConversionFailure& failure : unconverted_)
      room_.NotifyParent(kRawPhotoNotConvertedNotice, reinterpret_cast<LPARAM>(failure.rawPath.GetString()));
    converted_.clear();
    unconverted_.clear();
  }

 private:
  // The import's view of the room from the pool thread.
  class Target final : public IMediaImportTarget {
   public:
    Target(CMediaRoomImportRun& run, host_sdk::JobContext& job, MediaImportBatch& batch)
        : run_(run), job_(job), batch_(batch) {}
    bool IsImported(const CString& mediaName) override {
      for (const CString& name : run_.made_)
        if (MediaNameMatches(name, mediaName)) return true;
      // Asked at the file's turn, not when the run began: the host may have
      // removed the file from the room (or brought it in) meanwhile.
      CMediaRoom* room = &run_.room_;
      return job_.CallOwner([room, &mediaName] {
        return LRESULT{room->FindEntityIndexByFile(mediaName, FALSE) >= 0 ? 1 : 0};
      }) != 0;
    }
    std::vector<CString> FolderKeysFor(bool) override {
      if (run_.folder_.IsEmpty()) return {};
      return {run_.folder_};
    }
    void Add(std::unique_ptr<MEDIAENTITY> entity) override { Keep(std::move(entity), true); }
    void AddProgramOrSegment(std::unique_ptr<MEDIAENTITY> entity) override { Keep(std::move(entity), false); }
    void ShowMessage(const CString& text, UINT flags) override {
      job_.PostToOwner([text, flags] { DumpMessageBox(text.GetString(), flags, nullptr); });
    }
    void Notify(UINT message, const CString& text) override {
      CMediaRoom* room = &run_.room_;
      job_.PostToOwner([room, message, text] { room->NotifyParent(message, reinterpret_cast<LPARAM>(text.GetString())); });
    }
    void RawPhotoNotConverted(const CString& rawPath, const CString& why) override {
      run_.unconverted_.push_back({rawPath, why});
    }
    void RawPhotoConverted(const CString& rawPath, const CString& jpegPath) override {
      run_.converted_.emplace_back(rawPath, jpegPath);
    }

   private:
    void Keep(std::unique_ptr<MEDIAENTITY> entity, bool ordinaryFile) {
      run_.made_.push_back(entity->m_strFileName);
      batch_.items.push_back({std::move(entity), ordinaryFile});
    }
    CMediaRoomImportRun& run_;
    host_sdk::JobContext& job_;
    MediaImportBatch& batch_;
  };

  CMediaRoom& room_;
  const BOOL withScenes_;
  std::vector<CString> made_;  // the files this run made entities of (adopted a hop later)
  std::vector<RawConversionFailure> unconverted_;  // the pool thread's until End
  std::vector<std::pair<CString, CString>> converted_;  // raw picture and copy; the same
  CString folder_;
  MediaImportServices services_;
};

std::unique_ptr<IMediaImportRun> MediaRoomBeginImport(CVirtualRoom* room, BOOL withScenes) {
  auto* media = dynamic_cast<CMediaRoom*>(room);
  if (!media) return nullptr;
  return std::make_unique<CMediaRoomImportRun>(*media, withScenes);
}
