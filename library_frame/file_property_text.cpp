// The texts of the file properties dialog.

#include "library_frame/file_property_text.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/media/space_convert.h"

namespace {

// Each line reads "label: value" and ends with CRLF; the label is loaded from the resource table.
void AddLine(CString& block, UINT label, const CString& value) {
  block.AppendFormat(L"%s: %s\r\n", LoadResString(label), value);
}

// The unit text follows the value with no space between them, e.g. "44" and then the kHz unit
// text.
void AddLine(CString& block, UINT label, const CString& value, UINT unit) {
  block.AppendFormat(L"%s: %s%s\r\n", LoadResString(label), value, LoadResString(unit));
}

CString Number(std::int64_t value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// Channels of an audio file, and of a video outside the common subtypes.
CString ChannelText(int channels) {
  // Any count not listed here, including 1, 5 and anything above 6, reads as mono.
  switch (channels) {
    case 2:
      return LoadResString(IDS_CHANNELS_STEREO);
    case 3:
      return LoadResString(IDS_CHANNELS_THREE);
    case 4:
      return LoadResString(IDS_CHANNELS_FOUR);
    case 6:
      return LoadResString(IDS_CHANNELS_SURROUND_5_1);
    default:
      return LoadResString(IDS_CHANNELS_MONO);
  }
}

// Channels of a video of the common subtypes: any other count as a number.
CString VideoChannelText(int channels) {
  switch (channels) {
    case 1:
      return LoadResString(IDS_CHANNELS_MONO);
    case 2:
      return LoadResString(IDS_CHANNELS_STEREO);
    case 3:
      return LoadResString(IDS_CHANNELS_THREE);
    case 4:
      return LoadResString(IDS_CHANNELS_FOUR);
    case 6:
      // Six channels show as the literal "5.1" here, where ChannelText uses its resource text.
      return L"5.1";
    default:
      return Number(channels);
  }
}

UINT ScanText(int scanType) {
  // The codes map as 1 progressive, 2 top field first, 3 bottom field first; anything else is
  // unknown.
  switch (scanType) {
    case 2:
      return IDS_SCAN_TOP_FIELD_FIRST;
    case 1:
      return IDS_SCAN_PROGRESSIVE;
    case 3:
      return IDS_SCAN_BOTTOM_FIELD_FIRST;
    default:
      return IDS_SCAN_UNKNOWN;
  }
}

// Subtypes 1 to 4 get the video bit-rate line, the sound bit-rate line and VideoChannelText.
bool CommonVideoSubtype(int subtype) { return subtype >= 1 && subtype <= 4; }

void VideoSection(const FilePropertyValues& v, FilePropertyTexts& out) {
  out.heading2 = LoadResString(IDS_PROP_VIDEO_HEADING);
  CString& block = out.text2;
  AddLine(block, IDS_MEDIA_COL_FORMAT, v.codecText);
  AddLine(block, IDS_PROP_DURATION, v.durationText);
  // The shown rate is the video's own value, or an estimate from size and duration minus the
  // sound's rate.
  if (CommonVideoSubtype(v.videoSubtype))
    AddLine(block, IDS_PROP_BIT_RATE,
            FormatVideoBitRate(VideoBitRate(v.videoBitRate, v.fileSize, v.duration100ns, v.audioBitRate)));
  CString size;
  size.Format(L"%dx%d", v.width, v.height);
  AddLine(block, IDS_PROP_RESOLUTION, size);
  AddLine(block, IDS_PROP_FRAME_RATE, FormatFrameRate(v.frameRate));
  AddLine(block, IDS_PROP_ASPECT_RATIO, FormatDisplayAspect(v.aspectX, v.aspectY, v.width, v.height));
  // Only subtype 4 shows a scan-type line.
  if (v.videoSubtype == 4) AddLine(block, IDS_PROP_SCAN_TYPE, LoadResString(ScanText(v.scanType)));
  AddLine(block, IDS_PROP_VARIABLE_FRAME_RATE, LoadResString(v.variableFrameRate ? IDS_PROP_YES : IDS_PROP_NO));

  out.heading3 = LoadResString(IDS_PROP_AUDIO_HEADING);
  CString& sound = out.text3;
  AddLine(sound, IDS_MEDIA_COL_FORMAT, v.audioTypeText);
  // Shown in whole kHz with the fraction cut off, so 44100 Hz gives 44 and 22050 gives 22; a rate
  // of 0 leaves the line out.
  if (v.sampleRate) AddLine(sound, IDS_PROP_SAMPLE_RATE, Number(v.sampleRate / 1000), IDS_UNIT_KHZ);
  // For the common subtypes the channel line is always written, so 0 channels shows as "0"; for
  // other subtypes it is written only for a nonzero count.
  if (CommonVideoSubtype(v.videoSubtype)) {
    if (v.audioBitRate) AddLine(sound, IDS_PROP_BIT_RATE, Number(v.audioBitRate / 1000), IDS_UNIT_KBPS);
    AddLine(sound, IDS_PROP_CHANNELS, VideoChannelText(v.channels));
  } else if (v.channels) {
    AddLine(sound, IDS_PROP_CHANNELS, ChannelText(v.channels));
  }
}

void PhotoSection(const FilePropertyValues& v, FilePropertyTexts& out) {
  out.heading2 = LoadResString(IDS_PROP_PHOTO_HEADING);
  CString size;
  size.Format(L"%dx%d", v.width, v.height);
  AddLine(out.text2, IDS_PROP_RESOLUTION, size);
  CString depth;
  // Example: 24 bits per pixel gives "24bit".
  depth.Format(L"%dbit", v.bitsPerPixel);
  AddLine(out.text2, IDS_PROP_COLOR_DEPTH, depth);
  out.heading3 = LoadResString(IDS_PROP_CAMERA_HEADING);
  // The camera text is shown exactly as given, with its own line breaks.
  out.text3 = v.exifText;
}

void AudioSection(const FilePropertyValues& v, FilePropertyTexts& out) {
  out.heading2 = LoadResString(IDS_PROP_AUDIO_HEADING);
  CString& block = out.text2;
  AddLine(block, IDS_MEDIA_COL_FORMAT, v.audioTypeText);
  AddLine(block, IDS_PROP_DURATION, v.durationText);
  if (v.sampleRate) AddLine(block, IDS_PROP_SAMPLE_RATE, Number(v.sampleRate / 1000), IDS_UNIT_KHZ);
  // Only audio subtypes 3 to 5 with a known rate show it. Example: 128000 bps gives 128 followed
  // by the kbps unit.
  if (v.audioSubtype >= 3 && v.audioSubtype <= 5 && v.audioBitRate)
    AddLine(block, IDS_PROP_BIT_RATE, Number(v.audioBitRate / 1000), IDS_UNIT_KBPS);
  if (v.channels) AddLine(block, IDS_PROP_CHANNELS, ChannelText(v.channels));
}

}  // namespace

std::uint32_t VideoBitRate(std::int64_t ownBitRate, std::uint64_t fileSize, std::int64_t duration100ns,
                           std::int64_t audioBitRate) {
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  // A known rate of its own wins. Without a positive duration no estimate can be made, so the
  // given value is clamped to the 32-bit range and 0 stays 0.
  if (ownBitRate != 0 || duration100ns <= 0)
    return static_cast<std::uint32_t>(std::clamp(static_cast<double>(ownBitRate), 0.0, kMax));
  // Floating point throughout: the product overflows 32 bits for any file
  // above half a gigabyte, and the sound's share may exceed the estimate.
  const double seconds = static_cast<double>(duration100ns) / 10'000'000.0;
  // Example: 10,000,000 bytes over 1e9 units (100 s) gives 1e7 × 8 × 0.985 / 100 = 788,000. Taking
  // 128,000 for the sound leaves 660,000.
  const double total = std::trunc(static_cast<double>(fileSize) * 8.0 * 0.985 / seconds);
  return static_cast<std::uint32_t>(std::clamp(total - static_cast<double>(audioBitRate), 0.0, kMax));
}

CString FormatVideoBitRate(std::uint32_t d) {
  CString text;
  // The bounds are strict. 2,503,000 gives 2.508 and so "2.51 Mbps". Exactly 2,000,000 goes to the
  // next case as "2000.0 kbps". 150,600 truncates to "150.0 kbps", 1,234 gives "1.24 kbps" and
  // 1,000 gives "1000 bps".
  if (d > 2'000'000)
    text.Format(L"%.2f Mbps", (static_cast<double>(d) + 5000.0) / 1'000'000.0);
  else if (d > 100'000)
    text.Format(L"%d.0 kbps", d / 1000);
  else if (d > 1000)
    text.Format(L"%.2f kbps", (static_cast<double>(d) + 5.0) / 1000.0);
  else
    text.Format(L"%d bps", d);
  return text;
}

CString FormatFrameRate(double f) {
  const CString unit = LoadResString(IDS_UNIT_FPS);
  CString text;
  // Within 0.001 of 23.976 the rate keeps three decimals. The listed whole rates show none, e.g.
  // "25 fps", and any other rate shows two, e.g. 29.97 as "29.97".
  if (std::fabs(f - 23.976) < 0.001) {
    text.Format(L"%.3f %s", f, unit);
    return text;
  }
  for (double whole : {60.0, 30.0, 50.0, 25.0, 24.0}) {
    if (std::fabs(f - whole) < 0.001) {
      text.Format(L"%.0f %s", f, unit);
      return text;
    }
  }
  text.Format(L"%.2f %s", f, unit);
  return text;
}

CString FormatDisplayAspect(int x, int y, int w, int h) {
  CString text;
  // Stored aspect values win when either one is nonzero, and are printed as they are.
  if (x != 0 || y != 0) {
    text.Format(L"%d:%d", x, y);
    return text;
  }
  // A height below 1 skips the ratio, which also avoids a division by zero. Example: 1920x1080
  // gives 1.777 and so "16:9", 640x480 gives 1.333 and so "4:3", and 720x480 gives 1.5, which
  // falls in neither band and prints "720:480".
  if (h >= 1) {
    const float r = static_cast<float>(w) / static_cast<float>(h);
    if (r >= 1.28f && r <= 1.38f) return L"4:3";
    if (r >= 1.72f && r <= 1.82f) return L"16:9";
  }
  text.Format(L"%d:%d", w, h);
  return text;
}

CString FormatCreationTime(const FILETIME& created, BOOL known) {
  const std::time_t seconds = static_cast<std::time_t>(FileTimeToUnixSeconds(created));
  std::tm local{};
  // When the time is unknown or cannot be converted to local time, the text is " AM" alone.
  if (!known || !localtime_r(&seconds, &local)) return L" AM";
  wchar_t buffer[64] = {};
  std::wcsftime(buffer, 64, L"%Y/%m/%d %I:%M", &local);
  CString text = buffer;
  text += local.tm_hour >= 12 ? L" PM" : L" AM";
  return text;
}

FilePropertyTexts ComposeFileProperties(const FilePropertyValues& v) {
  FilePropertyTexts out;
  out.heading1 = LoadResString(IDS_PROP_FILE_HEADING);
  AddLine(out.text1, IDS_PROP_PATH, v.path);
  AddLine(out.text1, IDS_PROP_TYPE, v.typeText);
  double size = 0.0;
  CString unit;
  // SpaceConvert picks both the scaled number and its unit text, and the number is shown with two
  // decimals.
  SpaceConvert(v.fileSize, &size, &unit);
  CString sizeText;
  sizeText.Format(L"%.2f %s", size, unit);
  AddLine(out.text1, IDS_PROP_SIZE, sizeText);
  AddLine(out.text1, IDS_PROP_CREATED, FormatCreationTime(v.created, v.createdKnown));
  // Any other kind leaves sections 2 and 3 empty, with no headings.
  switch (v.mediaKind) {
    case 1:
      VideoSection(v, out);
      break;
    case 2:
      PhotoSection(v, out);
      break;
    case 3:
      AudioSection(v, out);
      break;
    default:
      break;
  }
  return out;
}
