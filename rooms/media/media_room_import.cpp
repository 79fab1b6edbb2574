// The media room's import of one file by its road (transport-stream
// programs, recordings through the converter library, raw photos, ordinary
// files), with the room as the target that adopts the new entities.

#include <dlfcn.h>

#include <filesystem>

#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/library_strings.h"
#include "rooms/media/media_import.h"
#include "rooms/media/load_progress.h"
#include "rooms/media/media_room.h"

namespace {

// The folder this plug-in was loaded from: the converter library sits beside it.
CString PluginFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&PluginFolder), &info) || !info.dli_fname) return CString();
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? CString() : FromPath(self.parent_path());
}

}  // namespace

class CMediaRoomImportTarget : public IMediaImportTarget {
 public:
  explicit CMediaRoomImportTarget(CMediaRoom& room) : room_(room) {}

  // The entities and the open folder are the GUI thread's: each look and the
  // adoption run there, whichever thread imports.
  bool IsImported(const CString& mediaName) override {
    bool found = false;
    room_.RunOnRoomThread([&] { found = room_.FindEntityIndexByFile(mediaName, FALSE) >= 0; });
    return found;
  }
  // The folder the import files under, by the same rule as the panel's import run.
  std::vector<CString> FolderKeysFor(bool) override {
    std::vector<CString> keys;
    room_.RunOnRoomThread([&] {
      if (CString folder = room_.ImportFolderKey(); !folder.IsEmpty()) keys.push_back(std::move(folder));
    });
    return keys;
  }
  // A room whose window went away meanwhile takes nothing: the entity goes with the pointer.
  void Add(std::unique_ptr<MEDIAENTITY> entity) override {
    room_.RunOnRoomThread([&] {
      MEDIAENTITY* added = entity.release();
      room_.AttachEntity(added);
      room_.AdoptEntity(added);
    });
  }
  void AddProgramOrSegment(std::unique_ptr<MEDIAENTITY> entity) override {
    room_.RunOnRoomThread([&] {
      MEDIAENTITY* added = entity.release();
      room_.AdoptEntity(added);
      if (room_.MatchesCategory(added)) CMediaRoom::TakeFileReference(added);
    });
  }
  void ShowMessage(const CString& text, UINT flags) override { room_.ShowImportMessage(text, flags); }
  void Notify(UINT message, const CString& text) override {
    room_.NotifyParent(message, reinterpret_cast<LPARAM>(text.GetString()));
  }

 private:
  CMediaRoom& room_;
};

namespace {

// One file's load, reported into the import's progress dialog.
struct LoadReport {
  LoadProgress stages;
  CGProgressDlg* dialog = nullptr;
  IMediaObject* engine = nullptr;
};

BOOL OnLoadEvent(int event, int value, void* user) {
  auto* report = static_cast<LoadReport*>(user);
  if (!report) return FALSE;
  int position = 0;
  LoadProgressAction action = LoadProgressAction::kNone;
  const bool cancelled = report->dialog && report->dialog->IsCanceled();
  if (!report->stages.OnEvent(event, value, cancelled, &position, &action)) return FALSE;
  if (!report->dialog) return TRUE;
  switch (action) {
    case LoadProgressAction::kShowDialog:
      report->dialog->ShowWindow(SW_SHOW);
      report->dialog->SetRange(0, 100);
      report->dialog->SetCanceled(FALSE);
      break;
    case LoadProgressAction::kResetDialog:
      // The reading stages start over: a cancel from the opening stage is spent.
      report->dialog->SetRange(0, 100);
      report->dialog->SetCanceled(FALSE);
      break;
    case LoadProgressAction::kStopLoad:
      if (report->engine) report->engine->ClipStop();
      report->dialog->SetPos(position);
      break;
    case LoadProgressAction::kSetPosition: report->dialog->SetPos(position); break;
    case LoadProgressAction::kNone: break;
  }
  return TRUE;
}

}  // namespace

