/*
 * Checks TIniFileManager from file to file. It covers how the manager detects a file's encoding,
 * from a byte-order mark or from the bytes themselves, and how section and key lookups ignore
 * case. It also covers how typed values are parsed and formatted and where writes land among the
 * existing lines. On save the manager writes back in the detected encoding, adds a byte-order mark
 * to UTF-8 and UTF-16 files found without one, replaces the file while keeping its permissions,
 * and refuses output that cannot be encoded or would read back as other text.
 */
#include "layout_core/ini_file_manager.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

using test::TempFolder;
using Enc = TFileEncodingType;

// UTF-8 (BMP only) to UTF-16 bytes, written independently of iconv.
std::string ToUtf16(std::string_view utf8, bool bigEndian) {
    // Decodes one-, two- and three-byte UTF-8 forms without checking continuation bytes, then
    // emits each code point as two bytes in the chosen order. For example, U+4E2D becomes 2D 4E
    // little-endian and 4E 2D big-endian.
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        // A lead byte whose top three bits are 110 starts a two-byte form; any other non-ASCII
        // byte is read as the start of a three-byte form.
        if (c < 0x80) { cp = c; i += 1; }
        else if ((c >> 5) == 6) { cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F); i += 2; }
        else { cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F); i += 3; }
        char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// 中文 in code page 936.
const std::string kChineseGbk = "\xD6\xD0\xCE\xC4";
const std::string kChinese = "中文";

// Each case pairs the bytes on disk with the encoding detection should report and the exact bytes
// that a save without edits should produce.
struct EncodingCase {
    const char* name;
    std::string bytes;      // the file as found
    Enc detected;
    std::string savedBytes; // the file as written back
    std::string value;      // what [Main] Caption reads as
};

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

// Files found without a byte-order mark gain one on save. Plain ASCII and UTF-8 get EF BB BF, and
// UTF-16 gets the mark of its detected byte order, while the code-page case is written back
// unchanged.
std::vector<EncodingCase> EncodingCases() {
    const std::string ascii = "[Main]\r\nCaption=Lamp\r\nCount=7\r\n";
    const std::string text = "; settings\r\n[Main]\r\nCaption=" + kChinese + "\r\nCount=7\r\n";
    const std::string gbk = "; settings\r\n[Main]\r\nCaption=" + kChineseGbk + "\r\nCount=7\r\n";
    const std::string bom8 = "\xEF\xBB\xBF", le = "\xFF\xFE", be = "\xFE\xFF";
    return {
        {"Ascii", ascii, Enc::etUTF8NoBOM, bom8 + ascii, "Lamp"},
        {"Utf8Bom", bom8 + text, Enc::etUTF8, bom8 + text, kChinese},
        {"Utf8NoBom", text, Enc::etUTF8NoBOM, bom8 + text, kChinese},
        {"Utf16LeBom", le + ToUtf16(text, false), Enc::etUTF16LE, le + ToUtf16(text, false), kChinese},
        {"Utf16BeBom", be + ToUtf16(text, true), Enc::etUTF16BE, be + ToUtf16(text, true), kChinese},
        {"Utf16LeNoBom", ToUtf16(text, false), Enc::etUTF16LE, le + ToUtf16(text, false), kChinese},
        {"Utf16BeNoBom", ToUtf16(text, true), Enc::etUTF16BE, be + ToUtf16(text, true), kChinese},
        {"Gbk", gbk, Enc::etANSI, gbk, kChinese},
    };
}

class IniEncoding : public testing::TestWithParam<EncodingCase> {};

