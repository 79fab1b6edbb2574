/*
 * Tests frame editing, clipboard copy and paste, buffer handling and JSON reading and writing for
 * TFrameGraphManager and TFrameGraphclass. Each frame carries a one-byte buffer holding a letter,
 * so a list reads back as a string. Fill builds a list, and Letters and Numbers read the letters
 * and frame numbers back. The RangeCases table drives one parameterized test. Each case must
 * either leave the expected letters with the right numbering, or raise its exact error and leave
 * the list and its 0..n-1 numbers as they were. The JSON tests check that a failed read changes
 * nothing.
 */
#include "layout_core/frame_store.h"

#include <gtest/gtest.h>

#include <functional>

#include "layout_core/app_data_io.h"
#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

// A frame is told apart by the one byte of its buffer; producers number
// appended frames from 0.
void Fill(TFrameGraphManager& m, std::string_view letters) {
    // Each frame gets the current Count() as its number, so "ABC" is numbered 0, 1, 2, and a size
    // of 1 gives a one-byte buffer for the letter.
    for (char ch : letters) {
        auto f = std::make_unique<TFrameGraphclass>(m.Count(), 0, 1);
        f->FrameBuffer()[0] = static_cast<std::uint8_t>(ch);
        m.AppendFrame(std::move(f));
    }
}

std::string Letters(const TFrameGraphManager& m) {
    std::string s;
    // at(0) throws on a frame whose buffer is empty, rather than reading past it.
    for (const auto& f : m.FrameList()) s += static_cast<char>(f->FrameBuffer().at(0));
    return s;
}

std::vector<std::int32_t> Numbers(const TFrameGraphManager& m) {
    std::vector<std::int32_t> v;
    for (const auto& f : m.FrameList()) v.push_back(f->FrameNumber());
    return v;
}

// Consecutive numbers from `from`, e.g. Range(1, 3) is {1, 2, 3}.
std::vector<std::int32_t> Range(std::int32_t from, std::size_t count) {
    std::vector<std::int32_t> v(count);
    for (auto& n : v) n = from++;
    return v;
}

// The number 99 never fits a 0..n-1 or 1..n sequence, so an insert that failed to renumber would
// fail the Numbers check.
std::unique_ptr<TFrameGraphclass> Letter(char ch) {
    auto f = std::make_unique<TFrameGraphclass>(99, 0, 1);
    f->FrameBuffer()[0] = static_cast<std::uint8_t>(ch);
    return f;
}

// A case sets exactly one of expected and error.
struct RangeCase {
    const char* name;
    const char* initial;
    std::function<void(TFrameGraphManager&)> op;
    const char* expected;  // letters afterwards
    const char* error;     // or the error raised (list unchanged)
    bool renumbered;       // numbers are 1..n afterwards, else still 0..n-1
};

