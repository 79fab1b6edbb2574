#pragma once
// The texts of media items (report columns, information tip, format names)
// and the orders the report columns sort by.

#include <vector>

#include "host_sdk/core/types.h"
#include "library_frame/library_entity.h"

inline constexpr int kMediaReportColumns = 5;

// The format text: a video's codec, a photo's format, an audio file's sound format.
CString MediaFormatText(const MEDIAENTITY& entity);
// Text of a report column; the up-one-level item shows only its name.
CString MediaSubItemText(const MEDIAENTITY& entity, int column, bool upOneLevel);
// The information tip of an item (not the up-one-level item): path, name when
// the label is shortened, duration, format, shadow and stereo lines.
CString MediaInfoTip(const MEDIAENTITY& entity, const CString& label, bool shadowIndication);
// Widths of the report columns after a resize of the list to listWidth.
int MediaReportColumnWidth(int column, int listWidth);

// Comparators of the report columns 0 to 4: above 0 moves a behind b. The
// up-one-level item sorts first whatever the column and direction.
int CompareMediaItems(int column, const MEDIAENTITY& a, const MEDIAENTITY& b, bool ascending,
                      const ENTITY* upOneLevel = nullptr);
// The entity that would sort last among the pending ones (selection sort by
// the column, as the list orders them); null for none.
MEDIAENTITY* PickLastImportedOf(std::vector<MEDIAENTITY*> pending, int column, bool ascending);
