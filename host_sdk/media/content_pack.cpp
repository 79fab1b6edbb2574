/*
 * Finds content-pack folders under the program folder and then under the application-data folder.
 * Each set is sorted in natural name order. Any filesystem error quietly shortens or empties the
 * list instead of failing.
 */
#include "host_sdk/media/content_pack.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host_sdk/core/files.h"

namespace {

namespace fs = std::filesystem;

// The pack folders under root's "ContentPacks/", in natural name order.
std::vector<fs::path> Packs(const CString& root) {
  std::vector<fs::path> packs;
  // An empty root gives no packs, so the program folder and the application-data folder are each
  // optional.
  if (root.IsEmpty()) return packs;
  std::error_code ec;
  // root is joined without adding a separator, so it must already end with one.
  const fs::path folder = ToPath(root + L"ContentPacks");
  // Iteration stops at the first error, so a missing ContentPacks folder gives an empty list.
  // Entries whose type cannot be read are skipped.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) packs.push_back(it->path());
  // StrCmpLogicalW compares runs of digits by value, so "Pack2" sorts before "Pack10".
  std::sort(packs.begin(), packs.end(), [](const fs::path& a, const fs::path& b) {
    return StrCmpLogicalW(FromPath(a.filename()), FromPath(b.filename())) < 0;
  });
  return packs;
}

std::vector<fs::path> AllPacks() {
  // The program's packs come first and the user's are appended, keeping each set's own order.
  std::vector<fs::path> packs = Packs(WAGetModulePath());
  for (fs::path& pack : Packs(WAGetApplicationDataPath())) packs.push_back(std::move(pack));
  return packs;
}

}  // namespace

BOOL CContentPackHelper::IsContentPackExist() { return AllPacks().empty() ? FALSE : TRUE; }

CStringArray CContentPackHelper::GetContentPath(const CString& kind) {
  CStringArray paths;
  // A kind is one folder name, never a way out of the pack.
  if (kind.IsEmpty() || kind.FindOneOf(L"/\\") >= 0 || kind == L"." || kind == L"..") return paths;
  for (const fs::path& pack : AllPacks()) {
    std::error_code ec;
    const fs::path folder = pack / ToPath(kind);
    // The trailing separator lets callers append file names directly.
    if (fs::is_directory(folder, ec)) paths.Add(FromPath(folder) + kPathSeparator);
  }
  return paths;
}
