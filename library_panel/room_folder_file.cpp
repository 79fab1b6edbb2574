// A room slot's folder file: the XML of the room's folders and of the items
// filed in them, and the saved membership applied to the room's items.

#include <algorithm>
#include <string_view>

#include "host_sdk/storage/xml.h"
#include "library_panel/library_panel.h"
#include "library_frame/library_strings.h"
#include "library_frame/room_base.h"

namespace {

// The record fields hold 259 characters and a terminator.
constexpr int kMaxFolderText = 259;

// Attribute names are matched by prefix, so a name such as NAME2 also counts as NAME.
bool StartsWith(const CString& text, const wchar_t* prefix) {
  return std::wstring_view(text.GetString()).starts_with(prefix);
}

// Zeroes all 260 characters and then copies at most 259, so the field always ends in a terminator,
// even for longer text.
void CopyFolderText(wchar_t (&field)[260], const CString& text) {
  const CString cut = text.Left(kMaxFolderText);
  std::fill(std::begin(field), std::end(field), L'\0');
  std::copy_n(cut.GetString(), cut.GetLength(), field);
}

}  // namespace

void LibraryRoomSlot::ReadFoldersNode(const XMLHelper& xml, const wchar_t* rootName) {
  const pugi::xml_node root = xml.SelectRootNode(rootName);
  if (!root) return;
  const pugi::xml_attribute version = root.first_attribute();
  // If the first attribute is not a VERSION whose first three characters equal
  // FOLDER_FILE_VERSION's, the whole root is ignored. OPEN, SELECTIDX and the folders then stay as
  // they were.
  if (!version || !StartsWith(XmlAttrName(version), L"VERSION") ||
      XmlAttrValue(version).Left(3) != CString(FOLDER_FILE_VERSION).Left(3))
    return;
  // A later matching attribute overwrites an earlier one, and _wtoi turns a non-numeric value into
  // 0.
  for (pugi::xml_attribute attribute : root.attributes()) {
    const CString name = XmlAttrName(attribute);
    if (StartsWith(name, L"OPEN"))
      OPEN = _wtoi(XmlAttrValue(attribute));
    else if (StartsWith(name, L"SELECTIDX"))
      SELECTIDX = _wtoi(XmlAttrValue(attribute));
  }
  for (pugi::xml_node child : root.children()) {
    // Only FOLDER elements make folders; comments, text and other elements are skipped.
    if (child.type() != pugi::node_element || XmlName(child).CompareNoCase(L"FOLDER") != 0) continue;
    CFolderData record;
    for (pugi::xml_attribute attribute : child.attributes()) {
      const CString name = XmlAttrName(attribute);
      if (StartsWith(name, L"NAME")) {
        CopyFolderText(record.m_szName, XmlAttrValue(attribute));
      } else if (StartsWith(name, L"KEY")) {
        CopyFolderText(record.m_szKey, XmlAttrValue(attribute));
        // A non-empty KEY marks the folder as a protected category folder.
        record.m_bProtected = record.m_szKey[0] != L'\0' ? 1 : 0;
      }
    }
    // Members are stored under the truncated name and key, so they match the folder as the slot
    // keeps it.
    ReadFolderEntities(child, record.m_szName, record.m_szKey);
    folders.push_back(record);
  }
}

void LibraryRoomSlot::ReadFolderEntities(pugi::xml_node folderNode, const CString& name, const CString& key) {
  // Without a room no members are kept, but ReadFoldersNode still adds the folder record.
  if (!room) return;
  auto entities = std::make_unique<LibraryFolderEntities>();
  entities->name = name;
  entities->key = key;
  for (pugi::xml_node child : folderNode.children()) {
    if (child.type() != pugi::node_element || XmlName(child).CompareNoCase(L"ENTITY") != 0) continue;
    for (pugi::xml_attribute attribute : child.attributes())
      if (StartsWith(XmlAttrName(attribute), L"KEY")) entities->itemKeys.push_back(XmlAttrValue(attribute));
  }
  // Each FOLDER gives one entry even when it has no ENTITY children. Two folders with the same
  // name give two separate entries.
  folderEntities.push_back(std::move(entities));
}

int LibraryRoomSlot::WriteXml(const CString& path) const {
  if (!room) return 0;
  XMLHelper xml;
  pugi::xml_node root = xml.CreateRootNode(L"FOLDERS");
  xml.BeginAttributes(root);
  xml.setAttribute(L"VERSION", CString(FOLDER_FILE_VERSION));
  xml.setAttribute(L"OPEN", OPEN);
  xml.setAttribute(L"SELECTIDX", SELECTIDX);
  xml.EndAttributes();
  for (const CFolderData& record : folders) {
    pugi::xml_node folder = xml.CreateNode(root, L"FOLDER");
    xml.BeginAttributes(folder);
    xml.setAttribute(L"NAME", CString(record.m_szName));
    xml.setAttribute(L"KEY", CString(record.m_szKey));
    xml.EndAttributes();
    // The rooms that keep folder members answer with their items' keys.
    CStringArray keys;
    // If the room returns no keys, the folder is written without ENTITY children.
    room->DeleteCategory(record.m_szName, &keys);
    for (const CString& key : keys) {
      pugi::xml_node entity = xml.CreateNode(folder, L"ENTITY");
      xml.BeginAttributes(entity);
      xml.setAttribute(L"KEY", key);
      xml.EndAttributes();
    }
  }
  // Returns 1 when the file is saved, and 0 when there is no room or the save fails.
  return xml.SaveFile(path) ? 1 : 0;
}

void LibraryRoomSlot::ApplyMembership() const {
  if (!room) return;
  const int count = room->GetItemCount(FALSE);
  for (int i = 0; i < count; ++i) {
    ENTITY* entity = nullptr;
    if (!room->GetEntity(i, &entity, FALSE) || !entity) continue;
    CString key;
    // Items without a key of their own (template packs) join no folder.
    if (!room->GetEntityKey(key, entity) || key.IsEmpty()) continue;
    // An item listed under two folders gets both folder names as folder keys.
    for (const auto& folder : folderEntities)
      if (std::find(folder->itemKeys.begin(), folder->itemKeys.end(), key) != folder->itemKeys.end())
        entity->AddFolderKey(folder->name);
  }
}
