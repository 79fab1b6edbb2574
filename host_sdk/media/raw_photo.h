#pragma once
// Camera raw pictures turned into JPEG files, through LibRaw where the build
// has it.

#include <memory>

#include "host_sdk/core/types.h"

namespace host_sdk {

class IRawPhotoConverter {
 public:
  virtual ~IRawPhotoConverter() = default;
  // Writes the raw picture as a JPEG (under a temporary name, renamed when
  // complete); halfSize decodes at half the resolution. FALSE when the raw
  // picture cannot be read or the JPEG cannot be written.
  virtual BOOL ExportImage(const CString& rawPath, const CString& jpegPath, BOOL halfSize) = 0;
};

// Null when the build has no raw decoder.
std::unique_ptr<IRawPhotoConverter> CreateRawPhotoConverter();

}  // namespace host_sdk
