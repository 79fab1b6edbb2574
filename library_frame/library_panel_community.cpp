// The community pages' links to installed templates and the download of a
// community template: sign-in, the package over the community client, its
// unpacking on a worker while the GUI thread keeps handling messages, and the
// hand-over of the unpacked folder to the template room.

#include <atomic>
#include <thread>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/community_packages.h"
#include "library_frame/library_entity.h"
#include "library_frame/library_panel.h"
#include "library_frame/room_base.h"

namespace {

constexpr int kContentParticles = 3;

}  // namespace

// Maps kind, which is either a community page or a template room, to the template room that
// receives folder and to the community page whose selected item gets linked. For example,
// kRoomCommunityB installs into kRoomTitles. kRoomCommunityA installs into kRoomParticles when the
// content type is kContentParticles, into kRoomPiPObjects when it is 0, and nowhere for any other
// content type.
void CLibrary_imp::SelectTemplateByKey(int kind, const CString& folder) {
  // A kind outside kRoomTitles to kRoomParticles is rejected, and so is the transitions room.
  if (kind < kRoomTitles || kind > kRoomParticles || kind == kRoomTransitions) return;
  const int page = kind == kRoomTitles || kind == kRoomCommunityB ? kRoomCommunityB : kRoomCommunityA;
  int index = kind;
  if (kind == kRoomCommunityB) index = kRoomTitles;
  if (kind == kRoomCommunityA) {
    const int content = CommunityContentType();
    if (content == kContentParticles)
      index = kRoomParticles;
    else if (content == 0)
      index = kRoomPiPObjects;
    else
      return;
  }
  if (!IsTemplateRoom(index)) return;

  ENTITY* added = TemplateAddFolder(index, folder);
  // Only the first call after DownloadPVFile clears the flag records the new template as the last
  // download. It also links the page's first selected item to that template.
  if (!m_bDownloadComplete) {
    m_pLastDownload = added;
    m_bDownloadComplete = 1;
    CVirtualRoom* community = RoomAt(page);
    ENTITY* item = nullptr;
    if (community && community->GetNextSelected(-1, &item) >= 0)
      if (auto* pv = dynamic_cast<PV_ENTITY*>(item)) pv->m_pLocalTemplate = added;
  }
  CVirtualRoom* room = RoomAt(index);
  room->ReorderThumbnailQueue();
  RefillFilterCombo();
  room->RefreshItems();
}


// Points each PiP or title item on the shown community page at the installed template with the
// same key, or at nullptr when no such template exists. Page A looks in the PiP objects first and
// then in the particles.
LRESULT CLibrary_imp::OnLinkCommunityItems() {
  const int current = GetLibraryCurrentRoom();
  if (current != kRoomCommunityA && current != kRoomCommunityB) return 0;
  const int count = GetItemCount(TRUE, current);
  for (int i = 0; i < count; ++i) {
    ENTITY* entity = nullptr;
    if (!GetEntity(i, &entity, current, TRUE) || !entity) continue;
    auto* item = dynamic_cast<PV_ENTITY*>(entity);
    if (!item ||
        (entity->m_nRoomKind != ROOM_KIND_COMMUNITY_PIP && entity->m_nRoomKind != ROOM_KIND_COMMUNITY_TITLE))
      continue;
    const CString key = item->m_Info.TemplateKey;
    ENTITY* found = nullptr;
    if (current == kRoomCommunityA) {
      found = TemplateFindByKey(kRoomPiPObjects, key);
      if (!found) found = TemplateFindByKey(kRoomParticles, key);
    } else {
      found = TemplateFindByKey(kRoomTitles, key);
    }
    item->m_pLocalTemplate = found;
  }
  return 0;
}

// Returns the unpacked folder, or an empty string when there are no packages, on cancel, or on
// failure. The worker writes folder and error by reference; because it is joined before return,
// they outlive it.
CString CLibrary_imp::UnpackWhileWaiting(const CString& package) {
  ICommunityPackages* packages = GetCommunityPackages();
  if (!packages) return CString();
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  CString folder;
  CString error;
  std::thread worker([&] {
    folder = packages->UnpackPackage(package, cancel, &error);
    done = true;
  });
  // The GUI thread keeps handling its messages; the user's cancel and the
  // host's time bound end the wait, and the worker is joined either way.
  const host_sdk::TimeMs start = host_sdk::HostClock().Now();
  // The done flag is set only after folder has been assigned, so folder is complete once the loop
  // ends. Pumping messages keeps the progress dialog's cancel button working.
  while (!done.load()) {
    if ((m_pProgressDlg && m_pProgressDlg->IsCanceled()) ||
        host_sdk::HostClock().Now() - start > kUnpackWaitMs)
      cancel = true;
    GetWndHelper()->PumpMessage(L"CLibrary::DownloadPVFile");
  }
  worker.join();
  if (folder.IsEmpty() && !error.IsEmpty()) ddumpf("DownloadPVFile: %s", WideToUtf8(error.View()).c_str());
  return folder;
}

// Signs the user in when needed; if the login dialog is not confirmed with OK, nothing is
// downloaded. Without a progress dialog the function returns nullptr.
ENTITY* CLibrary_imp::DownloadPVFile(const CString& address, const CString& progressText) {
  if (!PVLoginData::IsLoggedIn()) {
    CPlaventaLoginPage login(m_pLayoutMgr, this);
    if (login.DoModal() != IDOK) return nullptr;
    const int current = GetLibraryCurrentRoom();
    if (current == kRoomCommunityA || current == kRoomCommunityB) CommunityShowSignedIn(current);
  }
  if (!m_pProgressDlg) return nullptr;
  // The flag is cleared so that SelectTemplateByKey records this download as the last one.
  m_bDownloadComplete = 0;
  m_pProgressDlg->SetCanceled(FALSE);
  m_pProgressDlg->SetMessageText(progressText);
  m_pProgressDlg->ShowWindow(SW_SHOW);

  ICommunityPackages* packages = GetCommunityPackages();
  const CString package = packages ? packages->DownloadPackage(this, address) : CString();
  const CString folder = package.IsEmpty() ? CString() : UnpackWhileWaiting(package);
  if (!folder.IsEmpty()) {
    // The page the download started from says which template room takes it.
    const int current = GetLibraryCurrentRoom();
    // When the panel is on a page that is neither a community page nor a template room, the
    // download goes to the titles, through kRoomCommunityB.
    const int kind = current == kRoomCommunityA || current == kRoomCommunityB || IsTemplateRoom(current)
                         ? current
                         : kRoomCommunityB;
    SelectTemplateByKey(kind, folder);
  }
  m_pProgressDlg->ShowWindow(SW_HIDE);
  // Returns nullptr unless a template was actually added for this download.
  return m_bDownloadComplete ? GetLastDownload() : nullptr;
}
