/*
 * Reads an INI file's bytes, works out their encoding (byte-order mark, then a UTF-16 test, then
 * UTF-8 validity, else the CP936 code page), splits them into lines decoded to UTF-8 and sorts
 * each line into section header, key or other. The lines are kept in a Document, which the read
 * and write methods search by case-folded name. Writes edit the line list in place and set
 * FModified. SaveToFile encodes the lines again in the load encoding, reusing the bytes of lines
 * read from UTF-16 or code-page files and not replaced, and refuses to write when the result would
 * read back as different text. LoadFromFile has to succeed first; until then most methods only
 * record an error in FLastError.
 */
#include "layout_core/ini_file_manager.h"

#include "layout_core/app_data_io.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

#include <iconv.h>
#include <locale.h>

namespace qv {
namespace {

constexpr const char* kNoFile = "No INI file loaded";
constexpr const char* kCodePage936 = "CP936";

// Every control byte and the space count as blank; bytes of 0x80 and up never do, so the bytes of
// a multi-byte UTF-8 character are never trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Decodes one UTF-8 code point; an invalid byte comes back as itself, marked
// with a high bit so that it never equals a real character.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE4 >> 4 is 14, so 3; 0xF0 >> 3
    // is 30, so 4. Continuation bytes (0x80 to 0xBF) and 0xF8 and up give 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence cut off at the end consumes one byte only: a lone trailing 0xC3 comes back as
    // 0x800000C3.
    if (len == 0 || i + len > s.size()) { ++i; return 0x80000000u | c; }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        // Only the lead byte is consumed, so the next call starts again at the byte that broke the
        // sequence.
        if ((d & 0xC0) != 0x80) { ++i; return 0x80000000u | c; }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += len;
    return cp;
}

locale_t FoldLocale() {
    // Made once per process; when the C.UTF-8 locale cannot be made, loc is (locale_t)0 and Fold
    // leaves non-ASCII characters unchanged.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

char32_t Fold(char32_t cp) {
    // ASCII folds without the locale: 'A' (0x41) becomes 'a' (0x61).
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    // Marked bytes pass through unfolded, so the same bad byte in two names still compares equal.
    if (cp & 0x80000000u) return cp;
    locale_t loc = FoldLocale();
    return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc)) : cp;
}

// Compares code point by code point after lowercasing, so "Main" and "MAIN" match; both indices
// have to reach the end together, so "Port" does not match "Port1".
bool SameName(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (Fold(NextCodePoint(a, i)) != Fold(NextCodePoint(b, j))) return false;
    }
    return i == a.size() && j == b.size();
}

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string text;
    std::string name;   // section name or key, trimmed
    std::string value;  // value of a key, trimmed
    // The line's bytes as read from a UTF-16 or code-page file; an unchanged
    // line is written back as it was, bytes that did not decode included.
    std::optional<std::string> raw;
};

// "[Main] ; x" becomes section "Main" and the text after ']' is ignored; "[Main" without ']' stays
// Other; a line starting with ';' is a comment; "a = b = c" gives key "a" with value "b = c",
// split at the first '='.
Line ParseLine(std::string text) {
    Line line;
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '[') {
        size_t close = s.find(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Section;
            // close is at least 1 because s starts with '[', so "[]" gives an empty section name.
            line.name = Trim(s.substr(1, close - 1));
        }
    } else if (!s.empty() && s.front() != ';') {
        size_t eq = s.find('=');
        if (eq != std::string_view::npos) {
            line.kind = Line::Key;
            line.name = Trim(s.substr(0, eq));
            line.value = Trim(s.substr(eq + 1));
        }
    }
    line.text = std::move(text);
    return line;
}

// The line is parsed again, so name and value are trimmed, and the spaces around '=' that the file
// had are not kept.
Line KeyLine(std::string_view name, std::string_view value) {
    std::string text;
    text.reserve(name.size() + value.size() + 1);
    text.append(name).append("=").append(value);
    return ParseLine(std::move(text));
}

