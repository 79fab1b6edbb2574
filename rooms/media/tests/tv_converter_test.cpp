// Our recorded-television converter plug-in, loaded from the plug-in folder
// by absolute path as the media room loads it.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <string>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/media/tv_converter.h"

namespace {

namespace fs = std::filesystem;
using host_sdk::TvConverterLibrary;
using qv::test::TempFolder;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::WriteClip;

// An empty format and zero counts and seconds mean the file could not be opened.
struct Probe {
  std::string format;
  int videoStreams = 0;
  int audioStreams = 0;
  double seconds = 0;
};

// Opens the file with libavformat, counts the video and audio streams by their codec type, and
// converts the container duration from AV_TIME_BASE units into seconds. The context is closed
// before returning.
Probe ProbeFile(const fs::path& path) {
  Probe p;
  AVFormatContext* fmt = nullptr;
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return p;
  // Reads some packets so that stream parameters and the duration are known even for containers
  // whose header lacks them.
  avformat_find_stream_info(fmt, nullptr);
  p.format = fmt->iformat->name;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    p.videoStreams += fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    p.audioStreams += fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
  }
  // An unknown duration, which is zero or negative, is reported as 0 seconds.
  p.seconds = fmt->duration > 0 ? static_cast<double>(fmt->duration) / AV_TIME_BASE : 0;
  avformat_close_input(&fmt);
  return p;
}

// Loads the plug-in from the test's plug-in folder, converted from UTF-8. The last test shows that
// a folder without the plug-in, or a relative path, gives null.
TvConverterLibrary* Library() { return TvConverterLibrary::Get(CString(Utf8ToWide(QV_PLUGIN_DIR).c_str())); }

TEST(TvConverter, RemuxesRecordingsToTransportStreamsBesideThemNeverOverwriting) {
  ASSERT_NE(Library(), nullptr);
  EXPECT_EQ(Library(), Library()) << "loaded once and kept";
  struct Case {
    const char* name;
    const char* file;
    const char* container;
    const char* codec;
  };
  const Case cases[] = {
      {"ASF recording", "evening news.dvr-ms", "asf", "mpeg4"},
      {"MPEG-2 in a WTV container", "film.wtv", "wtv", "mpeg2video"},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = temp / c.file;
    ClipSpec spec;
    spec.container = c.container;
    spec.videoCodec = c.codec;
    spec.withAudio = true;
    WriteClip(source, spec);
    const std::string before = TempFolder::Read(source);

    int lastPercent = -1;
    // The callback returns false to let the conversion go on, and it remembers the last
    // percentage, which must reach 100.
    const auto first = Library()->Convert(FromPath(source), 0, [&](int percent) {
      lastPercent = percent;
      return false;
    });
    ASSERT_TRUE(first.converted);
    ASSERT_EQ(first.outputs.size(), 1u);
    const fs::path ts = ToPath(first.outputs[0]);
    // The stream is written beside the source, named after its stem with a .ts extension.
    EXPECT_EQ(ts, temp / (source.stem().string() + ".ts"));
    EXPECT_EQ(lastPercent, 100);
    const Probe probe = ProbeFile(ts);
    EXPECT_EQ(probe.format, "mpegts");
    EXPECT_EQ(probe.videoStreams, 1);
    EXPECT_EQ(probe.audioStreams, 1);
    // Allows 0.2 s around the expected 1 s of the fixture clip.
    EXPECT_NEAR(probe.seconds, 1.0, 0.2);

    const std::string firstBytes = TempFolder::Read(ts);
    // Converting the same source again writes "stem (2).ts" and leaves the first output's bytes,
    // and the source's bytes, untouched.
    const auto second = Library()->Convert(FromPath(source), 0);
    ASSERT_EQ(second.outputs.size(), 1u);
    EXPECT_EQ(ToPath(second.outputs[0]), temp / (source.stem().string() + " (2).ts"));
    EXPECT_EQ(TempFolder::Read(ts), firstBytes);
    EXPECT_EQ(TempFolder::Read(source), before);
  }
}

TEST(TvConverter, CancelledOrFailedConversionLeavesNoOutput) {
  ASSERT_NE(Library(), nullptr);
  TempFolder temp;
  const fs::path source = temp / "show.dvr-ms";
  ClipSpec spec;
  spec.container = "asf";
  WriteClip(source, spec);
  // The .wtv extension is paired with content that is not a recording, so the conversion fails.
  TempFolder::Write(temp / "noise.wtv", "not a recording");

  // A callback that returns true cancels the conversion at its first progress report.
  const auto cancelled = Library()->Convert(FromPath(source), 0, [](int) { return true; });
  EXPECT_FALSE(cancelled.converted);
  EXPECT_TRUE(cancelled.outputs.empty());
  const auto broken = Library()->Convert(FromPath(temp / "noise.wtv"), 0);
  EXPECT_FALSE(broken.converted);
  const auto missing = Library()->Convert(FromPath(temp / "missing.wtv"), 0);
  EXPECT_FALSE(missing.converted);
  int files = 0;
  // Only regular files are counted. If the two sources are the only files, then neither the
  // cancelled nor the failed conversions left a partial output behind.
  for (const auto& entry : fs::directory_iterator(temp.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2) << "only the two sources";
}

TEST(TvConverter, LoadsOnlyByAbsolutePathFromAFolderThatHoldsIt) {
  TempFolder empty;
  EXPECT_EQ(TvConverterLibrary::Get(FromPath(empty.path())), nullptr);
  EXPECT_EQ(TvConverterLibrary::Get(L"relative/plugins"), nullptr);
}

}  // namespace
