/*
 * Reads a project file into TProjectContents with simdjson's on-demand parser, walking the text
 * once instead of building a tree. PaddedText supplies the bytes with zero padding after them,
 * either mapped from the file or held in an owned string. ReadProjectFile parses that text and
 * hands the document to Reader, which dispatches each top-level key to a section reader. Section
 * readers pull typed fields through the Opt* helpers and pass every value they don't use to
 * Validate, so malformed JSON anywhere still throws. Section errors collect in Failure objects,
 * which keep their first message, and are thrown in a fixed order only after the whole object has
 * been walked.
 */
#include "layout_core/project_reader.h"

#include <simdjson.h>

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "layout_core/app_data_io.h"
#include "layout_core/base64.h"
#include "layout_core/user_text.h"

namespace qv {
namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

// Every JSON syntax or type error ends here, as a JsonParseError carrying simdjson's message for
// the code.
[[noreturn]] void BadJson(error_code e) { throw JsonParseError(simdjson::error_message(e)); }
// System-call failures become runtime_error with the strerror text for the saved errno.
[[noreturn]] void ThrowErrno(int err) { throw std::runtime_error(std::strerror(err)); }

// Unwraps a simdjson result or throws through BadJson, so callers can chain reads without checking
// codes. The value is default-constructed first because get() writes into an existing object.
template <typename T>
T Take(simdjson::simdjson_result<T>&& r) {
  T v{};
  if (const error_code e = std::move(r).get(v)) BadJson(e);
  return v;
}

// The file's bytes with the zero padding the parser reads past the end.
// Mapped rather than copied: the text is read once, and a copy would cost as
// much memory again as the file.
class PaddedText {
 public:
  // Opens and stats the file and refuses directories. Regular files are mapped; pipes, other
  // non-regular files and failed maps fall back to reading the whole file into an owned string.
  // The descriptor is closed on every path before the constructor returns or throws.
  explicit PaddedText(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowErrno(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      // The error is chosen before close so that close cannot overwrite errno. When fstat fails,
      // st stays zeroed, S_ISDIR is false and fstat's errno is reported.
      const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
      ::close(fd);
      ThrowErrno(err);
    }
    // Only regular files are mapped, since st_size gives no usable length for other kinds of file.
    const bool mapped = S_ISREG(st.st_mode) && Map(fd, static_cast<std::size_t>(st.st_size));
    if (!mapped) {
      ::close(fd);
      SetOwned(ReadFileBytes(file));
      return;
    }
    ::close(fd);
  }
  ~PaddedText() { Unmap(); }
  PaddedText(const PaddedText&) = delete;
  PaddedText& operator=(const PaddedText&) = delete;

  // The file's bytes alone: FSize excludes the padding.
  std::string_view Text() const { return {FData, FSize}; }
  // Skips `skip` leading bytes and lowers the capacity by the same amount, so the padding after
  // the end still counts. `skip` must not exceed FSize.
  simdjson::padded_string_view Padded(std::size_t skip) const {
    return simdjson::padded_string_view(FData + skip, FSize - skip, FCapacity - skip);
  }

  // Gives back the mapped pages wholly before `upTo`: the parser never looks
  // back, so a frame's text need not stay resident beside its decoded bytes.
  void ReleaseBefore(const char* upTo) {
    // Only mapped text is released; owned text stays whole, because FMap is null then.
    if (!FMap || upTo <= FData) return;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds down to a page boundary: with 4096-byte pages and upTo 10000 bytes in, end is 8192,
    // so the page that holds byte 10000 stays.
    const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(upTo - FData), FSize) / page * page;
    // Releases only in steps of at least kReleaseStep bytes, to keep madvise calls few. FReleased
    // marks what is already gone, so no range is advised twice.
    if (end < FReleased + kReleaseStep) return;
    ::madvise(static_cast<char*>(FMap) + FReleased, end - FReleased, MADV_DONTNEED);
    FReleased = end;
  }

  // Swaps in owned text with SIMDJSON_PADDING zero bytes appended. Unmapping first means FData
  // never points into a released map.
  void SetOwned(std::string text) {
    Unmap();
    FSize = text.size();
    text.resize(FSize + simdjson::SIMDJSON_PADDING, '\0');
    FOwned = std::move(text);
    FData = FOwned.data();
    FCapacity = FOwned.size();
  }

 private:
  // Rounds the file size plus padding up to whole pages: with 4096-byte pages, a 5000-byte file
  // plus any padding up to 3192 bytes maps 8192 bytes.
  bool Map(int fd, std::size_t size) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t length = (size + simdjson::SIMDJSON_PADDING + page - 1) / page * page;
    // Zero pages first, then the file over their start: the padding after
    // the file's end reads as zeros whatever its size.
    void* base = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // Returning false makes the constructor fall back to reading the file into an owned string.
    if (base == MAP_FAILED) return false;
    // An empty file maps no file pages and reads as padding only; mapping a zero length would
    // fail.
    if (size > 0 &&
        ::mmap(base, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0) == MAP_FAILED) {
      ::munmap(base, length);
      return false;
    }
    ::madvise(base, length, MADV_SEQUENTIAL);
    // FCapacity is the whole mapped length, so the parser may read zeros up to the end of the last
    // page.
    FMap = base;
    FMapLength = length;
    FData = static_cast<const char*>(base);
    FSize = size;
    FCapacity = length;
    return true;
  }
  // Also run by SetOwned, after which FMap is null and the destructor does nothing to the map.
  void Unmap() {
    if (FMap) ::munmap(FMap, FMapLength);
    FMap = nullptr;
  }

  // 8 MiB.
  static constexpr std::size_t kReleaseStep = 8u << 20;

  // The start and length of the whole anonymous reservation, which is what munmap must receive.
  void* FMap = nullptr;
  std::size_t FMapLength = 0;
  // Bytes from the start already given back. This is always a multiple of the page size.
  std::size_t FReleased = 0;
  // Backing store used when the file is not mapped, padding included.
  std::string FOwned;
  // FData, FSize and FCapacity describe whichever source is active.
  const char* FData = nullptr;
  std::size_t FSize = 0;
  std::size_t FCapacity = 0;
};

