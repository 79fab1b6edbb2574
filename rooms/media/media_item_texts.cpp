/*
 * Builds the texts the media room shows for an item: report-column strings, the information tip
 * and format names. It also holds the comparisons the report columns sort by, and uses them to
 * pick the last imported item. Dates come from the entity's FILETIME, durations from frame counts
 * through FrameNumToHMSFTimeEX, and sizes from SpaceConvert. CompareMediaItems serves both the
 * room's sort callbacks and PickLastImportedOf, so the item picked is the one last in the list's
 * own order.
 */
#include "rooms/media/media_item_texts.h"

#include <ctime>
#include <string>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/frame_time.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/space_convert.h"
#include "rooms/media/media_room.h"

namespace {

// Caps applied with Left to column texts and to the tip.
constexpr int kMaxText = 259;
constexpr int kMaxTip = 1023;

// Joins the two 32-bit halves into one count of 100-ns ticks since 1601.
std::int64_t Signed(const FILETIME& ft) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

// Creation time in local time as "yy/mm/dd HH:MM".
CString LocalDate(const FILETIME& ft) {
  constexpr std::int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns
  // Subtracting the offset and dividing by 10,000,000 gives seconds since 1970; when localtime_r
  // fails the column stays empty.
  const std::time_t seconds = static_cast<std::time_t>((Signed(ft) - kEpochDifference) / 10'000'000);
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return CString();
  char text[32] = {};
  std::strftime(text, sizeof text, "%y/%m/%d %H:%M", &local);
  return CString(Utf8ToWide(text).c_str());
}

// The same seconds as LocalDate, kept as a number for the date column's sort.
std::time_t LocalSeconds(const FILETIME& ft) {
  return static_cast<std::time_t>((Signed(ft) - 116444736000000000LL) / 10'000'000);
}

CString Duration(const MEDIAENTITY& e) {
  // Videos show their trimmed length (out point minus in point) and audio its full length;
  // anything else shows the dashed placeholder.
  if (const auto* video = dynamic_cast<const VIDEOENTITY*>(&e); video && e.m_nMediaKind == 1) {
    return FrameNumToHMSFTimeEX(video->m_llOutPoint - video->m_llInPoint);
  }
  if (const auto* audio = dynamic_cast<const AUDIOENTITY*>(&e); audio && e.m_nMediaKind == 3) {
    return FrameNumToHMSFTimeEX(audio->m_llLength);
  }
  return L"--:--:--:--";
}

// Primary key of the duration sort: the full length for video and audio, 0 for the rest.
std::int64_t LengthKey(const MEDIAENTITY& e) {
  if (const auto* video = dynamic_cast<const VIDEOENTITY*>(&e)) return video->m_llLength;
  if (const auto* audio = dynamic_cast<const AUDIOENTITY*>(&e)) return audio->m_llLength;
  return 0;
}

// Tie-break key of the duration sort: a video's trimmed length.
std::int64_t StretchKey(const MEDIAENTITY& e) {
  if (const auto* video = dynamic_cast<const VIDEOENTITY*>(&e)) return video->m_llOutPoint - video->m_llInPoint;
  return 0;
}

}  // namespace

CString MediaFormatText(const MEDIAENTITY& e) {
  CString text;
  switch (e.m_nMediaKind) {
    case 1: GetVideoCodecText(e.m_nVideoSubtype, &text); break;
    case 2: GetMediaFormatText(e.m_nMediaSubtype, &text, 2); break;
    case 3: GetMediaFormatText(e.m_nAudioSubtype, &text, 3); break;
    default: break;
  }
  return text;
}

CString MediaSubItemText(const MEDIAENTITY& e, int column, bool upOneLevel) {
  // Column 0 shows the name even for the up item; the other columns stay empty for it.
  if (column == 0) return CString(e.m_szName).Left(kMaxText);
  if (upOneLevel) return CString();
  switch (column) {
    case 1: return Duration(e);
    case 2: {
      double value = 0.0;
      CString unit;
      // SpaceConvert picks the value and its unit; when it fails the size column is blank, and
      // otherwise 1.5 with unit U prints as "1.50 U".
      if (!SpaceConvert(static_cast<std::uint64_t>(e.m_llFileSize), &value, &unit)) return CString();
      CString text;
      text.Format(L"%.2f %s", value, unit.GetString());
      return text;
    }
    case 3: return LocalDate(e.m_ftCreated);
    case 4: return MediaFormatText(e).Left(kMaxText);
    default: return CString();
  }
}

