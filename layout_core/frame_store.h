#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layout_core/json_writer.h"

namespace qv {

// One animation frame: 4 bytes a lamp (blue, green, red, white), lamps in the
// order of the main window's chain list and of each chain's lamps. Read as a
// little-endian 32-bit value a lamp's bytes are its TAlphaColor with the white
// level in the alpha byte.
// A frame's "FrameBuffer" that is no Base64 text fails the read with this.
inline constexpr const char* kNotBase64 = "Frame \"FrameBuffer\" is not Base64";

class TFrameGraphclass {
public:
    // A buffer of ASize zero bytes.
    explicit TFrameGraphclass(std::int32_t AFrameNumber = 0, std::int64_t AOffset = 0, std::int64_t ASize = 0);

    std::int32_t FrameNumber() const { return FFrameNumber; }
    void SetFrameNumber(std::int32_t v) { FFrameNumber = v; }
    // Offset and Size are what the producer gave; nothing checks them against the buffer.
    std::int64_t Offset() const { return FOffset; }
    void SetOffset(std::int64_t v) { FOffset = v; }
    std::int64_t Size() const { return FSize; }
    void SetSize(std::int64_t v) { FSize = v; }

    std::vector<std::uint8_t>& FrameBuffer() { return FFrameBuffer; }
    const std::vector<std::uint8_t>& FrameBuffer() const { return FFrameBuffer; }

    // Keeps the bytes that fit and zero-fills new ones. Throws on a negative size.
    void SetBufferSize(std::int32_t Size);
    void LoadBuffer(const std::uint8_t* bytes, std::size_t count);
    void LoadBuffer(const std::vector<std::uint8_t>& bytes) { LoadBuffer(bytes.data(), bytes.size()); }
    void ClearBuffer();
    std::int64_t GetBufferSize() const { return static_cast<std::int64_t>(FFrameBuffer.size()); }

    std::unique_ptr<TFrameGraphclass> Clone() const;

    // {"FrameNumber", "Offset", "Size"} and, for a non-empty buffer,
    // "FrameBuffer" in Base64 with CR LF after every 76 characters.
    JsonValue ToJSON() const;
    // A null value does nothing. "FrameNumber", "Offset" and "Size" are
    // required; a failed read throws std::runtime_error naming the key and
    // leaves the frame as it was.
    void FromJSON(const JsonValue& obj);

private:
    std::int32_t FFrameNumber = 0;
    std::int64_t FOffset = 0;
    std::int64_t FSize = 0;
    std::vector<std::uint8_t> FFrameBuffer;
};

// A frame described without its bytes; kept for files that carry it.
struct TFrameIndexEntry {
    std::int32_t FrameNumber = 0;
    std::int64_t Offset = 0;
    std::int64_t Size = 0;
    bool Active = true;

    JsonValue ToJSON() const;
    // All four keys are required.
    void FromJSON(const JsonValue& obj);
};

// The ordered frames of one effect, with a clipboard of copied frames.
//
// The list holds one pointer per frame, so inserting, deleting and doubling
// ranges move pointers, never frame buffers. Indices are 0-based and ranges
// include both ends. Range errors throw std::runtime_error with the texts the
// frame dialogs show, before anything is changed.
class TFrameGraphManager {
public:
    using Frames = std::vector<std::unique_ptr<TFrameGraphclass>>;

    TFrameGraphManager() = default;
    TFrameGraphManager(const TFrameGraphManager&) = delete;
    TFrameGraphManager& operator=(const TFrameGraphManager&) = delete;

    const Frames& FrameList() const { return FFrameList; }
    std::int32_t Count() const { return static_cast<std::int32_t>(FFrameList.size()); }
    TFrameGraphclass& Frame(std::int32_t Index) const { return *FFrameList.at(static_cast<std::size_t>(Index)); }

    void ClearAllFrames();
    // Producers append and number their frames themselves; no renumbering.
    void AppendFrame(std::unique_ptr<TFrameGraphclass> frame);
    // Appends all of `frames` (null ones skipped) or, when memory runs out,
    // none of them.
    void AppendFrames(Frames frames);
    // A null frame is ignored. 0 <= Index <= Count, else "Invalid insertion position".
    void InsertFrame(std::int32_t Index, std::unique_ptr<TFrameGraphclass> frame);
    // "Invalid frame index".
    void DeleteFrameAtIndex(std::int32_t Index);
    // "Invalid frame range".
    void DeleteRange(std::int32_t StartIndex, std::int32_t EndIndex);
    // Each frame of the range then occurs doubn + 1 times in a row; doubn <= 0
    // changes nothing (the range is still checked). "Invalid frame range".
    void doubleRange(std::int32_t StartIndex, std::int32_t EndIndex, std::int32_t doubn);
    // Every frame number becomes its position + 1.
    void RenumberFrames();

    // Replaces the clipboard by clones of AManager's frames ASourceStart to
    // ASourceEnd. "Manager is nil", "Invalid frame range!".
    void CopyFrameRange(const TFrameGraphManager* AManager, std::int32_t ASourceStart, std::int32_t ASourceEnd);
    // Inserts clones of the clipboard into AManager at ADestIndex, renumbers
    // AManager and this manager; the clipboard keeps its frames.
    // "Manager is nil", "Invalid destination index", "Clipboard is empty".
    void PasteFrameRange(TFrameGraphManager* AManager, std::int32_t ADestIndex);
    bool HasClipboardContent() const { return !FClipboardFrames.empty(); }
    void ClearClipboard() { FClipboardFrames.clear(); }

    // {"Frames": [...]}.
    JsonValue ToJSON() const;
    // A null value does nothing. "Frames" is required and must be an array;
    // elements that are not objects are skipped; numbers are kept as read.
    // Reads into a new list and replaces the frames only when the whole read
    // succeeded.
    void FromJSON(const JsonValue& obj);

    // ToJSON's compact text as UTF-8, written through a temporary file.
    void SaveToJSON(const std::string& FileName) const;
    // Reads such a file when it exists: "Failed to parse JSON", "Invalid JSON format".
    void LoadFromJSON(const std::string& FileName);

private:
    Frames FFrameList;
    Frames FClipboardFrames;
};

}  // namespace qv
