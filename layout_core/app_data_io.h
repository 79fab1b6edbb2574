#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace qv
