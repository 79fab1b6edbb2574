#pragma once
// The camera information of a photo for the file properties dialog, read from
// its EXIF block with libexif.

#include "host_sdk/core/types.h"

namespace host_sdk {

// Seven lines "caption value\r\n": maker, model, date taken, dimensions,
// exposure time, F-number and flash. A value that cannot be read stays empty;
// the line is written all the same.
CString GetExifSummaryText(const CString& path);
// Words for the EXIF flash value (fired or not, and the mode).
CString GetExifFlashMode(unsigned value);

}  // namespace host_sdk