CString MediaInfoTip(const MEDIAENTITY& e, const CString& label, bool shadowIndication) {
  CString tip = DecryptMediaName(e.m_strFileName) + L"\n";
  // The name line is added when ".." appears after the first character of the shown label.
  if (label.Find(L"..") > 0) tip += LoadResString(IDS_MEDIA_COL_NAME) + L": " + CString(e.m_szName) + L"\n";
  if (e.m_nMediaKind == 1 || e.m_nMediaKind == 3) tip += LoadResString(IDS_MEDIA_COL_DURATION) + L": " + Duration(e) + L"\n";
  tip += LoadResString(IDS_MEDIA_COL_FORMAT) + L": " + MediaFormatText(e) + L"\n";
  // A shadow line is added only for kind-1 videos whose shadow state is non-zero, and only when
  // the indication is on; state 1 reads as in progress and any other state as ready.
  if (const auto* video = dynamic_cast<const VIDEOENTITY*>(&e);
      shadowIndication && video && e.m_nMediaKind == 1 && video->m_nShadowState != 0) {
    tip += LoadResString(video->m_nShadowState == 1 ? IDS_MEDIA_SHADOW_IN_PROGRESS : IDS_MEDIA_SHADOW_READY) + L"\n";
  }
  // Stereo mode 1 counts as flat; any other mode adds the 3D source line.
  if (e.m_nStereoMode != 1) {
    tip += LoadResString(IDS_MEDIA_SOURCE_FORMAT) + L": " + LoadResString(IDS_MEDIA_SOURCE_FORMAT_3D) + L"\n";
  }
  return tip.Left(kMaxTip);
}

int MediaReportColumnWidth(int column, int listWidth) {
  switch (column) {
    // The name column takes what the other four (3 x 100 + 120 = 420) leave, with a floor; a list
    // 1000 wide gives 580, and any width up to 564 gives 144.
    case 0: return std::max(listWidth, 564) - 420;
    case 3: return 120;
    case 1:
    case 2:
    case 4: return 100;
    default: return 0;
  }
}

int CompareMediaItems(int column, const MEDIAENTITY& a, const MEDIAENTITY& b, bool ascending,
                      const ENTITY* upOneLevel) {
  // The up item is checked before the operands are swapped, so it comes first in both directions.
  if (upOneLevel && &a == upOneLevel) return -1;
  if (upOneLevel && &b == upOneLevel) return 1;
  // Descending swaps the operands, so each case asks whether x belongs behind y.
  const MEDIAENTITY& x = ascending ? a : b;
  const MEDIAENTITY& y = ascending ? b : a;
  switch (column) {
    case 1: {
      const std::int64_t x1 = LengthKey(x);
      const std::int64_t y1 = LengthKey(y);
      // Columns 1 to 3 answer 1 when x belongs behind y and 0 otherwise; equal lengths fall back
      // to the trimmed length.
      return (x1 > y1 || (x1 == y1 && StretchKey(x) > StretchKey(y))) ? 1 : 0;
    }
    case 2: return x.m_llFileSize > y.m_llFileSize ? 1 : 0;
    case 3: return LocalSeconds(x.m_ftCreated) > LocalSeconds(y.m_ftCreated) ? 1 : 0;
    case 4: {
      const CString fx = MediaFormatText(x);
      const CString fy = MediaFormatText(y);
      // Format texts compare by code units, giving -1, 0 or 1.
      const int order = std::wstring_view(fx.GetString()).compare(fy.GetString());
      return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Column 0 and any unknown column use the shell's logical compare, so "clip2" sorts before
    // "clip10".
    default: return StrCmpLogicalW(x.m_szName, y.m_szName);
  }
}

MEDIAENTITY* PickLastImportedOf(std::vector<MEDIAENTITY*> pending, int column, bool ascending) {
  if (pending.empty()) return nullptr;
  // Columns outside 1 to 4 sort by name.
  if (column < 1 || column > 4) column = 0;
  // Selection sort on the copy: each pass swaps into place the entry none of the rest should
  // precede, so the back of the vector is the item the list shows last.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    std::size_t least = i;
    for (std::size_t j = i + 1; j < pending.size(); ++j) {
      if (CompareMediaItems(column, *pending[least], *pending[j], ascending) > 0) least = j;
    }
    std::swap(pending[i], pending[least]);
  }
  return pending.back();
}
