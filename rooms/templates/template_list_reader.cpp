/*
 * Finds the template folders of the particle or picture-in-picture room and turns each folder's
 * list file into a PIPOBJECT_ENTITY. LoadTemplateFile parses the XML root, ReadTemplateManager
 * checks the format version and picks the first TEMPLATE, ReadTemplateElement gathers attributes
 * and checks the room kind, script and object, and FillTemplateEntity resolves the thumbnail and
 * copies the values over. NextSubFolder keeps a directory iterator between calls, so a walk must
 * run to its end, or be closed with CloseFind, before another pattern is used. The reader also
 * loads the category and alias translations and renames a template by rewriting the ALIAS of its
 * list file.
 */
#include "rooms/templates/template_list_reader.h"

#include <cwctype>
#include <system_error>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/media/content_pack.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/storage/languages.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/storage/xml.h"

namespace fs = std::filesystem;

namespace {

// The version the list format has now; a list file of a newer one is refused.
constexpr int kListFormatVersion = 1;

// Attribute and element names match without regard to case, so "Alias" and "ALIAS" are read alike.
bool NameIs(const CString& name, const wchar_t* wanted) { return name.CompareNoCase(wanted) == 0; }

// Turns backslashes into forward slashes and appends one '/' unless the text is empty, so "C:\T"
// becomes "C:/T/" and an empty folder stays empty.
CString WithSlash(CString folder) {
  folder.Replace(L'\\', L'/');
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'/') folder += L'/';
  return folder;
}

// The folder of a path, ending with '/'.
CString FolderOf(CString path) {
  // With no slash the path has no folder and the result is empty; "a/b/c.xml" gives "a/b/".
  path.Replace(L'\\', L'/');
  const int slash = path.ReverseFind(L'/');
  return slash < 0 ? CString() : path.Left(slash + 1);
}

// The decimal digits a text starts with, as a number (0 without any).
long long LeadingInteger(const CString& text) {
  // The loop stops at the first non-digit: "12.3" gives 12, and "v2" gives 0.
  long long value = 0;
  for (int i = 0; i < text.GetLength() && std::iswdigit(static_cast<wint_t>(text[i])); ++i) {
    value = value * 10 + (text[i] - L'0');
    if (value > 1'000'000'000) break;  // far past any version
  }
  return value;
}

// The one template of a list file, for the reader and the rename alike: the
// first TEMPLATE of the TEMPLATE_LISTs in document order.
pugi::xml_node FirstTemplate(pugi::xml_node root) {
  // Lists that hold no TEMPLATE are skipped, so the template may come from a later TEMPLATE_LIST;
  // non-element nodes such as comments are ignored.
  for (pugi::xml_node list : root.children()) {
    if (list.type() != pugi::node_element || !NameIs(XmlName(list), L"TEMPLATE_LIST")) continue;
    for (pugi::xml_node child : list.children())
      if (child.type() == pugi::node_element && NameIs(XmlName(child), L"TEMPLATE")) return child;
  }
  // A null node tells callers there is no template.
  return {};
}

void CopyKey(wchar_t (&target)[kTemplateKeyLength], const CString& key) {
  // Keys longer than kTemplateKeyLength - 1 characters are cut, and the buffer always ends with a
  // zero.
  const int length = std::min(key.GetLength(), kTemplateKeyLength - 1);
  for (int i = 0; i < length; ++i) target[i] = key[i];
  target[length] = 0;
}

}  // namespace

// What one TEMPLATE element says, with the defaults of missing attributes.
struct CTemplateListReader::ElementValues {
  CString fileName;
  CString scriptName;
  CString thumbName;
  int templateType = 0;
  CString version;
  CString type3D;
  int pipType = 2;
  int thumbnailPercent = 0;
  CString category;
  BOOL wide = FALSE;
  CString alias;
  CString templateKey;
  CString parentTemplateKey;
  // Each field keeps its default when its attribute is absent; keepAspectRatio alone starts TRUE,
  // so only an explicit value other than "TRUE" turns it off.
  BOOL keepAspectRatio = TRUE;
  BOOL fadeIn = FALSE;
  BOOL fadeOut = FALSE;
  std::int64_t durationFrames = 0;
  // Filled by the checks after the attributes.
  CString scriptPath;
  CString objectPath;
};

CTemplateListReader::CTemplateListReader(int roomKind) : m_nRoomKind(roomKind) {}

// Releases any directory walk that NextSubFolder left open.
CTemplateListReader::~CTemplateListReader() { CloseFind(); }

// ---------------------------------------------------------------------------
// Folders

