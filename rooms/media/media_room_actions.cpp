// The media room's long actions: the sound of a video to a wave file, turned
// copies of photos, and the camera text of a photo.

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/file_ops.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/window.h"
#include "host_sdk/media/exif_summary.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "rooms/media/media_room.h"
#include "rooms/media/photo_rotation.h"

namespace {

std::int64_t FramesToCns(std::int64_t frames) {
  const host_sdk::FrameRate rate = host_sdk::CurrentFrameRate();
  if (!rate.IsValid()) return 0;
  return frames * 10'000'000 * rate.den / rate.num;
}

void Hide(CGProgressDlg* dialog) {
  if (dialog) dialog->ShowWindow(0);
}

}  // namespace

void CMediaRoom::ExtractAudio(const CString& waveFile, CGProgressDlg* progress) {
  if (GetSelectedCount() != 1 || m_pExtractJob) {
    Hide(progress);
    return;
  }
  std::error_code ec;
  if (std::filesystem::exists(ToPath(waveFile), ec) && IsFileLocked(waveFile)) {
    DumpMessageBox(LoadResString(IDS_EXTRACT_AUDIO_FILE_LOCKED).GetString());
    Hide(progress);
    return;
  }
  ENTITY* entity = nullptr;
  GetNextSelected(-1, &entity);
  auto* video = dynamic_cast<VIDEOENTITY*>(entity);
  if (!video || video->m_nMediaKind != 1) return;
  host_sdk::WaveExtractRequest request;
  request.source = DecryptMediaName(video->m_strFileName, &request.programIndex);
  request.output = waveFile;
  if (!host_sdk::HasSound(request.source, request.programIndex)) return;
  if (m_nMediaView == kSceneView) {
    // A scene gives only its own stretch of the sound.
    request.startCns = FramesToCns(video->m_llInPoint);
    request.endCns = FramesToCns(video->m_llOutPoint);
  }

  // The job keeps its own copy of the path and the stretch, so the item may
  // go while it runs; the wait pumps messages and watches the Cancel button.
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetCanceled(FALSE);
    progress->ShowWindow(1);
    progress->SetPos(0);
    if (progress->IsCanceled()) {
      Hide(progress);
      return;
    }
  }
  const auto job = std::make_shared<host_sdk::WaveExtractJob>(request);
  m_pExtractJob = job;
  const std::weak_ptr<int> life = m_pLife;
  bool cancelled = false;
  while (!job->IsFinished()) {
    if (CWndHelper* helper = GetWndHelper()) helper->PumpMessage(L"CMediaRoom::ExtractAudio");
    // Released meanwhile: the room (and the panel's dialog) are gone, the job was joined.
    if (life.expired()) return;
    if (progress) {
      progress->SetPos(static_cast<int>(job->Fraction() * 100.0f));
      if (progress->IsCanceled()) {
        job->Cancel();
        cancelled = true;
        break;
      }
    }
    job->WaitFor(std::chrono::milliseconds(100));
  }
  const host_sdk::WaveExtractResult result = job->Wait();
  m_pExtractJob.reset();
  Hide(progress);
  if (cancelled || result.status != host_sdk::WaveExtractStatus::kDone) return;
  if (ImportEntity(EncryptMediaName(waveFile, -1), nullptr, 1, nullptr, TRUE)) RefreshItems();
}

void CMediaRoom::RotateSelectedPhotos(int direction) {
  const BOOL clockwise = direction != 0;
  const CString folder = GetDefaultSetting()->GetDefaultFolder();
  struct Turn {
    CString source;
    int format = 0;
    int stereoMode = 1;
    RotatedPhoto rotated;
  };
  // Each import refreshes the list, which drops the selection: the photos
  // are taken first, by value, as the list may change before they are done.
  auto turns = std::make_shared<std::vector<Turn>>();
  ENTITY* entity = nullptr;
  for (int i = GetNextSelected(-1, &entity); i >= 0; i = GetNextSelected(i, &entity)) {
    auto* photo = dynamic_cast<MEDIAENTITY*>(entity);
    if (!photo || photo->m_nRoomKind != ROOM_KIND_MEDIA || photo->m_nMediaKind != 2) continue;
    // The photo's file is read to be turned: the room gives up its reference on it.
    ReleaseFileReference(photo);
    turns->push_back(Turn{DecryptMediaName(photo->m_strFileName), photo->m_nMediaSubtype, photo->m_nStereoMode, {}});
  }
  if (turns->empty() || !m_pLife) return;
  // Reading, turning and writing a photo of a camera's size takes seconds:
  // they run on the pool, and the copies are imported here once all are written.
  const std::weak_ptr<int> life = m_pLife;
  host_sdk::BackgroundWork::Shared().Submit(
      m_pLife.get(),
      [turns, clockwise, folder](host_sdk::JobContext& job) {
        for (Turn& turn : *turns) {
          if (job.Cancelled()) return;
          turn.rotated =
              WriteRotatedPhoto(turn.source, turn.format, turn.stereoMode, clockwise, folder, &job.CancelFlag());
        }
      },
      [this, life, turns, folder](bool cancelled) {
        if (cancelled || life.expired()) return;
        bool imported = false;
        CString written;  // the new files, one a line, for the user
        CString failed;   // "file: reason", one a line
        for (const Turn& turn : *turns) {
          const RotatedPhoto& rotated = turn.rotated;
          if (rotated.path.IsEmpty()) {
            const CString why = rotated.notWritten ? FormatResString(IDS_PHOTO_TURN_NOT_WRITTEN, folder.GetString())
                                : rotated.failure == PictureReadFailure::kTooLarge
                                    ? LoadResString(IDS_PHOTO_TURN_TOO_LARGE)
                                    : LoadResString(IDS_PHOTO_TURN_UNREADABLE);
            failed += (failed.IsEmpty() ? L"" : L"\n") +
                      FormatResString(IDS_PHOTO_TURN_FAILED_LINE, turn.source.GetString(), why.GetString());
            continue;
          }
          written += (written.IsEmpty() ? L"" : L"\n") + rotated.path;
          if (!ImportEntity(EncryptMediaName(rotated.path, -1), nullptr, 0, nullptr, FALSE)) continue;
          imported = true;
          if (auto* copy = dynamic_cast<MEDIAENTITY*>(m_pLastImported)) copy->m_nStereoMode = rotated.stereoMode;
        }
        if (imported) RefreshItems();
        // The copies go to the host's folder, not beside the originals, and may not
        // be in the folder shown: the user is told where they are.
        if (!written.IsEmpty())
          DumpMessageBox(FormatResString(IDS_ROTATED_PHOTOS_SAVED, written.GetString()).GetString());
        if (!failed.IsEmpty())
          DumpMessageBox(FormatResString(IDS_PHOTOS_NOT_TURNED, failed.GetString()).GetString(), MB_ICONWARNING,
                         nullptr);
      });
}

CString GetExifSummaryText(CMediaRoom*, const CString& path) { return host_sdk::GetExifSummaryText(path); }