// iconv with the two failure policies the manager needs: reading replaces bytes
// that do not decode by "?", writing refuses characters the target cannot hold.
// One descriptor serves every line of a file.
class Converter {
public:
    // unit is how many bytes a lenient converter skips over an undecodable sequence.
    Converter(const char* from, const char* to, bool lenient, size_t unit)
        : FFrom(from), FTo(to), FLenient(lenient), FUnit(unit), FCd(iconv_open(to, from)) {
        if (FCd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("Conversion from ") + from + " to " + to + " not available");
    }
    ~Converter() { iconv_close(FCd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string operator()(std::string_view input) {
        // Resets the shift state so that a failure in one line cannot carry over into the next.
        iconv(FCd, nullptr, nullptr, nullptr, nullptr);
        std::string out(input.size() * 2 + 16, '\0');
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        size_t used = 0;
        auto put = [&](std::string_view s) {
            if (out.size() - used < s.size()) out.resize(used + s.size() + out.size());
            std::memcpy(out.data() + used, s.data(), s.size());
            used += s.size();
        };
        while (inLeft > 0) {
            char* dst = out.data() + used;
            size_t outLeft = out.size() - used;
            // A result other than -1 means all the input was converted; used records how far the
            // output got in either case.
            size_t r = iconv(FCd, &in, &inLeft, &dst, &outLeft);
            used = static_cast<size_t>(dst - out.data());
            if (r != static_cast<size_t>(-1)) break;
            int err = errno;
            // The output is full: the buffer doubles and the loop resumes at the input position
            // iconv reached.
            if (err == E2BIG) {
                out.resize(out.size() * 2);
            } else if ((err == EILSEQ || err == EINVAL) && FLenient) {
                put("?");
                size_t skip = err == EINVAL ? inLeft : std::min(FUnit, inLeft);
                in += skip;
                inLeft -= skip;
                iconv(FCd, nullptr, nullptr, nullptr, nullptr);
            } else {
                // Writing: a character CP936 cannot hold (or an incomplete sequence) makes
                // SaveToFile fail with this message.
                throw std::runtime_error(std::string("The text holds characters that ") + FTo + " cannot represent");
            }
        }
        out.resize(used);
        return out;
    }

private:
    const char* FFrom;
    const char* FTo;
    bool FLenient;
    size_t FUnit;
    iconv_t FCd;
};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Checks only the lead and continuation bit patterns; a pure ASCII file passes.
bool IsWellFormedUtf8(std::string_view b) {
    size_t i = 0;
    while (i < b.size()) {
        unsigned char c = static_cast<unsigned char>(b[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > b.size()) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// UTF-16 without byte-order mark shows itself the way real text does: ASCII
// characters (brackets, names, "=", line breaks; most of any INI file) have
// their high byte zero, so every second byte is zero over them, and no
// character is U+0000. A mere share of zero bytes is no sign: a code-page file
// holding a few NUL bytes must not turn into UTF-16 on the next read.
bool LooksLikeUtf16NoBom(std::string_view b, bool& bigEndian) {
    // An odd number of bytes cannot be UTF-16.
    if (b.size() < 2 || b.size() % 2 != 0) return false;
    // Only the first 4096 bytes (2048 units) are looked at.
    const size_t units = std::min<size_t>(b.size(), 4096) / 2;
    size_t le = 0, be = 0;
    for (size_t i = 0; i < units; ++i) {
        const unsigned char x = static_cast<unsigned char>(b[2 * i]);
        const unsigned char y = static_cast<unsigned char>(b[2 * i + 1]);
        if (x == 0 && y == 0) return false;
        if (y == 0 && x < 0x80) ++le;
        else if (x == 0 && y < 0x80) ++be;
    }
    // At least a quarter of the units have to look like ASCII in one byte order, and three times
    // as many as in the other. With 100 units, 80 little-endian and 0 big-endian: 320 >= 100 and
    // 80 > 0, so UTF-16LE.
    if (4 * le >= units && le > 3 * be) { bigEndian = false; return true; }
    if (4 * be >= units && be > 3 * le) { bigEndian = true; return true; }
    return false;
}

// The character set iconv knows an encoding by; none for the UTF-8 kinds.
const char* Charset(TFileEncodingType enc) {
    switch (enc) {
        case TFileEncodingType::etUTF8:
        case TFileEncodingType::etUTF8NoBOM: return nullptr;
        case TFileEncodingType::etUTF16LE: return "UTF-16LE";
        case TFileEncodingType::etUTF16BE: return "UTF-16BE";
        case TFileEncodingType::etANSI:
        case TFileEncodingType::etUnknown: break;
    }
    // ANSI and unknown both mean CP936.
    return kCodePage936;
}

std::string_view ByteOrderMark(TFileEncodingType enc) {
    switch (enc) {
        case TFileEncodingType::etUTF8:
        case TFileEncodingType::etUTF8NoBOM: return "\xEF\xBB\xBF";
        case TFileEncodingType::etUTF16LE: return "\xFF\xFE";
        case TFileEncodingType::etUTF16BE: return "\xFE\xFF";
        case TFileEncodingType::etANSI:
        case TFileEncodingType::etUnknown: break;
    }
    // With no mark the empty view matches every start in StartsWith and removes nothing.
    return {};
}

// The file's lines in their own encoding, split at CR LF, LF or CR (code units
// of two bytes in UTF-16), then decoded one by one. Lines of UTF-16 and code
// page files keep their bytes.
std::vector<Line> ReadLines(std::string_view bytes, TFileEncodingType enc) {
    const std::string_view bom = ByteOrderMark(enc);
    if (StartsWith(bytes, bom)) bytes.remove_prefix(bom.size());
    const char* charset = Charset(enc);
    std::optional<Converter> decode;
    // The skip unit: 1 byte for the code page, 2 for UTF-16.
    if (charset) decode.emplace(charset, "UTF-8", true, enc == TFileEncodingType::etANSI || enc == TFileEncodingType::etUnknown ? 1 : 2);
    // The splitting unit: line ends are searched in whole 2-byte units for UTF-16, bytes
    // otherwise.
    const size_t unit = charset && std::string_view(charset).starts_with("UTF-16") ? 2 : 1;
    const bool bigEndian = enc == TFileEncodingType::etUTF16BE;
    // The line-end character a code unit stands for, or 0.
    auto lineEnd = [&](size_t i) -> char {
        if (unit == 1) return bytes[i] == '\r' || bytes[i] == '\n' ? bytes[i] : '\0';
        if (i + 1 >= bytes.size()) return '\0';
        const char low = bigEndian ? bytes[i + 1] : bytes[i];
        const char high = bigEndian ? bytes[i] : bytes[i + 1];
        // In UTF-16LE "\x0A\x00" is LF; a trailing odd byte never ends a line.
        return high == '\0' && (low == '\r' || low == '\n') ? low : '\0';
    };
    std::vector<Line> lines;
    auto add = [&](std::string_view raw) {
        if (!decode) {
            // UTF-8 files are kept as bytes and get no raw copy, since their text is already what
            // will be written.
            lines.push_back(ParseLine(std::string(raw)));
            return;
        }
        Line line = ParseLine((*decode)(raw));
        line.raw = std::string(raw);
        lines.push_back(std::move(line));
    };
    size_t start = 0, i = 0;
    while (i < bytes.size()) {
        const char end = lineEnd(i);
        if (end == '\0') {
            i += unit;
            continue;
        }
        add(bytes.substr(start, i - start));
        i += unit;
        // CR LF counts as one break; a lone CR or LF is a break of its own.
        if (end == '\r' && i < bytes.size() && lineEnd(i) == '\n') i += unit;
        start = i;
    }
    // The last line is added even without a break; a file ending in a break gives no empty extra
    // line, and an empty file gives no lines.
    if (start < bytes.size()) add(bytes.substr(start));
    return lines;
}

// The file's bytes: the byte-order mark, then each line (unchanged ones as
// they were read) followed by CR LF. Throws when a character does not fit.
std::string WriteLines(const std::vector<Line>& lines, TFileEncodingType enc) {
    std::string out(ByteOrderMark(enc));
    const char* charset = Charset(enc);
    if (!charset) {
        // UTF-8 text is written as held, so a file with LF breaks comes back with CR LF.
        for (const Line& l : lines) out.append(l.text).append("\r\n");
        return out;
    }
    Converter encode("UTF-8", charset, false, 1);
    const std::string lineBreak = encode("\r\n");
    // A UTF-16 line cut off inside a code unit (a file of odd length) would
    // shift every later unit; it is written as read, "?" included.
    const size_t unit = lineBreak.size() / 2;
    for (const Line& l : lines)
        out.append(l.raw && l.raw->size() % unit == 0 ? *l.raw : encode(l.text)).append(lineBreak);
    return out;
}

// Takes an optional sign and a "0x", "0X" or "$" hex prefix: "-0x10" gives -16 and "$FF" gives
// 255. A number outside Int's range, such as 3000000000 for int, returns false and leaves out as
// it was.
template <typename Int>
bool ParseInt(std::string_view s, Int& out) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (StartsWith(s, "0x") || StartsWith(s, "0X")) { base = 16; s.remove_prefix(2); }
    else if (StartsWith(s, "$")) { base = 16; s.remove_prefix(1); }
    if (s.empty()) return false;
    long long magnitude = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    long long v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
    out = static_cast<Int>(v);
    return true;
}

}  // namespace

// Sections are the runs of lines from a header up to the next header; lines before the first
// header belong to no section, and no lookup reaches them.
class TIniFileManager::Document {
public:
    std::vector<Line> lines;

    static constexpr size_t npos = static_cast<size_t>(-1);

    // The first matching header wins; later sections of the same name are reached only once the
    // earlier ones are erased.
    size_t FindSection(std::string_view section) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Section && SameName(lines[i].name, section)) return i;
        return npos;
    }
    // The index of the next header, or lines.size() for the last section.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Section) ++i;
        return i;
    }
    size_t FindKey(size_t header, std::string_view name) const {
        for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
            if (lines[i].kind == Line::Key && SameName(lines[i].name, name)) return i;
        return npos;
    }
    // The first line of each key name, case-folded, in file order; later duplicates are left out.
    std::vector<size_t> UniqueKeys(size_t header) const {
        std::vector<size_t> keys;
        for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
            if (lines[i].kind != Line::Key) continue;
            bool seen = false;
            for (size_t k : keys) seen = seen || SameName(lines[k].name, lines[i].name);
            if (!seen) keys.push_back(i);
        }
        return keys;
    }
};