// A JSON number as the tree reader classifies it: integers that fit 64 bits
// are integers, everything else is floating.
struct Number {
  // `kind` says which of i, u or d holds the value; the other two stay zero.
  enum class Kind { Signed, Unsigned, Float } kind = Kind::Signed;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
};

// The JSON grammar of a number, for the integers too long for 64 bits and
// the exponents too large for a double, which the parser refuses and the
// tree reader takes as floating.
bool IsJsonNumber(std::string_view t) {
  // Accepts "-0.5e+10" and "12345678901234567890123", and refuses "+1", "1.", ".5" and "1e".
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > start;
  };
  if (i < t.size() && t[i] == '-') ++i;
  // A leading zero stands alone: in "012" the scan stops after the 0, and the final length check
  // fails.
  if (i < t.size() && t[i] == '0')
    ++i;
  else if (!digits())
    return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// simdjson reports NUMBER_ERROR for integers too long for 64 bits and for exponents past the
// double range. Such tokens are checked against the JSON grammar here and then read as Float.
Number ReadNumber(od::value& v) {
  od::number n;
  Number out;
  if (const error_code e = v.get_number().get(n)) {
    if (e != simdjson::NUMBER_ERROR) BadJson(e);
    // The raw token can include the whitespace after the number, which would fail the grammar
    // check, so it is trimmed first.
    std::string token(v.raw_json_token());
    while (!token.empty() &&
           (token.back() == ' ' || token.back() == '\t' || token.back() == '\n' || token.back() == '\r'))
      token.pop_back();
    if (!IsJsonNumber(token)) BadJson(e);
    out.kind = Number::Kind::Float;
    // For example, 123456789012345678901234567890 reads as the nearest double, about 1.2346e29.
    out.d = std::strtod(token.c_str(), nullptr);
    // Beyond the double range is an error for the tree reader too.
    if (!std::isfinite(out.d)) BadJson(e);
    return out;
  }
  // A negative integer that fits int64 is Signed. A positive one above the int64 range that fits
  // uint64, such as 18446744073709551615, is Unsigned. Anything with a fraction or exponent is
  // Float.
  switch (n.get_number_type()) {
    case od::number_type::signed_integer:
      out.kind = Number::Kind::Signed;
      out.i = n.get_int64();
      break;
    case od::number_type::unsigned_integer:
      out.kind = Number::Kind::Unsigned;
      out.u = n.get_uint64();
      break;
    default:
      out.kind = Number::Kind::Float;
      out.d = n.get_double();
      break;
  }
  return out;
}

void Validate(od::value v);

// Validates a key that Validate would otherwise skip.
void ValidateKey(od::field& f) {
  // Keys without escapes are valid as the parser's first pass found them.
  const char* raw = f.key().raw();
  // The raw key runs to its closing quote. An escaped quote inside it is preceded by a backslash,
  // which is met first, so the scan never stops early.
  for (const char* p = raw; *p != '"'; ++p)
    if (*p == '\\') {
      // Unescaping checks every escape and throws through Take on a bad one.
      Take(f.unescaped_key());
      return;
    }
}

// Reads a value the reader has no use for, so that bad JSON anywhere in the
// file is refused as the tree reader refuses it.
void Validate(od::value v) {
  // Reads each kind of value in full, recursing into objects and arrays, so that the parser's
  // checks run on text no reader asks for.
  switch (Take(v.type())) {
    case od::json_type::object:
      for (auto field : Take(v.get_object())) {
        od::field f = Take(std::move(field));
        ValidateKey(f);
        Validate(f.value());
      }
      break;
    case od::json_type::array:
      for (auto element : Take(v.get_array())) Validate(Take(std::move(element)));
      break;
    case od::json_type::string:
      Take(v.get_string());
      break;
    case od::json_type::number:
      ReadNumber(v);
      break;
    case od::json_type::boolean:
      Take(v.get_bool());
      break;
    case od::json_type::null:
      // type() looks only at the first character, so a token that starts with n but is not exactly
      // null is refused here.
      if (!Take(v.is_null())) BadJson(simdjson::N_ATOM_ERROR);
      break;
  }
}

// Typed reads: a value of another kind is validated and reads as absent,
// as the tree reader's helpers leave their field alone.
std::optional<Number> OptNumber(od::value v) {
  // Values of another type are still validated, so a wrong kind never hides a syntax error.
  if (Take(v.type()) != od::json_type::number) {
    Validate(v);
    return std::nullopt;
  }
  return ReadNumber(v);
}

// Floats such as 3.0 read as absent. Unsigned values only arise above the int64 maximum and wrap
// when converted, so 18446744073709551615 becomes -1.
std::optional<std::int64_t> OptInt64(od::value v) {
  const auto n = OptNumber(v);
  if (!n || n->kind == Number::Kind::Float) return std::nullopt;
  return n->kind == Number::Kind::Signed ? n->i : static_cast<std::int64_t>(n->u);
}

// Unsigned values are always out of range. For example, 2147483648, -2147483649 and 1.0 all read
// as absent.
std::optional<std::int32_t> OptInt(od::value v) {
  const auto n = OptNumber(v);
  if (!n) return std::nullopt;
  if (n->kind == Number::Kind::Signed && n->i >= std::numeric_limits<std::int32_t>::min() &&
      n->i <= std::numeric_limits<std::int32_t>::max())
    return static_cast<std::int32_t>(n->i);
  return std::nullopt;
}

// Integers are converted to double; those beyond 2^53 lose their lowest bits.
std::optional<double> OptDouble(od::value v) {
  const auto n = OptNumber(v);
  if (!n) return std::nullopt;
  switch (n->kind) {
    case Number::Kind::Signed:
      return static_cast<double>(n->i);
    case Number::Kind::Unsigned:
      return static_cast<double>(n->u);
    default:
      return n->d;
  }
}