BOOL CMediaRoom::ImportEntity(const wchar_t* file, const wchar_t* displayName, int, CGProgressDlg* progress,
                              BOOL withScenes) {
  m_strImportError.Empty();
  const bool named = file && *file;
  // The view, the list and the selection are the GUI thread's (see RunOnRoomThread).
  RunOnRoomThread([this, named] {
    m_pLastImported = nullptr;
    if (named) SetMediaView(kFileView, nullptr);
  });
  if (!named) return FALSE;
  ddumpf(L"CMediaRoom::ImportEntity %s", file);
  if (!m_pImportServices) {
    m_pImportServices = std::make_unique<MediaImportServices>();
    m_pImportServices->tvConverter = host_sdk::TvConverterLibrary::Get(PluginFolder());
    m_pImportServices->tvConverterSetting = GetIBasicSetting()->GetRecordedTvConverterOption();
  }
  m_pImportServices->defaultFolder = GetDefaultSetting()->GetDefaultFolder();
  m_pImportServices->rawAnswer = m_nRawConvertAnswer;
  m_pImportServices->askRawConversion = [this, progress](const CString& rawPath, const CString& jpegPath) {
    const int answer = AskRawConversion(rawPath, jpegPath);
    if (answer >= 0 && progress) progress->EnableParentWnd(FALSE);
    return answer;
  };
  // Imports may run off the GUI thread: the file is read with an engine object of the calling thread.
  std::unique_ptr<IMediaObject> engine = MakeMediaObject();
  LoadReport report;
  report.stages.SetRange(m_nProgressRangeStart, m_nProgressRangeEnd);
  report.dialog = progress;
  report.engine = engine.get();
  if (progress) engine->SetEventCB(&OnLoadEvent, &report);
  CMediaRoomImportTarget target(*this);
  UINT reason = 0;
  const BOOL imported = ImportMediaFile(target, *engine, file, displayName ? CString(displayName) : CString(),
                                        withScenes, *m_pImportServices, &reason);
  engine->SetEventCB(nullptr, nullptr);
  m_pImportServices->askRawConversion = nullptr;
  m_nRawConvertAnswer = m_pImportServices->rawAnswer;
  // A refused file was told of where it was refused, by its own message.
  if (!imported) return FALSE;
  RunOnRoomThread([this] {
    RefreshItems();
    StartThumbnailThread();
  });
  return TRUE;
}

// ---------------------------------------------------------------------------
// File references and what an import asks of the user

void CMediaRoom::TakeFileReference(MEDIAENTITY* entity) {
  if (!entity || entity->m_bHoldsFileRef) return;
  FileLocker_AddRef(DecryptMediaName(entity->m_strFileName));
  entity->m_bHoldsFileRef = true;
}

void CMediaRoom::ReleaseFileReference(MEDIAENTITY* entity) {
  if (!entity || !entity->m_bHoldsFileRef) return;
  entity->m_bHoldsFileRef = false;
  FileLocker_Release(DecryptMediaName(entity->m_strFileName));
}

void CMediaRoom::ShowImportMessage(const CString& text, UINT flags) {
  // A window of the GUI thread answers the worker's send on that thread.
  if (GetSafeHwnd() && !IsOnOwnerThread()) {
    ImportMessage message{text, flags};
    SendMessage(kMsgImportMessageBox, 0, reinterpret_cast<LPARAM>(&message));
    return;
  }
  DumpMessageBox(text.GetString(), flags, nullptr);
}

int CMediaRoom::AskRawConversion(const CString& rawPath, const CString& jpegPath) {
  // The answer travels in the request: a send that nobody handled leaves -1
  // (not shown), never an answer that converts.
  RawQuestion question{rawPath, jpegPath, -1};
  if (GetSafeHwnd() && !IsOnOwnerThread())
    SendMessage(kMsgAskRawConversion, 0, reinterpret_cast<LPARAM>(&question));
  else
    OnImportRequest(kMsgAskRawConversion, reinterpret_cast<LPARAM>(&question));
  return question.answer;
}

LRESULT CMediaRoom::OnImportRequest(UINT message, LPARAM lParam) {
  if (message == kMsgImportMessageBox) {
    if (const auto* shown = reinterpret_cast<const ImportMessage*>(lParam))
      DumpMessageBox(shown->text.GetString(), shown->flags, nullptr);
    return 0;
  }
  auto* question = reinterpret_cast<RawQuestion*>(lParam);
  if (!question) return 0;
  const CString text = FormatResString(IDS_RAW_CONVERT_QUESTION, DefaultDisplayName(question->rawPath).GetString(),
                                       DefaultDisplayName(question->jpegPath).GetString());
  CYesNoToAllDlgWrapper dialog(LoadResString(IDS_RAW_CONVERT_TITLE), text, this);
  question->answer = static_cast<int>(dialog.DoModal());
  return 0;
}
