#pragma once

// Every INI file of the program goes through TIniFileManager. It finds out how a
// file is encoded, keeps the whole file in memory and writes it back in the
// same encoding (both UTF-8 kinds with a byte-order mark, CR LF line ends).
// It never throws: failures return false or the caller's default and leave a
// text in LastError().
//
// How the document reads a file, following what Windows INI readers do:
// - A line whose first non-blank character is ";" is a comment. There are no
//   comments after a value: "a=1 ;x" has the value "1 ;x".
// - Blanks (any character up to U+0020) around a section name, a key and a
//   value are not part of them; quotes around a value are kept.
// - Section and key names are compared without regard to case (Unicode simple
//   case folding where available).
// - When a section or a key occurs twice, the first one counts for reading and
//   writing; the later ones stay in the file untouched. ReadSections and
//   ReadSection list each name once.
// - Lines before the first section and lines without "=" belong to no key;
//   they, comments and blank lines are kept and written back as they were.
// - A line starting with "[" but without "]" is not a section header.
// - A new key goes after the last key of its section, a new section at the end
//   of the file. A changed key keeps its spelling and becomes "key=value".
// - Integers are decimal, or hexadecimal after "0x" or "$"; floats use "." as
//   the decimal mark; booleans are written 1 / 0 and read from any integer
//   (non-zero is true) or from "true" / "false"; dates are written YYYY-MM-DD
//   and read with "-" or "/" between the parts.
//
// Encodings: a UTF-16 file without byte-order mark is recognised before the
// UTF-8 test by what UTF-16 text shows: an even length, no U+0000, and at
// least a quarter of its characters ASCII with the high byte zero (at odd
// offsets: little-endian, at even offsets: big-endian). Code page 936 and
// etUnknown are converted with iconv's CP936. Bytes that do not decode read
// as "?"; a line that was not changed is written back as it was read, those
// bytes included. A save is refused (false with LastError) when a character does not
// fit the file's encoding, or when the bytes would read back as other text
// (code-page bytes that pass the UTF-8 test, say): a file we save reads back
// as the values we held.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class TFileEncodingType { etUnknown, etUTF8, etUTF8NoBOM, etUTF16LE, etUTF16BE, etANSI };

std::string EncodingTypeToStr(TFileEncodingType encoding);

// The encoding a file's bytes are read with. An empty file is UTF-8 without BOM.
TFileEncodingType DetectIniEncoding(std::string_view bytes);

class TIniFileManager {
public:
    using TDate = std::chrono::sys_days;

    TIniFileManager();
    // Saves a modified document to the file it was loaded from.
    ~TIniFileManager();
    TIniFileManager(const TIniFileManager&) = delete;
    TIniFileManager& operator=(const TIniFileManager&) = delete;

    bool LoadFromFile(const std::string& FileName);
    // An empty FileName saves to the loaded file.
    bool SaveToFile(const std::string& FileName = {});
    void Clear();

    std::string ReadString(std::string_view Section, std::string_view Name, const std::string& Default);
    int ReadInteger(std::string_view Section, std::string_view Name, int Default);
    bool ReadBool(std::string_view Section, std::string_view Name, bool Default);
    double ReadFloat(std::string_view Section, std::string_view Name, double Default);
    TDate ReadDate(std::string_view Section, std::string_view Name, TDate Default);

    void WriteString(std::string_view Section, std::string_view Name, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Name, int Value);
    void WriteBool(std::string_view Section, std::string_view Name, bool Value);
    void WriteFloat(std::string_view Section, std::string_view Name, double Value);
    void WriteDate(std::string_view Section, std::string_view Name, TDate Value);

    void ReadSection(std::string_view Section, std::vector<std::string>& Strings);
    void ReadSections(std::vector<std::string>& Strings);
    void ReadSectionValues(std::string_view Section, std::vector<std::string>& Strings);
    void EraseSection(std::string_view Section);
    void DeleteKey(std::string_view Section, std::string_view Name);
    bool SectionExists(std::string_view Section) const;
    bool ValueExists(std::string_view Section, std::string_view Name) const;

    const std::string& FileName() const { return FFileName; }
    TFileEncodingType Encoding() const { return FEncoding; }
    void SetEncoding(TFileEncodingType Value) { FEncoding = Value; }
    bool Modified() const { return FModified; }
    const std::string& LastError() const { return FLastError; }

    class Document;

private:
    bool HaveDocument();
    const std::string* FindValue(std::string_view Section, std::string_view Name);
    void SetValue(std::string_view Section, std::string_view Name, std::string_view Value);

    std::unique_ptr<Document> FIniFile;
    std::string FFileName;
    TFileEncodingType FEncoding = TFileEncodingType::etUTF8;
    bool FModified = false;
    std::string FLastError;
};

}  // namespace qv