void CTemplateListReader::CollectTemplateFolders(CStringArray& folders) const {
  // Any kind other than the picture-in-picture one gets the particle folders.
  const bool objects = m_nRoomKind == kPiPObjectRoomKind;
  // The order is the install's preset folder, then the custom folders under Documents (plus
  // strokes for objects), then the download folders, then the content-pack folders.
  folders.Add(WAGetModulePath() +
              (objects ? DEFAULT_PRESET_PINP_TEMPLATE_FOLDER : DEFAULT_PRESET_PARTICLE_TEMPLATE_FOLDER));
  const CString documents = WAGetDocumentsPath(TRUE);
  if (!documents.IsEmpty()) {
    const CString base = WithSlash(documents);
    folders.Add(base + (objects ? DEFAULT_CUSTOM_PINP_TEMPLATE : DEFAULT_CUSTOM_PARTICLE_TEMPLATE));
    folders.Add(base + (objects ? QNV9_CUSTOM_PINP_TEMPLATE : QNV9_CUSTOM_PARTICLE_TEMPLATE));
    if (objects) folders.Add(base + DEFAULT_CUSTOM_STROKE_TEMPLATE);
  }
  const CString downloads = WAGetDownloadedTemplateBase(TRUE);
  if (!downloads.IsEmpty()) {
    const CString base = WithSlash(downloads);
    auto addDownloadFolder = [&folders, &base](const wchar_t* name) {
      const CString folder = base + name;
      // Download folders are created when absent, so they are listed even before anything was
      // downloaded; a failed creation still adds the path.
      if (!PathIsDirectory(folder)) CreateDir(folder);
      folders.Add(folder);
    };
    if (objects) {
      for (const wchar_t* name : {DEFAULT_DOWNLOADED_PINP1_TEMPLATE, DEFAULT_DOWNLOADED_PINP2_TEMPLATE,
                                  DEFAULT_DOWNLOADED_PINP3_TEMPLATE, DEFAULT_DOWNLOADED_PINP5_TEMPLATE})
        addDownloadFolder(name);
    } else {
      addDownloadFolder(DEFAULT_DOWNLOADED_PINP4_TEMPLATE);
    }
  }
  // Content-pack folders get a trailing '/', like the custom and download ones.
  if (CContentPackHelper::IsContentPackExist())
    for (const CString& folder :
         CContentPackHelper::GetContentPath(objects ? L"PiPObject" : L"ParticleObject"))
      folders.Add(WithSlash(folder));
}

int CTemplateListReader::CountSubFolders(const CString& folder) {
  // An unreadable or missing folder counts as having no subfolders instead of failing.
  std::error_code ec;
  fs::directory_iterator it(ToPath(folder), ec);
  if (ec) return 0;
  int count = 0;
  // An error while stepping stops the count and returns what was counted so far; entries whose
  // type cannot be read are not counted.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (it->is_directory(ec)) ++count;
  }
  return count;
}

CString CTemplateListReader::NextSubFolder(const CString& pattern) {
  // The first call opens the walk and later calls continue it until it runs out, so the pattern is
  // only read while no walk is open.
  if (!m_pFind) {
    CString folder = pattern;
    folder.Replace(L'\\', L'/');
    if (folder.GetLength() >= 2 && folder.Right(2) == L"/*") folder = folder.Left(folder.GetLength() - 1);
    std::error_code ec;
    auto find = std::make_unique<fs::directory_iterator>(ToPath(folder), ec);
    if (ec) return CString();
    m_pFind = std::move(find);
  }
  std::error_code ec;
  for (auto& it = *m_pFind; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (!it->is_directory(ec)) continue;
    const CString found = WithSlash(FromPath(it->path()));
    // Steps past the found folder before returning, so the next call starts at the entry after it.
    it.increment(ec);
    // If that step fails, the iterator is set to the end, so the next call closes the walk and
    // returns empty.
    if (ec) m_pFind->operator=(fs::directory_iterator());
    return found;
  }
  // At the end the walk is closed and an empty string is returned, so the next call opens a new
  // walk.
  CloseFind();
  return CString();
}

void CTemplateListReader::CloseFind() { m_pFind.reset(); }

// ---------------------------------------------------------------------------
// List files

