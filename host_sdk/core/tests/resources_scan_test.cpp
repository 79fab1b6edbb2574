// Reads the plug-in's sources for the resource ids they use (IDS_/IDR_
// constants and loads by number) and checks that each one resolves in the
// host's resource library, so no caller asks for a text or menu we lack.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host_sdk/core/resources.h"
#include "test_support/files/temp_folder.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { String, Menu };

struct Reference {
  Kind kind;
  UINT id;
  std::string name;   // the constant, or the call for a load by number
  std::string where;  // file:line
};

// The folders of the plug-in and its host, relative to the checkout.
const char* const kSourceFolders[] = {"host_sdk", "library_frame", "rooms", "online", "host"};

bool IsSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// Tests load ids that they add themselves; only shipped code must resolve.
bool IsTestPath(const fs::path& p) {
  for (const auto& part : p)
    if (part == "tests") return true;
  return false;
}

std::vector<Reference> ScanFile(const fs::path& file, const std::string& shownName) {
  static const std::regex definition(R"(\b((IDS|IDR)_\w+)\s*=\s*(\d+)\s*;)");
  static const std::regex localConstant(R"(\b(k[A-Z]\w*)\s*=\s*(\d+)\s*;)");
  static const std::regex stringLoad(
      R"(\b(LoadResString|FormatResString|AfxMessageBox)\s*\(\s*(\w+)\s*[,)])");
  static const std::regex menuLoad(R"(\b(LoadMenu|LoadSubMenu|LoadMenuResource)\s*\(\s*(\w+)\s*[,)])");

  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  // File-local constants (kMenuId = 16013) stand for numbers in loads.
  std::map<std::string, UINT> locals;
  for (const auto& line : lines)
    for (std::sregex_iterator m(line.begin(), line.end(), localConstant), end; m != end; ++m)
      locals[(*m)[1]] = static_cast<UINT>(std::stoul((*m)[2]));

  std::vector<Reference> refs;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const std::string where = shownName + ":" + std::to_string(n + 1);
    for (std::sregex_iterator m(line.begin(), line.end(), definition), end; m != end; ++m)
      refs.push_back({(*m)[2] == "IDS" ? Kind::String : Kind::Menu, static_cast<UINT>(std::stoul((*m)[3])),
                      (*m)[1], where});
    for (auto [re, kind] : {std::pair{&stringLoad, Kind::String}, std::pair{&menuLoad, Kind::Menu}}) {
      for (std::sregex_iterator m(line.begin(), line.end(), *re), end; m != end; ++m) {
        const std::string arg = (*m)[2];
        const std::string call = std::string((*m)[1]) + "(" + arg + ")";
        if (std::isdigit(static_cast<unsigned char>(arg[0])))
          refs.push_back({kind, static_cast<UINT>(std::stoul(arg)), call, where});
        else if (auto it = locals.find(arg); it != locals.end())
          refs.push_back({kind, it->second, call, where});
      }
    }
  }
  return refs;
}

std::vector<Reference> ScanTree(const fs::path& root) {
  std::vector<Reference> refs;
  for (const char* folder : kSourceFolders) {
    const fs::path dir = root / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      const fs::path rel = fs::relative(entry.path(), root);
      if (IsTestPath(rel)) continue;
      auto found = ScanFile(entry.path(), rel.generic_string());
      refs.insert(refs.end(), found.begin(), found.end());
    }
  }
  return refs;
}

bool Resolves(const Reference& r) {
  return r.kind == Kind::String ? HostResources().HasString(r.id) : HostResources().HasMenu(r.id);
}

std::string Unresolved(const std::vector<Reference>& refs) {
  std::ostringstream out;
  for (const auto& r : refs)
    if (!Resolves(r))
      out << r.where << ": " << r.name << " = " << r.id << " ("
          << (r.kind == Kind::String ? "string" : "menu") << ") has no resource\n";
  return out.str();
}

// The checkout: this file lies in host_sdk/core/tests/. A relative name is
// relative to the build folder, where the compiler ran.
fs::path SourceRoot() {
  fs::path here(__FILE__);
  if (here.is_relative()) here = fs::path(QV_SYSTEM_DIR).parent_path() / here;
  return here.lexically_normal().parent_path().parent_path().parent_path().parent_path();
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(ResourceScanTest, FindsConstantsAndLoadsByNumberAndReportsTheMissing) {
  qv::test::TempFolder tree;
  WriteFile(tree.path() / "library_frame" / "ids.h",
            "inline constexpr UINT IDS_KNOWN = 743;\n"
            "inline constexpr UINT IDS_UNKNOWN = 99901;\n"
            "inline constexpr UINT IDR_MENU_KNOWN = 16013;\n"
            "inline constexpr UINT IDR_MENU_UNKNOWN = 99902;\n");
  WriteFile(tree.path() / "rooms" / "media" / "room.cpp",
            "constexpr UINT kTip = 99903;\n"
            "void F() {\n"
            "  Show(LoadResString(11589), FormatResString(99904, 1));\n"
            "  menu.LoadSubMenu(kMenu, 0); AfxMessageBox(kTip, MB_OK);\n"
            "}\n"
            "constexpr UINT kMenu = 99905;\n");
  // A test may load what it added itself.
  WriteFile(tree.path() / "rooms" / "media" / "tests" / "room_test.cpp", "LoadResString(99906);\n");

  const std::vector<Reference> refs = ScanTree(tree.path());
  std::map<UINT, std::string> found;
  for (const auto& r : refs) found[r.id] = r.where;
  EXPECT_EQ(found.size(), 8u);
  EXPECT_EQ(found[99903], "rooms/media/room.cpp:4");
  EXPECT_EQ(found[99905], "rooms/media/room.cpp:4");
  EXPECT_EQ(found.count(99906), 0u);

  const std::string report = Unresolved(refs);
  for (const char* missing : {"IDS_UNKNOWN", "IDR_MENU_UNKNOWN", "AfxMessageBox(kTip)",
                              "FormatResString(99904)", "LoadSubMenu(kMenu)"})
    EXPECT_NE(report.find(missing), std::string::npos) << missing << " not reported in:\n" << report;
  for (const char* known : {"IDS_KNOWN", "IDR_MENU_KNOWN", "LoadResString(11589)"})
    EXPECT_EQ(report.find(known), std::string::npos) << known << " reported in:\n" << report;
}

TEST(ResourceScanTest, EveryResourceTheSourcesUseResolves) {
  const fs::path root = SourceRoot();
  ASSERT_TRUE(fs::exists(root / "host_sdk" / "core" / "resource_ids.h")) << "no checkout at " << root;

  const std::vector<Reference> refs = ScanTree(root);
  EXPECT_EQ(Unresolved(refs), "");

  // The scan saw the id header and the panel's loads by number.
  std::map<std::string, UINT> byName;
  for (const auto& r : refs) byName[r.name] = r.id;
  EXPECT_EQ(byName["IDR_MENU_LIBRARY_SORT_VIEW"], 16016u);
  EXPECT_EQ(byName["IDS_HD_VIDEO_CONFIRM"], 16351u);
  EXPECT_GE(refs.size(), 250u);

  // Two names for one number in the id header would be a slip of the pen.
  std::map<std::pair<Kind, UINT>, std::string> owner;
  for (const auto& r : refs) {
    if (r.where.rfind("host_sdk/core/resource_ids.h:", 0) != 0) continue;
    auto [it, fresh] = owner.emplace(std::pair{r.kind, r.id}, r.name);
    EXPECT_TRUE(fresh) << r.name << " and " << it->second << " are both " << r.id;
  }
}

}  // namespace