// Keeps the low 32 bits of any 64-bit integer: -1 gives 0xFFFFFFFF and 4294967296 gives 0. Floats
// read as absent.
std::optional<std::uint32_t> OptColor(od::value v) {
  const auto n = OptInt64(v);
  if (!n) return std::nullopt;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*n) & 0xFFFFFFFFu);
}

std::optional<bool> OptBool(od::value v) {
  if (Take(v.type()) != od::json_type::boolean) {
    Validate(v);
    return std::nullopt;
  }
  return Take(v.get_bool());
}

std::optional<std::string> OptString(od::value v) {
  if (Take(v.type()) != od::json_type::string) {
    Validate(v);
    return std::nullopt;
  }
  // Copied, so that the value outlives the parser's buffers.
  return std::string(Take(v.get_string()));
}

// The key of a field; keys with escapes are unescaped, the rest compared raw.
std::string_view Key(od::field& f) {
  const char* raw = f.key().raw();
  const char* p = raw;
  while (*p != '"') {
    if (*p == '\\') return Take(f.unescaped_key());
    ++p;
  }
  return {raw, static_cast<std::size_t>(p - raw)};
}

// Base64 decoded from the string's text as it stands in the file, escapes
// resolved on the way, so that a frame never exists as text in memory.
// Characters outside the alphabet are skipped as Base64Decode skips them.
constexpr std::uint8_t kSkip = 0x80;

// Maps each byte to its 6-bit Base64 value, and every other byte to kSkip. kSkip's high bit never
// occurs in 0–63, so OR-ing four entries tests all four bytes at once.
struct DecodeTable {
  std::uint8_t v[256];
  constexpr DecodeTable() : v{} {
    for (int i = 0; i < 256; ++i) v[i] = kSkip;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
};
constexpr DecodeTable kDecode;

// Returns -1 for anything that is not a hex digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly four hex digits, so "0041" gives 0x41; any other character throws STRING_ERROR.
std::uint32_t Hex4(const char* p) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    const int d = HexDigit(p[k]);
    if (d < 0) BadJson(simdjson::STRING_ERROR);
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return v;
}

// Returns where the string's text ends; `base64` tells whether the text is
// Base64 as IsBase64Text has it.
const char* DecodeBase64String(od::value v, std::vector<std::uint8_t>& out, bool& base64) {
  // base64 is only ever cleared below, so any single offending character marks the whole string.
  base64 = true;
  // The token runs to the next structural character, so it bounds the text.
  const std::string_view token = v.raw_json_token();
  // Consumes the value so the parser moves past it; the decoding below reads the raw text on its
  // own.
  Take(v.get_raw_json_string());
  // The +1 steps over the opening quote.
  const auto* s = reinterpret_cast<const unsigned char*>(token.data()) + 1;
  const auto* end = reinterpret_cast<const unsigned char*>(token.data() + token.size());
  // Each text character yields at most 6 bits, so 4 characters yield at most 3 bytes; the extra 3
  // cover a partial group. A 10-byte token reserves 9 bytes, and the buffer is trimmed at the end.
  out.resize(token.size() / 4 * 3 + 3);
  std::uint8_t* o = out.data();
  std::uint32_t acc = 0;
  int have = 0;
  // Collects one sextet at a time and writes 3 bytes on every fourth one.
  auto put = [&](std::uint8_t d) {
    acc = (acc << 6) | d;
    if (++have == 4) {
      o[0] = static_cast<std::uint8_t>(acc >> 16);
      o[1] = static_cast<std::uint8_t>(acc >> 8);
      o[2] = static_cast<std::uint8_t>(acc);
      o += 3;
      have = 0;
      acc = 0;
    }
  };
  for (;;) {
    // Fast path, taken only at a group boundary: four alphabet characters are decoded straight. A
    // quote, backslash, '=' or filler byte breaks out to the character-by-character path below.
    if (have == 0) {
      while (end - s >= 4) {
        const std::uint8_t a = kDecode.v[s[0]], b = kDecode.v[s[1]], c = kDecode.v[s[2]], d = kDecode.v[s[3]];
        if ((a | b | c | d) & kSkip) break;
        const std::uint32_t x =
            (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
        o[0] = static_cast<std::uint8_t>(x >> 16);
        o[1] = static_cast<std::uint8_t>(x >> 8);
        o[2] = static_cast<std::uint8_t>(x);
        o += 3;
        s += 4;
      }
    }
    // Reaching the token's end without a closing quote means the string is unterminated.
    if (s >= end) BadJson(simdjson::UNCLOSED_STRING);
    const unsigned char ch = *s++;
    // Escaped quotes are consumed with their backslash below, so a quote met here closes the
    // string.
    if (ch == '"') break;
    if (ch != '\\') {
      // Non-alphabet bytes are dropped. Only those IsBase64Filler rejects mark the text as not
      // Base64, and decoding goes on either way so the whole string is consumed.
      if (!(kDecode.v[ch] & kSkip))
        put(kDecode.v[ch]);
      else if (!IsBase64Filler(ch))
        base64 = false;
      continue;
    }
    if (s >= end) BadJson(simdjson::STRING_ERROR);
    const unsigned char e = *s++;
    // Escaped quote, backslash, \b and \f cannot be part of Base64 text. \n, \r and \t are passed
    // over without clearing base64, and \/ is a slash, which is in the alphabet.
    switch (e) {
      case '"':
      case '\\':
      case 'b':
      case 'f':
        base64 = false;
        break;
      case 'n':
      case 'r':
      case 't':
        break;
      case '/':
        put(kDecode.v['/']);
        break;
      case 'u': {
        if (end - s < 4) BadJson(simdjson::STRING_ERROR);
        const std::uint32_t cp = Hex4(reinterpret_cast<const char*>(s));
        s += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate needs its low half, as the tree reader demands.
          if (end - s < 6 || s[0] != '\\' || s[1] != 'u') BadJson(simdjson::STRING_ERROR);
          // Both halves of a surrogate pair are consumed, and the pair marks the text as not
          // Base64.
          const std::uint32_t low = Hex4(reinterpret_cast<const char*>(s + 2));
          if (low < 0xDC00 || low > 0xDFFF) BadJson(simdjson::STRING_ERROR);
          s += 6;
          base64 = false;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          // A low surrogate with no high half before it is refused.
          BadJson(simdjson::STRING_ERROR);
        } else if (cp < 0x80 && !(kDecode.v[cp] & kSkip)) {
          put(kDecode.v[cp]);
        } else if (cp >= 0x80 || !IsBase64Filler(static_cast<unsigned char>(cp))) {
          // Code points of 0x80 and above, and ASCII characters IsBase64Filler rejects, mark the
          // text as not Base64.
          base64 = false;
        }
        break;
      }
      default:
        BadJson(simdjson::STRING_ERROR);
    }
  }
  // Leftover sextets: one gives only 6 bits, not a byte, so the text is not Base64. Two give one
  // byte from bits 11–4: "QQ" leaves acc 1040, and 1040 >> 4 is 65. Three give two bytes, acc >>
  // 10 and acc >> 2.
  if (have == 1) base64 = false;
  if (have == 2) {
    *o++ = static_cast<std::uint8_t>(acc >> 4);
  } else if (have == 3) {
    *o++ = static_cast<std::uint8_t>(acc >> 10);
    *o++ = static_cast<std::uint8_t>(acc >> 2);
  }
  // Trims the buffer to the bytes actually written.
  out.resize(static_cast<std::size_t>(o - out.data()));
  // Points just past the closing quote; ReadFrame releases the pages before it.
  return reinterpret_cast<const char*>(s);
}

