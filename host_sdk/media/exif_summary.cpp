/*
 * Builds a text summary of a photo's camera data from its EXIF block. It loads the raw entries
 * with libexif without any fix-up, looks up each tag in every IFD, and reads values defensively as
 * text, unsigned integers or rationals. Each value missing or of an unexpected format gives an
 * empty field. The line for it is still written, so the output always has the same seven lines in
 * the same order.
 */
#include "host_sdk/media/exif_summary.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <libexif/exif-utils.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"

namespace host_sdk {

namespace {

// Find searches every IFD, so these tags are found whichever IFD the file stores them in.
constexpr ExifTag kMake = static_cast<ExifTag>(271);
constexpr ExifTag kModel = static_cast<ExifTag>(272);
constexpr ExifTag kDateTaken = static_cast<ExifTag>(36867);
constexpr ExifTag kPixelWidth = static_cast<ExifTag>(40962);
constexpr ExifTag kPixelHeight = static_cast<ExifTag>(40963);
constexpr ExifTag kExposureTime = static_cast<ExifTag>(33434);
constexpr ExifTag kFNumber = static_cast<ExifTag>(33437);
constexpr ExifTag kFlash = static_cast<ExifTag>(37385);

// Deleters that let unique_ptr release libexif's reference-counted objects on every return path.
struct ExifDataFreer {
  void operator()(ExifData* d) const { exif_data_unref(d); }
};
struct ExifLoaderFreer {
  void operator()(ExifLoader* l) const { exif_loader_unref(l); }
};

// Loaded as stored: libexif's data fixing would invent or
// rewrite entries that the file does not hold.
std::unique_ptr<ExifData, ExifDataFreer> Load(const CString& path) {
  std::unique_ptr<ExifLoader, ExifLoaderFreer> loader(exif_loader_new());
  if (!loader) return nullptr;
  // The write result is not checked; a file that cannot be read or holds no EXIF shows up as an
  // empty buffer below.
  exif_loader_write_file(loader.get(), WideToUtf8(std::wstring_view(path.GetString())).c_str());
  const unsigned char* buffer = nullptr;
  unsigned int size = 0;
  exif_loader_get_buf(loader.get(), &buffer, &size);
  // No EXIF gives a null result, and every lookup on it then returns nothing.
  if (!buffer || size == 0) return nullptr;
  std::unique_ptr<ExifData, ExifDataFreer> data(exif_data_new());
  if (!data) return nullptr;
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  // Unknown tags are kept rather than dropped while loading.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_load_data(data.get(), buffer, size);
  return data;
}

// The first IFD holding the tag wins, and a null data gives no entry.
ExifEntry* Find(ExifData* data, ExifTag tag) {
  if (!data) return nullptr;
  for (ExifContent* content : data->ifd) {
    if (ExifEntry* e = exif_content_get_entry(content, tag)) return e;
  }
  return nullptr;
}

bool Holds(const ExifEntry* e, ExifFormat format) {
  // At least one component and enough bytes for one value, so reading the first value stays inside
  // the entry's data.
  return e && e->format == format && e->components >= 1 && e->data &&
         e->size >= static_cast<unsigned>(exif_format_get_size(format));
}

// ASCII text up to its terminator, never past the entry's size, on one line:
// each run of control characters (line breaks among them) is one space, so a
// value cannot break the summary's lines.
CString Text(ExifEntry* e) {
  if (!e || e->format != EXIF_FORMAT_ASCII || !e->data) return CString();
  const auto* begin = reinterpret_cast<const char*>(e->data);
  // The terminator is searched only within size, so an unterminated value is cut at the entry's
  // end.
  const void* nul = std::memchr(begin, 0, e->size);
  const std::size_t length = nul ? static_cast<const char*>(nul) - begin : e->size;
  std::wstring wide;
  bool inControl = false;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(begin[i]);
    const bool control = c < 0x20 || c == 0x7F;
    // Each byte becomes the wide character of the same value. For example, "Canon\r\nEOS" gives
    // "Canon EOS".
    if (!control) wide.push_back(c);
    else if (!inControl) wide.push_back(L' ');
    inControl = control;
  }
  return CString(wide.c_str());
}

std::optional<unsigned long> Unsigned(ExifEntry* e, ExifByteOrder order) {
  // Formats are tried in this order, and only the first component is read.
  if (Holds(e, EXIF_FORMAT_SHORT)) return exif_get_short(e->data, order);
  if (Holds(e, EXIF_FORMAT_LONG)) return exif_get_long(e->data, order);
  if (Holds(e, EXIF_FORMAT_BYTE)) return e->data[0];
  return std::nullopt;
}

// Besides returning the pair as doubles, this writes the raw integer parts to num and den. Those
// are left untouched when the entry does not hold a rational.
std::optional<std::pair<double, double>> Rational(ExifEntry* e, ExifByteOrder order, long* num, long* den) {
  if (Holds(e, EXIF_FORMAT_RATIONAL)) {
    const ExifRational r = exif_get_rational(e->data, order);
    *num = static_cast<long>(r.numerator);
    *den = static_cast<long>(r.denominator);
    return std::pair<double, double>(r.numerator, r.denominator);
  }
  if (Holds(e, EXIF_FORMAT_SRATIONAL)) {
    const ExifSRational r = exif_get_srational(e->data, order);
    *num = r.numerator;
    *den = r.denominator;
    return std::pair<double, double>(r.numerator, r.denominator);
  }
  return std::nullopt;
}

}  // namespace

