/*
 * Carries out the online module's part of the panel's community templates. Prepare fills a Context
 * with the shared download folder and the base for installed template roots; DownloadPackage and
 * InstallPackage both take that Context, so Prepare comes first. DownloadPackage accepts only a
 * file address on the configured service, fetches it into a freshly made folder of its own under
 * the download folder, and reports bytes received and error text. InstallPackage installs the
 * downloaded file and, unless keepPackage is set, deletes it together with that private folder.
 */
#include "online/community/community_packages.h"

#include <filesystem>
#include <random>
#include <string>

#include "host_sdk/core/files.h"
#include "host_sdk/core/template_folders.h"
#include "host_sdk/net/http_client.h"
#include "online/community/community_request.h"
#include "online/community/plaventa_query.h"
#include "online/community/template_install.h"

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kDownloadSubFolder[] = L"DownloadTemp";

// A folder no other download uses: two packages of one file name from two
// addresses never meet in one file.
fs::path PrivateFolder(const fs::path& downloads) {
  std::random_device rd;
  std::error_code ec;
  for (int attempt = 0; attempt < 16; ++attempt) {
    // rd() gives 32-bit draws, so two are joined into one 64-bit tag, printed as 16 hex digits
    // that fit the 20-byte buffer with its terminator.
    const unsigned long long tag = (static_cast<unsigned long long>(rd()) << 32) ^ rd();
    char name[20];
    std::snprintf(name, sizeof name, "%016llx", tag);
    // create_directory returns false when the name already exists, so a clash just draws again;
    // after 16 failed draws the empty path tells the caller to give up.
    if (fs::create_directory(downloads / name, ec)) return downloads / name;
  }
  return {};
}

}  // namespace

ICommunityPackages::Context CCommunityPackages::Prepare() {
  Context context;
  // Content type 0 and aspect 1: the download folder every package goes to.
  CPlaventaQuery query(nullptr, 0, 1);
  context.downloadFolder = query.GetTagFolder() + kDownloadSubFolder + L"/";
  context.rootsBase = WAGetDownloadedTemplateBase(TRUE);
  return context;
}

CString CCommunityPackages::DownloadPackage(const Context& context, const CString& address,
                                            const std::atomic<bool>& cancel, std::atomic<std::int64_t>* received,
                                            CString* error) {
  const CString url = community::ServiceFileAddress(address);
  if (url.IsEmpty()) {
    if (error) *error = L"not an address of the community service";
    return CString();
  }
  std::error_code ec;
  const fs::path folder = ToPath(context.downloadFolder);
  // Errors are ignored here; if the folder cannot be made, PrivateFolder fails and that is
  // reported instead.
  fs::create_directories(folder, ec);
  const fs::path own = PrivateFolder(folder);
  if (own.empty()) {
    if (error) *error = L"cannot create a folder in the download folder";
    return CString();
  }
  CString name = community::SafeNameComponent(CPlaventaQuery::FileNameFromUrl(address));
  if (name.IsEmpty()) name = L"package";
  const fs::path target = own / ToPath(name);
  host_sdk::HttpRequest request;
  request.url = WideToUtf8(url.View());
  community::AddServiceHeaders(request.headers);
  request.cancel = &cancel;
  request.keepExisting = true;
  // Only the running byte count is passed on; the total is dropped and a null received is allowed.
  request.progress = [received](std::uint64_t bytes, std::uint64_t) {
    if (received) *received = static_cast<std::int64_t>(bytes);
  };
  const host_sdk::HttpResult result = host_sdk::HttpDownload(request, target);
  if (!result.Ok()) {
    // A failed download removes the private folder with any partial file in it.
    fs::remove_all(own, ec);
    if (error) *error = CString(Utf8ToWide(result.errorText));
    return CString();
  }
  return FromPath(target);
}

ICommunityPackages::Installed CCommunityPackages::InstallPackage(const Context& context, const CString& packagePath,
                                                                 CommunityTemplateKind wanted, bool keepPackage,
                                                                 const std::atomic<bool>& cancel) {
  const fs::path package = ToPath(packagePath);
  const fs::path base = context.rootsBase.IsEmpty() ? fs::path() : ToPath(context.rootsBase);
  const TemplateInstallResult result = InstallTemplatePackage(package, wanted, base, &cancel, context.installedKeys);
  if (!keepPackage) {
    std::error_code ec;
    fs::remove(package, ec);
    // The download's own folder goes with it.
    if (package.parent_path().parent_path() == ToPath(context.downloadFolder).parent_path())
      fs::remove(package.parent_path(), ec);
  }
  Installed installed;
  installed.kind = result.kind;
  installed.templateKey = result.templateKey;
  installed.before = result.installedBefore;
  if (!result.folder.empty()) {
    installed.folder = FromPath(result.folder);
    // Ensures the reported folder ends in '/'; a missing folder counts as an error only when the
    // template was not installed before.
    if (installed.folder[installed.folder.GetLength() - 1] != L'/') installed.folder += L'/';
  } else if (!result.installedBefore) {
    installed.error = CString(Utf8ToWide(result.error));
  }
  return installed;
}