std::string EncodingTypeToStr(TFileEncodingType encoding) {
    switch (encoding) {
        case TFileEncodingType::etUTF8: return "UTF-8";
        case TFileEncodingType::etUTF8NoBOM: return "UTF-8 No BOM";
        case TFileEncodingType::etUTF16LE: return "UTF-16 LE";
        case TFileEncodingType::etUTF16BE: return "UTF-16 BE";
        case TFileEncodingType::etANSI: return "ANSI";
        case TFileEncodingType::etUnknown: break;
    }
    return "Unknown";
}

TFileEncodingType DetectIniEncoding(std::string_view b) {
    if (StartsWith(b, "\xEF\xBB\xBF")) return TFileEncodingType::etUTF8;
    if (StartsWith(b, "\xFF\xFE")) return TFileEncodingType::etUTF16LE;
    if (StartsWith(b, "\xFE\xFF")) return TFileEncodingType::etUTF16BE;
    bool bigEndian = false;
    if (LooksLikeUtf16NoBom(b, bigEndian))
        return bigEndian ? TFileEncodingType::etUTF16BE : TFileEncodingType::etUTF16LE;
    // A file of plain ASCII counts as UTF-8 without a mark; bytes that fail the UTF-8 test are
    // taken as CP936.
    return IsWellFormedUtf8(b) ? TFileEncodingType::etUTF8NoBOM : TFileEncodingType::etANSI;
}