// The first failure of each part of the file is kept, not thrown: the tree
// reader refused bad JSON anywhere before it looked at a key, and checked the
// parts in a fixed order whatever their order in the file.
struct Failure {
  // An empty Fallback means no failure has been recorded.
  UserText text;
  // Only the first failure sticks; later calls are ignored until the object is reset with
  // Failure().
  void Set(UserText t) {
    if (text.Fallback.empty()) text = std::move(t);
  }
  explicit operator bool() const { return !text.Fallback.empty(); }
};

// A single-precision field as found: null and numbers beyond the single's
// range are refused rather than read as 0 or infinity.
struct SingleField {
  // Records what was found, so that range checks can run later in a fixed order rather than in
  // file order.
  bool present = false;
  bool number = false;
  bool null = false;
  double value = 0;
};

// OptDouble cannot be empty here, because the type was just checked to be a number. Other kinds
// are still validated, and null is flagged on its own.
SingleField ReadSingleField(od::value v) {
  SingleField f;
  f.present = true;
  const od::json_type type = Take(v.type());
  if (type == od::json_type::number) {
    f.number = true;
    f.value = *OptDouble(v);
  } else {
    f.null = type == od::json_type::null;
    Validate(v);
  }
  return f;
}

// The field's value; `mustBeNumber`: a value of another kind is refused too,
// else it counts as absent.
std::optional<float> CheckSingle(const SingleField& f, const char* key, bool mustBeNumber, Failure& fail) {
  // Null, or a non-number when mustBeNumber is set, records JsonNoNumberText. A string with
  // mustBeNumber clear reads as absent without failing. A number JsonBeyondSingle rejects records
  // JsonSingleRangeText.
  if (!f.present) return std::nullopt;
  if (f.null || (mustBeNumber && !f.number)) {
    fail.Set(JsonNoNumberText(key));
    return std::nullopt;
  }
  if (!f.number) return std::nullopt;
  if (JsonBeyondSingle(f.value)) {
    fail.Set(JsonSingleRangeText(key, f.value));
    return std::nullopt;
  }
  return static_cast<float>(f.value);
}

// The section of a reader's text about `what`: "Frame list" gives
// "msg_read_frame_list" + suffix.
std::string ReadSection(const char* what, const char* suffix) {
  // "Background point" with "_no_integer" gives "msg_read_background_point_no_integer".
  std::string section = "msg_read_";
  for (const char* c = what; *c; ++c) section += *c == ' ' ? '_' : static_cast<char>(std::tolower(*c));
  return section + suffix;
}

// NoKey("Project", "Graphs", "array") gives section "msg_read_project_no_array", fallback `Project
// has no "%1" array`, and the value Graphs.
UserText NoKey(const char* what, const char* key, const char* kind) {
  return {ReadSection(what, (std::string("_no_") + kind).c_str()),
          std::string(what) + " has no \"%1\" " + kind,
          {UserText::Value(key)}};
}

UserText NonObject(const char* what, const char* key) {
  return {ReadSection(what, "_non_object"), std::string(what) + " \"%1\" holds a non-object element",
          {UserText::Value(key)}};
}

// Fills FOut from one document. Section readers take their value or object straight from the
// iterator, so each value is read once, in file order.
class Reader {
 public:
  Reader(PaddedText& text, const z_canvas_class& canvas, TQuadTree* quadTree)
      : FText(text), FBaseCanvas(canvas), FQuadTree(quadTree) {}

  TProjectContents Read(od::document& doc) {
    // A non-object root is still walked in full, so a syntax error in it is reported before the
    // "not an object" message.
    if (Take(doc.type()) != od::json_type::object) {
      ValidateRoot(doc);
      throw UserError({"msg_read_not_object", "Project is not a JSON object", {}});
    }
    Failure bg, graphs, contros, effects, canvas;
    bool haveGraphs = false, haveContros = false, haveEffects = false, haveCanvas = false;
    for (auto field : Take(doc.get_object())) {
      od::field f = Take(std::move(field));
      const std::string_view key = Key(f);
      od::value v = f.value();
      // A key that occurs twice counts with its last value.
      if (key == "BgPoints") {
        // Resetting a section's failure at each occurrence, together with the list being cleared
        // in ReadList, makes a repeated key count with its last value only.
        bg = Failure();
        ReadBgPoints(v, bg);
      } else if (key == "Graphs") {
        graphs = Failure();
        haveGraphs = ReadList(v, "Graphs", graphs, FOut.Graphs, [&](od::object o, Failure& fail) {
          // The index is the number of graphs already kept, so it matches the graph's position in
          // FOut.Graphs.
          return ReadGraph(o, static_cast<std::int32_t>(FOut.Graphs.size()), fail);
        });
      } else if (key == "Contros") {
        contros = Failure();
        haveContros = ReadList(v, "Contros", contros, FOut.Contros,
                               [&](od::object o, Failure&) { return ReadController(o); });
      } else if (key == "IndexMap") {
        effects = Failure();
        haveEffects = ReadList(v, "IndexMap", effects, FOut.IndexMap,
                               [&](od::object o, Failure& fail) { return ReadEffect(o, fail); });
      } else if (key == "Canvas") {
        canvas = Failure();
        haveCanvas = ReadCanvas(v, canvas);
      } else {
        Validate(v);
      }
    }
    // Anything after the object is refused.
    if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) BadJson(simdjson::TAPE_ERROR);