CString CTemplateListReader::JoinInsideFolder(const CString& folder, const CString& name) {
  // Names that could leave the folder are refused: empty names, names rooted at '/', and names
  // with a drive letter such as "C:x.xml".
  CString relative = name;
  relative.Replace(L'\\', L'/');
  if (relative.IsEmpty() || relative[0] == L'/') return CString();
  if (relative.GetLength() >= 2 && relative[1] == L':') return CString();
  // Any ".." part, as in "a/../b", refuses the name.
  int position = 0;
  for (CString part = relative.Tokenize(L"/", position); position >= 0;
       part = relative.Tokenize(L"/", position))
    if (part == L"..") return CString();
  const CString joined = WithSlash(folder) + relative;
  // A joined path longer than kMaxTemplatePath is refused with the same empty result as the other
  // rejections.
  if (joined.GetLength() > kMaxTemplatePath) return CString();
  return joined;
}

PIPOBJECT_ENTITY* CTemplateListReader::LoadTemplateFile(const CString& path) {
  XMLHelper xml;
  // A file that does not parse, or whose root is not TEMPLATE_MGR, gives null.
  if (!xml.LoadFile(path)) return nullptr;
  pugi::xml_node root = xml.SelectRootNode(L"TEMPLATE_MGR");
  if (!root) return nullptr;
  const CString folder = FolderOf(path);
  // The unique_ptr frees the entity on every failed read; only success hands the raw pointer, and
  // its ownership, to the caller.
  auto entity = std::make_unique<PIPOBJECT_ENTITY>();
  entity->m_nRoomKind = ROOM_KIND_TEMPLATE_OBJECT;
  // The list file's own creation time is stored as the entity's.
  GetFileCreateTime(path, &entity->m_ftCreated);
  if (ReadTemplateManager(folder, root, entity.get()) != S_OK) return nullptr;
  return entity.release();
}

HRESULT CTemplateListReader::ReadTemplateManager(const CString& folder, pugi::xml_node root,
                                                 PIPOBJECT_ENTITY* entity) {
  // A VERSION whose leading number is above kListFormatVersion refuses the file: "1.5" reads as 1
  // and passes, and "2" is refused.
  for (pugi::xml_attribute attribute : root.attributes())
    if (NameIs(XmlAttrName(attribute), L"VERSION") &&
        LeadingInteger(XmlAttrValue(attribute)) > kListFormatVersion)
      return E_FAIL;
  // A list without a template gives no entity; a list with more gives its first.
  const pugi::xml_node element = FirstTemplate(root);
  if (!element) return E_FAIL;
  return ReadTemplateElement(folder, element, entity);
}

HRESULT CTemplateListReader::ReadTemplateList(const CString& folder, pugi::xml_node list,
                                              PIPOBJECT_ENTITY* entity) {
  // Reads only the first TEMPLATE of the given list and fails on a list without one.
  for (pugi::xml_node child : list.children())
    if (child.type() == pugi::node_element && NameIs(XmlName(child), L"TEMPLATE"))
      return ReadTemplateElement(folder, child, entity);
  return E_FAIL;
}

