// The texts of the file properties dialog: each value's format, and the
// sections a video, a photo and an audio file get.

#include <gtest/gtest.h>

#include <ctime>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "library_frame/file_property_text.h"
#include "library_frame/media_file_guard.h"

namespace {

// Wraps a wide literal in a CString, so each EXPECT_EQ compares two CStrings rather than a CString
// with a bare pointer.
CString Text(const wchar_t* text) { return CString(text); }

FILETIME LocalTime(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // With -1, mktime works out daylight saving itself, so the wall-clock time passed in is the one
  // the formatter shows again; a fixed 0 could move it by an hour in a summer zone.
  local.tm_isdst = -1;
  return FileTimeFromUnix(static_cast<std::int64_t>(std::mktime(&local)));
}

// The cases mark the unit bands. Above 2,000,000 the rate is shown in Mbps with two decimals, so
// 2,500,000 gives 2.50 Mbps. From 1,001 up to exactly 2,000,000 it is shown in kbps. At 1,000 and
// below it is shown as plain bps.
TEST(FilePropertyText, BitRateFormats) {
  struct Case {
    const char* name;
    std::uint32_t bitsPerSecond;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"exactly two million", 2'000'000, L"2000.0 kbps"},
      {"above two million", 2'500'000, L"2.50 Mbps"},
      {"rounded up by the offset", 7'996'000, L"8.00 Mbps"},
      {"whole kilobits", 150'999, L"150.0 kbps"},
      {"small kilobits", 1'234, L"1.24 kbps"},
      {"exactly one thousand", 1'000, L"1000 bps"},
      {"none", 0, L"0 bps"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatVideoBitRate(c.bitsPerSecond), Text(c.shown)) << c.name;
}

// A non-zero own value is returned as it is, and a zero duration leaves the result at zero.
// Otherwise the rate comes from size and duration, with the duration in 100 ns units, so
// 100,000,000 is ten seconds. A megabyte over ten seconds gives 788,000, and taking off 128,000 of
// sound leaves 660,000. Sound above the estimate clamps the result to zero.
TEST(FilePropertyText, BitRateFromSizeAndDurationIsNeverNegative) {
  struct Case {
    const char* name;
    std::int64_t own;
    std::uint64_t size;
    std::int64_t duration;
    std::int64_t audio;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"own value wins", 1'500'000, 1'000'000, 100'000'000, 0, 1'500'000},
      {"no duration keeps the own zero", 0, 1'000'000, 0, 0, 0},
      {"ten seconds of a megabyte", 0, 1'000'000, 100'000'000, 0, 788'000},
      {"less the sound", 0, 1'000'000, 100'000'000, 128'000, 660'000},
      {"sound above the estimate", 0, 1'000, 100'000'000, 128'000, 0},
      // 4 GB in one second overflows 32-bit arithmetic; the value stops at the top.
      {"huge file", 0, 4'000'000'000ULL, 10'000'000, 0, 4'294'967'295u},
  };
  for (const Case& c : cases) EXPECT_EQ(VideoBitRate(c.own, c.size, c.duration, c.audio), c.expected) << c.name;
}

// Rates within a small distance of a whole number print without decimals, so 59.9995 shows as 60
// and 30.0005 as 30. Other rates keep their decimals, so 12.5 shows as 12.50. An aspect given as
// x:y is used first. Without one, 1440x1080 falls in the 4:3 band and 1920x1080 in the 16:9 band.
// 720x576 falls back to width:height, and a zero height does too, so nothing is divided by zero.
TEST(FilePropertyText, FrameRateAndAspectFormats) {
  struct RateCase {
    double rate;
    const wchar_t* shown;
  };
  const RateCase rates[] = {{29.97, L"29.97 fps"},   {25.0, L"25 fps"},     {23.976, L"23.976 fps"},
                            {59.9995, L"60 fps"},    {24.0, L"24 fps"},     {12.5, L"12.50 fps"},
                            {30.0005, L"30 fps"},    {50.01, L"50.01 fps"}};
  for (const RateCase& c : rates) EXPECT_EQ(FormatFrameRate(c.rate), Text(c.shown)) << c.rate;

  struct AspectCase {
    const char* name;
    int x, y, w, h;
    const wchar_t* shown;
  };
  const AspectCase aspects[] = {
      {"given aspect", 16, 9, 720, 576, L"16:9"},
      {"1440x1080 in the 4:3 band", 0, 0, 1440, 1080, L"4:3"},
      {"1920x1080 in the 16:9 band", 0, 0, 1920, 1080, L"16:9"},
      {"720x576 below the 4:3 band", 0, 0, 720, 576, L"720:576"},
      {"no height", 0, 0, 1920, 0, L"1920:0"},
  };
  for (const AspectCase& c : aspects)
    EXPECT_EQ(FormatDisplayAspect(c.x, c.y, c.w, c.h), Text(c.shown)) << c.name;
}

// Noon shows as 12 PM and a quarter past midnight as 12:15 AM. A zero time with FALSE still gives
// the space and the marker.
TEST(FilePropertyText, CreationTimeUsesTwelveHourClockWithMarker) {
  EXPECT_EQ(FormatCreationTime(LocalTime(2024, 3, 7, 12, 30), TRUE), Text(L"2024/03/07 12:30 PM"));
  EXPECT_EQ(FormatCreationTime(LocalTime(2024, 3, 7, 0, 15), TRUE), Text(L"2024/03/07 12:15 AM"));
  EXPECT_EQ(FormatCreationTime(LocalTime(2024, 12, 31, 23, 59), TRUE), Text(L"2024/12/31 11:59 PM"));
  EXPECT_EQ(FormatCreationTime(FILETIME{}, FALSE), Text(L" AM"));
}

// A ten-second, 1920x1080, 29.97 fps clip of 1,000,000 bytes with 128 kbps, six-channel sound at
// 48 kHz. Later tests copy it and change only the fields under test.
FilePropertyValues Video() {
  FilePropertyValues v;
  v.mediaKind = 1;
  v.path = L"/clips/holiday.mp4";
  v.typeText = L"MPEG-4";
  v.fileSize = 1'000'000;
  v.created = LocalTime(2024, 3, 7, 12, 30);
  v.codecText = L"H.264";
  v.durationText = L"00:00:10:00";
  v.videoSubtype = 1;
  v.duration100ns = 100'000'000;
  v.width = 1920;
  v.height = 1080;
  v.frameRate = 29.97;
  v.audioTypeText = L"AAC";
  v.sampleRate = 48'000;
  v.audioBitRate = 128'000;
  v.channels = 6;
  return v;
}

// Each property line has the shape "label: value" ended by CRLF. The label is loaded from the
// resources, so the expected text follows whatever strings are built in.
CString Line(UINT label, const wchar_t* value) {
  CString line;
  line.Format(L"%s: %s\r\n", LoadResString(label), CString(value));
  return line;
}

// 1,000,000 bytes divided by 1024 gives 976.56 KB. The 660.0 kbps is the size-and-duration
// estimate less the 128,000 of sound, as in the bit-rate case above. The aspect comes from the
// 16:9 band, since the clip gives none.
TEST(FilePropertyText, VideoShowsEverySectionInOrder) {
  const FilePropertyTexts texts = ComposeFileProperties(Video());
  EXPECT_EQ(texts.heading1, LoadResString(IDS_PROP_FILE_HEADING));
  EXPECT_EQ(texts.text1, Line(IDS_PROP_PATH, L"/clips/holiday.mp4") + Line(IDS_PROP_TYPE, L"MPEG-4") +
                             Line(IDS_PROP_SIZE, L"976.56 KB") + Line(IDS_PROP_CREATED, L"2024/03/07 12:30 PM"));
  EXPECT_EQ(texts.heading2, LoadResString(IDS_PROP_VIDEO_HEADING));
  EXPECT_EQ(texts.text2, Line(IDS_MEDIA_COL_FORMAT, L"H.264") + Line(IDS_PROP_DURATION, L"00:00:10:00") +
                             Line(IDS_PROP_BIT_RATE, L"660.0 kbps") + Line(IDS_PROP_RESOLUTION, L"1920x1080") +
                             Line(IDS_PROP_FRAME_RATE, L"29.97 fps") + Line(IDS_PROP_ASPECT_RATIO, L"16:9") +
                             Line(IDS_PROP_VARIABLE_FRAME_RATE, LoadResString(IDS_PROP_NO)));
  EXPECT_EQ(texts.heading3, LoadResString(IDS_PROP_AUDIO_HEADING));
  EXPECT_EQ(texts.text3, Line(IDS_MEDIA_COL_FORMAT, L"AAC") +
                             Line(IDS_PROP_SAMPLE_RATE, L"48" + LoadResString(IDS_UNIT_KHZ)) +
                             Line(IDS_PROP_BIT_RATE, L"128" + LoadResString(IDS_UNIT_KBPS)) +
                             Line(IDS_PROP_CHANNELS, L"5.1"));
}

// Only subtype 4 gets a scan line. Scan 2 shows top field first, 3 bottom field first, and any
// other value unknown. Subtype 9 loses the bit-rate line. Zero channels drop the channel line, and
// five channels show as mono under subtype 9 but as the plain number 5 under subtype 4.
TEST(FilePropertyText, VideoLinesDependOnTheSubtype) {
  struct Case {
    const char* name;
    int subtype;
    int scan;
    int channels;
    bool bitRate;
    UINT scanText;        // 0: no scan line
    CString channelText;  // empty: no channel line
  };
  const Case cases[] = {
      {"subtype 4 shows the scan", 4, 2, 2, true, IDS_SCAN_TOP_FIELD_FIRST, LoadResString(IDS_CHANNELS_STEREO)},
      {"subtype 4 bottom field first", 4, 3, 1, true, IDS_SCAN_BOTTOM_FIELD_FIRST, LoadResString(IDS_CHANNELS_MONO)},
      {"subtype 4 unknown scan", 4, 7, 5, true, IDS_SCAN_UNKNOWN, L"5"},
      {"other subtype, no bit rate", 9, 1, 6, false, 0, LoadResString(IDS_CHANNELS_SURROUND_5_1)},
      {"other subtype, no channels", 9, 1, 0, false, 0, CString()},
      {"other subtype, odd channels", 9, 1, 5, false, 0, LoadResString(IDS_CHANNELS_MONO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilePropertyValues v = Video();
    v.videoSubtype = c.subtype;
    v.scanType = c.scan;
    v.channels = c.channels;
    const FilePropertyTexts texts = ComposeFileProperties(v);
    // The ": " suffix makes the search match the label at the head of a line rather than the same
    // words inside another value.
    EXPECT_EQ(texts.text2.Find(LoadResString(IDS_PROP_BIT_RATE) + L": ") >= 0, c.bitRate);
    const bool scanShown = texts.text2.Find(LoadResString(IDS_PROP_SCAN_TYPE) + L": ") >= 0;
    EXPECT_EQ(scanShown, c.scanText != 0);
    if (c.scanText) {
      EXPECT_GE(texts.text2.Find(Line(IDS_PROP_SCAN_TYPE, LoadResString(c.scanText))), 0);
    }
    if (c.channelText.IsEmpty()) {
      EXPECT_LT(texts.text3.Find(LoadResString(IDS_PROP_CHANNELS) + L": "), 0);
    } else {
      EXPECT_GE(texts.text3.Find(Line(IDS_PROP_CHANNELS, c.channelText)), 0);
    }
  }
}

// A photo puts resolution and bits per pixel into the second section and passes its camera text
// into the third unchanged. An audio file puts its sound values into the second section and leaves
// the third empty. 44,100 shows as 44 kHz, and 192,000 as 192 kbps.
TEST(FilePropertyText, PhotoAndAudioSections) {
  FilePropertyValues photo;
  photo.mediaKind = 2;
  photo.width = 640;
  photo.height = 480;
  photo.bitsPerPixel = 24;
  photo.exifText = L"Camera: Test\r\n";
  const FilePropertyTexts photoTexts = ComposeFileProperties(photo);
  EXPECT_EQ(photoTexts.heading2, LoadResString(IDS_PROP_PHOTO_HEADING));
  EXPECT_EQ(photoTexts.text2, Line(IDS_PROP_RESOLUTION, L"640x480") + Line(IDS_PROP_COLOR_DEPTH, L"24bit"));
  EXPECT_EQ(photoTexts.heading3, LoadResString(IDS_PROP_CAMERA_HEADING));
  EXPECT_EQ(photoTexts.text3, CString(L"Camera: Test\r\n"));

  FilePropertyValues audio;
  audio.mediaKind = 3;
  audio.audioTypeText = L"MP3";
  audio.durationText = L"00:03:00:00";
  audio.audioSubtype = 4;
  audio.sampleRate = 44'100;
  audio.audioBitRate = 192'000;
  audio.channels = 6;
  const FilePropertyTexts audioTexts = ComposeFileProperties(audio);
  EXPECT_EQ(audioTexts.heading2, LoadResString(IDS_PROP_AUDIO_HEADING));
  EXPECT_EQ(audioTexts.text2, Line(IDS_MEDIA_COL_FORMAT, L"MP3") + Line(IDS_PROP_DURATION, L"00:03:00:00") +
                                  Line(IDS_PROP_SAMPLE_RATE, L"44" + LoadResString(IDS_UNIT_KHZ)) +
                                  Line(IDS_PROP_BIT_RATE, L"192" + LoadResString(IDS_UNIT_KBPS)) +
                                  Line(IDS_PROP_CHANNELS, LoadResString(IDS_CHANNELS_SURROUND_5_1)));
  EXPECT_TRUE(audioTexts.heading3.IsEmpty());
  EXPECT_TRUE(audioTexts.text3.IsEmpty());

  // Outside subtypes 3 to 5 the bit rate is not shown.
  audio.audioSubtype = 1;
  EXPECT_LT(ComposeFileProperties(audio).text2.Find(LoadResString(IDS_PROP_BIT_RATE) + L": "), 0);
}

// A file may be deleted only when it has a path, is not inside a disc recording folder (checked in
// any letter case) and no other item still uses it. The compare ignores letter case and the slash
// direction, so c:/media/a.mp4 keeps C:\Media\A.MP4.
TEST(MediaFileGuard, DiscFilesAndSharedFilesStay) {
  struct Case {
    const char* name;
    const wchar_t* path;
    std::vector<CString> stillUsed;
    BOOL mayDelete;
  };
  const Case cases[] = {
      {"a free file", L"/media/a.mp4", {L"/media/b.mp4"}, TRUE},
      {"a disc recording", L"/disc/VIDEO_TS/VTS_01_1.VOB", {}, FALSE},
      {"a disc recording in small letters", L"/disc/dvd_rtav/vr_movie.vro", {}, FALSE},
      {"used by another item", L"/media/a.mp4", {L"/media/a.mp4"}, FALSE},
      {"used under another spelling", L"C:\\Media\\A.MP4", {L"c:/media/a.mp4"}, FALSE},
      {"no path", L"", {}, FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(MayDeleteMediaFile(c.path, c.stillUsed), c.mayDelete) << c.name;
}

}  // namespace