    if (!haveGraphs) graphs.Set(NoKey("Project", "Graphs", "array"));
    if (!haveContros) contros.Set(NoKey("Project", "Contros", "array"));
    if (!haveEffects) effects.Set(NoKey("Project", "IndexMap", "array"));
    if (!haveCanvas) canvas.Set(NoKey("Project", "Canvas", "object"));
    // Thrown in this order whatever the order of the keys in the file, and only the first failing
    // part is reported.
    for (const Failure* f : {&bg, &graphs, &contros, &effects, &canvas})
      if (*f) throw UserError(f->text);
    return std::move(FOut);
  }

 private:
  // Root values are read through document methods rather than Validate. The object case does not
  // occur, since Read calls this only for non-objects.
  void ValidateRoot(od::document& doc) {
    switch (Take(doc.type())) {
      case od::json_type::array:
        for (auto element : Take(doc.get_array())) Validate(Take(std::move(element)));
        break;
      case od::json_type::string:
        Take(doc.get_string());
        break;
      case od::json_type::number:
        // Number tokens simdjson refuses are accepted when they match the grammar and stay finite,
        // as in ReadNumber.
        if (const error_code e = doc.get_number().error()) {
          std::string token(Take(doc.raw_json_token()));
          while (!token.empty() && static_cast<unsigned char>(token.back()) <= ' ') token.pop_back();
          if (!IsJsonNumber(token) || !std::isfinite(std::strtod(token.c_str(), nullptr))) BadJson(e);
        }
        break;
      case od::json_type::boolean:
        Take(doc.get_bool());
        break;
      case od::json_type::null:
        if (!Take(doc.is_null())) BadJson(simdjson::N_ATOM_ERROR);
        break;
      default:
        break;
    }
  }

  // An array of objects, each read by `read`; false when the value is no
  // array. Elements after a failure are still read, for their JSON.
  template <typename List, typename ReadOne>
  bool ReadList(od::value v, const char* key, Failure& fail, List& out, ReadOne read) {
    // Cleared first, so a repeated key does not append to the earlier list.
    out.clear();
    if (Take(v.type()) != od::json_type::array) {
      Validate(v);
      fail.Set(NoKey("Project", key, "array"));
      return true;
    }
    bool nonObject = false;
    Failure inner;
    for (auto element : Take(v.get_array())) {
      od::value e = Take(std::move(element));
      if (Take(e.type()) != od::json_type::object) {
        Validate(e);
        nonObject = true;
        continue;
      }
      auto item = read(Take(e.get_object()), inner);
      // After a non-object or a failed item, later items are still read for their JSON but not
      // kept. For example, [{...}, 5, {...}] keeps the first item only.
      if (!nonObject && !inner) out.push_back(std::move(item));
    }
    // All elements are checked to be objects before any is read.
    if (nonObject) fail.Set(NonObject("Project", key));
    // The non-object message is set first, so it wins over any failure inside an item.
    if (inner) fail.Set(inner.text);
    return true;
  }

  void ReadBgPoints(od::value v, Failure& fail) {
    // A non-array value leaves BgPoints absent without recording a failure.
    if (Take(v.type()) != od::json_type::array) {
      Validate(v);
      FOut.BgPoints.reset();
      return;
    }
    TBgPointList points;
    for (auto element : Take(v.get_array())) {
      od::value e = Take(std::move(element));
      if (Take(e.type()) != od::json_type::object) {
        Validate(e);
        fail.Set(NonObject("Project", "BgPoints"));
        continue;
      }
      std::optional<std::int32_t> row, col;
      std::optional<double> x, y;
      SingleField dia;
      for (auto field : Take(e.get_object())) {
        od::field f = Take(std::move(field));
        const std::string_view k = Key(f);
        od::value fv = f.value();
        if (k == "row")
          row = OptInt(fv);
        else if (k == "col")
          col = OptInt(fv);
        else if (k == "x")
          x = OptDouble(fv);
        else if (k == "y")
          y = OptDouble(fv);
        else if (k == "Dia")
          dia = ReadSingleField(fv);
        else
          Validate(fv);
      }
      // Each point needs integer row and col, numeric x and y, and a Dia.
      if (!row) fail.Set(NoKey("Background point", "row", "integer"));
      if (!col) fail.Set(NoKey("Background point", "col", "integer"));
      if (!x) fail.Set(NoKey("Background point", "x", "number"));
      if (!y) fail.Set(NoKey("Background point", "y", "number"));
      // A null Dia reports JsonNoNumberText. A string Dia reads as absent here and is then
      // reported as missing by the next line.
      const std::optional<float> diameter = CheckSingle(dia, "Dia", false, fail);
      if (!diameter) fail.Set(NoKey("Background point", "Dia", "number"));
      // The shared `fail` means that after the first bad point, no later point is kept.
      if (!fail) points.push_back(TBgPoint{*row, *col, *x, *y, *diameter});
    }
    FOut.BgPoints = std::move(points);
  }

  // The lamps of a chain; false with `fail` set when they are no array of
  // objects. Numbers that cannot be kept set `values`, which counts after the
  // chain's wires are checked.
  bool ReadNodes(od::value v, std::vector<std::unique_ptr<TGraphNode>>& nodes, Failure& fail, Failure& values) {
    // Lamps with bad numbers go to `values`, so ReadGraph can report missing or malformed arrays
    // first.
    nodes.clear();
    if (Take(v.type()) != od::json_type::array) {
      Validate(v);
      fail.Set(NoKey("Chain", "Nodes", "array"));
      return false;
    }
    for (auto element : Take(v.get_array())) {
      od::value e = Take(std::move(element));
      if (Take(e.type()) != od::json_type::object) {
        Validate(e);
        fail.Set(NonObject("Chain", "Nodes"));
        continue;
      }
      SingleField x, y, radius, textScale;
      std::optional<std::uint32_t> color;
      std::optional<std::int32_t> nid, id, row, col;
      std::optional<std::string> text;
      std::optional<bool> select;
      for (auto field : Take(e.get_object())) {
        od::field f = Take(std::move(field));
        const std::string_view k = Key(f);
        od::value fv = f.value();
        if (k == "X")
          x = ReadSingleField(fv);
        else if (k == "Y")
          y = ReadSingleField(fv);
        else if (k == "Radius")
          radius = ReadSingleField(fv);
        else if (k == "Color")
          color = OptColor(fv);
        else if (k == "NID")
          nid = OptInt(fv);
        else if (k == "Text")
          text = OptString(fv);
        else if (k == "FRow")
          row = OptInt(fv);
        else if (k == "FCol")
          col = OptInt(fv);
        else if (k == "LastTextScale")
          textScale = ReadSingleField(fv);
        else if (k == "ID")
          id = OptInt(fv);
        else if (k == "Select")
          select = OptBool(fv);
        else
          Validate(fv);
      }
      // In the order the tree reader checks them.
      const std::optional<float> lampX = CheckSingle(x, "X", true, values);
      // Check order sets which message is kept when several fields are bad.
      const std::optional<float> lampY = CheckSingle(y, "Y", true, values);
      const std::optional<float> lampRadius = CheckSingle(radius, "Radius", true, values);
      const std::optional<float> scale = CheckSingle(textScale, "LastTextScale", false, values);
      // After any failure, remaining lamps are read only to validate their JSON.
      if (fail || values) continue;
      // NID wins over ID when both are present. Other missing fields default to 0, to an empty
      // text or to false.
      auto node = std::make_unique<TGraphNode>(
          lampX.value_or(0), lampY.value_or(0), color.value_or(0), lampRadius.value_or(0), nid ? *nid : id.value_or(0),
          std::move(text).value_or(std::string()), select.value_or(false), col.value_or(0), row.value_or(0));
      if (scale) node->LastTextScale = *scale;
      nodes.push_back(std::move(node));
    }
    return !fail;
  }

  bool ReadWires(od::value v, std::vector<TWireRef>& wires, Failure& fail) {
    // Wires with missing IDs or color get 0 for them rather than failing.
    wires.clear();
    if (Take(v.type()) != od::json_type::array) {
      Validate(v);
      fail.Set(NoKey("Chain", "Edges", "array"));
      return false;
    }
    for (auto element : Take(v.get_array())) {
      od::value e = Take(std::move(element));
      if (Take(e.type()) != od::json_type::object) {
        Validate(e);
        fail.Set(NonObject("Chain", "Edges"));
        continue;
      }
      std::optional<std::int32_t> n1, n2;
      std::optional<std::uint32_t> color;
      for (auto field : Take(e.get_object())) {
        od::field f = Take(std::move(field));
        const std::string_view k = Key(f);
        od::value fv = f.value();
        if (k == "Node1ID")
          n1 = OptInt(fv);
        else if (k == "Node2ID")
          n2 = OptInt(fv);
        else if (k == "Color")
          color = OptColor(fv);
        else
          Validate(fv);
      }
      wires.push_back(TWireRef{n1.value_or(0), n2.value_or(0), color.value_or(0)});
    }
    return !fail;
  }

  std::unique_ptr<TGraph> ReadGraph(od::object o, std::int32_t index, Failure& fail) {
    // The graph is built up front but returned only when all checks pass.
    auto g = std::make_unique<TGraph>(index, FQuadTree);
    std::optional<std::int32_t> id, c, p;
    std::optional<std::string> txt;
    std::vector<std::unique_ptr<TGraphNode>> nodes;
    std::vector<TWireRef> wires;
    Failure nodesFail, wiresFail, valuesFail;
    bool haveNodes = false, haveWires = false;
    for (auto field : o) {
      od::field f = Take(std::move(field));
      const std::string_view k = Key(f);
      od::value v = f.value();
      if (k == "Nodes") {
        // A repeated "Nodes" key replaces both the lamps and their failures.
        nodesFail = Failure();
        valuesFail = Failure();
        haveNodes = true;
        ReadNodes(v, nodes, nodesFail, valuesFail);
      } else if (k == "Edges") {
        wiresFail = Failure();
        haveWires = true;
        ReadWires(v, wires, wiresFail);
      } else if (k == "grophid") {
        id = OptInt(v);
      } else if (k == "C") {
        c = OptInt(v);
      } else if (k == "P") {
        p = OptInt(v);
      } else if (k == "TXT") {
        txt = OptString(v);
      } else {
        Validate(v);
      }
    }
    if (!haveNodes) nodesFail.Set(NoKey("Chain", "Nodes", "array"));
    if (!haveWires) wiresFail.Set(NoKey("Chain", "Edges", "array"));
    if (nodesFail || wiresFail || valuesFail) {
      // Priority: a Nodes failure, then an Edges failure, then a bad lamp number.
      fail.Set(nodesFail ? nodesFail.text : wiresFail ? wiresFail.text : valuesFail.text);
      return nullptr;
    }
    if (id) g->grophid = *id;
    if (c) g->c = *c;
    if (p) g->p = *p;
    if (txt) g->txt = std::move(*txt);
    // Wires reach the graph only as node IDs; lamps are moved into it.
    g->SetLampsAndWires(std::move(nodes), wires);
    return g;
  }

  std::unique_ptr<TController_Class> ReadController(od::object o) {
    // `fresh` supplies the default of each integer field whose key is absent or not an integer.
    auto c = std::make_unique<TController_Class>(8, "DefName");
    const TController_Class fresh(8, "DefName");
    std::optional<std::int32_t> graphid[8];
    std::optional<std::int32_t> portN, portT, portNmax, portNmaxT, controllerID, cchip;
    std::optional<std::string> name, ic;
    for (auto field : o) {
      od::field f = Take(std::move(field));
      const std::string_view k = Key(f);
      od::value v = f.value();
      // Matches graphid0 to graphid7 only; "graphid8" and "graphid10" fall through to Validate.
      if (k.size() == 8 && k.starts_with("graphid") && k[7] >= '0' && k[7] <= '7')
        graphid[k[7] - '0'] = OptInt(v);
      else if (k == "port_n")
        portN = OptInt(v);
      else if (k == "port_t")
        portT = OptInt(v);
      else if (k == "port_nmax")
        portNmax = OptInt(v);
      else if (k == "port_nmax_t")
        portNmaxT = OptInt(v);
      else if (k == "controllerID")
        controllerID = OptInt(v);
      else if (k == "cchip")
        cchip = OptInt(v);
      else if (k == "t_name")
        name = OptString(v);
      else if (k == "ic")
        ic = OptString(v);
      else
        Validate(v);
    }
    c->port_n = portN.value_or(fresh.port_n);
    c->port_t = portT.value_or(fresh.port_t);
    c->port_nmax = portNmax.value_or(fresh.port_nmax);
    c->port_nmax_t = portNmaxT.value_or(fresh.port_nmax_t);
    c->controllerID = controllerID.value_or(fresh.controllerID);
    c->cchip = cchip.value_or(fresh.cchip);
    for (std::size_t i = 0; i < 8; ++i) c->Graphid[i] = graphid[i].value_or(fresh.Graphid[i]);
    // Names default to empty text, not to fresh's.
    c->t_name = std::move(name).value_or(std::string());
    c->ic = std::move(ic).value_or(std::string());
    return c;
  }

  std::unique_ptr<TFrameGraphclass> ReadFrame(od::object o, Failure& fail) {
    std::optional<std::int32_t> number;
    std::optional<std::int64_t> offset, size;
    // The buffer is decoded straight into the frame, so its text never exists as a separate
    // string.
    auto frame = std::make_unique<TFrameGraphclass>(0, 0, 0);
    bool base64 = true;
    for (auto field : o) {
      od::field f = Take(std::move(field));
      const std::string_view k = Key(f);
      od::value v = f.value();
      if (k == "FrameBuffer") {
        if (Take(v.type()) == od::json_type::string) {
          // Pages up to the end of the string are given back once it has been decoded.
          FText.ReleaseBefore(DecodeBase64String(v, frame->FrameBuffer(), base64));
        } else {
          Validate(v);
          // A non-string buffer empties the frame's data and counts as Base64, undoing an earlier
          // repeat of the key.
          frame->ClearBuffer();
          base64 = true;
        }
      } else if (k == "FrameNumber") {
        number = OptInt(v);
      } else if (k == "Offset") {
        offset = OptInt64(v);
      } else if (k == "Size") {
        size = OptInt64(v);
      } else {
        Validate(v);
      }
    }
    if (!number) fail.Set(NoKey("Frame", "FrameNumber", "integer"));
    if (!offset) fail.Set(NoKey("Frame", "Offset", "integer"));
    if (!size) fail.Set(NoKey("Frame", "Size", "integer"));
    if (!base64) fail.Set({"msg_read_not_base64", kNotBase64, {}});
    // Any missing field or non-Base64 buffer drops the frame. Because `fail` is the list's shared
    // failure, ReadEffect keeps no later frame either.
    if (fail) return nullptr;
    frame->SetFrameNumber(*number);
    frame->SetOffset(*offset);
    frame->SetSize(*size);
    return frame;
  }

  std::unique_ptr<TFrameGraphManager> ReadEffect(od::object o, Failure& fail) {
    TFrameGraphManager::Frames frames;
    Failure framesFail;
    bool haveFrames = false;
    for (auto field : o) {
      od::field f = Take(std::move(field));
      const std::string_view k = Key(f);
      od::value v = f.value();
      // Only "Frames" is read; a repeat replaces the frames read before.
      if (k != "Frames") {
        Validate(v);
        continue;
      }
      frames.clear();
      framesFail = Failure();
      haveFrames = true;
      if (Take(v.type()) != od::json_type::array) {
        Validate(v);
        framesFail.Set(NoKey("Frame list", "Frames", "array"));
        continue;
      }
      for (auto element : Take(v.get_array())) {
        od::value e = Take(std::move(element));
        // Elements that are no object are skipped.
        if (Take(e.type()) != od::json_type::object) {
          // Unlike the other lists, non-object frames are skipped without any failure.
          Validate(e);
          continue;
        }
        auto frame = ReadFrame(Take(e.get_object()), framesFail);
        if (!framesFail) frames.push_back(std::move(frame));
      }
    }
    if (!haveFrames) framesFail.Set(NoKey("Frame list", "Frames", "array"));
    if (framesFail) {
      fail.Set(framesFail.text);
      return nullptr;
    }
    // Built only when every frame passed, then given the frames in file order.
    auto m = std::make_unique<TFrameGraphManager>();
    for (auto& frame : frames) m->AppendFrame(std::move(frame));
    return m;
  }

  // Every key is optional and a key of another kind counts as absent; text
  // fields are emptied first.
  bool ReadCanvas(od::value v, Failure& fail) {
    // Starts from the base canvas with its text fields emptied. Absent keys keep base values, and
    // keys of the wrong kind fall back to base or empty text.
    z_canvas_class& c = FOut.Canvas;
    c = FBaseCanvas;
    c.p_file.clear();
    c.p_path.clear();
    c.year.clear();
    c.controller_type.t_name.clear();
    c.controller_type.txt.clear();
    if (Take(v.type()) != od::json_type::object) {
      // Returning false makes Read report the Canvas as a missing object.
      Validate(v);
      return false;
    }
    const z_canvas_class& base = FBaseCanvas;
    // Checked after the walk in the tree reader's order; the last of a
    // repeated key counts.
    std::vector<std::pair<float*, SingleField>> singles;
    // Controller fields sit under the same canvas object, not nested.
    contro_parameters& t = c.controller_type;
    const contro_parameters& bt = base.controller_type;
    for (auto field : Take(v.get_object())) {
      od::field f = Take(std::move(field));
      const std::string_view k = Key(f);
      od::value fv = f.value();
      auto dbl = [&](double& field, double from) { field = OptDouble(fv).value_or(from); };
      // The base value goes in now; the read value replaces it after the range checks below.
      auto sgl = [&](float& field, float from) {
        singles.push_back({&field, ReadSingleField(fv)});
        field = from;
      };
      auto int32 = [&](std::int32_t& field, std::int32_t from) { field = OptInt(fv).value_or(from); };
      auto str = [&](std::string& field) { field = OptString(fv).value_or(std::string()); };
      if (k == "can_h")
        dbl(c.can_h, base.can_h);
      else if (k == "can_w")
        dbl(c.can_w, base.can_w);
      else if (k == "h")
        int32(c.h, base.h);
      else if (k == "w")
        int32(c.w, base.w);
      else if (k == "device_s")
        int32(c.device_s, base.device_s);
      else if (k == "p_file")
        str(c.p_file);
      else if (k == "p_path")
        str(c.p_path);
      else if (k == "lock")
        c.lock = OptBool(fv).value_or(base.lock);
      else if (k == "cir_size")
        dbl(c.cir_size, base.cir_size);
      else if (k == "FScale")
        dbl(c.FScale, base.FScale);
      else if (k == "Spacing")
        dbl(c.Spacing, base.Spacing);
      else if (k == "year")
        str(c.year);
      else if (k == "GlobalScale")
        sgl(c.GlobalScale, base.GlobalScale);
      else if (k == "GlobalOffsetX")
        sgl(c.GlobalOffsetX, base.GlobalOffsetX);
      else if (k == "GlobalOffsetY")
        sgl(c.GlobalOffsetY, base.GlobalOffsetY);
      else if (k == "GlobalMinX")
        sgl(c.GlobalMinX, base.GlobalMinX);
      else if (k == "GlobalMinY")
        sgl(c.GlobalMinY, base.GlobalMinY);
      else if (k == "GlobalMaxX")
        sgl(c.GlobalMaxX, base.GlobalMaxX);
      else if (k == "GlobalMaxY")
        sgl(c.GlobalMaxY, base.GlobalMaxY);
      else if (k == "stepX")
        dbl(c.stepX, base.stepX);
      else if (k == "stepY")
        dbl(c.stepY, base.stepY);
      else if (k == "FMinX")
        dbl(c.FMinX, base.FMinX);
      else if (k == "FMaxX")
        dbl(c.FMaxX, base.FMaxX);
      else if (k == "FMinY")
        dbl(c.FMinY, base.FMinY);
      else if (k == "FMaxY")
        dbl(c.FMaxY, base.FMaxY);
      else if (k == "t_name")
        str(t.t_name);
      else if (k == "txt")
        str(t.txt);
      else if (k == "controllerID")
        int32(t.controllerID, bt.controllerID);
      else if (k == "cchip")
        int32(t.cchip, bt.cchip);
      else if (k == "pinlvclassnum")
        int32(t.pinlvclassnum, bt.pinlvclassnum);
      else if (k == "portn")
        int32(t.portn, bt.portn);
      else if (k == "portmax")
        int32(t.portmax, bt.portmax);
      else
        Validate(fv);
    }
    // The range checks follow this fixed order, which sets the message kept on failure.
    const std::pair<float*, const char*> order[] = {
        {&c.GlobalScale, "GlobalScale"}, {&c.GlobalOffsetX, "GlobalOffsetX"}, {&c.GlobalOffsetY, "GlobalOffsetY"},
        {&c.GlobalMinX, "GlobalMinX"},   {&c.GlobalMinY, "GlobalMinY"},       {&c.GlobalMaxX, "GlobalMaxX"},
        {&c.GlobalMaxY, "GlobalMaxY"}};
    for (const auto& [field, key] : order) {
      const SingleField* last = nullptr;
      // The last occurrence of a repeated key is the one checked.
      for (const auto& [target, found] : singles)
        if (target == field) last = &found;
      if (!last) continue;
      // A field that fails its check, or holds a non-number, keeps its base value.
      if (const auto value = CheckSingle(*last, key, false, fail)) *field = *value;
    }
    return true;
  }

  // The text is held by reference so that frame reading can release its pages.
  PaddedText& FText;
  const z_canvas_class& FBaseCanvas;
  TQuadTree* FQuadTree;
  // Filled field by field and moved out by Read.
  TProjectContents FOut;
};

}  // namespace

