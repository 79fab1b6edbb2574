/*
 * Implements CArchive over one std::string. Storing appends to bytes_, and loading reads from
 * bytes_ at pos_. Every typed value goes through Put or Get and so through Write or Read, where
 * the mode and the remaining length are checked. Strings and counts use variable-width lengths,
 * where an all-ones value in one width means a wider field follows.
 */
#include "host_sdk/storage/archive.h"

#include <cstring>

#include "host_sdk/core/files.h"

namespace {

// An all-ones value means "the value is in the next wider field". kWideMarker after a FF byte
// instead flags UTF-16 text.
constexpr BYTE kByteEscape = 0xFF;
constexpr WORD kWideMarker = 0xFFFE;
constexpr WORD kWordEscape = 0xFFFF;
constexpr DWORD kDwordEscape = 0xFFFFFFFF;

[[noreturn]] void EndOfFile(const char* what) { throw CArchiveException(CArchiveException::endOfFile, what); }

}  // namespace

CArchive::CArchive() : mode_(store) {}

CArchive::CArchive(std::string_view bytes) : mode_(load), bytes_(bytes) {}

std::optional<CArchive> CArchive::OpenForLoading(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                                 std::error_code* error) {
  auto bytes = host_sdk::ReadFileBytes(file, maxBytes);
  if (!bytes) {
    if (error) *error = std::make_error_code(std::errc::io_error);
    return std::nullopt;
  }
  // On success the caller's error is cleared, so a value left from an earlier call is not read as
  // a failure.
  if (error) error->clear();
  CArchive ar;
  ar.mode_ = load;
  ar.bytes_ = std::move(*bytes);
  return ar;
}

bool CArchive::SaveToFile(const std::filesystem::path& file, std::error_code& error) const {
  RequireStoring();
  return host_sdk::WriteFileAtomically(file, bytes_, error);
}

void CArchive::RequireLoading() const {
  if (mode_ != load) throw CArchiveException(CArchiveException::writeOnly, "archive: reading from a storing archive");
}

void CArchive::RequireStoring() const {
  if (mode_ != store) throw CArchiveException(CArchiveException::readOnly, "archive: writing to a loading archive");
}

void CArchive::Write(const void* data, std::size_t count) {
  RequireStoring();
  bytes_.append(static_cast<const char*>(data), count);
}

void CArchive::Read(void* data, std::size_t count) {
  RequireLoading();
  if (count > BytesLeft()) EndOfFile("archive: unexpected end of data");
  if (count > 0) std::memcpy(data, bytes_.data() + pos_, count);
  pos_ += count;
}

// A float is stored by its bit pattern as a 4-byte little-endian integer, so the bytes do not
// depend on the host's order.
CArchive& CArchive::operator<<(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return Put(u);
}

CArchive& CArchive::operator<<(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return Put(u);
}

CArchive& CArchive::operator>>(float& v) {
  std::uint32_t u;
  Get(u);
  std::memcpy(&v, &u, sizeof v);
  return *this;
}

CArchive& CArchive::operator>>(double& v) {
  std::uint64_t u;
  Get(u);
  std::memcpy(&v, &u, sizeof v);
  return *this;
}

// Example: a narrow length of 300 is at least 255, so it is written as FF then WORD 300, giving FF
// 2C 01. A wide length of 5 gives FF FE FF 05. A WORD can only carry lengths below FFFE, because a
// reader takes FFFE after FF as the wide marker; so 65534 moves on to FFFF and a DWORD.
void CArchive::WriteStringLength(std::uint64_t length, bool wide) {
  if (wide) {
    Put(kByteEscape);
    Put(kWideMarker);
  }
  if (length < kByteEscape) {
    Put(static_cast<BYTE>(length));
    return;
  }
  Put(kByteEscape);
  if (length < kWideMarker) {
    Put(static_cast<WORD>(length));
    return;
  }
  Put(kWordEscape);
  if (length < kDwordEscape) {
    Put(static_cast<DWORD>(length));
    return;
  }
  Put(kDwordEscape);
  Put(length);
}

