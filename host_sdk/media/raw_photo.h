#pragma once
// Camera raw pictures turned into JPEG files, through LibRaw where the build
// has it.

#include <functional>
#include <memory>

#include "host_sdk/core/types.h"

namespace host_sdk {

// How a conversion ended.
enum class RawExport {
  kWritten,
  kNotRaw,      // the file is no raw picture the decoder knows
  kDamaged,     // a raw picture whose data cannot be decoded
  kNotWritten,  // the JPEG could not be written
};

class IRawPhotoConverter {
 public:
  virtual ~IRawPhotoConverter() = default;
  // Writes the raw picture as a JPEG (under a temporary name, renamed when
  // complete); halfSize decodes at half the resolution.
  virtual RawExport ExportImage(const CString& rawPath, const CString& jpegPath, BOOL halfSize) = 0;
};

// Null when the build has no raw decoder.
std::unique_ptr<IRawPhotoConverter> CreateRawPhotoConverter();

// Bytes free to the caller on the file system holding the folder; FALSE when
// that cannot be told.
using FreeSpaceQuery = std::function<BOOL(const CString& folder, ULONGLONG* freeBytes)>;
// What a conversion asks before it writes into a folder: the file system's
// own answer (GetDiskFreeSpaceExW) unless a query is set (tests stand for a
// full disk so); null puts the file system's back. Any thread.
void SetFreeSpaceQuery(FreeSpaceQuery query);
BOOL QueryFreeSpace(const CString& folder, ULONGLONG* freeBytes);

}  // namespace host_sdk
