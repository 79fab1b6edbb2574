#pragma once
// What the panel asks of the template rooms beyond what every room answers;
// nothing (or the neutral value) for a null room or another room.

#include <vector>

#include "host_sdk/core/types.h"

class CVirtualRoom;

// FALSE for a room that is not a template room.
BOOL TemplateRoomIs(CVirtualRoom* room);
void TemplateRoomUploadSelected(CVirtualRoom* room);
void TemplateRoomSetPendingFolderTags(CVirtualRoom* room, const std::vector<CString>& folderKeys);
void TemplateRoomAddFolder(CVirtualRoom* room, const CString& folder);
// The list position of the first template whose name holds the text; -1 none.
int TemplateRoomFindByPath(CVirtualRoom* room, const CString& text);
// The category of downloaded templates; -1 for a room that is not a template room.
int TemplateRoomDownloadedCategory(CVirtualRoom* room);
void TitleRoomDeleteCustomTemplate(CVirtualRoom* room, int index);
