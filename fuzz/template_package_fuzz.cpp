// Downloaded template packages, unpacked into a folder that does not exist
// yet. Whatever the bytes are, the unpacker gives a text on failure, leaves
// nothing behind then, puts only plain files and folders into the folder on
// success, and never starts a program: every decompressor libarchive knows
// by name is a fake first on PATH that leaves a mark when it runs.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_target.h"
#include "online/community/template_package.h"

namespace {

namespace fs = std::filesystem;

fs::path FakeProgramMark() {
  static const fs::path mark = [] {
    const fs::path bin = qv::fuzz::ScratchFile("bin");
    fs::create_directories(bin);
    const fs::path ran = qv::fuzz::ScratchFile("program-ran");
    for (const char* program : {"lzop", "lrzip", "grzip", "lz4", "zstd", "gzip", "bzip2", "xz", "lzma", "lzip",
                                "compress", "uncompress", "uudecode", "rpm2cpio", "bsdtar", "7z", "unrar"}) {
      qv::fuzz::WriteBytes(bin / program, "#!/bin/sh\necho \"$0\" >> '" + ran.string() + "'\ncat >/dev/null\n");
      fs::permissions(bin / program, fs::perms::owner_all);
    }
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (bin.string() + ":" + (path ? path : "")).c_str(), 1);
    return ran;
  }();
  return mark;
}

}  // namespace

QV_FUZZ_TARGET(template_package) {
  const fs::path ran = FakeProgramMark();
  const fs::path package = qv::fuzz::ScratchFile("package");
  const fs::path dest = qv::fuzz::ScratchFile("out");
  std::error_code ec;
  fs::remove_all(dest, ec);
  qv::fuzz::WriteBytes(package, input);

  TemplatePackageLimits limits;
  limits.maxFileBytes = 1 << 20;
  limits.maxTotalBytes = 4 << 20;
  limits.maxEntries = 2000;
  const std::string error = UnpackTemplatePackage(package, dest, nullptr, limits);
  QV_FUZZ_CHECK(!fs::exists(ran), "a program was started");
  fs::path part = dest;
  part += ".part";
  QV_FUZZ_CHECK(!fs::exists(fs::symlink_status(part)), "the work folder stayed");
  if (!error.empty()) {
    QV_FUZZ_CHECK(!fs::exists(fs::symlink_status(dest)), "a failed unpack left the folder");
    return;
  }
  QV_FUZZ_CHECK(fs::is_directory(fs::symlink_status(dest)), "no folder after success");
  for (const auto& e : fs::recursive_directory_iterator(dest)) {
    const fs::file_status s = e.symlink_status();
    QV_FUZZ_CHECK(fs::is_regular_file(s) || fs::is_directory(s), "an entry other than a file or a folder");
  }
  fs::remove_all(dest, ec);
}
