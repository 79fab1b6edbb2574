#pragma once
// A real raw picture made by the tests: a small uncompressed DNG (a Bayer
// mosaic of 16-bit samples in a TIFF file) that a raw decoder develops into
// a photo, as the files of a camera's card are.

#include <filesystem>

namespace host_sdk_media_test {

// Writes a width x height DNG (both even) whose developed picture is a warm
// colour on the left half and a cool one on the right; throws
// std::runtime_error when the file cannot be written.
void WriteDng(const std::filesystem::path& path, int width = 64, int height = 48);

}  // namespace host_sdk_media_test
