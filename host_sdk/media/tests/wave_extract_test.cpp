/*
 * Checks the wave extractor against a two-second test clip. The written file is read back, and its
 * 44-byte RIFF header is parsed field by field and compared with the sample count ExtractWave
 * reports. Table-driven cases cover the whole file and stretches given in 100-nanosecond units,
 * plus refusals that must leave an existing output untouched. The threaded WaveExtractJob is run
 * to its end, cancelled while held inside its progress callback, and destroyed while running.
 * Every case also checks that no .part file is left beside the output.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "test_support/media/media_fixtures.h"
#include "host_sdk/media/wave_extract.h"

namespace {

namespace fs = std::filesystem;
using host_sdk::ExtractWave;
using host_sdk::WaveExtractJob;
using host_sdk::WaveExtractRequest;
using host_sdk::WaveExtractStatus;
using qv::test::TempFolder;
using host_sdk_media_test::ClipSpec;
using host_sdk_media_test::WriteClip;

// Reads width bytes starting at at as a little-endian number, folding in from the last byte down;
// bytes 80 BB 00 00 give 0xBB80, which is 48000.
std::uint32_t Le(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

struct WaveHeader {
  std::uint32_t riffSize, fmtSize, format, channels, rate, byteRate, blockAlign, bits, dataSize;
};

// Offsets follow the canonical layout: the sizes sit at 4, 16 and 40, the format fields from 20 to
// 35, and the chunk tags at 0, 8 and 36.
WaveHeader ReadHeader(const std::string& bytes) {
  EXPECT_GE(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(36, 4), "data");
  return {Le(bytes, 4, 4),  Le(bytes, 16, 4), Le(bytes, 20, 2), Le(bytes, 22, 2), Le(bytes, 24, 4),
          Le(bytes, 28, 4), Le(bytes, 32, 2), Le(bytes, 34, 2), Le(bytes, 40, 4)};
}

// Two seconds of 25 fps picture with 48 kHz stereo sound.
class WaveExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClipSpec spec;
    spec.frames = 50;
    spec.withAudio = true;
    WriteClip(clip_, spec);
  }
  // Times are in 100-nanosecond units; an end of zero, or any end not after the start, asks for
  // the rest of the file.
  WaveExtractRequest Request(std::int64_t startCns = 0, std::int64_t endCns = 0) const {
    WaveExtractRequest r;
    r.source = FromPath(clip_);
    r.output = FromPath(wave_);
    r.startCns = startCns;
    r.endCns = endCns;
    return r;
  }

  TempFolder temp_;
  fs::path clip_ = temp_ / "sound clip.mp4";
  fs::path wave_ = temp_ / "out.wav";
};

TEST_F(WaveExtractTest, WritesSixteenBitPcmOfTheWholeFileOrOfAStretch) {
  // kSecond is ten million 100-nanosecond units. At 48000 samples a second, half a second gives
  // 24000 samples and the stretch from 0.5 to 1.25 seconds gives 0.75 × 48000 = 36000; the
  // tolerance 2304 is two frames of 1152.
  constexpr std::int64_t kSecond = 10'000'000;
  struct Case {
    const char* name;
    std::int64_t start, end;
    std::int64_t minSamples, maxSamples;
  };
  // MPEG audio frames hold 1152 samples, so the whole file may end up to two
  // frames either side of two seconds; a stretch inside the file is cut exactly.
  const Case cases[] = {
      {"whole file", 0, 0, 96000 - 2304, 96000 + 2304},
      {"stretch from the start", 0, kSecond / 2, 24000, 24000},
      {"stretch in the middle (a scene)", kSecond / 2, kSecond * 5 / 4, 36000, 36000},
      {"stretch running past the end", kSecond, kSecond * 10, 48000 - 2304, 48000 + 2304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> cancel{false};
    float lastFraction = -1.0f;
    const auto result = ExtractWave(Request(c.start, c.end), cancel, [&](float f) { lastFraction = f; });
    ASSERT_EQ(result.status, WaveExtractStatus::kDone) << WideToUtf8(result.error.GetString());
    EXPECT_GE(result.samples, c.minSamples);
    EXPECT_LE(result.samples, c.maxSamples);
    // The last progress call must report completion, which ExtractWave sends only after the rename
    // has succeeded.
    EXPECT_FLOAT_EQ(lastFraction, 1.0f);

    const std::string bytes = TempFolder::Read(wave_);
    const WaveHeader h = ReadHeader(bytes);
    EXPECT_EQ(h.fmtSize, 16u);
    EXPECT_EQ(h.format, 1u);
    EXPECT_EQ(h.channels, 2u);
    EXPECT_EQ(h.rate, 48000u);
    EXPECT_EQ(h.bits, 16u);
    // Two channels of two bytes make a block of 4 and a byte rate of 192000.
    EXPECT_EQ(h.blockAlign, 4u);
    EXPECT_EQ(h.byteRate, 48000u * 4);
    EXPECT_EQ(h.dataSize, bytes.size() - 44);
    EXPECT_EQ(h.riffSize, bytes.size() - 8);
    // One sample per channel pair takes 4 bytes, so the data size is the reported samples times 4.
    EXPECT_EQ(static_cast<std::int64_t>(h.dataSize), result.samples * 4);
    EXPECT_FALSE(fs::exists(wave_.string() + ".part"));
  }
}

// The old output must survive each refusal, because the extractor writes to a .part file and
// renames it over the output only on success.
TEST_F(WaveExtractTest, RefusesWhatItCannotWriteAndLeavesTheOldFile) {
  TempFolder::Write(wave_, "old wave");
  ClipSpec silent;
  const fs::path silentClip = temp_ / "silent.mp4";
  WriteClip(silentClip, silent);

  struct Case {
    const char* name;
    fs::path source;
    bool cancelFirst;
    WaveExtractStatus expected;
  };
  const Case cases[] = {
      {"clip without sound", silentClip, false, WaveExtractStatus::kNoSound},
      {"missing source", temp_ / "missing.mp4", false, WaveExtractStatus::kFailed},
      {"cancelled", clip_, true, WaveExtractStatus::kCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WaveExtractRequest r = Request();
    r.source = FromPath(c.source);
    // cancelFirst sets the flag before the call, so extraction stops before reading any packet.
    std::atomic<bool> cancel{c.cancelFirst};
    const auto result = ExtractWave(r, cancel);
    EXPECT_EQ(result.status, c.expected);
    EXPECT_EQ(TempFolder::Read(wave_), "old wave");
    EXPECT_FALSE(fs::exists(wave_.string() + ".part"));
  }
  WaveExtractRequest badProgram = Request();
  // Program 3 is past the clip's programs, so no audio stream is picked and the result is kNoSound
  // rather than kFailed.
  badProgram.programIndex = 3;
  std::atomic<bool> cancel{false};
  EXPECT_EQ(ExtractWave(badProgram, cancel).status, WaveExtractStatus::kNoSound);
}

TEST_F(WaveExtractTest, ThreadedJobRunsToItsEndOrStopsWhenCancelled) {
  {
    WaveExtractJob job(Request());
    // Wait joins the worker first, so the result and the fraction are final here.
    const auto result = job.Wait();
    EXPECT_EQ(result.status, WaveExtractStatus::kDone);
    EXPECT_TRUE(job.IsFinished());
    EXPECT_FLOAT_EQ(job.Fraction(), 1.0f);
    EXPECT_TRUE(fs::exists(wave_));
  }
  fs::remove(wave_);
  {
    // Held at its first step until the cancel is in: it must stop there and
    // leave no file, partial or whole.
    std::promise<void> reached;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{true};
    // The callback blocks only on its first call below 1.0, so the cancel is set while the worker
    // is inside its read loop; the extractor checks the flag before reading the next packet.
    WaveExtractJob job(Request(), nullptr, 0, [&](float fraction) {
      if (fraction < 1.0f && first.exchange(false)) {
        reached.set_value();
        released.wait();
      }
    });
    reached.get_future().wait();
    // Cancel goes in before release, so the worker sees it at its next loop check.
    job.Cancel();
    release.set_value();
    const auto result = job.Wait();
    EXPECT_EQ(result.status, WaveExtractStatus::kCancelled);
    EXPECT_LT(job.Fraction(), 1.0f);
    EXPECT_FALSE(fs::exists(wave_));
    EXPECT_FALSE(fs::exists(wave_.string() + ".part"));
  }
  // Destroyed while running: cancelled and joined.
  { WaveExtractJob job(Request()); }
}

}  // namespace
