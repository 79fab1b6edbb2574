#include "online/community/template_package.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

// libarchive may end a read with a fatal status and no text of its own.
std::string ErrorText(archive* a) {
  const char* text = archive_error_string(a);
  return text && *text ? text : "unreadable data";
}

// Whether the filter decodes in this process: a filter libarchive was built
// without would be handed to an outside program found on PATH, which a
// downloaded file must never start.
bool DecodesInProcess(int (*support)(archive*)) {
  std::unique_ptr<archive, ArchiveCloser> probe(archive_read_new());
  return probe && support(probe.get()) == ARCHIVE_OK;
}

// Template packages are zip files, or tar files plain or compressed the usual
// ways; nothing else is even looked at.
void SupportPackageFormats(archive* a) {
  archive_read_support_format_zip(a);
  archive_read_support_format_tar(a);
  for (int (*filter)(archive*) : {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
                                  archive_read_support_filter_xz})
    if (DecodesInProcess(filter)) filter(a);
}

std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Says which cap the package passed: one file's, all files', or the one
// that grows with the package's own size.
std::string TooLarge(const std::string& which) {
  return "the package unpacks to more than a template holds (" + which + ")";
}
std::string FileTooLarge(const TemplatePackageLimits& limits) {
  return TooLarge("a file of more than " + MiB(limits.maxFileBytes));
}
std::string TotalTooLarge(const TemplatePackageLimits& limits, std::uint64_t allowed) {
  if (allowed < limits.maxTotalBytes)
    return TooLarge("more than " + std::to_string(limits.maxRatio) + " times its own size in all");
  return TooLarge("more than " + MiB(limits.maxTotalBytes) + " in all");
}

// Writes one entry's data into a new file; the file must not exist, and a
// link in its place is not followed.
std::string WriteEntry(archive* a, const fs::path& target, std::uint64_t& total,
                       const TemplatePackageLimits& limits, std::uint64_t allowed, const std::atomic<bool>* cancel) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0)
    return "cannot create " + target.filename().string() + ": " + std::generic_category().message(errno);
  std::vector<char> block(kBlockBytes);
  std::uint64_t written = 0;
  std::string error;
  for (;;) {
    if (cancel && cancel->load()) {
      error = "cancelled";
      break;
    }
    const la_ssize_t n = archive_read_data(a, block.data(), block.size());
    if (n == 0) break;
    if (n < 0) {
      error = "damaged package: " + ErrorText(a);
      break;
    }
    // The sizes the headers claim are not trusted: the bytes are counted.
    written += static_cast<std::uint64_t>(n);
    total += static_cast<std::uint64_t>(n);
    if (written > limits.maxFileBytes) {
      error = FileTooLarge(limits);
      break;
    }
    if (total > allowed) {
      error = TotalTooLarge(limits, allowed);
      break;
    }
    for (la_ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(fd, block.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        error = "cannot write " + target.filename().string();
        break;
      }
      done += w;
    }
    if (!error.empty()) break;
  }
  if (::close(fd) != 0 && error.empty()) error = "cannot write " + target.filename().string();
  return error;
}

// allowed: what all files together may hold, the total cap or less.
std::string Unpack(const fs::path& archivePath, const fs::path& work, const std::atomic<bool>* cancel,
                   const TemplatePackageLimits& limits, std::uint64_t allowed) {
  std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
  if (!a) return "out of memory";
  SupportPackageFormats(a.get());
  if (archive_read_open_filename(a.get(), archivePath.c_str(), kBlockBytes) != ARCHIVE_OK)
    return "cannot read package: " + ErrorText(a.get());

  std::uint64_t entries = 0;
  std::uint64_t total = 0;
  archive_entry* entry = nullptr;
  for (;;) {
    if (cancel && cancel->load()) return "cancelled";
    const int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
      return "damaged package: " + ErrorText(a.get());
    if (++entries > limits.maxEntries) return "package has too many entries";

    const char* utf8 = archive_entry_pathname_utf8(entry);
    const char* raw = archive_entry_pathname(entry);
    const std::string name = utf8 ? utf8 : raw ? raw : "";
    const fs::path relative = SafeEntryPath(name);
    if (relative.empty()) return "refused entry name: " + name;
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) return "refused link: " + name;
    const mode_t type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR) return "refused entry kind: " + name;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0 &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.maxFileBytes)
      return FileTooLarge(limits);

    const fs::path target = work / relative;
    std::error_code ec;
    if (type == AE_IFDIR) {
      fs::create_directories(target, ec);
      if (ec) return "cannot create folder " + relative.string();
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec) return "cannot create folder " + relative.parent_path().string();
    if (std::string error = WriteEntry(a.get(), target, total, limits, allowed, cancel); !error.empty())
      return error;
  }
  return {};
}

}  // namespace

fs::path SafeEntryPath(const std::string& name) {
  std::string text = name;
  // Packages made on Windows may separate with backslashes.
  for (char& c : text)
    if (c == '\\') c = '/';
  if (text.empty() || text.front() == '/') return {};
  if (text.size() >= 2 && text[1] == ':') return {};
  fs::path result;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t slash = text.find('/', start);
    const std::string part =
        text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") return {};
    if (part.find('\0') != std::string::npos) return {};
    if (!part.empty() && part != ".") result /= part;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return result;
}

std::string UnpackTemplatePackage(const fs::path& archivePath, const fs::path& dest,
                                  const std::atomic<bool>* cancel, const TemplatePackageLimits& limits) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dest, ec))) return "destination exists: " + dest.string();
  fs::path work = dest;
  work += ".part";
  fs::remove_all(work, ec);
  if (!fs::create_directories(work, ec) || ec) return "cannot create " + work.string();
  // The total allowed shrinks with the package: a small file that unpacks
  // to a thousand times its size is a bomb, not a template.
  std::uint64_t allowed = limits.maxTotalBytes;
  const std::uint64_t packed = fs::file_size(archivePath, ec);
  if (!ec && limits.maxRatio > 0) {
    const std::uint64_t byRatio =
        packed > limits.maxTotalBytes / limits.maxRatio ? limits.maxTotalBytes : packed * limits.maxRatio;
    allowed = std::min(limits.maxTotalBytes, std::max(byRatio, limits.ratioFloorBytes));
  }
  ec.clear();
  std::string error = Unpack(archivePath, work, cancel, limits, allowed);
  if (error.empty()) {
    fs::rename(work, dest, ec);
    if (ec) error = "cannot rename to " + dest.string();
  }
  if (!error.empty()) fs::remove_all(work, ec);
  return error;
}
