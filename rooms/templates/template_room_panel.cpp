// The template rooms' answers to the panel's own calls.

#include "rooms/templates/template_room_panel.h"
#include "rooms/templates/text_room.h"
#include "rooms/templates/virtual_template_room.h"

// Each helper below forwards only when the dynamic cast matches. A null room or a room of another
// class does nothing, or returns the neutral value (FALSE or -1), so the panel can call these on
// whatever room is open.
void TemplateRoomUploadSelected(CVirtualRoom* room) {
  if (auto* templates = dynamic_cast<CVirtualTemplateRoom*>(room)) templates->UploadSelectedTemplate();
}

// The cast targets CTextRoom rather than CVirtualTemplateRoom, so only the title room deletes by
// index; object and particle rooms ignore the call.
void TitleRoomDeleteCustomTemplate(CVirtualRoom* room, int index) {
  if (auto* titles = dynamic_cast<CTextRoom*>(room)) titles->DeleteCustomTemplate(index);
}

BOOL TemplateRoomIs(CVirtualRoom* room) { return dynamic_cast<CVirtualTemplateRoom*>(room) ? TRUE : FALSE; }

void TemplateRoomSetPendingFolderTags(CVirtualRoom* room, const std::vector<CString>& folderKeys) {
  auto* templates = dynamic_cast<CVirtualTemplateRoom*>(room);
  if (!templates) return;
  // The room's setter takes a CStringArray, so the vector is copied into one key by key, in its
  // original order.
  CStringArray keys;
  for (const CString& key : folderKeys) keys.Add(key);
  templates->SetPendingFolderTags(keys);
}

void TemplateRoomAddFolder(CVirtualRoom* room, const CString& folder) {
  if (auto* templates = dynamic_cast<CVirtualTemplateRoom*>(room)) templates->AddTemplateFolder(folder);
}

int TemplateRoomFindByPath(CVirtualRoom* room, const CString& text) {
  auto* templates = dynamic_cast<CVirtualTemplateRoom*>(room);
  return templates ? templates->FindTemplateByPath(text) : -1;
}

int TemplateRoomDownloadedCategory(CVirtualRoom* room) {
  auto* templates = dynamic_cast<CVirtualTemplateRoom*>(room);
  return templates ? templates->GetDownloadedCategory() : -1;
}
