#pragma once
// What the panel asks of the community pages beyond what every room answers.

class CVirtualRoom;

// 0 picture-in-picture objects, 3 particles; -1 for another room.
int CommunityRoomContentType(CVirtualRoom* room);
