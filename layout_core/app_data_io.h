#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "layout_core/json_writer.h"

namespace qv {

// Whole-file reads and crash-safe writes shared by the project file, the frame
// files and the settings files. Both throw std::runtime_error carrying the
// system's reason ("Permission denied", ...).
std::string ReadFileBytes(const std::filesystem::path& path);

// Writes to a fresh temporary file in the target's folder, flushes it to disk
// and renames it over the target, so a crash or a full disk never leaves a
// half-written file where the old one was. An existing target keeps its
// permission bits.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Text that is not JSON. The message is the parser's, for logs.
class JsonParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a whole JSON text. Control characters standing unescaped inside
// strings, as older versions wrote them, are accepted. Takes the text by value
// so that a caller can hand it over and have it freed before reading on.
JsonValue ParseJsonText(std::string text);

}  // namespace qv