HRESULT CTemplateListReader::ReadTemplateElement(const CString& folder, pugi::xml_node element,
                                                 PIPOBJECT_ENTITY* entity) {
  if (!entity) return E_FAIL;
  ElementValues v;
  for (pugi::xml_attribute attribute : element.attributes()) {
    const CString name = XmlAttrName(attribute);
    const CString value = XmlAttrValue(attribute);
    if (NameIs(name, L"FILENAME")) {
      v.fileName = value;
    } else if (NameIs(name, L"SCRIPTNAME")) {
      v.scriptName = value;
    } else if (NameIs(name, L"THUMBNAME")) {
      v.thumbName = value;
    } else if (NameIs(name, L"TYPE")) {
      // "custom" gives 1, "downloaded" gives 2, and any other or missing value gives 0.
      v.templateType = NameIs(value, L"custom") ? 1 : NameIs(value, L"downloaded") ? 2 : 0;
    } else if (NameIs(name, L"VERSION")) {
      v.version = value;
    } else if (NameIs(name, L"_3DTYPE")) {
      v.type3D = value;
    } else if (NameIs(name, L"PIPTYPE")) {
      // _wtoi gives 0 for text that is not a number.
      v.pipType = _wtoi(value);
    } else if (NameIs(name, L"THUMBNAIL_PERCENT")) {
      v.thumbnailPercent = _wtoi(value);
    } else if (NameIs(name, L"CATEGORY")) {
      // Categories are cut to kMaxCategoryLength characters.
      v.category = value.Left(kMaxCategoryLength);
    } else if (NameIs(name, L"ASPECTRATIO")) {
      // Only the exact text "16:9" marks the template wide; "16 : 9" does not.
      v.wide = value == L"16:9";
    } else if (NameIs(name, L"ALIAS")) {
      v.alias = value;
    } else if (NameIs(name, L"TEMPLATEKEY")) {
      v.templateKey = value;
    } else if (NameIs(name, L"PARENTTEMPLATEKEY")) {
      v.parentTemplateKey = value;
    } else if (NameIs(name, L"KEEPASPECTRATIO")) {
      // Only "TRUE", in any case, counts as true; "1" or "yes" read as false and turn
      // keep-aspect-ratio off.
      v.keepAspectRatio = NameIs(value, L"TRUE");
    } else if (NameIs(name, L"FADEIN")) {
      v.fadeIn = NameIs(value, L"TRUE");
    } else if (NameIs(name, L"FADEOUT")) {
      v.fadeOut = NameIs(value, L"TRUE");
    } else if (NameIs(name, L"DURATION")) {
      v.durationFrames = CNSTimeToFrameNumEX(_wtoi64(value));
    }
  }

  // A template is taken only by its own room: a particle template read by the picture-in-picture
  // reader fails, and so does any other type read by the particle reader.
  const bool particle = v.pipType == kParticlePipType;
  if (particle != (m_nRoomKind == kParticleRoomKind)) return E_FAIL;
  // A template without its own parent key is its own parent.
  if (v.parentTemplateKey.IsEmpty()) v.parentTemplateKey = v.templateKey;

  // The script must be there; the object falls back to the folder's "Thumb.jpg".
  v.scriptPath = JoinInsideFolder(folder, v.scriptName);
  // The script must resolve inside the folder and exist; otherwise the whole template is dropped.
  if (v.scriptPath.IsEmpty() || !PathFileExists(v.scriptPath)) return E_FAIL;
  v.objectPath = JoinInsideFolder(folder, v.fileName);
  if (v.objectPath.IsEmpty()) return E_FAIL;
  // For example, a FILENAME of "obj/a.png" that is missing under "F/" tries "F/obj/Thumb.jpg", and
  // the template fails if that is missing too.
  if (!PathFileExists(v.objectPath)) {
    v.objectPath = FolderOf(v.objectPath) + L"Thumb.jpg";
    if (!PathFileExists(v.objectPath)) return E_FAIL;
  }
  // A particle without a positive duration takes the default duration from the settings.
  if (particle && v.durationFrames <= 0) v.durationFrames = GetDefaultSetting()->GetDefaultDurationFrames();
  return FillTemplateEntity(folder, v, entity);
}

