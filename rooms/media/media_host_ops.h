#pragma once
// Pieces of the media room's operations for the host: matching media names
// and moving frame counts to a new project rate.

#include "host_sdk/core/types.h"
#include "library_frame/library_entity.h"

// Whether the stored media name names the file asked for: the decoded paths
// are equal without regard to case and, when the name asked for carries a
// program or segment index, the indices are equal too. A name without an
// index matches every program and segment of its file.
bool MediaNameMatches(const CString& stored, const CString& name);

// After a change of the project rate: a file spans its whole length again at
// the new rate; its scenes' marks move from the rate they were made in.
void ConvertMediaEntityFrames(MEDIAENTITY& media, double marksRate, double rate);
