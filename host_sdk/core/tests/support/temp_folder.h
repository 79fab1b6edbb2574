/*
 * Gives each test a scratch directory. The constructor creates a uniquely named folder under the
 * system temporary directory with mkdtemp, and the destructor deletes it with everything inside.
 * Write and Read move raw bytes to and from files in it. Copying is deleted so that only one
 * object removes the folder.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host_sdk::test {

// A fresh folder under the system's temporary folder, removed with its content
// when the test ends.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "host-sdk-test-XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX in the buffer itself, so the stored path is the created
    // name; on failure no folder exists, so it throws.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  static void Write(const std::filesystem::path& file, std::string_view bytes) {
    // Parent folders are made first, so callers can write nested paths directly.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path path_;
};

}  // namespace host_sdk::test