HRESULT CTemplateListReader::FillTemplateEntity(const CString&, const ElementValues& v,
                                                PIPOBJECT_ENTITY* entity) {
  // The thumbnail is looked up beside the object file, which may lie below the list's folder when
  // FILENAME names a subfolder.
  const CString objectFolder = FolderOf(v.objectPath);
  CString thumbnail;
  // A THUMBNAME that leaves the folder fails the template; a named or default thumbnail that does
  // not exist falls back to "Thumb.png" beside the object, and without that the template fails.
  if (!v.thumbName.IsEmpty()) {
    thumbnail = JoinInsideFolder(objectFolder, v.thumbName);
    if (thumbnail.IsEmpty()) return E_FAIL;
  } else {
    thumbnail = objectFolder + L"Thumb.jpg";
  }
  if (!PathFileExists(thumbnail)) {
    thumbnail = objectFolder + L"Thumb.png";
    if (!PathFileExists(thumbnail)) return E_FAIL;
  }

  entity->m_nRoomKind = ROOM_KIND_TEMPLATE_OBJECT;
  // Particle and drawing PIP types get their own edit kinds; every other PIP type is a plain
  // picture-in-picture object.
  entity->SetType(v.pipType == kParticlePipType  ? EDIT_OBJECT_PIP_KIND4
                  : v.pipType == kDrawingPipType ? EDIT_OBJECT_PIP_KIND10
                                                 : EDIT_OBJECT_PIP);
  // The alias is cut so that it and a terminating zero fit the name buffer.
  CopyEditObjectName(entity->m_szName, v.alias.Left(kEditObjectNameLength - 1));
  entity->m_strCategory = v.category;
  entity->m_nTemplateType = v.templateType;
  entity->m_b16x9 = v.wide;
  // Empty keys leave the entity's key buffers as they were.
  if (!v.templateKey.IsEmpty()) CopyKey(entity->m_szTemplateKey, v.templateKey);
  if (!v.parentTemplateKey.IsEmpty()) CopyKey(entity->m_szParentTemplateKey, v.parentTemplateKey);
  // A version with a dot adds a group from the part before the dot: "3.1" gives " v3". A version
  // without a dot, or one starting with a dot, adds none.
  const int dot = v.version.Find(L'.');
  if (dot > 0) entity->AddFolderKey(AppendVerNumberToGroupName(L" v" + v.version.Left(dot)));
  // Any 3D type other than "3D-Like", in any case, files the template under the 3D category and
  // marks it 3D.
  if (!v.type3D.IsEmpty() && !NameIs(v.type3D, L"3D-Like")) {
    entity->AddFolderKey(LoadResString(IDS_CATEGORY_3D));
    entity->m_b3D = 1;
  }
  entity->m_strScriptPath = v.scriptPath;
  entity->m_bKeepAspectRatio = v.keepAspectRatio;
  entity->m_llDurationFrames = v.durationFrames;
  // THUMBNAIL_PERCENT becomes a fraction: 50 gives 0.5.
  entity->m_fThumbnailPercent = static_cast<float>(v.thumbnailPercent / 100.0);
  entity->m_bFadeIn = v.fadeIn;
  entity->m_bFadeOut = v.fadeOut;
  entity->m_nPipType = v.pipType;
  entity->m_strThumbPath = thumbnail;
  entity->m_strObjectPath = v.objectPath;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Translations and renaming

BOOL CTemplateListReader::LoadLanguageMaps(std::map<CString, CString>& map) {
  // The translation file is looked for beside the current language resource; with no resource, no
  // file or a parse failure, FALSE is returned and the map is left untouched.
  const CString resourceFile = GetMUICurRCPath();
  if (resourceFile.IsEmpty()) return FALSE;
  const CString path = FolderOf(resourceFile) + kTranslationFile;
  if (!PathFileExists(path)) return FALSE;
  XMLHelper xml;
  if (!xml.LoadFile(path)) return FALSE;
  // Categories and aliases share one map, so an alias entry replaces a category entry with the
  // same source text.
  ReadLanguageMap(xml, L"Language/CATEGORY", map);
  ReadLanguageMap(xml, L"Language/ALIAS", map);
  return TRUE;
}

void CTemplateListReader::ReadLanguageMap(const XMLHelper& document, const CString& xpath,
                                          std::map<CString, CString>& map) {
  pugi::xml_node node = document.SelectNodeFromXPath(xpath);
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element || !NameIs(XmlName(child), L"L")) continue;
    CString from;
    CString to;
    for (pugi::xml_attribute attribute : child.attributes()) {
      const CString name = XmlAttrName(attribute);
      // Attributes are matched by prefix, so "from" and "to" may carry suffixes; when several
      // match, the last one wins.
      if (name.Left(4) == L"from")
        from = XmlAttrValue(attribute);
      else if (name.Left(2) == L"to")
        to = XmlAttrValue(attribute);
    }
    // An entry without a from-text is skipped, a later entry with the same from-text replaces an
    // earlier one, and an empty to-text is still stored.
    if (!from.IsEmpty()) map[from] = to;
  }
}

// The entity's folder is the one holding its script, ending with '/'; a null entity gives an empty
// string.
CString CTemplateListReader::GetEntityFolder(const PIPOBJECT_ENTITY* entity) {
  return entity ? FolderOf(entity->m_strScriptPath) : CString();
}

BOOL CTemplateListReader::RenameTemplate(const CString& folder, const CString& newName) {
  // Only the kRenamedListFile in the folder is rewritten; a missing or unreadable file, or one
  // without a template, returns FALSE.
  const CString path = WithSlash(folder) + kRenamedListFile;
  if (!PathFileExists(path)) return FALSE;
  XMLHelper xml;
  if (!xml.LoadFile(path)) return FALSE;
  pugi::xml_node element = FirstTemplate(xml.SelectRootNode(L"TEMPLATE_MGR"));
  if (!element) return FALSE;
  // The new name is converted to UTF-8 before it is stored in the XML.
  const std::string value = WideToUtf8(newName.View());
  // The reader takes ALIAS in any case; a template without one gets it, so
  // the new name is the one read next time.
  bool named = false;
  for (pugi::xml_attribute attribute : element.attributes()) {
    const CString name = XmlAttrName(attribute);
    const bool read = NameIs(name, L"ALIAS");
    // An attribute named ALIAS in any case, and any attribute whose name starts with upper-case
    // "ALIAS", takes the new name.
    if (read || name.Left(5) == L"ALIAS") attribute.set_value(value.c_str());
    named = named || read;
  }
  if (!named) element.append_attribute("ALIAS").set_value(value.c_str());
  // The result is whatever saving the file returns.
  return xml.SaveFile(path);
}