// Lets gtest print a failing case by its name instead of dumping its fields.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// DeleteRange and CopyFrameRange take inclusive bounds, e.g. DeleteRange(1, 3) on ABCDE leaves AE.
// doubleRange adds `times` extra copies of each frame in the range, so (0, 1, 2) on ABC gives
// AAABBBC. A zero or negative count changes nothing, but a bad range still raises, so the range is
// checked first. The clipboard outlives a paste (PasteTwice). Messages are compared exactly, so
// "Invalid frame range!" from a copy differs from the other range errors.
std::vector<RangeCase> RangeCases() {
    using M = TFrameGraphManager;
    return {
        {"InsertFront", "ABC", [](M& m) { m.InsertFrame(0, Letter('X')); }, "XABC", nullptr, true},
        {"InsertAtEnd", "ABC", [](M& m) { m.InsertFrame(3, Letter('X')); }, "ABCX", nullptr, true},
        {"InsertPastEnd", "ABC", [](M& m) { m.InsertFrame(4, Letter('X')); }, nullptr, "Invalid insertion position", false},
        {"InsertNegative", "ABC", [](M& m) { m.InsertFrame(-1, Letter('X')); }, nullptr, "Invalid insertion position", false},
        {"InsertNothing", "ABC", [](M& m) { m.InsertFrame(7, nullptr); }, "ABC", nullptr, false},
        {"AppendNothing", "ABC", [](M& m) { m.AppendFrame(nullptr); }, "ABC", nullptr, false},
        {"DeleteMiddle", "ABC", [](M& m) { m.DeleteFrameAtIndex(1); }, "AC", nullptr, true},
        {"DeletePastEnd", "ABC", [](M& m) { m.DeleteFrameAtIndex(3); }, nullptr, "Invalid frame index", false},
        {"DeleteNegative", "ABC", [](M& m) { m.DeleteFrameAtIndex(-1); }, nullptr, "Invalid frame index", false},
        {"DeleteRangeAll", "ABC", [](M& m) { m.DeleteRange(0, 2); }, "", nullptr, true},
        {"DeleteRangeOne", "ABCD", [](M& m) { m.DeleteRange(1, 1); }, "ACD", nullptr, true},
        {"DeleteRangeInner", "ABCDE", [](M& m) { m.DeleteRange(1, 3); }, "AE", nullptr, true},
        {"DeleteRangeReversed", "ABC", [](M& m) { m.DeleteRange(2, 1); }, nullptr, "Invalid frame range", false},
        {"DeleteRangePastEnd", "ABC", [](M& m) { m.DeleteRange(1, 3); }, nullptr, "Invalid frame range", false},
        {"DeleteRangeNegative", "ABC", [](M& m) { m.DeleteRange(-1, 0); }, nullptr, "Invalid frame range", false},
        {"DeleteRangeOnEmpty", "", [](M& m) { m.DeleteRange(0, 0); }, nullptr, "Invalid frame range", false},
        {"DoubleTwice", "ABC", [](M& m) { m.doubleRange(0, 1, 2); }, "AAABBBC", nullptr, true},
        {"DoubleAll", "ABC", [](M& m) { m.doubleRange(0, 2, 1); }, "AABBCC", nullptr, true},
        {"DoubleLast", "ABC", [](M& m) { m.doubleRange(2, 2, 3); }, "ABCCCC", nullptr, true},
        {"DoubleZero", "ABC", [](M& m) { m.doubleRange(0, 1, 0); }, "ABC", nullptr, false},
        {"DoubleNegative", "ABC", [](M& m) { m.doubleRange(0, 1, -2); }, "ABC", nullptr, false},
        {"DoubleZeroBadRange", "ABC", [](M& m) { m.doubleRange(2, 1, 0); }, nullptr, "Invalid frame range", false},
        {"DoublePastEnd", "ABC", [](M& m) { m.doubleRange(1, 3, 1); }, nullptr, "Invalid frame range", false},
        {"PasteAtEnd", "ABCD", [](M& m) { m.CopyFrameRange(&m, 1, 2); m.PasteFrameRange(&m, 4); }, "ABCDBC", nullptr, true},
        {"PasteAtFront", "ABCD", [](M& m) { m.CopyFrameRange(&m, 1, 2); m.PasteFrameRange(&m, 0); }, "BCABCD", nullptr, true},
        {"PasteTwice", "AB", [](M& m) { m.CopyFrameRange(&m, 0, 0); m.PasteFrameRange(&m, 1); m.PasteFrameRange(&m, 3); }, "AABA", nullptr, true},
        {"PastePastEnd", "ABCD", [](M& m) { m.CopyFrameRange(&m, 1, 2); m.PasteFrameRange(&m, 5); }, nullptr, "Invalid destination index", false},
        {"PasteNegative", "ABCD", [](M& m) { m.CopyFrameRange(&m, 1, 2); m.PasteFrameRange(&m, -1); }, nullptr, "Invalid destination index", false},
        {"PasteEmptyClipboard", "ABCD", [](M& m) { m.PasteFrameRange(&m, 0); }, nullptr, "Clipboard is empty", false},
        {"PasteNoManager", "ABCD", [](M& m) { m.PasteFrameRange(nullptr, 0); }, nullptr, "Manager is nil", false},
        {"CopyReversed", "ABCD", [](M& m) { m.CopyFrameRange(&m, 2, 1); }, nullptr, "Invalid frame range!", false},
        {"CopyPastEnd", "ABCD", [](M& m) { m.CopyFrameRange(&m, 0, 4); }, nullptr, "Invalid frame range!", false},
        {"CopyNoManager", "ABCD", [](M& m) { m.CopyFrameRange(nullptr, 0, 1); }, nullptr, "Manager is nil", false},
        {"CopyLeavesSource", "ABCD", [](M& m) { m.CopyFrameRange(&m, 0, 3); }, "ABCD", nullptr, false},
        {"ClearAll", "ABC", [](M& m) { m.ClearAllFrames(); }, "", nullptr, false},
        {"Renumber", "ABC", [](M& m) { m.RenumberFrames(); }, "ABC", nullptr, true},
    };
}