TProjectContents ReadProjectFile(const std::filesystem::path& file, const z_canvas_class& canvas,
                                 TQuadTree* quadTree) {
  // The text must outlive the parser's document, because the parser reads from it; both are locals
  // of this function.
  PaddedText text(file);
  // A byte-order mark is passed over, as the tree reader did.
  std::size_t skip = text.Text().starts_with("\xEF\xBB\xBF") ? 3 : 0;
  od::parser parser;
  od::document doc;
  error_code e = parser.iterate(text.Padded(skip)).get(doc);
  // Only unescaped control characters trigger a second attempt; any other parse error is thrown
  // below.
  if (e == simdjson::UNESCAPED_CHARS) {
    // Older versions wrote control characters into strings unescaped.
    bool changed = false;
    // The copy starts after the byte-order mark, so `skip` returns to 0, and SetOwned unmaps the
    // file.
    std::string fixed = EscapeRawControlCharacters(text.Text().substr(skip), changed);
    text.SetOwned(std::move(fixed));
    skip = 0;
    e = parser.iterate(text.Padded(0)).get(doc);
  }
  if (e) BadJson(e);
  Reader reader(text, canvas, quadTree);
  // Reader throws UserError for section failures, and JsonParseError for bad JSON anywhere in the
  // file.
  return reader.Read(doc);
}

}  // namespace qv
