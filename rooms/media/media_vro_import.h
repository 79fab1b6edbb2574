#pragma once
// DVD-VR recordings (".VRO") in the media room: one item per segment (a
// stretch recorded in one go), each a video whose in and out points are its
// place on the file's timeline, as the media engine lays the segments out.

#include <cstdint>
#include <memory>

#include "host_sdk/core/types.h"
#include "host_sdk/media/program_stream_scan.h"
#include "library_frame/library_entity.h"
#include "rooms/media/media_import.h"

class IMediaObject;

// Whether an item is of a DVD-VR file (format 6 or 7).
bool IsDvdVrEntity(const MEDIAENTITY& entity);

// Gives a video of a recording the length, in and out points, picture and
// duration of one segment; base is added to the segment's place.
void ApplyVroSegment(VIDEOENTITY& video, const VRO_CACHE_INFO& info, std::int64_t baseFrame);

// The file's entity from the engine (the source's media name carries the
// segment index), then the segment's part; null when the engine cannot read
// it or refuses it (reason as BuildMediaEntity gives it).
std::unique_ptr<MEDIAENTITY> BuildVroSegmentEntity(IMediaObject& engine, const MediaEntitySource& source,
                                                   const VRO_CACHE_INFO& info, std::int64_t baseFrame, UINT* reason);

// The segments of a recording (all, or the one the name carries), each
// named with the display name, later ones with " (n)" when the name carries
// no index. FALSE when the file is no recording whose segments the engine
// reads, or the index is out of range; TRUE otherwise, also when every
// segment was there already.
BOOL ImportDvdVrSegments(IMediaImportTarget& target, IMediaObject& engine, const CString& mediaName,
                         const CString& displayName, BOOL withScenes);