class FrameRange : public testing::TestWithParam<RangeCase> {};

TEST_P(FrameRange, EditsAndRenumbers) {
    const RangeCase& c = GetParam();
    TFrameGraphManager m;
    Fill(m, c.initial);
    std::vector<const TFrameGraphclass*> before;
    for (const auto& f : m.FrameList()) before.push_back(f.get());

    // EXPECT_STREQ requires the exact text of the message.
    if (c.error) {
        try {
            c.op(m);
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(Letters(m), c.initial);
        // The numbers are still 0..n-1, so a failing operation did not renumber before raising.
        EXPECT_EQ(Numbers(m), Range(0, before.size()));
        return;
    }
    c.op(m);
    EXPECT_EQ(Letters(m), c.expected);
    // A successful edit that renumbers gives 1..n. One that does not, such as a copy, a no-op or a
    // clear, keeps the 0-based numbers from Fill.
    EXPECT_EQ(Numbers(m), Range(c.renumbered ? 1 : 0, m.FrameList().size()));
}

// Case names become test-name suffixes, so they must stay unique and contain only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Operations, FrameRange, testing::ValuesIn(RangeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames are moved by pointer: a surviving frame keeps the very buffer it started with.
TEST(FrameManager, EditsMoveFramesNotBuffers) {
    TFrameGraphManager m;
    Fill(m, "ABCDEF");
    std::vector<const std::uint8_t*> buffers;
    for (const auto& f : m.FrameList()) buffers.push_back(f->FrameBuffer().data());

    // Deleting 1..2 removes B and C. The insert puts X in front. Doubling 3..4 once repeats E and
    // F, giving X A D E E F F.
    m.DeleteRange(1, 2);       // A D E F
    m.InsertFrame(0, Letter('X'));  // X A D E F
    m.doubleRange(3, 4, 1);    // X A D E E F F
    // Positions 1, 2, 3 and 5 hold the original A, D, E and F, at buffers 0, 3, 4 and 5.
    const std::vector<const std::uint8_t*> expected = {buffers[0], buffers[3], buffers[4], buffers[5]};
    const std::vector<std::size_t> at = {1, 2, 3, 5};
    for (std::size_t k = 0; k < at.size(); ++k)
        EXPECT_EQ(m.FrameList()[at[k]]->FrameBuffer().data(), expected[k]) << k;
    // The doubled frames are copies of their own.
    EXPECT_NE(m.FrameList()[4]->FrameBuffer().data(), m.FrameList()[3]->FrameBuffer().data());
}

// target copies from source into its own clipboard. Later changes to the source or to a pasted
// frame do not reach the clipboard.
TEST(FrameManager, ClipboardHoldsIndependentCopies) {
    TFrameGraphManager source, target;
    Fill(source, "AB");
    Fill(target, "XYZ");
    target.CopyFrameRange(&source, 0, 1);
    EXPECT_TRUE(target.HasClipboardContent());
    source.Frame(0).FrameBuffer()[0] = 'Q';  // changing the source after the copy
    // The clipboard still holds A and B, not Q, so the copy was deep.
    target.PasteFrameRange(&target, 1);
    EXPECT_EQ(Letters(target), "XABYZ");
    target.Frame(1).FrameBuffer()[0] = 'R';  // changing a pasted frame
    // target's clipboard is pasted into source at 2, giving Q B A B. The R written into the pasted
    // frame did not reach it, and source is renumbered 1..4.
    target.PasteFrameRange(&source, 2);
    EXPECT_EQ(Letters(source), "QBAB");
    EXPECT_EQ(Numbers(source), Range(1, 4));
    target.ClearClipboard();
    EXPECT_FALSE(target.HasClipboardContent());
}

// SetBufferSize truncates or pads with zeros. A negative size throws and leaves the 5 bytes.
TEST(Frame, BufferOperations) {
    TFrameGraphclass f(3, 40, 4);
    EXPECT_EQ(f.FrameBuffer(), std::vector<std::uint8_t>(4, 0));
    f.LoadBuffer({1, 2, 3, 4, 5});
    f.SetBufferSize(3);
    EXPECT_EQ(f.FrameBuffer(), (std::vector<std::uint8_t>{1, 2, 3}));
    f.SetBufferSize(5);
    EXPECT_EQ(f.FrameBuffer(), (std::vector<std::uint8_t>{1, 2, 3, 0, 0}));
    EXPECT_THROW(f.SetBufferSize(-1), std::runtime_error);
    EXPECT_EQ(f.GetBufferSize(), 5);
    // The clone keeps its own buffer: clearing the original leaves the clone's 5 bytes.
    auto c = f.Clone();
    EXPECT_EQ(c->FrameNumber(), 3);
    EXPECT_EQ(c->Offset(), 40);
    EXPECT_EQ(c->Size(), 4);  // what the producer said, not the buffer's length
    EXPECT_EQ(c->FrameBuffer(), f.FrameBuffer());
    f.ClearBuffer();
    EXPECT_EQ(f.GetBufferSize(), 0);
    EXPECT_EQ(c->GetBufferSize(), 5);
}

// 57 bytes encode to exactly 76 Base64 characters, one full line, after which the writer adds CR
// LF. In JSON that is the four characters \r\n, then 2 for the closing quote and brace. The offset
// 1 << 40 checks that a 64-bit value is written exactly.
TEST(FrameJson, WritesBase64WithEscapedLineBreaks) {
    TFrameGraphclass f(2, 1LL << 40, 57);
    for (std::size_t i = 0; i < 57; ++i) f.FrameBuffer()[i] = static_cast<std::uint8_t>(i * 3);
    std::string text = WriteJson(f.ToJSON());
    const std::string head = R"({"FrameNumber":2,"Offset":1099511627776,"Size":57,"FrameBuffer":")";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    EXPECT_EQ(text.size(), head.size() + 76 + 4 + 2);
    EXPECT_EQ(text.substr(head.size() + 76), R"(\r\n"})");

    TFrameGraphclass empty(1, 0, 0);
    // With a zero-size frame the FrameBuffer key is left out entirely.
    EXPECT_EQ(WriteJson(empty.ToJSON()), R"({"FrameNumber":1,"Offset":0,"Size":0})");

    TFrameGraphclass back;
    back.FromJSON(ParseJsonText(text));
    EXPECT_EQ(back.FrameBuffer(), f.FrameBuffer());
    EXPECT_EQ(back.Offset(), 1LL << 40);
}

