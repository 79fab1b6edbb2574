/*
 * Checks the text helpers behind the media room's report list: the cell text for each column of
 * video, audio, photo and up-one-level items, the column widths, the hover tip, the column
 * comparison used for sorting, and the pick of the last imported item. Each test runs a table of
 * cases under SCOPED_TRACE, so a failing row names itself. The LocalFileTime, Video and U helpers
 * build the inputs, and every string comparison goes through UTF-8 so that gtest prints readable
 * text.
 */
#include "rooms/media/media_item_texts.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/frame_time.h"
#include "rooms/media/media_room.h"

namespace {

// Builds a FILETIME from local calendar fields. mktime reads the tm as local time and returns Unix
// seconds. Multiplying by 10,000,000 turns those seconds into 100-ns ticks, and kFileTimeUnixEpoch
// moves them onto the FILETIME epoch. The date column is expected to print the same local fields
// back.
FILETIME LocalFileTime(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // -1 lets mktime decide whether daylight saving applies. Left at the zero from
  // value-initialisation, the time would be forced to standard time and could come back an hour
  // off in summer.
  local.tm_isdst = -1;
  const auto ticks = static_cast<std::uint64_t>(std::mktime(&local)) * 10'000'000ull + kFileTimeUnixEpoch;
  FILETIME ft;
  // FILETIME holds the 64-bit tick count as two 32-bit halves, low word first.
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

// Copies the name into both the file name and the display name. Subtype 4 is the codec that the
// codec case reads back through GetVideoCodecText(4).
std::unique_ptr<VIDEOENTITY> Video(const wchar_t* name, std::int64_t length, std::int64_t in, std::int64_t out) {
  auto v = std::make_unique<VIDEOENTITY>();
  v->m_nMediaKind = 1;
  v->m_strFileName = name;
  CopyEditObjectName(v->m_szName, name);
  v->m_llLength = length;
  v->m_llInPoint = in;
  v->m_llOutPoint = out;
  v->m_nVideoSubtype = 4;
  return v;
}

// Compares as UTF-8 std::string, so a failing EXPECT_EQ prints the text rather than a CString
// object.
std::string U(const CString& s) { return WideToUtf8(s.GetString()); }

TEST(MediaItemTexts, ReportColumnsShowWhatEachKindHas) {
  auto video = Video(L"holiday.mp4", 1000, 100, 350);
  // 1536 bytes is 1536 / 1024 = 1.5 KiB, which is shown as "1.50 KB" below.
  video->m_llFileSize = 1024 + 512;
  video->m_ftCreated = LocalFileTime(2024, 5, 6, 7, 8);
  AUDIOENTITY song;
  song.m_nMediaKind = 3;
  CopyEditObjectName(song.m_szName, L"song.mp3");
  song.m_llLength = 750;
  song.m_nAudioSubtype = 99;  // outside the table
  IMAGEENTITY photo;
  photo.m_nMediaKind = 2;
  photo.m_nMediaSubtype = 1;
  CopyEditObjectName(photo.m_szName, L"beach.jpg");
  IMAGEENTITY up;
  up.m_nMediaKind = 2;
  CopyEditObjectName(up.m_szName, L"..");

  CString unknown;
  // The expected format text comes from the same lookup with kind 3. The case therefore checks
  // that the cell uses that lookup, not its wording.
  GetMediaFormatText(99, &unknown, 3);
  CString h264;
  GetVideoCodecText(4, &h264);
  struct Case {
    const char* name;
    const MEDIAENTITY* entity;
    bool up;
    int column;
    CString expected;
  };
  // The video's duration is 350 - 100 = 250 frames, not its length of 1000. Audio uses its whole
  // length of 750. The up-one-level item fills only its name, and column 5 is past the last
  // column.
  const Case cases[] = {
      {"video name", video.get(), false, 0, L"holiday.mp4"},
      {"video duration is out - in, not the file length", video.get(), false, 1, FrameNumToHMSFTimeEX(250)},
      {"video size", video.get(), false, 2, L"1.50 KB"},
      {"video date in local time", video.get(), false, 3, L"24/05/06 07:08"},
      {"video codec", video.get(), false, 4, h264},
      {"audio duration is its length", &song, false, 1, FrameNumToHMSFTimeEX(750)},
      {"audio format outside the table", &song, false, 4, unknown},
      {"photo has no duration", &photo, false, 1, L"--:--:--:--"},
      {"up-one-level name", &up, true, 0, L".."},
      {"up-one-level duration", &up, true, 1, L""},
      {"up-one-level size", &up, true, 2, L""},
      {"up-one-level format", &up, true, 4, L""},
      {"no such column", video.get(), false, 5, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(U(MediaSubItemText(*c.entity, c.column, c.up)), U(c.expected));
  }
  // Only the name column is checked at two list widths: 144 at 500 and 280 at 700. The date and
  // duration columns are checked at 700 only.
  EXPECT_EQ(MediaReportColumnWidth(0, 500), 144);
  EXPECT_EQ(MediaReportColumnWidth(0, 700), 280);
  EXPECT_EQ(MediaReportColumnWidth(3, 700), 120);
  EXPECT_EQ(MediaReportColumnWidth(1, 700), 100);
}

TEST(MediaItemTexts, TipAddsNameShadowAndStereoLinesWhenTheyApply) {
  // Video copies the full path into the display name, so the next line sets the display name apart
  // from the file name.
  auto video = Video(L"/clips/a...b.mp4", 100, 0, 100);
  CopyEditObjectName(video->m_szName, L"a...b.mp4");
  video->m_nShadowState = 1;
  video->m_nStereoMode = 2;
  // The labels are loaded from resources, so the expected lines match whatever language the string
  // table holds.
  const std::string name = U(LoadResString(IDS_MEDIA_COL_NAME));
  const std::string shadow = U(LoadResString(IDS_MEDIA_SHADOW_IN_PROGRESS));
  const std::string stereo = U(LoadResString(IDS_MEDIA_SOURCE_FORMAT));
  struct Case {
    const char* name;
    const wchar_t* label;
    bool shadowIndication;
    bool nameLine, shadowLine;
  };
  // A label with dots after its first character gets a name line and, with indication on, a shadow
  // line. A label that starts with dots and has indication off gets neither.
  const Case cases[] = {
      {"label with dots after the first character", L"a...b.mp4", true, true, true},
      {"label starting with dots", L"..b.mp4", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tip = U(MediaInfoTip(*video, c.label, c.shadowIndication));
    // rfind with start 0 matches only at position 0, so this checks that the tip begins with the
    // full file name and a newline.
    EXPECT_EQ(tip.rfind("/clips/a...b.mp4\n", 0), 0u);
    EXPECT_EQ(tip.find(name + ": a...b.mp4\n") != std::string::npos, c.nameLine);
    EXPECT_EQ(tip.find(shadow) != std::string::npos, c.shadowLine);
    // The stereo line appears in both cases because the video's stereo mode stays 2.
    EXPECT_NE(tip.find(stereo + ": "), std::string::npos);
  }
}

TEST(MediaItemTexts, ColumnsSortWithTheUpOneLevelItemFirst) {
  // Durations: longFile 900, shortFile 300, sceneLong file 600 with stretch 0..400 = 400,
  // sceneShort file 600 with stretch 100..200 = 100.
  auto longFile = Video(L"b", 900, 0, 900);
  auto shortFile = Video(L"c", 300, 0, 300);
  auto sceneLong = Video(L"a", 600, 0, 400);
  auto sceneShort = Video(L"d", 600, 100, 200);
  longFile->m_llFileSize = 10;
  shortFile->m_llFileSize = 30;
  // A default entity passed as the up-one-level pointer. Comparisons treat it by identity, not by
  // its fields.
  IMAGEENTITY up;
  struct Case {
    const char* name;
    int column;
    bool ascending;
    const MEDIAENTITY* a;
    const MEDIAENTITY* b;
    int expected;
  };
  // Duration and size give 1 when a sorts behind b and 0 otherwise; name gives -1 when a sorts
  // first. The file length is compared before the own stretch: 600 against 900 gives 0, while 600
  // against 600 falls to 400 against 100 and gives 1. The up-one-level item leads in both
  // directions.
  const Case cases[] = {
      {"duration: longer file behind", 1, true, longFile.get(), shortFile.get(), 1},
      {"duration: shorter file stays", 1, true, shortFile.get(), longFile.get(), 0},
      {"duration: file length before own stretch", 1, true, sceneLong.get(), longFile.get(), 0},
      {"duration: equal files by own stretch", 1, true, sceneLong.get(), sceneShort.get(), 1},
      {"duration descending", 1, false, shortFile.get(), longFile.get(), 1},
      {"size ascending", 2, true, shortFile.get(), longFile.get(), 1},
      {"size descending", 2, false, shortFile.get(), longFile.get(), 0},
      {"name", 0, true, longFile.get(), shortFile.get(), -1},
      {"name descending", 0, false, longFile.get(), shortFile.get(), 1},
      {"up-one-level first ascending", 0, true, &up, sceneLong.get(), -1},
      {"up-one-level first descending", 2, false, sceneLong.get(), &up, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CompareMediaItems(c.column, *c.a, *c.b, c.ascending, &up), c.expected);
  }
  std::vector<MEDIAENTITY*> pending = {longFile.get(), shortFile.get(), sceneLong.get()};
  EXPECT_EQ(PickLastImportedOf(pending, 0, true), shortFile.get()) << "c sorts last by name";
  // Descending by name, "a" comes last, so sceneLong is picked.
  EXPECT_EQ(PickLastImportedOf(pending, 0, false), sceneLong.get());
  // By duration ascending the 900-frame file comes last.
  EXPECT_EQ(PickLastImportedOf(pending, 1, true), longFile.get());
  // An empty list has nothing to pick, so the result is null.
  EXPECT_EQ(PickLastImportedOf({}, 0, true), nullptr);
}

}  // namespace
