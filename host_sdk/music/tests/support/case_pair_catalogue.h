#pragma once
// A catalogue of the tests' own for matching song names exactly: the shipped
// one with the multi-track sketch renamed to "night drive", so that it
// differs from the composable "Night Drive" only in case.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host_sdk/music/catalogue.h"

namespace host_sdk_music_test {

inline constexpr const char* kSketchName = "Midnight Sketch";
inline constexpr const char* kCaseTwinName = "night drive";

// Writes the catalogue into folder; false with error when it could not.
inline bool WriteCasePairCatalogue(const std::filesystem::path& folder, std::string& error) {
  if (!host_sdk::music::GenerateCatalogue(folder, error)) return false;
  const std::filesystem::path file = folder / "catalogue.xml";
  std::string xml;
  {
    std::ifstream in(file, std::ios::binary);
    xml.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string from = std::string("name=\"") + kSketchName + "\"";
  const std::size_t at = xml.find(from);
  if (at == std::string::npos) {
    error = "no song named " + std::string(kSketchName) + " in " + file.string();
    return false;
  }
  xml.replace(at, from.size(), std::string("name=\"") + kCaseTwinName + "\"");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << xml;
  if (!out.flush()) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace host_sdk_music_test
