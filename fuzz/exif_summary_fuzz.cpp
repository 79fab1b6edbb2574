// Camera information of photos: the input is the TIFF body of an EXIF block,
// put into a JPEG's APP1 segment. Whatever it holds, the summary has its
// seven lines in order, each its caption, a blank and a value on one line.
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/exif_summary.h"

QV_FUZZ_TARGET(exif_summary) {
  const std::string body = std::string("Exif\0\0", 6) + std::string(input.substr(0, 65000));
  std::string jpeg = "\xFF\xD8\xFF\xE1";
  jpeg.push_back(static_cast<char>((body.size() + 2) >> 8));
  jpeg.push_back(static_cast<char>((body.size() + 2) & 0xFF));
  jpeg += body;
  jpeg += "\xFF\xD9";
  const auto file = qv::fuzz::ScratchFile("photo.jpg");
  qv::fuzz::WriteBytes(file, jpeg);

  const std::wstring text = host_sdk::GetExifSummaryText(FromPath(file)).GetString();
  const UINT captions[] = {IDS_EXIF_CAMERA_MAKER,   IDS_EXIF_CAMERA_MODEL, IDS_EXIF_DATE_TAKEN, IDS_EXIF_DIMENSIONS,
                           IDS_EXIF_EXPOSURE_TIME, IDS_EXIF_F_NUMBER,     IDS_EXIF_FLASH};
  std::size_t at = 0;
  for (UINT caption : captions) {
    const std::wstring start = std::wstring(LoadResString(caption).GetString()) + L" ";
    QV_FUZZ_CHECK(text.compare(at, start.size(), start) == 0, "a line does not start with its caption");
    const std::size_t end = text.find(L"\r\n", at);
    QV_FUZZ_CHECK(end != std::wstring::npos, "a line has no end");
    const std::wstring value = text.substr(at + start.size(), end - at - start.size());
    QV_FUZZ_CHECK(value.find_first_of(L"\r\n") == std::wstring::npos, "a value spans lines");
    at = end + 2;
  }
  QV_FUZZ_CHECK(at == text.size(), "more than seven lines");
}
