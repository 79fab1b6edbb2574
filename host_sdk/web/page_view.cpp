/*
 * Chooses how page views are made and converts between local paths and file addresses.
 * CreatePageView calls the factory that SetPageViewFactory installed and falls back to a blank
 * view that only remembers its address. FileAddressOf and LocalPathOf percent-encode and decode
 * the UTF-8 bytes of a path. IsFileAddressInside decodes an address and compares it lexically
 * against a folder.
 */
#include "host_sdk/web/page_view.h"

#include <filesystem>
#include <mutex>
#include <string>

namespace host_sdk {
namespace {

// A view with no page: what a host without a browser shows.
class BlankPageView : public IPageView {
 public:
  void SetSink(IPageViewSink*) override {}
  void Navigate(const CString& pathOrAddress) override { address_ = pathOrAddress; }
  CString GetAddress() const override { return address_; }
  bool CallScript(const CString&, const std::vector<CString>&) override { return false; }
  void Place(const CRect&, bool) override {}

 private:
  CString address_;
};

std::mutex& FactoryMutex() {
  static std::mutex m;
  return m;
}

PageViewFactory& Factory() {
  static PageViewFactory f;
  return f;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void SetPageViewFactory(PageViewFactory factory) {
  std::lock_guard lock(FactoryMutex());
  Factory() = std::move(factory);
}

std::unique_ptr<IPageView> CreatePageView(CWnd* holder) {
  // The factory is copied under the lock and called outside it, so a factory that itself calls
  // SetPageViewFactory does not wait on the mutex.
  PageViewFactory factory;
  {
    std::lock_guard lock(FactoryMutex());
    factory = Factory();
  }
  // An empty factory, or one that returns a null view, gives a blank view.
  if (factory) {
    if (auto view = factory(holder)) return view;
  }
  return std::make_unique<BlankPageView>();
}

CString FileAddressOf(const CString& path) {
  const std::string bytes = WideToUtf8(path.View());
  std::string out = "file://";
  static const char kHex[] = "0123456789ABCDEF";
  // Each UTF-8 byte outside letters, digits, "-_.~" and '/' becomes %XX: a space, 0x20, gives
  // kHex[2] and kHex[0], so "%20".
  for (unsigned char c : bytes) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return CString(Utf8ToWide(out));
}

CString LocalPathOf(const CString& address) {
  const std::string bytes = WideToUtf8(address.View());
  const std::string prefix = "file://";
  if (bytes.size() <= prefix.size() || bytes.compare(0, prefix.size(), prefix) != 0) return CString();
  std::string rest = bytes.substr(prefix.size());
  if (rest.empty() || rest[0] != '/') return CString();  // a host part: not a local file
  const std::size_t cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.resize(cut);
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A '%' that is not followed by two hex digits is kept as it is.
    if (rest[i] == '%' && i + 2 < rest.size() + 0 && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  // An address whose decoding holds a NUL byte yields no path.
  if (path.find('\0') != std::string::npos) return CString();
  return CString(Utf8ToWide(path));
}

bool IsFileAddressInside(const CString& address, const CString& folder) {
  const CString local = LocalPathOf(address);
  if (local.IsEmpty() || folder.IsEmpty()) return false;
  const std::filesystem::path file = std::filesystem::path(WideToUtf8(local.View())).lexically_normal();
  std::filesystem::path root = std::filesystem::path(WideToUtf8(folder.View())).lexically_normal();
  // For the file "/a/b/c.htm" and the folder "/a/b", rel is "c.htm". For "/a/x.htm", rel starts
  // with "..". For the folder itself, rel is ".". Neither of the last two counts as inside.
  const auto rel = file.lexically_relative(root);
  if (rel.empty()) return false;
  const auto first = *rel.begin();
  return first != ".." && first != "." && !rel.is_absolute();
}

}  // namespace host_sdk