TIniFileManager::TIniFileManager() = default;

// Tries to save pending changes; a failed save is lost silently.
TIniFileManager::~TIniFileManager() {
    if (!FModified) return;
    try {
        SaveToFile();
    } catch (...) {
        // A destructor must not throw; LastError cannot be read any more anyway.
    }
}

bool TIniFileManager::LoadFromFile(const std::string& FileName) {
    std::error_code ec;
    // When the existence check itself fails (ec set), reading goes ahead and reports the real
    // error.
    if (!std::filesystem::exists(FileName, ec) && !ec) {
        FLastError = "File not found: " + FileName;
        return false;
    }
    try {
        // The document, name and encoding are replaced only after reading and decoding succeed, so
        // a failed load keeps the previous file.
        std::string bytes = ReadFileBytes(FileName);
        TFileEncodingType enc = DetectIniEncoding(bytes);
        auto doc = std::make_unique<Document>();
        doc->lines = ReadLines(bytes, enc);
        FIniFile = std::move(doc);
        FFileName = FileName;
        FEncoding = enc;
        FModified = false;
        return true;
    } catch (const std::exception& e) {
        FLastError = std::string("Error loading file: ") + e.what();
        return false;
    }
}

bool TIniFileManager::SaveToFile(const std::string& FileName) {
    if (!FIniFile) {
        FLastError = kNoFile;
        return false;
    }
    // An empty argument means the name of the loaded file.
    const std::string& target = FileName.empty() ? FFileName : FileName;
    if (target.empty()) {
        FLastError = "No file name specified";
        return false;
    }
    try {
        const std::string bytes = WriteLines(FIniFile->lines, FEncoding);
        // The next load must read what is held now; code-page bytes that pass
        // the UTF-8 test, say, would come back as other text.
        const TFileEncodingType next = DetectIniEncoding(bytes);
        const std::vector<Line> back = ReadLines(bytes, next);
        // Only line texts are compared, so the line count and every line's text have to match.
        if (!std::equal(back.begin(), back.end(), FIniFile->lines.begin(), FIniFile->lines.end(),
                        [](const Line& a, const Line& b) { return a.text == b.text; }))
            throw std::runtime_error("written as " + EncodingTypeToStr(FEncoding) + " the text would read back as " +
                                     EncodingTypeToStr(next) + " and change");
        WriteFileAtomically(target, bytes);
    } catch (const std::exception& e) {
        FLastError = std::string("Error saving file: ") + e.what();
        return false;
    }
    // Cleared only on success, so the destructor tries again after a failed save.
    FModified = false;
    return true;
}

