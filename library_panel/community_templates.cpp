/*
 * Links the community pages' items to installed templates and installs downloaded template
 * packages into the title, object or particle template rooms. DownloadPVFile asks for a sign-in if
 * needed, fetches the package in a background job and hands it to InstallPackage, which lists the
 * keys the target rooms already hold, installs in a second job, then either reuses the listed
 * template of the package's key or has SelectTemplateByKey add the new folder. m_bDownloadComplete
 * and m_pLastDownload carry the result back: InstallPackage clears the flag, and TakeDownload sets
 * it and records the entity. WaitForJob keeps the GUI thread pumping messages while a job runs, so
 * the progress dialog's Cancel can stop it.
 */
#include "library_panel/community_templates.h"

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
#include "library_frame/room_base.h"
#include "library_panel/room_slots.h"
#include "online/community/pv_room.h"
#include "rooms/templates/object_template_room.h"
#include "rooms/templates/virtual_template_room.h"

namespace {

// The community content type that KindOfRoom and SelectTemplateByKey compare against;
// SelectTemplateByKey sends content 0 to the object room.
constexpr int kContentParticles = 3;

}  // namespace

// Reads the page in the kRoomCommunityA slot; -1 when that slot holds no CPVRoom.
int CCommunityTemplates::CommunityContentType() {
  auto* page = dynamic_cast<CPVRoom*>(m_host.CommunityRoomAt(kRoomCommunityA));
  return page ? page->GetContentType() : -1;
}

void CCommunityTemplates::CommunityShowSignedIn(int index) {
  if (auto* page = dynamic_cast<CPVRoom*>(m_host.CommunityRoomAt(index))) page->UpdateLoginView(TRUE);
}

BOOL CCommunityTemplates::IsTemplateRoom(int index) {
  return dynamic_cast<CVirtualTemplateRoom*>(m_host.CommunityRoomAt(index)) != nullptr;
}

// Null when the slot holds no template room. Keys gathered by CollectSelectedFolderKeys go in as
// pending folder tags before the folder is added; the entity returned is the room's last added
// one, which may predate this call, as SelectTemplateByKey checks.
ENTITY* CCommunityTemplates::TemplateAddFolder(int index, const CString& folder) {
  auto* room = dynamic_cast<CVirtualTemplateRoom*>(m_host.CommunityRoomAt(index));
  if (!room) return nullptr;
  if (!m_folderKeys.empty()) {
    CStringArray tags;
    for (const CString& key : m_folderKeys) tags.Add(key);
    room->SetPendingFolderTags(tags);
  }
  room->AddTemplateFolder(folder);
  return room->GetLastAdded();
}

// Copies the folder keys of the current room's first selected entity; with no room or no selection
// m_folderKeys stays empty, so TemplateAddFolder sets no tags.
void CCommunityTemplates::CollectSelectedFolderKeys() {
  m_folderKeys.clear();
  CVirtualRoom* room = m_host.CommunityRoomAt(kRoomCurrent);
  ENTITY* entity = nullptr;
  if (!room || room->GetNextSelected(-1, &entity) < 0 || !entity) return;
  m_folderKeys = entity->m_lstFolderKeys;
}

ENTITY* CCommunityTemplates::TemplateFindByKey(int index, const CString& key) {
  auto* room = dynamic_cast<CVirtualTemplateRoom*>(m_host.CommunityRoomAt(index));
  return room ? room->FindTemplateByKey(key) : nullptr;
}

void CCommunityTemplates::SelectTemplateByKey(int kind, const CString& folder) {
  // Kinds outside the kRoomTitles to kRoomParticles range, and transitions, return at once.
  if (kind < kRoomTitles || kind > kRoomParticles || kind == kRoomTransitions) return;
  // page is the community page whose selected item gets linked: B for titles, A otherwise.
  const int page = kind == kRoomTitles || kind == kRoomCommunityB ? kRoomCommunityB : kRoomCommunityA;
  int index = kind;
  if (kind == kRoomCommunityB) index = kRoomTitles;
  // Page A's target depends on its content type: particle content goes to the particle room,
  // content 0 to the object room, and any other content ends the call.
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

  CVirtualRoom* room = m_host.CommunityRoomAt(index);
  // The room's last added entity is only the download's when this call added it.
  ENTITY* before = room->GetLastAdded();
  ENTITY* added = TemplateAddFolder(index, folder);
  if (added == before) added = nullptr;
  // Only the first template added since m_bDownloadComplete was cleared is taken as the download.
  if (added && !m_bDownloadComplete) TakeDownload(added, page);
  room->ReorderThumbnailQueue();
  m_host.CommunityTemplateAdded();
  room->RefreshItems();
}

