// Downloaded template packages, unpacked into a folder that does not exist
// yet. Whatever the bytes are, the unpacker gives a text on failure, leaves
// nothing behind then, puts only plain files and folders into the folder on
// success, no more than a bounded multiple of the package's size, and never
// starts a program: every decompressor libarchive knows
// by name is a fake first on PATH that leaves a mark when it runs.
#include <algorithm>
#include <cstdint>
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
  limits.ratioFloorBytes = 64 << 10;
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
  std::uint64_t unpacked = 0;
  for (const auto& e : fs::recursive_directory_iterator(dest)) {
    const fs::file_status s = e.symlink_status();
    QV_FUZZ_CHECK(fs::is_regular_file(s) || fs::is_directory(s), "an entry other than a file or a folder");
    if (fs::is_regular_file(s)) unpacked += fs::file_size(e.path());
  }
  // A package unpacks to a bounded multiple of its own size, never a bomb's.
  QV_FUZZ_CHECK(unpacked <= std::max<std::uint64_t>(limits.ratioFloorBytes, limits.maxRatio * input.size()),
                "the package unpacked to far more than its size");
  fs::remove_all(dest, ec);
}
