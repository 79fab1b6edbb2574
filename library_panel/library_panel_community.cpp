// The community pages' links to installed templates and the download of a
// community template: sign-in, the package over the community client and
// its installation into the downloaded-templates root of its kind, both as
// background jobs while the GUI thread keeps handling messages, and the
// hand-over of the installed folder to the template room.

#include <atomic>
#include <functional>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/ui/dialog_wrappers.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "library_frame/community_packages.h"
#include "library_frame/library_entity.h"
#include "library_panel/library_panel.h"
#include "library_frame/room_base.h"
#include "rooms/templates/object_template_room.h"

namespace {

constexpr int kContentParticles = 3;

}  // namespace

void CLibrary_imp::SelectTemplateByKey(int kind, const CString& folder) {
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

  CVirtualRoom* room = RoomAt(index);
  // The room's last added entity is only the download's when this call added it.
  ENTITY* before = room->GetLastAdded();
  ENTITY* added = TemplateAddFolder(index, folder);
  if (added == before) added = nullptr;
  if (added && !m_bDownloadComplete) TakeDownload(added, page);
  room->ReorderThumbnailQueue();
  RefillFilterCombo();
  room->RefreshItems();
}

void CLibrary_imp::TakeDownload(ENTITY* entity, int page) {
  m_pLastDownload = entity;
  m_bDownloadComplete = 1;
  CVirtualRoom* community = RoomAt(page);
  ENTITY* item = nullptr;
  if (community && community->GetNextSelected(-1, &item) >= 0)
    if (auto* pv = dynamic_cast<PV_ENTITY*>(item)) pv->m_pLocalTemplate = entity;
}

std::vector<int> CLibrary_imp::PackageRooms(int room) const {
  // As the community pages link their items: titles, or objects and particles alike.
  if (room == kRoomTitles || room == kRoomCommunityB) return {kRoomTitles};
  return {kRoomPiPObjects, kRoomParticles};
}

ENTITY* CLibrary_imp::InstalledTemplateOfKey(const std::vector<int>& rooms, const CString& key) {
  for (int room : rooms)
    if (ENTITY* found = TemplateFindByKey(room, key)) return found;
  return nullptr;
}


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

bool CLibrary_imp::WaitForCommunityJob(std::function<void(const std::atomic<bool>& cancel)> work) {
  // An owner of its own: the panel's other jobs neither wait for nor stop it.
  const void* owner = &m_bDownloadComplete;
  bool cancelled = false;
  host_sdk::JobHandle job = host_sdk::BackgroundWork::Shared().Submit(
      owner, [work = std::move(work)](host_sdk::JobContext& context) { work(context.CancelFlag()); },
      [&cancelled](bool wasCancelled) { cancelled = wasCancelled; });
  // The GUI thread keeps handling its messages (the finish comes that way);
  // the user's Cancel stops the transfer within a poll step.
  while (!job.Finished()) {
    if (m_import.ProgressDialog() && m_import.ProgressDialog()->IsCanceled()) job.Cancel();
    GetWndHelper()->PumpMessage(L"CLibrary::DownloadPVFile");
  }
  return !cancelled;
}

namespace {

CommunityTemplateKind KindOfRoom(int room, int content) {
  if (room == kRoomTitles || room == kRoomCommunityB) return CommunityTemplateKind::kTitle;
  if (room == kRoomParticles || (room == kRoomCommunityA && content == kContentParticles))
    return CommunityTemplateKind::kParticle;
  return CommunityTemplateKind::kObject;
}

int RoomOfKind(CommunityTemplateKind kind) {
  switch (kind) {
    case CommunityTemplateKind::kTitle:
      return kRoomTitles;
    case CommunityTemplateKind::kParticle:
      return kRoomParticles;
    case CommunityTemplateKind::kObject:
      break;
  }
  return kRoomPiPObjects;
}

}  // namespace