// The buffer's length comes from the decoded text, not from Size ("size differs" keeps 3 bytes). A
// missing or non-string buffer leaves it empty. FrameNumber must fit 32 bits, so 4294967296 is
// refused. A read that raises leaves the number and buffer as before.
TEST(FrameJson, ReadingRequiresNumberOffsetAndSize) {
    struct Case { const char* name; const char* json; const char* error; std::size_t bytes; } cases[] = {
        {"full", R"({"FrameNumber":5,"Offset":0,"Size":3,"FrameBuffer":"AQID"})", nullptr, 3},
        {"no buffer", R"({"FrameNumber":5,"Offset":0,"Size":3})", nullptr, 0},
        {"buffer not a string", R"({"FrameNumber":5,"Offset":0,"Size":3,"FrameBuffer":7})", nullptr, 0},
        {"size differs", R"({"FrameNumber":5,"Offset":0,"Size":99,"FrameBuffer":"AQID"})", nullptr, 3},
        {"no size", R"({"FrameNumber":5,"Offset":0})", "Size", 0},
        {"no number", R"({"Offset":0,"Size":3})", "FrameNumber", 0},
        {"offset text", R"({"FrameNumber":5,"Offset":"0","Size":3})", "Offset", 0},
        {"number too large", R"({"FrameNumber":4294967296,"Offset":0,"Size":3})", "FrameNumber", 0},
        {"not an object", R"([1,2])", "FrameNumber", 0},
    };
    for (const auto& c : cases) {
        TFrameGraphclass f(1, 2, 2);
        f.FrameBuffer() = {9, 9};
        try {
            f.FromJSON(ParseJsonText(c.json));
            EXPECT_EQ(c.error, nullptr) << c.name;
            EXPECT_EQ(f.FrameNumber(), 5) << c.name;
            EXPECT_EQ(f.GetBufferSize(), static_cast<std::int64_t>(c.bytes)) << c.name;
        } catch (const std::runtime_error& e) {
            ASSERT_NE(c.error, nullptr) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_EQ(f.FrameNumber(), 1) << c.name;
            EXPECT_EQ(f.FrameBuffer(), (std::vector<std::uint8_t>{9, 9})) << c.name;
        }
    }
    // A default JsonValue is ignored rather than clearing the frame.
    TFrameGraphclass untouched(1, 2, 2);
    untouched.FromJSON(JsonValue());
    EXPECT_EQ(untouched.GetBufferSize(), 2);
}

