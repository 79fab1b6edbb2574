#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "layout_core/json_writer.h"

namespace qv {

// File helpers shared by the project file, the frame files and the settings
// files. Failures throw std::runtime_error carrying the system's reason
// ("Permission denied", ...).
std::string ReadFileBytes(const std::filesystem::path& path);

// Writes a file so that a crash or a full disk never leaves a half-written
// file where the old one was: the bytes go to a fresh temporary file in the
// target's folder, which Commit flushes to disk and renames over the target.
// Without Commit (an exception on the way) the temporary file is removed and
// the target stays as it was. An existing target keeps its permission bits.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    std::filesystem::path FPath;
    std::filesystem::path FTemp;
    int FFd = -1;
};

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Text that is not JSON. The message is the parser's, for logs.
class JsonParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text with every control character that stands unescaped inside a
// string written as \u00XX; `changed` says whether there was any.
std::string EscapeRawControlCharacters(std::string_view text, bool& changed);

// Parses a whole JSON text. Control characters standing unescaped inside
// strings, as older versions wrote them, are accepted. Takes the text by value
// so that a caller can hand it over and have it freed before reading on.
JsonValue ParseJsonText(std::string text);

// The same for a file, read through a small buffer rather than held whole.
JsonValue ParseJsonFile(const std::filesystem::path& path);

}  // namespace qv