ENTITY* CLibrary_imp::InstallCommunityPackage(const CString& package, int room, bool keepPackage, CString* error) {
  ICommunityPackages* packages = GetCommunityPackages();
  if (!packages) return nullptr;
  ICommunityPackages::Context context = packages->Prepare();
  const std::vector<int> rooms = PackageRooms(room);
  for (int index : rooms) {
    // A room that has not taken its templates in yet lists none of their
    // keys, and would take a reused folder a second time later: it takes
    // them now (the load starts once; a room that has them stays as it is).
    if (auto* objects = dynamic_cast<CObjectTemplateRoom*>(RoomAt(index))) {
      objects->StartLoadThread();
      objects->WaitForLoadThread();
      objects->RefreshItems();
    }
    for (int i = 0; i < GetItemCount(FALSE, index); ++i) {
      ENTITY* entity = nullptr;
      if (!GetEntity(i, &entity, index, FALSE)) continue;
      if (const auto* item = dynamic_cast<const BASE_TEMPLATE_ENTITY*>(entity); item && item->m_szTemplateKey[0])
        context.installedKeys.emplace_back(item->m_szTemplateKey);
    }
  }
  const CommunityTemplateKind wanted = KindOfRoom(room, CommunityContentType());
  ICommunityPackages::Installed installed;
  const bool done = WaitForCommunityJob([&](const std::atomic<bool>& cancel) {
    installed = packages->InstallPackage(context, package, wanted, keepPackage, cancel);
  });
  if (done && installed.before) {
    // The template of the package's key stays the one the rooms list.
    if (ENTITY* existing = InstalledTemplateOfKey(rooms, installed.templateKey)) {
      TakeDownload(existing, room == kRoomTitles || room == kRoomCommunityB ? kRoomCommunityB : kRoomCommunityA);
      return existing;
    }
  }
  if (!done || installed.folder.IsEmpty()) {
    if (error) *error = !done ? CString(L"cancelled") : installed.error;
    // Listed when the job started, deleted while it ran.
    if (error && error->IsEmpty()) *error = L"the installed template of this key is gone";
    return nullptr;
  }
  m_bDownloadComplete = 0;
  SelectTemplateByKey(RoomOfKind(installed.kind), installed.folder);
  if (!m_bDownloadComplete) {
    if (error) *error = L"the template room did not take the template";
    return nullptr;
  }
  return m_pLastDownload;
}

void CLibrary_imp::InstallTemplatePackageFile(const CString& path, int room) {
  if (m_import.ProgressDialog()) {
    m_import.ProgressDialog()->SetCanceled(FALSE);
    m_import.ProgressDialog()->ShowWindow(SW_SHOW);
  }
  CString error;
  ENTITY* added = InstallCommunityPackage(path, room, true, &error);
  if (m_import.ProgressDialog()) m_import.ProgressDialog()->ShowWindow(SW_HIDE);
  if (!added) AfxMessageBox((LoadResString(IDS_NOT_A_TEMPLATE_PACKAGE) + L"\n\n" + error).GetString(), MB_OK);
}

ENTITY* CLibrary_imp::DownloadPVFile(const CString& address, const CString& progressText) {
  if (!PVLoginData::IsLoggedIn()) {
    CPlaventaLoginPage login(m_pLayoutMgr, this);
    if (login.DoModal() != IDOK) return nullptr;
    const int current = GetLibraryCurrentRoom();
    if (current == kRoomCommunityA || current == kRoomCommunityB) CommunityShowSignedIn(current);
  }
  if (!m_import.ProgressDialog()) return nullptr;
  m_bDownloadComplete = 0;
  m_import.ProgressDialog()->SetCanceled(FALSE);
  m_import.ProgressDialog()->SetMessageText(progressText);
  m_import.ProgressDialog()->ShowWindow(SW_SHOW);

  ENTITY* added = nullptr;
  if (ICommunityPackages* packages = GetCommunityPackages()) {
    const ICommunityPackages::Context context = packages->Prepare();
    CString package;
    CString error;
    const bool fetched = WaitForCommunityJob([&](const std::atomic<bool>& cancel) {
      package = packages->DownloadPackage(context, address, cancel, nullptr, &error);
    });
    // The page the download started from says which template rooms may take it.
    const int current = GetLibraryCurrentRoom();
    const int room = current == kRoomCommunityA || current == kRoomCommunityB || IsTemplateRoom(current)
                         ? current
                         : kRoomCommunityB;
    bool refused = false;
    if (fetched && !package.IsEmpty()) {
      added = InstallCommunityPackage(package, room, false, &error);
      refused = !added && !m_import.ProgressDialog()->IsCanceled();
    }
    if (!added && !error.IsEmpty()) ddumpf("DownloadPVFile: %s", WideToUtf8(error.View()).c_str());
    m_import.ProgressDialog()->ShowWindow(SW_HIDE);
    // A package that came but could not be installed is said, with why.
    if (refused) AfxMessageBox(FormatResString(IDS_TEMPLATE_NOT_INSTALLED, error).GetString(), MB_OK);
    return added;
  }
  m_import.ProgressDialog()->ShowWindow(SW_HIDE);
  return added;
}
