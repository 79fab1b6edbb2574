#pragma once
// A script slipped into one of our pages: a copy of a shipped page, its
// policy tag as shipped, with one more script in it, made in a temporary
// folder, and what the page reports back through our bridge.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host_sdk/web/engine/tests/support/page_view_harness.h"

namespace web_display_test {

inline CString Wide(const std::string& text) { return CString(Utf8ToWide(text)); }

inline std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// A temporary folder with a copy of the shipped album pages in pages/picasa,
// whose search page carries one more script (slip.js) beside its own.
class SlippedPage {
 public:
  SlippedPage(const std::string& name, const std::string& slip)
      : root_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "pages");
    std::filesystem::copy(std::string(QV_SYSTEM_DIR) + "/pages/picasa", Folder(),
                          std::filesystem::copy_options::recursive);
    std::ifstream in(Page());
    std::string html((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const auto head = html.find("</head>");
    html.replace(head, 7, "<script src='slip.js'></script></head>");
    WriteFile(Page(), html);
    WriteFile(Folder() / "slip.js", slip);
  }
  ~SlippedPage() { std::filesystem::remove_all(root_); }
  SlippedPage(const SlippedPage&) = delete;
  SlippedPage& operator=(const SlippedPage&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path Folder() const { return root_ / "pages" / "picasa"; }
  std::filesystem::path Page() const { return Folder() / "PicasaSearch.htm"; }

 private:
  std::filesystem::path root_;
};

// The outcome of the first command "<outcome>:<what>"; empty while none came.
inline std::string OutcomeFor(const RecordingSink& sink, const std::string& what) {
  for (const CString& c : sink.commands) {
    const std::string command = WideToUtf8(c.View());
    const auto colon = command.find(':');
    if (colon != std::string::npos && command.substr(colon + 1) == what) return command.substr(0, colon);
  }
  return {};
}

}  // namespace web_display_test