// Entries that are not objects (3, "x", null) are skipped. Frame numbers are kept as read, 7 and
// 9, not renumbered.
TEST(FrameJson, ManagerReadsAllOrNothing) {
    TFrameGraphManager m;
    Fill(m, "AB");
    m.FromJSON(ParseJsonText(R"({"Frames":[{"FrameNumber":7,"Offset":0,"Size":1,"FrameBuffer":"Qw=="},)"
                             R"(3,"x",null,{"FrameNumber":9,"Offset":1,"Size":1,"FrameBuffer":"RA=="}]})"));
    EXPECT_EQ(Letters(m), "CD");
    EXPECT_EQ(Numbers(m), (std::vector<std::int32_t>{7, 9}));  // kept as read

    // A missing Frames key, a Frames value that is not an array, or one incomplete entry raises,
    // and the list keeps CD: it is replaced all or nothing.
    const char* bad[] = {
        R"({})", R"({"Frames":{}})", R"({"Frames":[{"FrameNumber":1,"Offset":0,"Size":1},{"Offset":0}]})"};
    for (const char* json : bad) {
        EXPECT_THROW(m.FromJSON(ParseJsonText(json)), std::runtime_error) << json;
        EXPECT_EQ(Letters(m), "CD") << json;
    }
    m.FromJSON(JsonValue());
    EXPECT_EQ(Letters(m), "CD");
    EXPECT_EQ(WriteJson(TFrameGraphManager().ToJSON()), R"({"Frames":[]})");
}

// The saved file must match ToJSON's text byte for byte, including the 200-byte buffer of frame 1.
TEST(FrameJson, FileRoundTripAndErrors) {
    test::TempFolder dir;
    TFrameGraphManager m;
    Fill(m, "ABC");
    m.Frame(1).FrameBuffer().assign(200, 0x5A);
    std::string file = dir.file("frames.json");
    m.SaveToJSON(file);
    TFrameGraphManager back;
    back.LoadFromJSON(file);
    EXPECT_EQ(WriteJson(back.ToJSON()), WriteJson(m.ToJSON()));
    EXPECT_EQ(test::TempFolder::Read(file), WriteJson(m.ToJSON()));

    // A missing file is silently ignored and leaves the three frames.
    back.LoadFromJSON(dir.file("missing.json"));  // nothing happens
    EXPECT_EQ(back.Count(), 3);

    // Unparsable text and a top level that is not an object give different messages. Neither
    // changes the loaded list.
    struct Case { const char* text; const char* error; } cases[] = {
        {"{\"Frames\":[", "Failed to parse JSON"},
        {"[]", "Invalid JSON format"},
    };
    for (const auto& c : cases) {
        test::TempFolder::Write(file, c.text);
        try {
            back.LoadFromJSON(file);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(back.Count(), 3);
    }
}

// Active is required like the other three keys. A read that fails leaves partial.Active at true.
TEST(FrameJson, IndexEntryNeedsAllFourKeys) {
    TFrameIndexEntry e{4, 100, 12, false};
    EXPECT_EQ(WriteJson(e.ToJSON()), R"({"FrameNumber":4,"Offset":100,"Size":12,"Active":false})");
    TFrameIndexEntry back;
    back.FromJSON(e.ToJSON());
    EXPECT_EQ(back.Offset, 100);
    EXPECT_FALSE(back.Active);
    TFrameIndexEntry partial;
    EXPECT_THROW(partial.FromJSON(ParseJsonText(R"({"FrameNumber":4,"Offset":100,"Size":12})")), std::runtime_error);
    EXPECT_TRUE(partial.Active);
}

}  // namespace
}  // namespace qv
