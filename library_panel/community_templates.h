#pragma once
// The community pages' links to installed templates and the download of a
// community template: sign-in, the package over the community client and
// its installation into the downloaded-templates root of its kind, both as
// background jobs while the GUI thread keeps handling messages, and the
// hand-over of the installed folder to the template room.

#include <atomic>
#include <functional>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/core/window.h"

class CGProgressDlg;
class CTessellor;
class CVirtualRoom;
class ENTITY;

// What the community templates need of the panel.
class ICommunityTemplatesHost {
 public:
  // The parent of the sign-in page and the layout it is drawn from.
  virtual CWnd& CommunityWindow() = 0;
  virtual CTessellor* CommunityLayout() = 0;
  // The room of an index (0 to 8, kRoomCurrent: the one shown); null before it is made.
  virtual CVirtualRoom* CommunityRoomAt(int index) = 0;
  // The panel's progress dialog; its Cancel stops a download or install.
  virtual CGProgressDlg* CommunityProgress() = 0;
  // A template room took a template: the filter combo lists it.
  virtual void CommunityTemplateAdded() = 0;

 protected:
  ~ICommunityTemplatesHost() = default;
};

class CCommunityTemplates {
 public:
  explicit CCommunityTemplates(ICommunityTemplatesHost& host) : m_host(host) {}
  CCommunityTemplates(const CCommunityTemplates&) = delete;
  CCommunityTemplates& operator=(const CCommunityTemplates&) = delete;

  // The host's operations of the same names.
  void SelectTemplateByKey(int kind, const CString& folder);
  ENTITY* DownloadPVFile(const CString& address, const CString& progressText);
  // The commands' road: a local package file, installed as a download is.
  void InstallTemplatePackageFile(const CString& path, int room);
  // Links the current community page's items to the installed templates.
  LRESULT LinkCommunityItems();
  // The folders of the current room's first selected item become the
  // folders of what a template room takes next.
  void CollectSelectedFolderKeys();

  // The template the last download installed; not owned.
  ENTITY* LastDownload() const { return m_pLastDownload; }
  void ForgetLastDownload() { m_pLastDownload = nullptr; }

 private:
  int CommunityContentType();
  void CommunityShowSignedIn(int index);
  BOOL IsTemplateRoom(int index);
  ENTITY* TemplateAddFolder(int index, const CString& folder);
  ENTITY* TemplateFindByKey(int index, const CString& key);
  // Runs work as a background job while the GUI thread keeps handling its
  // messages; the progress dialog's Cancel stops it. False when cancelled.
  bool WaitForJob(std::function<void(const std::atomic<bool>& cancel)> work);
  // Installs a package into the template room of its kind and hands that
  // room the template; the entity added (or the installed one of the
  // package's template key), or null (error says why).
  ENTITY* InstallPackage(const CString& package, int room, bool keepPackage, CString* error);
  // The template rooms a package offered from this room may go to.
  static std::vector<int> PackageRooms(int room);
  // The first template of that key in those rooms; null when there is none.
  ENTITY* InstalledTemplateOfKey(const std::vector<int>& rooms, const CString& key);
  // The template becomes the download's: the last download, and the link of
  // the community item selected on that page.
  void TakeDownload(ENTITY* entity, int page);

  ICommunityTemplatesHost& m_host;
  ENTITY* m_pLastDownload = nullptr;
  std::vector<CString> m_folderKeys;
  int m_bDownloadComplete = 0;
};
