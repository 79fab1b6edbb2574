/*
 * Holds an effect's animation frames as owned pointers, with a separate clipboard list and JSON
 * persistence. TFrameGraphclass carries one frame's number, offset, size and byte buffer, and can
 * clone and serialise itself. TFrameGraphManager edits the list by index and renumbers frames
 * 1..Count after each insert or delete. Copy and paste move clones through the clipboard, so both
 * lists keep owning their own frames. Reading always builds complete new values in locals or a
 * side list before anything is assigned, so a throw leaves the old state in place.
 */
#include "layout_core/frame_store.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "layout_core/app_data_io.h"
#include "layout_core/base64.h"

namespace qv {
namespace {

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

// Builds texts such as: Frame has no "Offset" integer.
[[noreturn]] void FailKey(const char* what, const char* key, const char* kind) {
    throw std::runtime_error(std::string(what) + " has no \"" + key + "\" " + kind);
}

std::int32_t RequireInt(const JsonValue& obj, const char* key) {
    std::int32_t v = 0;
    if (!JsonReadInt(obj, key, v)) FailKey("Frame", key, "integer");
    return v;
}

std::int64_t RequireInt64(const JsonValue& obj, const char* key) {
    std::int64_t v = 0;
    if (!JsonReadInt64(obj, key, v)) FailKey("Frame", key, "integer");
    return v;
}

}  // namespace

// A negative ASize is clamped to 0, giving an empty buffer rather than a huge allocation.
TFrameGraphclass::TFrameGraphclass(std::int32_t AFrameNumber, std::int64_t AOffset, std::int64_t ASize)
    : FFrameNumber(AFrameNumber), FOffset(AOffset), FSize(ASize),
      FFrameBuffer(static_cast<std::size_t>(std::max<std::int64_t>(ASize, 0))) {}

// The check runs before the cast, because a negative value cast to size_t would request an
// enormous resize.
void TFrameGraphclass::SetBufferSize(std::int32_t Size) {
    if (Size < 0) Fail("Invalid buffer size");
    FFrameBuffer.resize(static_cast<std::size_t>(Size));
}

void TFrameGraphclass::LoadBuffer(const std::uint8_t* bytes, std::size_t count) {
    FFrameBuffer.assign(bytes, bytes + count);
}

// shrink_to_fit also returns the capacity, not just the contents.
void TFrameGraphclass::ClearBuffer() {
    FFrameBuffer.clear();
    FFrameBuffer.shrink_to_fit();
}

// Built with size 0 so no zero buffer is allocated only to be overwritten; the size and bytes are
// then copied separately.
std::unique_ptr<TFrameGraphclass> TFrameGraphclass::Clone() const {
    auto copy = std::make_unique<TFrameGraphclass>(FFrameNumber, FOffset, 0);
    copy->FSize = FSize;
    copy->FFrameBuffer = FFrameBuffer;
    return copy;
}

JsonValue TFrameGraphclass::ToJSON() const {
    JsonValue obj = JsonValue::object();
    obj["FrameNumber"] = FFrameNumber;
    obj["Offset"] = FOffset;
    obj["Size"] = FSize;
    if (!FFrameBuffer.empty()) obj["FrameBuffer"] = Base64EncodeLines(FFrameBuffer.data(), FFrameBuffer.size());
    return obj;
}

// All required keys are read into locals, and a non-Base64 buffer is rejected, before any member
// changes. A missing or non-string "FrameBuffer" empties the buffer instead of keeping the old
// bytes.
void TFrameGraphclass::FromJSON(const JsonValue& obj) {
    if (obj.is_null()) return;
    std::int32_t number = RequireInt(obj, "FrameNumber");
    std::int64_t offset = RequireInt64(obj, "Offset");
    std::int64_t size = RequireInt64(obj, "Size");
    const JsonValue* buffer = JsonFind(obj, "FrameBuffer");
    if (buffer && buffer->is_string()) {
        const std::string& text = buffer->get_ref<const std::string&>();
        if (!IsBase64Text(text)) Fail(kNotBase64);
        FFrameBuffer = Base64Decode(text);
    } else
        ClearBuffer();
    FFrameNumber = number;
    FOffset = offset;
    FSize = size;
}

JsonValue TFrameIndexEntry::ToJSON() const {
    JsonValue obj = JsonValue::object();
    obj["FrameNumber"] = FrameNumber;
    obj["Offset"] = Offset;
    obj["Size"] = Size;
    obj["Active"] = Active;
    return obj;
}

// Unlike a frame's FromJSON, a null value is not skipped here; it fails on the first required key.
void TFrameIndexEntry::FromJSON(const JsonValue& obj) {
    std::int32_t number = RequireInt(obj, "FrameNumber");
    std::int64_t offset = RequireInt64(obj, "Offset");
    std::int64_t size = RequireInt64(obj, "Size");
    bool active = false;
    if (!JsonReadBool(obj, "Active", active)) FailKey("Frame", "Active", "flag");
    FrameNumber = number;
    Offset = offset;
    Size = size;
    Active = active;
}

void TFrameGraphManager::ClearAllFrames() { FFrameList.clear(); }

void TFrameGraphManager::AppendFrame(std::unique_ptr<TFrameGraphclass> frame) {
    if (frame) FFrameList.push_back(std::move(frame));
}

// Null entries are filtered here. The reserve may still count them, which only over-reserves.
void TFrameGraphManager::AppendFrames(Frames frames) {
    // Room first: the pushes below cannot fail after it.
    FFrameList.reserve(FFrameList.size() + frames.size());
    for (auto& frame : frames)
        if (frame) FFrameList.push_back(std::move(frame));
}

// A null frame returns before the index check, so it never throws, even for a bad index.
void TFrameGraphManager::InsertFrame(std::int32_t Index, std::unique_ptr<TFrameGraphclass> frame) {
    if (!frame) return;
    if (Index < 0 || Index > Count()) Fail("Invalid insertion position");
    FFrameList.insert(FFrameList.begin() + Index, std::move(frame));
    RenumberFrames();
}

void TFrameGraphManager::DeleteFrameAtIndex(std::int32_t Index) {
    if (Index < 0 || Index >= Count()) Fail("Invalid frame index");
    FFrameList.erase(FFrameList.begin() + Index);
    RenumberFrames();
}

void TFrameGraphManager::DeleteRange(std::int32_t StartIndex, std::int32_t EndIndex) {
    if (StartIndex < 0 || EndIndex >= Count() || EndIndex < StartIndex) Fail("Invalid frame range");
    // The end iterator takes +1 because ranges include EndIndex.
    FFrameList.erase(FFrameList.begin() + StartIndex, FFrameList.begin() + EndIndex + 1);
    RenumberFrames();
}

// Example with frames A B C, range 1..1 and doubn 2: the list becomes A B B' B'' C, numbered 1 to
// 5.
void TFrameGraphManager::doubleRange(std::int32_t StartIndex, std::int32_t EndIndex, std::int32_t doubn) {
    if (StartIndex < 0 || EndIndex >= Count() || EndIndex < StartIndex) Fail("Invalid frame range");
    if (doubn <= 0) return;
    // Clones first, then one pass that moves pointers: a failed allocation
    // leaves the list as it was.
    const std::size_t start = static_cast<std::size_t>(StartIndex), end = static_cast<std::size_t>(EndIndex);
    const std::size_t copies = static_cast<std::size_t>(doubn);
    Frames clones;
    clones.reserve((end - start + 1) * copies);
    // Clones are produced in list order, doubn per frame, which is the order in which the merge
    // below consumes them.
    for (std::size_t i = start; i <= end; ++i)
        for (std::size_t k = 0; k < copies; ++k) clones.push_back(FFrameList[i]->Clone());
    Frames result;
    result.reserve(FFrameList.size() + clones.size());
    auto clone = clones.begin();
    for (std::size_t i = 0; i < FFrameList.size(); ++i) {
        result.push_back(std::move(FFrameList[i]));
        if (i >= start && i <= end)
            for (std::size_t k = 0; k < copies; ++k) result.push_back(std::move(*clone++));
    }
    // The swap moves the finished list in at once; the moved-from old pointers are discarded with
    // result.
    FFrameList.swap(result);
    RenumberFrames();
}

void TFrameGraphManager::RenumberFrames() {
    std::int32_t n = 0;
    for (auto& f : FFrameList) f->SetFrameNumber(++n);
}

// The clipboard is replaced only after every clone succeeded. AManager may be this manager itself.
void TFrameGraphManager::CopyFrameRange(const TFrameGraphManager* AManager, std::int32_t ASourceStart,
                                        std::int32_t ASourceEnd) {
    if (!AManager) Fail("Manager is nil");
    if (ASourceStart < 0 || ASourceEnd >= AManager->Count() || ASourceEnd < ASourceStart)
        Fail("Invalid frame range!");
    Frames copies;
    copies.reserve(static_cast<std::size_t>(ASourceEnd - ASourceStart + 1));
    for (std::int32_t i = ASourceStart; i <= ASourceEnd; ++i) copies.push_back(AManager->FFrameList[i]->Clone());
    FClipboardFrames.swap(copies);
}

void TFrameGraphManager::PasteFrameRange(TFrameGraphManager* AManager, std::int32_t ADestIndex) {
    if (!AManager) Fail("Manager is nil");
    if (ADestIndex < 0 || ADestIndex > AManager->Count()) Fail("Invalid destination index");
    if (FClipboardFrames.empty()) Fail("Clipboard is empty");
    Frames copies;
    copies.reserve(FClipboardFrames.size());
    // Clones again on each paste, so the same clipboard can be pasted any number of times.
    for (const auto& f : FClipboardFrames) copies.push_back(f->Clone());
    // Move iterators transfer ownership of the clones into AManager's list in one insertion.
    AManager->FFrameList.insert(AManager->FFrameList.begin() + ADestIndex, std::make_move_iterator(copies.begin()),
                                std::make_move_iterator(copies.end()));
    AManager->RenumberFrames();
    RenumberFrames();
}

JsonValue TFrameGraphManager::ToJSON() const {
    JsonValue frames = JsonValue::array();
    frames.get_ref<JsonValue::array_t&>().reserve(FFrameList.size());
    for (const auto& f : FFrameList) frames.push_back(f->ToJSON());
    JsonValue obj = JsonValue::object();
    obj["Frames"] = std::move(frames);
    return obj;
}

// Each object element becomes a frame built from zeros and then read. A missing required key in
// any element throws, and the current list stays untouched. Numbers are not renumbered.
void TFrameGraphManager::FromJSON(const JsonValue& obj) {
    if (obj.is_null()) return;
    const JsonValue* frames = JsonFind(obj, "Frames");
    if (!frames || !frames->is_array()) FailKey("Frame list", "Frames", "array");
    Frames read;
    read.reserve(frames->size());
    for (const JsonValue& element : *frames) {
        if (!element.is_object()) continue;
        auto frame = std::make_unique<TFrameGraphclass>(0, 0, 0);
        frame->FromJSON(element);
        read.push_back(std::move(frame));
    }
    FFrameList.swap(read);
}

void TFrameGraphManager::SaveToJSON(const std::string& FileName) const {
    WriteFileAtomically(FileName, WriteJson(ToJSON()));
}

// A missing file, or one whose existence cannot be checked, returns silently and keeps the current
// frames. Only JSON parse errors are turned into "Failed to parse JSON".
void TFrameGraphManager::LoadFromJSON(const std::string& FileName) {
    std::error_code ec;
    if (!std::filesystem::exists(FileName, ec)) return;
    JsonValue doc;
    try {
        doc = ParseJsonText(ReadFileBytes(FileName));
    } catch (const JsonParseError&) {
        Fail("Failed to parse JSON");
    }
    if (!doc.is_object()) Fail("Invalid JSON format");
    FromJSON(doc);
}

}  // namespace qv