void TIniFileManager::Clear() {
    if (!FIniFile) return;
    FIniFile->lines.clear();
    // Marks the document modified even when it was already empty.
    FModified = true;
}

// Records the error as a side effect; the const queries below test FIniFile directly and leave
// FLastError alone.
bool TIniFileManager::HaveDocument() {
    if (FIniFile) return true;
    FLastError = kNoFile;
    return false;
}

const std::string* TIniFileManager::FindValue(std::string_view Section, std::string_view Name) {
    if (!HaveDocument()) return nullptr;
    size_t header = FIniFile->FindSection(Section);
    if (header == Document::npos) return nullptr;
    size_t key = FIniFile->FindKey(header, Name);
    // The pointer points into lines, and any edit that inserts or erases lines leaves it dangling.
    return key == Document::npos ? nullptr : &FIniFile->lines[key].value;
}

void TIniFileManager::SetValue(std::string_view Section, std::string_view Name, std::string_view Value) {
    if (!HaveDocument()) return;
    auto& lines = FIniFile->lines;
    size_t header = FIniFile->FindSection(Section);
    if (header == Document::npos) {
        // A missing section is added at the end of the file with the key.
        lines.push_back(ParseLine("[" + std::string(Section) + "]"));
        lines.push_back(KeyLine(Name, Value));
    } else if (size_t key = FIniFile->FindKey(header, Name); key != Document::npos) {
        // Keeps the file's spelling: with "Port=1" in the file, setting "PORT" to 2 writes
        // "Port=2".
        std::string spelling = lines[key].name;
        lines[key] = KeyLine(spelling, Value);
    } else {
        // A new key goes after the section's last key line, so blank and comment lines after it
        // stay at the end; with no keys it goes right after the header.
        size_t at = header + 1;
        for (size_t i = header + 1, end = FIniFile->SectionEnd(header); i < end; ++i)
            if (lines[i].kind == Line::Key) at = i + 1;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), KeyLine(Name, Value));
    }
    FModified = true;
}

