#pragma once
// CTitleTemplate: the host's list of title templates. Each template is a
// folder holding a template list file, the title's data files and a
// thumbnail picture. The list is read from the sub-folders of three roots, in
// this order, each root's folders by name:
//   preset      program folder + DEFAULT_PRESET_TITLE_TEMPLATE_FOLDER
//   custom      documents folder + DEFAULT_CUSTOM_TITLE_TEMPLATE
//   downloaded  parent of the common documents folder + DEFAULT_DOWNLOADED_TITLE_TEMPLATE
// A root that does not exist gives no templates; a folder whose list file is
// missing or refused is skipped.
//
// The list file is the localised one (GetMUITitleTemplateName) when the
// folder has it, else "TitleTemplate.xml": root element "TEMPLATE_MGR"
// (optional VERSION whose leading integer must not exceed 1), its first
// "TEMPLATE_LIST" child and that one's first "TEMPLATE" child; element and
// attribute names without regard to case, a repeated attribute counting with
// its last value. The attributes of that TEMPLATE element:
//   ALIAS              display name (the folder's name when missing or empty)
//   CATEGORY           category text
//   VERSION            "10.0" puts the template into the version group of " v10";
//                      a value without a '.' puts it into none
//   EXTRAGROUP         "TRUE" (any case) puts it into the extra group
//   _3DTYPE            any value but "3D-Like" (any case) marks a 3D template
//   ASPECTRATIO        exactly "16:9" marks a 16:9 template
//   TEMPLATEKEY, PARENTTEMPLATEKEY   identifiers; the parent key defaults to the key
//   THUMBNAME          thumbnail file in the folder; missing: "Thumb.jpg", then "Thumb.png"
//   TYPE               "custom" or "downloaded" (any case), read only for a
//                      folder outside the three roots; inside them the root tells
// Renaming a template rewrites ALIAS of that first TEMPLATE element, so the
// name read here is the one the user gave.
//
// Threads: InitAllTemplateList reads the roots on a thread of the list's own;
// every operation may be called from any thread meanwhile. The list only grows
// at its end while loading, so an index once handed out keeps naming the same
// template until DelTemplate removes it or one before it. The destructor stops
// the loading thread before the next folder and waits for it.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "host_sdk/core/types.h"

enum TITLE_TEMPLATE_TYPE {
  TITLE_TEMPLATE_PRESET = 1,
  TITLE_TEMPLATE_CUSTOM = 2,
  TITLE_TEMPLATE_DOWNLOADED = 3,
};

// One template as the list holds it; GetTemplateItem hands out copies.
struct TITLE_TEMPLATE_ITEM {
  int nType = TITLE_TEMPLATE_PRESET;
  CString strName;
  CString strCategory;
  CString strGroup;          // version group name, empty when none
  BOOL bExtraGroup = FALSE;  // member of the extra group (the title room names it)
  BOOL b3D = FALSE;
  BOOL b16x9 = FALSE;
  CString strTemplateKey;
  CString strParentTemplateKey;
  FILETIME ftCreated{};      // creation time of the list file
  CString strFilePath;       // full path of the list file; its folder is the template's
  CString strThumbPath;      // empty when the folder has no thumbnail
};

class CTitleTemplate {
 public:
  CTitleTemplate();
  ~CTitleTemplate();
  CTitleTemplate(const CTitleTemplate&) = delete;
  CTitleTemplate& operator=(const CTitleTemplate&) = delete;

  // Starts reading the three roots in the background; does nothing when a
  // read has started before. The roots are taken from the host folders as
  // they are now, and the downloaded root is created when missing.
  void InitAllTemplateList();
  // TRUE once every root has been read.
  BOOL IsTemplateListReady() const;
  // Called on the loading thread once the list is ready (the panel posts
  // itself a message from here). Set it before InitAllTemplateList.
  void SetReadyHandler(std::function<void()> handler);
  // Called on the loading thread before each folder of a root is read, with
  // the token the destructor stops the loader by: lets a test hold the
  // loader mid-load. Set it before InitAllTemplateList.
  using FolderHook = std::function<void(const std::filesystem::path& folder, std::stop_token stopping)>;
  void SetFolderHook(FolderHook hook);

  int GetTemplateCount() const;
  // FALSE for an index outside the list.
  BOOL GetTemplateItem(int index, TITLE_TEMPLATE_ITEM* item) const;
  // Index of the template whose folder this is ('/' or '\', with or without
  // the final separator); -1 when the list does not hold it.
  int GetTemplateIndex(const CString& folder) const;

  // Reads one template folder (a new download, a template just made) and
  // adds it at the end of the list; a folder the list already holds is read
  // again in its place. FALSE when the folder has no list file that reads;
  // an entry already listed is then left as it was.
  BOOL InitTemplateListByPath(const CString& folder);

  // Takes the template out of the list (later ones move up by one) and, for
  // a custom or downloaded template, deletes its folder from disk. Only a
  // folder inside the custom or downloaded root is deleted; a folder link is
  // removed as a link, and nothing is deleted through a linked folder above
  // it. FALSE for an index outside the list.
  BOOL DelTemplate(int index);

 private:
  struct Entry {
    TITLE_TEMPLATE_ITEM item;
    std::filesystem::path folder;  // normalised, no final separator
  };
  struct Roots {
    std::filesystem::path preset, custom, downloaded;
  };

  // With create, the documents folders and the downloaded root are made when missing.
  static Roots CurrentRoots(bool create);
  static std::unique_ptr<Entry> ReadFolder(const std::filesystem::path& folder, const Roots& roots,
                                           const CString& localisedListName);
  void LoadRoots(std::stop_token stopping, Roots roots, CString localisedListName);
  // Adds the entry unless its folder is listed already; TRUE when added.
  bool AddEntry(std::unique_ptr<Entry> entry);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Entry>> entries_;  // mutex_
  std::function<void()> onReady_;                // mutex_
  FolderHook folderHook_;                        // set before the loader starts
  bool started_ = false;                         // mutex_
  std::atomic<bool> ready_{false};
  std::jthread loader_;
};