// The reader mirrors WriteStringLength. After a FF byte, a WORD of FFFE sets wide and starts over
// with a one-byte length; otherwise a WORD below FFFF is the length itself.
std::uint64_t CArchive::ReadStringLength(bool& wide) {
  wide = false;
  BYTE b = 0;
  Get(b);
  if (b < kByteEscape) return b;
  WORD w = 0;
  Get(w);
  if (w == kWideMarker) {
    wide = true;
    Get(b);
    if (b < kByteEscape) return b;
    Get(w);
  }
  if (w < kWordEscape) return w;
  DWORD d = 0;
  Get(d);
  if (d < kDwordEscape) return d;
  std::uint64_t q = 0;
  Get(q);
  return q;
}

CArchive& CArchive::operator<<(const CString& s) {
  RequireStoring();
  const std::string utf16 = WideToUtf16LE(s.View());
  // The length counts UTF-16 code units, so it is half the byte size.
  WriteStringLength(utf16.size() / 2, true);
  Write(utf16.data(), utf16.size());
  return *this;
}

CArchive& CArchive::operator<<(const CStringA& s) {
  RequireStoring();
  WriteStringLength(static_cast<std::uint64_t>(s.GetLength()), false);
  Write(s.GetString(), static_cast<std::size_t>(s.GetLength()));
  return *this;
}

std::string_view CArchive::TakeString(bool& wide) {
  RequireLoading();
  const std::uint64_t length = ReadStringLength(wide);
  const std::uint64_t left = BytesLeft();
  // Comparing length with left / 2, not length * 2 with left, keeps a huge 64-bit length from
  // wrapping and slipping past the check.
  if (wide ? length > left / 2 : length > left) EndOfFile("archive: string longer than the data left");
  const std::size_t bytes = static_cast<std::size_t>(wide ? length * 2 : length);
  // The view points into bytes_, so it is only good until the archive changes; both readers
  // convert it at once.
  const std::string_view raw(bytes_.data() + pos_, bytes);
  pos_ += bytes;
  return raw;
}

CArchive& CArchive::operator>>(CString& s) {
  bool wide = false;
  const std::string_view raw = TakeString(wide);
  s = wide ? CString(Utf16LEToWide(raw.data(), raw.size())) : CString(AnsiToWide(raw));
  return *this;
}

CArchive& CArchive::operator>>(CStringA& s) {
  bool wide = false;
  const std::string_view raw = TakeString(wide);
  s = wide ? CStringA(WideToAnsi(Utf16LEToWide(raw.data(), raw.size()))) : CStringA(std::string(raw));
  return *this;
}

// Example: 70000 is at least FFFF, so it is written as FF FF then the DWORD 70000.
void CArchive::WriteCount(std::uint64_t count) {
  if (count < kWordEscape) {
    Put(static_cast<WORD>(count));
    return;
  }
  Put(kWordEscape);
  if (count < kDwordEscape) {
    Put(static_cast<DWORD>(count));
    return;
  }
  Put(kDwordEscape);
  Put(count);
}

std::uint64_t CArchive::ReadCount() {
  WORD w = 0;
  Get(w);
  if (w != kWordEscape) return w;
  DWORD d = 0;
  Get(d);
  if (d != kDwordEscape) return d;
  std::uint64_t q = 0;
  Get(q);
  return q;
}

void CArchive::CheckCount(std::uint64_t count, std::size_t minBytesEach) const {
  RequireLoading();
  // A zero size is treated as one byte, which avoids dividing by zero.
  if (minBytesEach == 0) minBytesEach = 1;
  // Dividing what is left rather than multiplying count keeps a huge count from overflowing.
  if (count > BytesLeft() / minBytesEach) EndOfFile("archive: count larger than the data left");
}