// Section and key names are looked up in a different case than the file uses. The second half
// checks that a new CJK value survives a save and a fresh load in the same encoding.
TEST_P(IniEncoding, ReadsAndWritesBackInTheFoundEncoding) {
    const EncodingCase& c = GetParam();
    TempFolder dir;
    std::string in = dir.file("in.ini"), out = dir.file("out.ini");
    TempFolder::Write(in, c.bytes);

    TIniFileManager ini;
    ASSERT_TRUE(ini.LoadFromFile(in)) << ini.LastError();
    EXPECT_EQ(ini.Encoding(), c.detected);
    EXPECT_EQ(ini.ReadString("main", "caption", "?"), c.value);
    EXPECT_EQ(ini.ReadInteger("Main", "Count", 0), 7);
    ASSERT_TRUE(ini.SaveToFile(out)) << ini.LastError();
    EXPECT_EQ(TempFolder::Read(out), c.savedBytes);

    // A written value survives the encoding too.
    ini.WriteString("Main", "Caption", kChinese + "2");
    ASSERT_TRUE(ini.SaveToFile(out));
    TIniFileManager again;
    ASSERT_TRUE(again.LoadFromFile(out));
    EXPECT_EQ(again.ReadString("Main", "Caption", ""), kChinese + "2");
}