// Records the entity as the result, marks the download complete, and makes it the local template
// of the community page's first selected item when that item is a PV_ENTITY.
void CCommunityTemplates::TakeDownload(ENTITY* entity, int page) {
  m_pLastDownload = entity;
  m_bDownloadComplete = 1;
  CVirtualRoom* community = m_host.CommunityRoomAt(page);
  ENTITY* item = nullptr;
  if (community && community->GetNextSelected(-1, &item) >= 0)
    if (auto* pv = dynamic_cast<PV_ENTITY*>(item)) pv->m_pLocalTemplate = entity;
}

std::vector<int> CCommunityTemplates::PackageRooms(int room) {
  // As the community pages link their items: titles, or objects and particles alike.
  if (room == kRoomTitles || room == kRoomCommunityB) return {kRoomTitles};
  return {kRoomPiPObjects, kRoomParticles};
}

// Returns the first match in the order given, so for objects and particles the object room wins a
// key both rooms hold.
ENTITY* CCommunityTemplates::InstalledTemplateOfKey(const std::vector<int>& rooms, const CString& key) {
  for (int room : rooms)
    if (ENTITY* found = TemplateFindByKey(room, key)) return found;
  return nullptr;
}


// Works only while a community page is current: each of its PV_ENTITY items of a community kind
// gets m_pLocalTemplate set to the installed template with its key, or null when none is found;
// page A searches objects then particles, page B titles.
LRESULT CCommunityTemplates::LinkCommunityItems() {
  const int current = GetLibraryCurrentRoom();
  if (current != kRoomCommunityA && current != kRoomCommunityB) return 0;
  CVirtualRoom* page = m_host.CommunityRoomAt(current);
  // A null page gives a count of zero, so the loop never touches it.
  const int count = page ? page->GetItemCount(TRUE) : 0;
  for (int i = 0; i < count; ++i) {
    ENTITY* entity = nullptr;
    if (!page->GetEntity(i, &entity, TRUE) || !entity) continue;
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

bool CCommunityTemplates::WaitForJob(std::function<void(const std::atomic<bool>& cancel)> work) {
  // An owner of its own: the panel's other jobs neither wait for nor stop it.
  const void* owner = &m_bDownloadComplete;
  // Set by the finish callback; returning !cancelled makes a cancelled job report false.
  bool cancelled = false;
  host_sdk::JobHandle job = host_sdk::BackgroundWork::Shared().Submit(
      owner, [work = std::move(work)](host_sdk::JobContext& context) { work(context.CancelFlag()); },
      [&cancelled](bool wasCancelled) { cancelled = wasCancelled; });
  // The GUI thread keeps handling its messages (the finish comes that way);
  // the user's Cancel stops the transfer within a poll step.
  while (!job.Finished()) {
    // The progress dialog is looked up on each pass and may be absent; a Cancel there cancels the
    // job, whose work sees it through the cancel flag.
    if (CGProgressDlg* progress = m_host.CommunityProgress(); progress && progress->IsCanceled()) job.Cancel();
    GetWndHelper()->PumpMessage(L"CLibrary::DownloadPVFile");
  }
  return !cancelled;
}

namespace {

// The titles room or page B gives titles; the particles room, or page A showing particle content,
// gives particles; anything else gives objects.
CommunityTemplateKind KindOfRoom(int room, int content) {
  if (room == kRoomTitles || room == kRoomCommunityB) return CommunityTemplateKind::kTitle;
  if (room == kRoomParticles || (room == kRoomCommunityA && content == kContentParticles))
    return CommunityTemplateKind::kParticle;
  return CommunityTemplateKind::kObject;
}

// Maps a kind back to its template room; objects, and any value the switch does not list, go to
// the object room.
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

// Returns the installed entity, or null with *error filled in when error is given; keepPackage is
// passed to the package service unchanged.
ENTITY* CCommunityTemplates::InstallPackage(const CString& package, int room, bool keepPackage, CString* error) {
  ICommunityPackages* packages = GetCommunityPackages();
  if (!packages) return nullptr;
  ICommunityPackages::Context context = packages->Prepare();
  const std::vector<int> rooms = PackageRooms(room);
  for (int index : rooms) {
    // A room that has not taken its templates in yet lists none of their
    // keys, and would take a reused folder a second time later: it takes
    // them now (the load starts once; a room that has them stays as it is).
    CVirtualRoom* target = m_host.CommunityRoomAt(index);
    if (auto* objects = dynamic_cast<CObjectTemplateRoom*>(target)) {
      objects->StartLoadThread();
      objects->WaitForLoadThread();
      objects->RefreshItems();
    }
    for (int i = 0; target && i < target->GetItemCount(FALSE); ++i) {
      ENTITY* entity = nullptr;
      if (!target->GetEntity(i, &entity, FALSE)) continue;
      // Only templates with a non-empty key are listed.
      if (const auto* item = dynamic_cast<const BASE_TEMPLATE_ENTITY*>(entity); item && item->m_szTemplateKey[0])
        context.installedKeys.emplace_back(item->m_szTemplateKey);
    }
  }
  // Page A's content type decides between objects and particles; for the other rooms KindOfRoom
  // does not use it.
  const CommunityTemplateKind wanted = KindOfRoom(room, CommunityContentType());
  ICommunityPackages::Installed installed;
  const bool done = WaitForJob([&](const std::atomic<bool>& cancel) {
    installed = packages->InstallPackage(context, package, wanted, keepPackage, cancel);
  });
  // When the package reports it was installed before and a target room still lists its key, that
  // entity is linked and returned, and nothing new is added.
  if (done && installed.before) {
    // The template of the package's key stays the one the rooms list.
    if (ENTITY* existing = InstalledTemplateOfKey(rooms, installed.templateKey)) {
      TakeDownload(existing, room == kRoomTitles || room == kRoomCommunityB ? kRoomCommunityB : kRoomCommunityA);
      return existing;
    }
  }
  if (!done || installed.folder.IsEmpty()) {
    // A cancelled job reports "cancelled"; otherwise the package's own error text is used.
    if (error) *error = !done ? CString(L"cancelled") : installed.error;
    // Listed when the job started, deleted while it ran.
    if (error && error->IsEmpty()) *error = L"the installed template of this key is gone";
    return nullptr;
  }
  // Cleared so that only TakeDownload, reached through SelectTemplateByKey, can set it again; if
  // it stays 0, the room did not take the folder.
  m_bDownloadComplete = 0;
  SelectTemplateByKey(RoomOfKind(installed.kind), installed.folder);
  if (!m_bDownloadComplete) {
    if (error) *error = L"the template room did not take the template";
    return nullptr;
  }
  return m_pLastDownload;
}

// Shows the progress dialog for the install so WaitForJob can watch its Cancel, and shows the
// error in a message box when nothing was added.
void CCommunityTemplates::InstallTemplatePackageFile(const CString& path, int room) {
  CGProgressDlg* progress = m_host.CommunityProgress();
  if (progress) {
    progress->SetCanceled(FALSE);
    progress->ShowWindow(SW_SHOW);
  }
  CString error;
  ENTITY* added = InstallPackage(path, room, true, &error);
  if (progress) progress->ShowWindow(SW_HIDE);
  if (!added) AfxMessageBox((LoadResString(IDS_NOT_A_TEMPLATE_PACKAGE) + L"\n\n" + error).GetString(), MB_OK);
}

ENTITY* CCommunityTemplates::DownloadPVFile(const CString& address, const CString& progressText) {
  // Sign-in comes first: a cancelled sign-in returns null before any progress is shown, and a
  // successful one updates the current community page to its signed-in view.
  if (!PVLoginData::IsLoggedIn()) {
    CPlaventaLoginPage login(m_host.CommunityLayout(), &m_host.CommunityWindow());
    if (login.DoModal() != IDOK) return nullptr;
    const int current = GetLibraryCurrentRoom();
    if (current == kRoomCommunityA || current == kRoomCommunityB) CommunityShowSignedIn(current);
  }
  CGProgressDlg* progress = m_host.CommunityProgress();
  // Without a progress dialog nothing is fetched.
  if (!progress) return nullptr;
  m_bDownloadComplete = 0;
  progress->SetCanceled(FALSE);
  progress->SetMessageText(progressText);
  progress->ShowWindow(SW_SHOW);

  ENTITY* added = nullptr;
  if (ICommunityPackages* packages = GetCommunityPackages()) {
    const ICommunityPackages::Context context = packages->Prepare();
    CString package;
    CString error;
    const bool fetched = WaitForJob([&](const std::atomic<bool>& cancel) {
      package = packages->DownloadPackage(context, address, cancel, nullptr, &error);
    });
    // The page the download started from says which template rooms may take it.
    const int current = GetLibraryCurrentRoom();
    // A community page or template room keeps its own room; any other current room falls back to
    // page B, which PackageRooms maps to titles.
    const int room = current == kRoomCommunityA || current == kRoomCommunityB || IsTemplateRoom(current)
                         ? current
                         : kRoomCommunityB;
    bool refused = false;
    if (fetched && !package.IsEmpty()) {
      added = InstallPackage(package, room, false, &error);
      // A refusal after the user's Cancel is not reported; only a package that arrived but was not
      // installed without a cancel gets the message box below.
      refused = !added && !progress->IsCanceled();
    }
    if (!added && !error.IsEmpty()) ddumpf("DownloadPVFile: %s", WideToUtf8(error.View()).c_str());
    progress->ShowWindow(SW_HIDE);
    // A package that came but could not be installed is said, with why.
    if (refused) AfxMessageBox(FormatResString(IDS_TEMPLATE_NOT_INSTALLED, error).GetString(), MB_OK);
    return added;
  }
  // Reached only when there is no package service: the dialog shown above is hidden and null is
  // returned.
  progress->ShowWindow(SW_HIDE);
  return added;
}
