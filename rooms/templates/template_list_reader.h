#pragma once
// CTemplateListReader: finds and reads the template packages of the
// picture-in-picture object room and the particle room. A package is a folder
// holding a template list file (XML, root "TEMPLATE_MGR"), the files the list
// names and a thumbnail. One list file gives at most one PIPOBJECT_ENTITY: that
// of its first TEMPLATE element (the one a rename changes too); a list without
// one gives none.
//
// The files a list names (FILENAME, SCRIPTNAME, THUMBNAME) are taken only
// from inside the list file's folder: '\' counts as '/', and absolute names,
// ".." parts and joined paths above kMaxTemplatePath characters refuse the
// template, so a downloaded package cannot point the rooms (or a later
// deletion of its folder) anywhere else.
//
// Threads: a reader is used by one thread at a time (its room's loader); it
// keeps no shared state besides its own folder enumeration.

#include <filesystem>
#include <map>
#include <memory>

#include <pugixml.hpp>

#include "host_sdk/core/types.h"
#include "library_frame/library_entity.h"
#include "library_frame/library_observers.h"

class XMLHelper;

class CTemplateListReader {
 public:
  static constexpr int kPiPObjectRoomKind = 5;
  static constexpr int kParticleRoomKind = 8;
  // The PIPTYPE of particle templates; every other type is a picture-in-picture object.
  static constexpr int kParticlePipType = 4;
  static constexpr int kDrawingPipType = 10;
  static constexpr int kMaxTemplatePath = 259;
  static constexpr int kMaxCategoryLength = 259;
  static constexpr wchar_t kTranslationFile[] = L"PiPObject.xml";
  static constexpr wchar_t kRenamedListFile[] = L"TitleTemplate.xml";

  explicit CTemplateListReader(int roomKind);
  ~CTemplateListReader();
  CTemplateListReader(const CTemplateListReader&) = delete;
  CTemplateListReader& operator=(const CTemplateListReader&) = delete;

  int GetRoomKind() const { return m_nRoomKind; }

  // Appends the template root folders of the room kind: preset, custom (this
  // and the previous host version), strokes (objects only), the download
  // folders (created when missing) and the content packs. Each ends with '/'.
  void CollectTemplateFolders(CStringArray& folders) const;
  // Sub-folders of the folder ("." and ".." not counted); 0 when it cannot be listed.
  static int CountSubFolders(const CString& folder);
  // pattern: folder + "/*" (or "\*"). The next sub-folder as a full path
  // ending with '/', or empty when none is left; the first call opens the
  // enumeration and the empty answer closes it.
  CString NextSubFolder(const CString& pattern);
  void CloseFind();

  // The entity of one list file, or null when the file is refused. The caller owns it.
  PIPOBJECT_ENTITY* LoadTemplateFile(const CString& path);
  // 0 on success, E_FAIL at the first failure. folder ends with '/'.
  HRESULT ReadTemplateManager(const CString& folder, pugi::xml_node root, PIPOBJECT_ENTITY* entity);
  HRESULT ReadTemplateList(const CString& folder, pugi::xml_node list, PIPOBJECT_ENTITY* entity);
  HRESULT ReadTemplateElement(const CString& folder, pugi::xml_node element, PIPOBJECT_ENTITY* entity);

  // Reads "PiPObject.xml" beside the current language's resource file into
  // map (category and name translations, "from" -> "to"). FALSE when the
  // file does not exist; the map is then left as it was.
  static BOOL LoadLanguageMaps(std::map<CString, CString>& map);
  static void ReadLanguageMap(const XMLHelper& document, const CString& xpath,
                              std::map<CString, CString>& map);

  // The folder of the entity's script (its template folder) ending with '/'; empty for null.
  static CString GetEntityFolder(const PIPOBJECT_ENTITY* entity);

  // Sets the ALIAS attributes (ALIAS in any case, and those whose name begins
  // with "ALIAS"; ALIAS is added when there is none) of the template the
  // reader reads (the first TEMPLATE_MGR/TEMPLATE_LIST/TEMPLATE element, names
  // in any case) of folder + "TitleTemplate.xml" to the name and saves the file in
  // place. FALSE when the file is missing, unreadable or has no such element.
  static BOOL RenameTemplate(const CString& folder, const CString& newName);

  // The joined path of a file named inside folder, or empty when the name is
  // empty or leaves the folder (absolute, drive, "..", too long).
  static CString JoinInsideFolder(const CString& folder, const CString& name);

 private:
  struct ElementValues;
  HRESULT FillTemplateEntity(const CString& folder, const ElementValues& values, PIPOBJECT_ENTITY* entity);

  int m_nRoomKind;
  std::unique_ptr<std::filesystem::directory_iterator> m_pFind;
};