INSTANTIATE_TEST_SUITE_P(Files, IniEncoding, testing::ValuesIn(EncodingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A complete mark decides the encoding outright. Without one, bytes that do not form well-shaped
// UTF-8 lead and continuation sequences give ANSI, though overlong forms pass. UTF-16 without a
// mark is chosen only for an even length with zeros paired with ASCII. A lone zero in ASCII text,
// zeros paired with code-page bytes, a U+0000 or an odd length each keep the text out of UTF-16.
TEST(IniEncodingDetection, ByContent) {
    struct Case { const char* name; std::string bytes; Enc expected; } cases[] = {
        {"empty", "", Enc::etUTF8NoBOM},
        {"lone lead byte at end", "a=b\xC3", Enc::etANSI},
        {"two bytes of a BOM", "\xEF\xBB", Enc::etANSI},
        {"two-byte sequence", "a=\xC3\xA9", Enc::etUTF8NoBOM},
        {"four-byte sequence", "a=\xF0\x9F\x98\x80", Enc::etUTF8NoBOM},
        {"continuation byte first", "\x80" "abc", Enc::etANSI},
        {"F8 is no lead byte", "a=\xF8\x80\x80\x80\x80", Enc::etANSI},
        {"truncated three-byte", "a=\xE4\xB8", Enc::etANSI},
        {"overlong form accepted", "a=\xC0\xAF", Enc::etUTF8NoBOM},
        {"UTF-16 LE without BOM", std::string("a\0=\0b\0", 6), Enc::etUTF16LE},
        {"UTF-16 BE without BOM", std::string("\0a\0=\0b", 6), Enc::etUTF16BE},
        {"stray zero in text", std::string("[Main]\r\nKey=Value\0\r\n", 20), Enc::etUTF8NoBOM},
        {"936 text with zero bytes on one side", "[S]\r\nkk=" + std::string("\xD6\0\xD0\0\xCE\0\xC4\0", 8), Enc::etANSI},
        {"many zeros but no ASCII pairs", std::string(64, '\xB0') + std::string(32, '\0'), Enc::etANSI},
        {"a U+0000 is no text", std::string("a\0=\0b\0\0\0", 8), Enc::etUTF8NoBOM},
        {"odd length is no UTF-16", std::string("a\0=\0b\0c", 7), Enc::etUTF8NoBOM},
        {"UTF-16 LE of Chinese with ASCII keys", std::string("k\0=\0\x2D\x4E\x87\x65", 8), Enc::etUTF16LE},
        {"BOM wins over content", "\xFF\xFE" "abc", Enc::etUTF16LE},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectIniEncoding(c.bytes), c.expected) << c.name;
}

// Load writes the given bytes to t.ini and loads the file; Saved saves back to the same file and
// returns everything after its first three bytes.
class IniDocument : public testing::Test {
protected:
    void Load(std::string_view text) {
        file = dir.file("t.ini");
        TempFolder::Write(file, text);
        ASSERT_TRUE(ini.LoadFromFile(file)) << ini.LastError();
    }
    std::string Saved() {
        EXPECT_TRUE(ini.SaveToFile());
        std::string bytes = TempFolder::Read(file);
        // The files loaded here are ASCII, detected as UTF-8 without a mark, so the save adds the
        // three-byte UTF-8 mark, as the Ascii encoding case shows.
        return bytes.substr(3);  // without the byte-order mark
    }
    TempFolder dir;
    std::string file;
    TIniFileManager ini;
};

// The file mixes forms the reader must skip or keep: a key before any section, an indented
// comment, spaces around key and value, duplicate keys in two spellings, and quotes. It also holds
// a line without '=', a ';' after a value, a padded header, an unclosed header, a repeated section
// name and non-ASCII names.
TEST_F(IniDocument, ReadsTheWayWindowsReadersDo) {
    Load("orphan=before any section\r\n"
         "[Main]\r\n"
         "  ; comment=not a key\r\n"
         "  Key  =  spaced value  \r\n"
         "Dup=first\r\n"
         "dup=second\r\n"
         "Quoted=\"q\"\r\n"
         "no equals sign\r\n"
         "Inline=1 ;x\r\n"
         "[ Other ]\r\n"
         "Dup=other\r\n"
         "[Broken\r\n"
         "B=1\r\n"
         "[main]\r\n"
         "Late=hidden\r\n"
         "[Ünï]\r\n"
         "Ä=umlaut\r\n");
    // Lookups ignore case, even for Ü and Ä, and the first of duplicate keys wins. Values keep
    // their quotes and a trailing ";x", and "[ Other ]" is trimmed to Other. "[Broken" is no
    // header, so B stays in Other, and the second [main] is never searched, which hides Late.
    struct Case { const char* section; const char* key; const char* expected; } cases[] = {
        {"Main", "Key", "spaced value"},
        {"MAIN", "dup", "first"},
        {"Main", "Quoted", "\"q\""},
        {"Main", "Inline", "1 ;x"},
        {"Main", "; comment", "-"},
        {"Main", "no equals sign", "-"},
        {"Main", "orphan", "-"},
        {"Other", "Dup", "other"},
        {"Main", "Late", "-"},
        {"Broken", "B", "-"},
        {"Other", "B", "1"},  // not a header, so it stays in [Other]
        {"ÜNÏ", "ä", "umlaut"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.expected) << c.section << "/" << c.key;

    // The list functions replace the list's old contents. Sections are named once, in their first
    // spelling, and keys once per name from the first matching section. None of these reads marks
    // the document modified.
    std::vector<std::string> list{"stale"};
    ini.ReadSections(list);
    EXPECT_EQ(list, (std::vector<std::string>{"Main", "Other", "Ünï"}));
    ini.ReadSection("main", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Key", "Dup", "Quoted", "Inline"}));
    ini.ReadSectionValues("Main", list);
    EXPECT_EQ(list, (std::vector<std::string>{"Key=spaced value", "Dup=first", "Quoted=\"q\"", "Inline=1 ;x"}));
    ini.ReadSection("Missing", list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_TRUE(ini.ValueExists("main", "KEY"));
    EXPECT_FALSE(ini.ValueExists("Main", "Late"));
    EXPECT_FALSE(ini.Modified());
}

// Integers accept decimal, 0x hex and $ hex. 2147483648 overflows an int and, like trailing junk,
// an empty value or an absent key, gives the default. Booleans read any integer as zero or not,
// and TRUE or false in any case, while another word gives the default. Floats need a '.', so a
// comma gives the default. Dates take year, month and day joined by '-' or '/'; an impossible day
// such as 29 February 2023, or a missing part, gives the default.
TEST_F(IniDocument, TypedReads) {
    Load("[T]\r\nDec=-42\r\nHex=0x1F\r\nDollar=$ff\r\nBig=2147483648\r\nJunk=12a\r\nEmpty=\r\n"
         "One=1\r\nZero=0\r\nTwo=2\r\nTrue=TRUE\r\nFalse=false\r\nWord=yes\r\n"
         "F=2.5\r\nFExp=-1e-3\r\nFComma=2,5\r\n"
         "D=2024-02-29\r\nDSlash=2024/5/1\r\nDBad=2023-02-29\r\nDJunk=2024-01\r\n");
    struct IntCase { const char* key; int expected; } ints[] = {
        {"Dec", -42}, {"Hex", 31}, {"Dollar", 255}, {"Big", 99}, {"Junk", 99}, {"Empty", 99}, {"None", 99}};
    for (const auto& c : ints) EXPECT_EQ(ini.ReadInteger("T", c.key, 99), c.expected) << c.key;

    struct BoolCase { const char* key; bool def; bool expected; } bools[] = {
        {"One", false, true}, {"Zero", true, false}, {"Two", false, true}, {"True", false, true},
        {"False", true, false}, {"Word", true, true}, {"Word", false, false}, {"None", true, true}};
    for (const auto& c : bools) EXPECT_EQ(ini.ReadBool("T", c.key, c.def), c.expected) << c.key;

    EXPECT_EQ(ini.ReadFloat("T", "F", 0), 2.5);
    EXPECT_EQ(ini.ReadFloat("T", "FExp", 0), -0.001);
    EXPECT_EQ(ini.ReadFloat("T", "FComma", 9), 9);

    using namespace std::chrono;
    const TIniFileManager::TDate def = sys_days(year(2000) / 1 / 1);
    EXPECT_EQ(ini.ReadDate("T", "D", def), sys_days(year(2024) / 2 / 29));
    EXPECT_EQ(ini.ReadDate("T", "DSlash", def), sys_days(year(2024) / 5 / 1));
    EXPECT_EQ(ini.ReadDate("T", "DBad", def), def);
    EXPECT_EQ(ini.ReadDate("T", "DJunk", def), def);
}

// Writing to "a" updates x in [A], the first section of that name, keeping the key's spelling and
// dropping the spaces around '='. A new key goes after the section's last key and before its blank
// line, or straight after the header when the section has no keys. An unknown section is appended
// at the end. Booleans are written as 1 and dates as year-month-day.
TEST_F(IniDocument, WritesKeepEverythingElseInPlace) {
    Load("; head\r\n[A]\r\nx = 1\r\n\r\n[B]\r\n; only a comment\r\n\r\n[a]\r\nx=dup\r\n");
    ini.WriteString("a", "X", "2");         // first section, first key, keeps its spelling
    ini.WriteInteger("A", "y", -5);         // after the last key, before the blank line
    ini.WriteBool("B", "flag", true);       // section without keys: right after the header
    ini.WriteFloat("C", "f", 0.1);          // new section at the end
    ini.WriteDate("C", "d", std::chrono::sys_days(std::chrono::year(2024) / 3 / 9));
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(Saved(), "; head\r\n[A]\r\nx=2\r\ny=-5\r\n\r\n[B]\r\nflag=1\r\n; only a comment\r\n\r\n"
                       "[a]\r\nx=dup\r\n[C]\r\nf=0.1\r\nd=2024-03-09\r\n");
    // A successful save clears the modified flag.
    EXPECT_FALSE(ini.Modified());

    ini.DeleteKey("A", "y");
    // Erasing removes every section whose name matches in any case, with all its lines, while the
    // head comment and the other sections stay.
    ini.EraseSection("a");  // both [A] and [a]
    EXPECT_FALSE(ini.SectionExists("A"));
    EXPECT_EQ(Saved(), "; head\r\n[B]\r\nflag=1\r\n; only a comment\r\n\r\n[C]\r\nf=0.1\r\nd=2024-03-09\r\n");

    // Clear marks the document modified, and it saves as a file with nothing after its mark.
    ini.Clear();
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(Saved(), "");
}

// A bare \n, a bare \r and \r\n all end a line, and the last line counts without a break. The save
// rewrites every line end as \r\n and adds a final one.
TEST_F(IniDocument, LineEndsOfAnyKindAndNoFinalBreak) {
    Load("[S]\nA=1\rB=2\r\nC=3");
    EXPECT_EQ(ini.ReadInteger("S", "B", 0), 2);
    EXPECT_EQ(ini.ReadInteger("S", "C", 0), 3);
    EXPECT_EQ(Saved(), "[S]\r\nA=1\r\nB=2\r\nC=3\r\n");
}

// On a manager that has loaded nothing, each read returns its default and each write or delete
// does nothing. Each operation sets LastError, leaves Modified false and leaves the list arguments
// untouched.
TEST(IniManager, WithoutDocumentEveryOperationSaysSo) {
    std::vector<std::string> list{"kept"};
    using Op = std::function<void(TIniFileManager&)>;
    const Op ops[] = {
        [](TIniFileManager& m) { EXPECT_EQ(m.ReadString("S", "K", "d"), "d"); },
        [](TIniFileManager& m) { EXPECT_EQ(m.ReadInteger("S", "K", 3), 3); },
        [](TIniFileManager& m) { EXPECT_TRUE(m.ReadBool("S", "K", true)); },
        [](TIniFileManager& m) { EXPECT_EQ(m.ReadFloat("S", "K", 1.5), 1.5); },
        [](TIniFileManager& m) { m.WriteString("S", "K", "v"); },
        [](TIniFileManager& m) { m.WriteInteger("S", "K", 1); },
        [&](TIniFileManager& m) { m.ReadSection("S", list); },
        [&](TIniFileManager& m) { m.ReadSections(list); },
        [&](TIniFileManager& m) { m.ReadSectionValues("S", list); },
        [](TIniFileManager& m) { m.EraseSection("S"); },
        [](TIniFileManager& m) { m.DeleteKey("S", "K"); },
        [](TIniFileManager& m) { EXPECT_FALSE(m.SaveToFile("never-written.ini")); },
    };
    for (size_t i = 0; i < std::size(ops); ++i) {
        TIniFileManager ini;
        ops[i](ini);
        EXPECT_EQ(ini.LastError(), "No INI file loaded") << "operation " << i;
        EXPECT_FALSE(ini.Modified()) << "operation " << i;
    }
    EXPECT_EQ(list, std::vector<std::string>{"kept"});
    // A fresh manager reports UTF-8, and its existence checks answer false without setting an
    // error.
    TIniFileManager ini;
    EXPECT_EQ(ini.Encoding(), Enc::etUTF8);
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_FALSE(ini.ValueExists("S", "K"));
    EXPECT_EQ(ini.LastError(), "");
}

// Neither a missing file nor a folder replaces the loaded document. Its encoding, unsaved change
// and file name survive both failures, and only LastError changes.
TEST(IniManager, FailedLoadKeepsDocumentEncodingAndModified) {
    TempFolder dir;
    std::string good = dir.file("good.ini");
    TempFolder::Write(good, std::string("\xFF\xFE") + ToUtf16("[S]\r\nK=v\r\n", false));
    TIniFileManager ini;
    ASSERT_TRUE(ini.LoadFromFile(good));
    ini.WriteString("S", "K", "changed");

    std::string missing = dir.file("missing.ini");
    EXPECT_FALSE(ini.LoadFromFile(missing));
    EXPECT_EQ(ini.LastError(), "File not found: " + missing);
    EXPECT_FALSE(ini.LoadFromFile(dir.path().string()));  // a folder cannot be read
    EXPECT_EQ(ini.LastError().rfind("Error loading file: ", 0), 0u) << ini.LastError();

    EXPECT_EQ(ini.Encoding(), Enc::etUTF16LE);
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.ReadString("S", "K", ""), "changed");
    EXPECT_EQ(ini.FileName(), good);
}

TEST(IniManager, FailedSaveReportsAndLeavesTheOldFile) {
    TempFolder dir;
    std::string file = dir.file("cfg.ini");
    const std::string original = "[S]\r\nK=" + kChineseGbk + "\r\n";
    TempFolder::Write(file, original);
    TIniFileManager ini;
    ASSERT_TRUE(ini.LoadFromFile(file));
    ASSERT_EQ(ini.Encoding(), Enc::etANSI);

    ini.WriteString("S", "K", "\xF0\x9F\x98\x80");  // not in code page 936
    EXPECT_FALSE(ini.SaveToFile());
    EXPECT_EQ(ini.LastError().rfind("Error saving file: ", 0), 0u) << ini.LastError();
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(TempFolder::Read(file), original);

    ini.WriteString("S", "K", "ok");
    EXPECT_FALSE(ini.SaveToFile(dir.file("no/such/folder.ini")));
    EXPECT_EQ(ini.LastError().rfind("Error saving file: ", 0), 0u);
    EXPECT_EQ(dir.EntryCount(), 1u);  // no temporary file left behind
}

// What the language menu does to a settings file: load it, change one value,
// save it, load it again. Code-page files holding NUL bytes must come back
// with every value, wherever the zero bytes fall.
TEST(IniManager, CodePageFileWithZeroBytesKeepsItsValuesThroughASave) {
    // Shifting by 0 to 3 bytes moves the blob's zero bytes between even and odd offsets. Each
    // alignment must still be detected as code page 936 before and after the save, and the blob
    // must read back as the same text.
    for (int shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(shift);
        TempFolder dir;
        const std::string file = dir.file("config.ini");
        const std::string blob = std::string(static_cast<size_t>(shift), 'x') +
                                 std::string("\xD6\0\xD0\0\xCE\0\xC4\0\xB0\0\xA1\0\xD6\0\xD0\0\xCE\0\xC4\0\xB0\0\xA1\0", 24);
        TempFolder::Write(file, "[language]\r\nlang=cn\r\n[data]\r\nname=" + kChineseGbk + "\r\nblob=" + blob + "\r\n");
        TIniFileManager ini;
        ASSERT_TRUE(ini.LoadFromFile(file));
        ASSERT_EQ(ini.Encoding(), Enc::etANSI);
        const std::string blobText = ini.ReadString("data", "blob", "");
        ini.WriteString("language", "lang", "en");
        ASSERT_TRUE(ini.SaveToFile()) << ini.LastError();

        TIniFileManager again;
        ASSERT_TRUE(again.LoadFromFile(file));
        EXPECT_EQ(again.Encoding(), Enc::etANSI);
        EXPECT_EQ(again.ReadString("language", "lang", ""), "en");
        EXPECT_EQ(again.ReadString("data", "name", ""), kChinese);
        EXPECT_EQ(again.ReadString("data", "blob", ""), blobText);
    }
}

// Bytes that did not decode read as "?" but are written back as they were,
// in code page 936 and in UTF-16 alike: "?" in their place could leave bytes
// that pass the UTF-8 test and read back as other text.
TEST(IniManager, BytesThatDoNotDecodeAreWrittenBackAsTheyWere) {
    // Bytes that do not decode read as "?" in a value, yet the save writes the original bytes
    // back. Because the new [language] section is appended, the original file must be an exact
    // prefix of the saved one, and a second load and save must give identical bytes.
    const struct {
        const char* name;
        std::string bytes;
        Enc encoding;
        std::string held;  // what [S] a reads as
    } cases[] = {
        {"936 byte that does not decode", "[S]\r\na=\xC3\xA9\xFF\r\n", Enc::etANSI, "\xE8\x8C\x85?"},  // 茅?
        {"936 lead byte before a NUL", "[S]\r\na=" + std::string("\xD6\0x", 3) + "\r\n", Enc::etANSI,
         std::string("?\0x", 3)},
        {"UTF-16 lone surrogate", "\xFF\xFE" + ToUtf16("[S]\r\na=", false) + std::string("\x00\xD8", 2) +
                                      ToUtf16("b\r\n", false), Enc::etUTF16LE, "?b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string file = dir.file("cfg.ini");
        TempFolder::Write(file, c.bytes);
        TIniFileManager ini;
        ASSERT_TRUE(ini.LoadFromFile(file));
        ASSERT_EQ(ini.Encoding(), c.encoding);
        EXPECT_EQ(ini.ReadString("S", "a", ""), c.held);
        ini.WriteString("language", "lang", "en");
        ASSERT_TRUE(ini.SaveToFile()) << ini.LastError();
        const std::string saved = TempFolder::Read(file);
        EXPECT_EQ(saved.substr(0, c.bytes.size()), c.bytes);

        TIniFileManager again;
        ASSERT_TRUE(again.LoadFromFile(file));
        EXPECT_EQ(again.Encoding(), c.encoding);
        EXPECT_EQ(again.ReadString("S", "a", ""), c.held);
        EXPECT_EQ(again.ReadString("language", "lang", ""), "en");
        ASSERT_TRUE(again.SaveToFile());
        EXPECT_EQ(TempFolder::Read(file), saved);
    }
}

// A save whose bytes the next load would read as other text is refused:
// here the changed value held the only bytes that keep code page 936 from
// passing the UTF-8 test.
TEST(IniManager, SaveThatWouldReadBackAsOtherTextIsRefused) {
    TempFolder dir;
    const std::string file = dir.file("cfg.ini");
    const std::string original = "[S]\r\na=\xC3\xA9\r\nb=" + kChineseGbk + "\r\n";
    TempFolder::Write(file, original);
    TIniFileManager ini;
    ASSERT_TRUE(ini.LoadFromFile(file));
    ASSERT_EQ(ini.Encoding(), Enc::etANSI);
    // Key a holds a valid UTF-8 pair and b holds the only bytes that are not valid UTF-8. With b
    // replaced by "x", the next load would detect UTF-8 and read a differently, so the save fails
    // with a message naming "read back" and the file stays as it was.
    ini.WriteString("S", "b", "x");
    EXPECT_FALSE(ini.SaveToFile());
    EXPECT_EQ(ini.LastError().rfind("Error saving file: ", 0), 0u) << ini.LastError();
    EXPECT_NE(ini.LastError().find("read back"), std::string::npos) << ini.LastError();
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(TempFolder::Read(file), original);
}

// The save replaces cfg.ini yet keeps its 0640 mode, and no second entry remains in the folder.
TEST(IniManager, SaveReplacesTheFileKeepingItsPermissions) {
    TempFolder dir;
    std::string file = dir.file("cfg.ini");
    TempFolder::Write(file, "[S]\r\n");
    ::chmod(file.c_str(), 0640);
    TIniFileManager ini;
    ASSERT_TRUE(ini.LoadFromFile(file));
    ini.WriteInteger("S", "N", 5);
    ASSERT_TRUE(ini.SaveToFile());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// A document that was only read is not saved on destruction, so the removed file stays gone; a
// modified one is saved, gaining the UTF-8 mark.
TEST(IniManager, DestructorSavesOnlyAModifiedDocument) {
    TempFolder dir;
    std::string file = dir.file("cfg.ini");
    TempFolder::Write(file, "[S]\r\nK=1\r\n");
    {
        TIniFileManager ini;
        ASSERT_TRUE(ini.LoadFromFile(file));
        EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
        std::filesystem::remove(file);  // a save would bring it back
    }
    EXPECT_FALSE(std::filesystem::exists(file));

    TempFolder::Write(file, "[S]\r\nK=1\r\n");
    {
        TIniFileManager ini;
        ASSERT_TRUE(ini.LoadFromFile(file));
        ini.WriteInteger("S", "K", 2);
    }
    EXPECT_EQ(TempFolder::Read(file), "\xEF\xBB\xBF[S]\r\nK=2\r\n");
}

// Each encoding value has a fixed display name, etUnknown included.
TEST(IniManager, EncodingNames) {
    struct Case { Enc e; const char* text; } cases[] = {
        {Enc::etUnknown, "Unknown"}, {Enc::etUTF8, "UTF-8"}, {Enc::etUTF8NoBOM, "UTF-8 No BOM"},
        {Enc::etUTF16LE, "UTF-16 LE"}, {Enc::etUTF16BE, "UTF-16 BE"}, {Enc::etANSI, "ANSI"}};
    for (const auto& c : cases) EXPECT_EQ(EncodingTypeToStr(c.e), c.text);
}

}  // namespace
}  // namespace qv
