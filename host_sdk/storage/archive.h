#pragma once
// The framework's binary archive: little-endian integers and the framework's
// length-prefixed strings, compatible with files written by the original host.
//
// A loading archive holds the whole input in memory, so every length read is
// checked against the bytes that are left before anything is allocated; a
// short or hostile input raises CArchiveException(endOfFile), never a huge
// allocation. A storing archive collects bytes and writes its file atomically.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "host_sdk/core/types.h"

class CArchiveException : public std::runtime_error {
 public:
  enum Cause { none = 0, genericException = 1, readOnly = 2, endOfFile = 3, writeOnly = 4, badIndex = 5, badClass = 6, badSchema = 7 };
  CArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}
  Cause m_cause;
};

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  // A storing archive that collects bytes.
  CArchive();
  // A loading archive over a copy of bytes.
  explicit CArchive(std::string_view bytes);
  // Reads the whole file; nothing (and *error set) when it is missing,
  // unreadable or above maxBytes.
  static std::optional<CArchive> OpenForLoading(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                                std::error_code* error = nullptr);

  BOOL IsStoring() const { return mode_ == store; }
  BOOL IsLoading() const { return mode_ == load; }

  // --- storing side
  const std::string& Bytes() const { return bytes_; }
  // Writes the collected bytes to file through a temporary file and a rename.
  bool SaveToFile(const std::filesystem::path& file, std::error_code& error) const;

  // --- loading side
  std::size_t BytesLeft() const { return bytes_.size() - pos_; }
  std::size_t Position() const { return pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

  // Raw bytes. Read throws on a short input (nothing is consumed then).
  void Write(const void* data, std::size_t count);
  void Read(void* data, std::size_t count);

  // Integers are written with the width of the argument's type: BYTE 1,
  // WORD/short 2, int/LONG/UINT/DWORD 4, the 64-bit types 8 (long on this
  // platform is 64-bit and counts as such).
  CArchive& operator<<(BYTE v) { return Put(v); }
  CArchive& operator<<(char v) { return Put(static_cast<BYTE>(v)); }
  CArchive& operator<<(WORD v) { return Put(v); }
  CArchive& operator<<(short v) { return Put(static_cast<WORD>(v)); }
  CArchive& operator<<(int v) { return Put(static_cast<std::uint32_t>(v)); }
  CArchive& operator<<(unsigned int v) { return Put(static_cast<std::uint32_t>(v)); }
  CArchive& operator<<(long v) { return Put(static_cast<std::uint64_t>(v)); }
  CArchive& operator<<(unsigned long v) { return Put(static_cast<std::uint64_t>(v)); }
  CArchive& operator<<(long long v) { return Put(static_cast<std::uint64_t>(v)); }
  CArchive& operator<<(unsigned long long v) { return Put(static_cast<std::uint64_t>(v)); }
  CArchive& operator<<(bool) = delete;  // say which width is meant
  CArchive& operator<<(float v);
  CArchive& operator<<(double v);
  // Wide text is always written in the wide form: FF FE FF, length, UTF-16LE.
  CArchive& operator<<(const CString& s);
  // 8-bit text in the one-byte form: length, then the bytes.
  CArchive& operator<<(const CStringA& s);

  CArchive& operator>>(BYTE& v) { return Get(v); }
  CArchive& operator>>(char& v) { BYTE b; Get(b); v = static_cast<char>(b); return *this; }
  CArchive& operator>>(WORD& v) { return Get(v); }
  CArchive& operator>>(short& v) { WORD w; Get(w); v = static_cast<short>(w); return *this; }
  CArchive& operator>>(int& v) { std::uint32_t u; Get(u); v = static_cast<int>(u); return *this; }
  CArchive& operator>>(unsigned int& v) { std::uint32_t u; Get(u); v = u; return *this; }
  CArchive& operator>>(long& v) { std::uint64_t u; Get(u); v = static_cast<long>(u); return *this; }
  CArchive& operator>>(unsigned long& v) { std::uint64_t u; Get(u); v = static_cast<unsigned long>(u); return *this; }
  CArchive& operator>>(long long& v) { std::uint64_t u; Get(u); v = static_cast<long long>(u); return *this; }
  CArchive& operator>>(unsigned long long& v) { std::uint64_t u; Get(u); v = u; return *this; }
  CArchive& operator>>(bool&) = delete;
  CArchive& operator>>(float& v);
  CArchive& operator>>(double& v);
  // Either string form; 8-bit text is widened through the ANSI code page.
  CArchive& operator>>(CString& s);
  // Either string form; wide text is narrowed through the ANSI code page.
  CArchive& operator>>(CStringA& s);

  // The framework's element count: WORD, or FFFF then DWORD, or FFFFFFFF then 64 bits.
  void WriteCount(std::uint64_t count);
  std::uint64_t ReadCount();
  // Throws unless count items of at least minBytesEach fit in what is left;
  // call it before reserving room for count items.
  void CheckCount(std::uint64_t count, std::size_t minBytesEach) const;

 private:
  template <class T>
  CArchive& Put(T v) {
    unsigned char b[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF);
    Write(b, sizeof(T));
    return *this;
  }
  template <class T>
  CArchive& Get(T& v) {
    unsigned char b[sizeof(T)];
    Read(b, sizeof(T));
    std::uint64_t r = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) r |= static_cast<std::uint64_t>(b[i]) << (8 * i);
    v = static_cast<T>(r);
    return *this;
  }
  // Length and character size of the next string.
  std::uint64_t ReadStringLength(bool& wide);
  void WriteStringLength(std::uint64_t length, bool wide);
  // The raw bytes of the next string, after its length was checked.
  std::string_view TakeString(bool& wide);
  void RequireLoading() const;
  void RequireStoring() const;

  Mode mode_;
  std::string bytes_;
  std::size_t pos_ = 0;
};
