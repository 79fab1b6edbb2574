// The template rooms' answers to the panel's own calls (library_frame/room_calls.h).

#include "library_frame/room_calls.h"
#include "rooms/templates/text_room.h"
#include "rooms/templates/virtual_template_room.h"

void TemplateRoomUploadSelected(CVirtualRoom* room) {
  if (auto* templates = dynamic_cast<CVirtualTemplateRoom*>(room)) templates->UploadSelectedTemplate();
}

void TitleRoomDeleteCustomTemplate(CVirtualRoom* room, int index) {
  if (auto* titles = dynamic_cast<CTextRoom*>(room)) titles->DeleteCustomTemplate(index);
}