std::string TIniFileManager::ReadString(std::string_view Section, std::string_view Name, const std::string& Default) {
    const std::string* v = FindValue(Section, Name);
    return v ? *v : Default;
}

int TIniFileManager::ReadInteger(std::string_view Section, std::string_view Name, int Default) {
    const std::string* v = FindValue(Section, Name);
    int out = Default;
    return v && ParseInt(*v, out) ? out : Default;
}

bool TIniFileManager::ReadBool(std::string_view Section, std::string_view Name, bool Default) {
    const std::string* v = FindValue(Section, Name);
    if (!v) return Default;
    long long n = 0;
    // A number is tried first, so "2" is true and "0x0" false; "TRUE" matches by case folding, and
    // anything else, such as "yes", gives Default.
    if (ParseInt(*v, n)) return n != 0;
    if (SameName(*v, "true")) return true;
    if (SameName(*v, "false")) return false;
    return Default;
}

double TIniFileManager::ReadFloat(std::string_view Section, std::string_view Name, double Default) {
    const std::string* v = FindValue(Section, Name);
    if (!v) return Default;
    std::string_view s = Trim(*v);
    // from_chars refuses a leading '+', so it is removed here: "+1.5" reads as 1.5. An empty value
    // gives Default.
    if (StartsWith(s, "+")) s.remove_prefix(1);
    double out = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return (!s.empty() && ec == std::errc() && p == s.data() + s.size()) ? out : Default;
}

// Expects three numbers split by '-' or '/', year first.
TIniFileManager::TDate TIniFileManager::ReadDate(std::string_view Section, std::string_view Name, TDate Default) {
    const std::string* v = FindValue(Section, Name);
    if (!v) return Default;
    std::string_view s = Trim(*v);
    int parts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), parts[k]);
        // p == s.data() means no digits were read.
        if (ec != std::errc() || p == s.data()) return Default;
        s.remove_prefix(static_cast<size_t>(p - s.data()));
        if (k < 2) {
            if (s.empty() || (s.front() != '-' && s.front() != '/')) return Default;
            s.remove_prefix(1);
        }
    }
    // Text after the day makes the whole value Default.
    if (!s.empty()) return Default;
    std::chrono::year_month_day ymd{std::chrono::year(parts[0]),
                                    std::chrono::month(static_cast<unsigned>(parts[1])),
                                    std::chrono::day(static_cast<unsigned>(parts[2]))};
    // Month and day have to be positive before the casts to unsigned count; ok() then rejects a
    // month of 13 or a day past the month's end.
    return (parts[1] > 0 && parts[2] > 0 && ymd.ok()) ? TDate(ymd) : Default;
}