CString GetExifFlashMode(unsigned value) {
  // When the file reports no flash function, the other bits are ignored.
  if (value & 0x20) return L"No flash function";
  CString text = (value & 0x01) ? L"Flash fired" : L"Flash did not fire";
  // Bits 3 and 4 give the mode. For example, 0x19 gives "Flash fired, auto mode", and 0x41 gives
  // "Flash fired, red-eye reduction".
  switch ((value >> 3) & 0x03) {
    case 1: text += L", compulsory"; break;
    case 2: text += L", suppressed"; break;
    case 3: text += L", auto mode"; break;
    default: break;
  }
  if (value & 0x40) text += L", red-eye reduction";
  return text;
}

CString GetExifSummaryText(const CString& path) {
  const auto data = Load(path);
  // The fallback order is never used for reading, because every Find on null data returns nothing.
  const ExifByteOrder order = data ? exif_data_get_byte_order(data.get()) : EXIF_BYTE_ORDER_INTEL;
  CString result;
  // Each line is the resource caption, a space, the value and CRLF.
  auto line = [&result](UINT caption, const CString& value) {
    result += LoadResString(caption);
    result += L" ";
    result += value;
    result += L"\r\n";
  };
  line(IDS_EXIF_CAMERA_MAKER, Text(Find(data.get(), kMake)));
  line(IDS_EXIF_CAMERA_MODEL, Text(Find(data.get(), kModel)));
  line(IDS_EXIF_DATE_TAKEN, Text(Find(data.get(), kDateTaken)));

  CString size;
  if (const auto w = Unsigned(Find(data.get(), kPixelWidth), order)) size = std::to_wstring(*w).c_str();
  // The height is appended even when the width could not be read, giving "x480" in that case.
  if (const auto h = Unsigned(Find(data.get(), kPixelHeight), order)) size += (L"x" + std::to_wstring(*h)).c_str();
  line(IDS_EXIF_DIMENSIONS, size);

  CString exposure;
  long num = 0;
  long den = 0;
  if (Rational(Find(data.get(), kExposureTime), order, &num, &den)) {
    // The exposure stays an unreduced fraction, for example "1 / 250 " followed by the seconds
    // word.
    exposure = (std::to_wstring(num) + L" / " + std::to_wstring(den) + L" ").c_str();
    exposure += LoadResString(IDS_EXIF_SECONDS);
  }
  line(IDS_EXIF_EXPOSURE_TIME, exposure);

  CString fNumber;
  if (const auto r = Rational(Find(data.get(), kFNumber), order, &num, &den)) {
    // A zero denominator prints as an infinite value, as the division gives.
    fNumber.Format(L"f /%.1f", static_cast<double>(static_cast<float>(r->first) / static_cast<float>(r->second)));
  }
  line(IDS_EXIF_F_NUMBER, fNumber);

  CString flash;
  // Any readable integer format is accepted for the flash value.
  if (const auto v = Unsigned(Find(data.get(), kFlash), order)) flash = GetExifFlashMode(static_cast<unsigned>(*v));
  line(IDS_EXIF_FLASH, flash);
  return result;
}

}  // namespace host_sdk
