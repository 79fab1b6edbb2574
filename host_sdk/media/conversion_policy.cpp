/*
 * Decides, from a probe of the video, whether an HD video needs a shadow file or a transport
 * stream needs an index. It also computes where those cache files live. CacheFile derives a file
 * name from the source's canonical path, program index, size and write time, so any change to the
 * source gives a new name. The "Ready" and "Needed" checks only test whether that name already
 * exists.
 */
#include "host_sdk/media/conversion_policy.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host_sdk/core/files.h"
#include "host_sdk/media/media_name.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMinHdWidth = 1280;
constexpr int kMinHdHeight = 720;
// The target display aspect; the tolerance below is relative to it, not an absolute difference.
constexpr double kWide = 16.0 / 9.0;
constexpr double kWideTolerance = 0.03;

// A 64-bit FNV-1a hash: each byte is XORed in and then multiplied, so the same identity string
// always gives the same name.
std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// The file's stem kept readable in the cache: letters, digits, '-', '_', '.'.
std::string SafeStem(const fs::path& file) {
  std::string stem;
  for (char c : file.stem().string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    stem += plain ? c : '_';
    // The stem is capped at 40 characters so cache names stay short whatever the source is called.
    if (stem.size() == 40) break;
  }
  // A stem with no characters at all falls back to "media".
  return stem.empty() ? std::string("media") : stem;
}

// "<stem>-<program>-<hash><extension>" in the cache folder sub, or empty when
// the source is not a file. A stream's index serves all its programs.
CString CacheFile(const CString& mediaName, bool perProgram, const wchar_t* sub, const char* extension) {
  int index = -1;
  const CString path = DecryptMediaName(mediaName, &index);
  if (path.IsEmpty()) return CString();
  // Stream indexes are shared by all programs, so their names use the index -1, which shows as
  // "x".
  if (!perProgram) index = -1;
  std::error_code ec;
  fs::path source = fs::weakly_canonical(ToPath(path), ec);
  // When the path cannot be canonicalised, the path as given is used, so the name still comes out,
  // though it may differ for the same file reached by another path.
  if (ec) source = ToPath(path);
  // Anything but an existing regular file gives an empty name, and the callers treat that as not
  // needed and not ready.
  if (!fs::is_regular_file(source, ec)) return CString();
  const auto size = fs::file_size(source, ec);
  if (ec) return CString();
  const auto written = fs::last_write_time(source, ec);
  if (ec) return CString();
  // Size and write time are part of the identity, so a source that is rewritten in place hashes
  // differently and its old cache files are no longer found.
  const std::string identity = source.string() + '\n' + std::to_string(index) + '\n' + std::to_string(size) +
                               '\n' + std::to_string(written.time_since_epoch().count());
  char hash[17];
  // Seventeen bytes hold sixteen hex digits plus the terminator.
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(identity)));
  // For example, "My Clip.mts", program 2, gives "My_Clip-2-<16 hex digits>.shadow".
  const std::string name = SafeStem(source) + '-' + (index < 0 ? std::string("x") : std::to_string(index)) +
                           '-' + hash + extension;
  return WAGetApplicationDataPath() + L"MediaCache/" + sub + L"/" + FromPath(fs::path(name));
}

bool Probe(const CString& mediaName, IMediaProbe* media, VIDEO_PROBE_INFO& info) {
  if (!media) return false;
  int index = -1;
  const CString path = DecryptMediaName(mediaName, &index);
  // A media name that decodes to no path fails before the probe runs.
  return !path.IsEmpty() && media->ProbeVideo(path, index, &info);
}

}  // namespace

BOOL ConversionPolicy::CheckHDCriterionAndAspectRatio(int width, int height, int aspectX, int aspectY) {
  if (width < kMinHdWidth || height < kMinHdHeight) return FALSE;
  // Both aspect parts must be positive to be used. For example, 1440 x 1080 with 16:9 given
  // passes, but without an aspect its 4:3 ratio is 25 % off and fails.
  const bool given = aspectX > 0 && aspectY > 0;
  const double ratio = given ? static_cast<double>(aspectX) / aspectY : static_cast<double>(width) / height;
  return std::fabs(ratio / kWide - 1.0) <= kWideTolerance ? TRUE : FALSE;
}

BOOL ConversionPolicy::IsHDVideoFile(const CString& mediaName, IMediaProbe* media) {
  VIDEO_PROBE_INFO info;
  if (!Probe(mediaName, media, info) || !info.hasVideo) return FALSE;
  return CheckHDCriterionAndAspectRatio(info.width, info.height, info.aspectX, info.aspectY);
}

BOOL ConversionPolicy::IsConversionNeeded(const CString& mediaName, IMediaProbe* media) {
  // The probe runs first, so a file that is not HD never has its shadow path computed.
  return IsHDVideoFile(mediaName, media) && !IsShadowFileReady(mediaName) ? TRUE : FALSE;
}

BOOL ConversionPolicy::IsStreamParseNeeded(const CString& mediaName, IMediaProbe* media) {
  VIDEO_PROBE_INFO info;
  if (!Probe(mediaName, media, info) || info.format != MEDIA_FORMAT_TRANSPORT_STREAM) return FALSE;
  const CString index = CacheFile(mediaName, false, L"Splitter", ".split");
  // An empty index name (no such file) means no parse is needed.
  return !index.IsEmpty() && !PathFileExists(index) ? TRUE : FALSE;
}

CString ConversionPolicy::GenerateSplitterPath(const CString& mediaName) {
  const CString index = CacheFile(mediaName, false, L"Splitter", ".split");
  if (index.IsEmpty()) return index;
  // Only the folder is created; the index file is left for the caller to write.
  CreateDir(FromPath(ToPath(index).parent_path()));
  return index;
}

CString ConversionPolicy::GetShadowFilePath(const CString& mediaName) {
  return CacheFile(mediaName, true, L"Shadow", ".shadow");
}

BOOL ConversionPolicy::IsShadowFileReady(const CString& mediaName) {
  const CString shadow = GetShadowFilePath(mediaName);
  return !shadow.IsEmpty() && PathFileExists(shadow) ? TRUE : FALSE;
}