void TIniFileManager::WriteString(std::string_view Section, std::string_view Name, std::string_view Value) {
    SetValue(Section, Name, Value);
}

void TIniFileManager::WriteInteger(std::string_view Section, std::string_view Name, int Value) {
    SetValue(Section, Name, std::to_string(Value));
}

void TIniFileManager::WriteBool(std::string_view Section, std::string_view Name, bool Value) {
    SetValue(Section, Name, Value ? "1" : "0");
}

void TIniFileManager::WriteFloat(std::string_view Section, std::string_view Name, double Value) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, Value);
    // When to_chars fails an empty value is written.
    SetValue(Section, Name, std::string_view(buf, ec == std::errc() ? static_cast<size_t>(p - buf) : 0));
}

void TIniFileManager::WriteDate(std::string_view Section, std::string_view Name, TDate Value) {
    std::chrono::year_month_day ymd(Value);
    char buf[32];
    // Zero-padded: the year takes at least four digits, month and day two each.
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    SetValue(Section, Name, buf);
}

void TIniFileManager::ReadSection(std::string_view Section, std::vector<std::string>& Strings) {
    if (!HaveDocument()) return;
    // Strings is cleared only when a document is loaded; otherwise it is left as passed.
    Strings.clear();
    size_t header = FIniFile->FindSection(Section);
    if (header == Document::npos) return;
    // Only the first section of that name is listed.
    for (size_t k : FIniFile->UniqueKeys(header)) Strings.push_back(FIniFile->lines[k].name);
}

void TIniFileManager::ReadSections(std::vector<std::string>& Strings) {
    if (!HaveDocument()) return;
    Strings.clear();
    for (const Line& l : FIniFile->lines) {
        if (l.kind != Line::Section) continue;
        bool seen = false;
        // A section name that appears twice is listed once, in its first spelling.
        for (const std::string& s : Strings) seen = seen || SameName(s, l.name);
        if (!seen) Strings.push_back(l.name);
    }
}

void TIniFileManager::ReadSectionValues(std::string_view Section, std::vector<std::string>& Strings) {
    if (!HaveDocument()) return;
    Strings.clear();
    size_t header = FIniFile->FindSection(Section);
    if (header == Document::npos) return;
    for (size_t k : FIniFile->UniqueKeys(header))
        Strings.push_back(FIniFile->lines[k].name + "=" + FIniFile->lines[k].value);
}

void TIniFileManager::EraseSection(std::string_view Section) {
    if (!HaveDocument()) return;
    auto& lines = FIniFile->lines;
    // Every section of that name goes, header through its last line; the search starts again after
    // each erase, since the indices shift.
    for (size_t header = FIniFile->FindSection(Section); header != Document::npos;
         header = FIniFile->FindSection(Section)) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(header),
                    lines.begin() + static_cast<std::ptrdiff_t>(FIniFile->SectionEnd(header)));
    }
    // Set even when no section matched.
    FModified = true;
}

void TIniFileManager::DeleteKey(std::string_view Section, std::string_view Name) {
    if (!HaveDocument()) return;
    size_t header = FIniFile->FindSection(Section);
    if (header != Document::npos) {
        auto& lines = FIniFile->lines;
        // Every line of that key goes, but only in the first section of that name.
        for (size_t key = FIniFile->FindKey(header, Name); key != Document::npos; key = FIniFile->FindKey(header, Name))
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(key));
    }
    FModified = true;
}

bool TIniFileManager::SectionExists(std::string_view Section) const {
    return FIniFile && FIniFile->FindSection(Section) != Document::npos;
}

bool TIniFileManager::ValueExists(std::string_view Section, std::string_view Name) const {
    if (!FIniFile) return false;
    size_t header = FIniFile->FindSection(Section);
    return header != Document::npos && FIniFile->FindKey(header, Name) != Document::npos;
}

}  // namespace qv
