/*
 * Tests DspEngine, which is built from the catalogue file and hands out IDspObject instances by
 * id, by rendering pictures through those objects. Engine keeps one engine for the whole run, and
 * Dsp ties an object's life to a scope. ApplyParameters sets parameters the way the rooms do,
 * while Thumbnail and RenderWith drive the Open, SetInput and Render or RenderAt sequence. The
 * tests check single effects and transitions pixel by pixel, that every catalogue entry opens,
 * renders and looks different from the others of its kind, parameter keys, failure reasons for
 * misuse, object ownership, and that renders on several threads match a single-threaded render.
 */
#include "host_sdk/dsp/dsp_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "host_sdk/dsp/tests/dsp_test_support.h"

namespace {

using namespace dsp_test;
using host_sdk::DspEngine;

constexpr int kPosterW = 120;
constexpr int kPosterH = 90;

DspEngine& Engine() {
  // Created on first use and kept for the whole run, so every test shares one engine and its
  // catalogue.
  static std::unique_ptr<DspEngine> engine = DspEngine::FromFile(QV_SYSTEM_DIR "/dsp_catalogue.json");
  return *engine;
}

// Owns an object for the length of a test.
struct Dsp {
  // CreateDsp leaves object null for an unknown id, which the destructor and the tests check.
  explicit Dsp(const char* id) { Engine().CreateDsp(id, &object); }
  // Close comes before ReleaseDsp, the same order the threaded test uses.
  ~Dsp() {
    if (object) {
      object->Close();
      Engine().ReleaseDsp(object);
    }
  }
  IDspObject* operator->() const { return object; }
  IDspObject* object = nullptr;
};

// The rooms' parameter set-up: keyed values at the span's ends, or defaults.
void ApplyParameters(IDspObject* dsp, int frameCount, bool keyed) {
  // Prepare is called before any parameter is read or set.
  dsp->Prepare();
  // Copies each parameter from the chosen getter into SetParam through a buffer sized by
  // GetParamSize, so parameters of any size pass through unchanged.
  auto loop = [dsp](BOOL (IDspObject::*get)(int, void*)) {
    for (int i = 0; i < dsp->GetParamCount(); ++i) {
      std::vector<BYTE> buffer(dsp->GetParamSize(i));
      ASSERT_TRUE((dsp->*get)(i, buffer.data()));
      ASSERT_TRUE(dsp->SetParam(i, buffer.data()));
    }
  };
  // Keyed: the begin values are set and tied to key position 0, then the end values are tied to
  // the last frame, frameCount - 1 (14 for 15 frames). Objects without keys, or the unkeyed
  // set-up, get the defaults.
  if (keyed && dsp->HasKeys()) {
    loop(&IDspObject::GetParamBegin);
    dsp->SetKeyPosition(0);
    loop(&IDspObject::GetParamEnd);
    dsp->SetKeyPosition(frameCount - 1);
  } else {
    loop(&IDspObject::GetParamDefault);
  }
}

// The picture a room would show as the DSP's thumbnail.
std::vector<BYTE> Thumbnail(const host_sdk::DspSpec& spec) {
  // Two different scenes, built once and shared by every call. The second variant is the second
  // clip of a transition.
  static const std::vector<BYTE> a = TestScene(kPosterW, kPosterH);
  static const std::vector<BYTE> b = TestScene(kPosterW, kPosterH, true);
  std::vector<BYTE> out(a.size(), 0);
  Dsp dsp(spec.id.c_str());
  EXPECT_TRUE(dsp.object) << spec.id;
  if (!dsp.object) return out;
  EXPECT_TRUE(dsp->Open(kPosterW, kPosterH, DSP_FORMAT_DIB32, 0, 0, 0)) << dsp->GetLastError();
  // A transition renders frame 5 of 15 with default parameters, so both clips take part. An effect
  // renders one input at progress 0.
  if (spec.kind == DSP_KIND_TRANSITION) {
    ApplyParameters(dsp.object, 15, false);
    // The third argument picks the input: 0 for the first clip, 1 for the second.
    EXPECT_TRUE(dsp->SetInput(5, a.data(), 0, 0)) << dsp->GetLastError();
    EXPECT_TRUE(dsp->SetInput(5, b.data(), 1, 0)) << dsp->GetLastError();
    EXPECT_TRUE(dsp->RenderAt(5, out.data())) << dsp->GetLastError();
  } else {
    EXPECT_TRUE(dsp->SetInput(0, a.data(), 0, 0)) << dsp->GetLastError();
    EXPECT_TRUE(dsp->Render(0.0f, out.data())) << dsp->GetLastError();
  }
  return out;
}

// Renders one picture for each progress value from the same opened object. An empty b means a
// one-input effect, and an unknown id gives an empty list.
std::vector<std::vector<BYTE>> RenderWith(const char* id, int w, int h, std::vector<BYTE> a, std::vector<BYTE> b,
                                          std::vector<float> progresses) {
  Dsp dsp(id);
  std::vector<std::vector<BYTE>> out;
  if (!dsp.object) return out;
  EXPECT_TRUE(dsp->Open(w, h, DSP_FORMAT_DIB32, 0, 0, 0)) << dsp->GetLastError();
  EXPECT_TRUE(dsp->SetInput(0, a.data(), 0, 0));
  if (!b.empty()) {
    EXPECT_TRUE(dsp->SetInput(0, b.data(), 1, 0));
  }
  for (float p : progresses) {
    out.emplace_back(a.size(), 0);
    EXPECT_TRUE(dsp->Render(p, out.back().data())) << dsp->GetLastError();
  }
  return out;
}

TEST(DspEngine, NegateInvertsEveryColourAndKeepsAlpha) {
  const std::vector<BYTE> source = TestScene(16, 12);
  const auto out = RenderWith("QV_VE_Negative", 16, 12, source, {}, {0.0f});
  ASSERT_EQ(out.size(), 1u);
  for (std::size_t i = 0; i < source.size(); i += 4) {
    // Each colour byte becomes 255 minus itself, and byte 3 of each pixel (alpha) stays as it was.
    for (int c = 0; c < 3; ++c) ASSERT_EQ(out[0][i + c], 255 - source[i + c]) << "byte " << i + c;
    ASSERT_EQ(out[0][i + 3], source[i + 3]);
  }
}

TEST(DspEngine, FadeTransitionMixesBothInputsByProgress) {
  const auto a = Solid(16, 12, {40, 40, 200, 255});
  const auto b = Solid(16, 12, {200, 120, 40, 255});
  const auto out = RenderWith("QV_TR_CrossFade", 16, 12, a, b, {0.0f, 0.5f, 1.0f});
  ASSERT_EQ(out.size(), 3u);
  // Pixel (8, 6) is the middle of the 16 x 12 picture.
  const Bgra start = PixelAt(out[0], 16, 8, 6), mid = PixelAt(out[1], 16, 8, 6), end = PixelAt(out[2], 16, 8, 6);
  // Bgra lists blue first, so a has red 200 and blue 40, and b has red 40 and blue 200. At
  // progress 0 the output is a and at 1 it is b. At 0.5 each channel is the mean, such as red (200
  // + 40) / 2 = 120 and green (40 + 120) / 2 = 80, within 3 levels.
  EXPECT_NEAR(start.r, 200, 3);
  EXPECT_NEAR(start.b, 40, 3);
  EXPECT_NEAR(mid.r, 120, 3);
  EXPECT_NEAR(mid.g, 80, 3);
  EXPECT_NEAR(mid.b, 120, 3);
  EXPECT_NEAR(end.r, 40, 3);
  EXPECT_NEAR(end.b, 200, 3);
}

TEST(DspEngine, LeftWipeAtHalfShowsSecondInputOnOneHalf) {
  const auto a = Solid(16, 12, {0, 0, 255, 255});
  const auto b = Solid(16, 12, {255, 0, 0, 255});
  const auto out = RenderWith("QV_TR_WipeLeft", 16, 12, a, b, {0.5f});
  ASSERT_EQ(out.size(), 1u);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      const Bgra px = PixelAt(out[0], 16, x, y);
      // In Bgra order a is pure red and b pure blue, so each pixel must be one clip or the other,
      // never a blend.
      const bool isB = px.b > 200 && px.r < 50;
      const bool isA = px.r > 200 && px.b < 50;
      ASSERT_TRUE(isA || isB) << x << "," << y;
      // The wipe travels leftwards: the second clip fills the right half (the
      // column on the edge may go either way).
      if (x != 8) {
        EXPECT_EQ(isB, x > 8) << x << "," << y;
      }
    }
  }
}

TEST(DspEngine, CatalogueHoldsEnoughOfEachKindAndEnumeratesEveryEntry) {
  // The callback captures nothing, so it fills static vectors. They are cleared first in case the
  // test runs more than once.
  static std::vector<std::string> seen;
  static std::vector<int> kinds;
  seen.clear();
  kinds.clear();
  Engine().Enumerate([](IDspDescriptor* d) {
    seen.emplace_back(d->GetId());
    kinds.push_back(d->GetKind());
    EXPECT_NE(std::wcslen(d->GetName()), 0u);
  });
  // One callback per catalogue entry.
  ASSERT_EQ(seen.size(), Engine().Catalogue().size());
  // At least 40 effects and 30 transitions.
  EXPECT_GE(std::count(kinds.begin(), kinds.end(), DSP_KIND_VIDEO_EFFECT), 40);
  EXPECT_GE(std::count(kinds.begin(), kinds.end(), DSP_KIND_TRANSITION), 30);
}

TEST(DspEngine, EveryEntryOpensAndRendersDefaultAndKeyed) {
  const auto a = TestScene(kPosterW, kPosterH), b = TestScene(kPosterW, kPosterH, true);
  for (const host_sdk::DspSpec& spec : Engine().Catalogue()) {
    SCOPED_TRACE(spec.id);
    Dsp dsp(spec.id.c_str());
    ASSERT_TRUE(dsp.object);
    // Is3D returns a BOOL, compared with the catalogue's bool.
    EXPECT_EQ(dsp->Is3D() != 0, spec.is3D);
    ASSERT_TRUE(dsp->Open(kPosterW, kPosterH, DSP_FORMAT_DIB32, 0, 0, 0)) << dsp->GetLastError();
    ASSERT_TRUE(dsp->SetInput(0, a.data(), 0, 0));
    if (spec.kind == DSP_KIND_TRANSITION) {
      ASSERT_TRUE(dsp->SetInput(0, b.data(), 1, 0));
    }
    std::vector<BYTE> out(a.size());
    // Both parameter set-ups are tried on one opened object. Each renders at three progress values
    // and at frame 5.
    for (bool keyed : {false, true}) {
      ApplyParameters(dsp.object, 15, keyed);
      for (float p : {0.0f, 0.5f, 1.0f}) ASSERT_TRUE(dsp->Render(p, out.data())) << p << ": " << dsp->GetLastError();
      ASSERT_TRUE(dsp->RenderAt(5, out.data())) << dsp->GetLastError();
    }
  }
}

TEST(DspEngine, NoTwoDspsOfAKindRenderTheSameThumbnail) {
  const auto& catalogue = Engine().Catalogue();
  std::vector<std::vector<BYTE>> thumbs;
  for (const auto& spec : catalogue) thumbs.push_back(Thumbnail(spec));
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    for (std::size_t j = i + 1; j < catalogue.size(); ++j) {
      // Effects are compared only with effects and transitions only with transitions.
      if (catalogue[i].kind != catalogue[j].kind) continue;
      // The pictures must differ by more than 2 levels per colour byte on average.
      EXPECT_GT(MeanAbsDifference(thumbs[i], thumbs[j]), 2.0) << catalogue[i].id << " and " << catalogue[j].id;
    }
  }
}

TEST(DspEngine, KeyedParametersMoveBetweenTheirKeys) {
  const auto source = Solid(16, 12, {128, 128, 128, 255});
  Dsp dsp("QV_VE_Brightness");
  ASSERT_TRUE(dsp.object);
  ASSERT_TRUE(dsp->HasKeys());
  ASSERT_EQ(dsp->GetParamCount(), 1);
  // The single parameter is one double.
  ASSERT_EQ(dsp->GetParamSize(0), int(sizeof(double)));
  double begin = 0, end = 0, def = 0;
  ASSERT_TRUE(dsp->GetParamBegin(0, &begin));
  ASSERT_TRUE(dsp->GetParamEnd(0, &end));
  ASSERT_TRUE(dsp->GetParamDefault(0, &def));
  // The keys span the default: begin below it, end above it.
  EXPECT_LT(begin, def);
  EXPECT_GT(end, def);
  ASSERT_TRUE(dsp->Open(16, 12, DSP_FORMAT_DIB32, 0, 0, 0));
  ASSERT_TRUE(dsp->SetInput(0, source.data(), 0, 0));
  // With 15 frames, the begin values sit at frame 0 and the end values at frame 14.
  ApplyParameters(dsp.object, 15, true);
  std::vector<BYTE> first(source.size()), middle(source.size()), last(source.size());
  ASSERT_TRUE(dsp->Render(0.0f, first.data()));
  // Frame 7 lies midway between the keys. Byte 1 of each pixel is green, which starts at 128.
  ASSERT_TRUE(dsp->RenderAt(7, middle.data()));
  ASSERT_TRUE(dsp->Render(1.0f, last.data()));
  EXPECT_LT(first[1] + 20, middle[1]);
  EXPECT_LT(middle[1] + 20, last[1]);
  // Brightness rises from frame to frame by more than 20 levels each step, and the middle frame
  // stays within 8 of the source grey.
  EXPECT_NEAR(middle[1], 128, 8);
}

TEST(DspEngine, SetParamChangesTheRenderedPicture) {
  const auto source = TestScene(32, 24);
  Dsp dsp("QV_VE_HueShift");
  ASSERT_TRUE(dsp.object);
  ASSERT_TRUE(dsp->Open(32, 24, DSP_FORMAT_DIB32, 0, 0, 0));
  ASSERT_TRUE(dsp->SetInput(0, source.data(), 0, 0));
  std::vector<BYTE> shifted(source.size()), unshifted(source.size());
  // Rendered with the default parameter, before any SetParam.
  ASSERT_TRUE(dsp->Render(0.0f, shifted.data()));
  const double zero = 0;
  // Zero for parameter 0 turns the shift off, so the next render nearly matches the source.
  ASSERT_TRUE(dsp->SetParam(0, &zero));
  ASSERT_TRUE(dsp->Render(0.0f, unshifted.data()));
  EXPECT_GT(MeanAbsDifference(shifted, source), 20);
  EXPECT_LT(MeanAbsDifference(unshifted, source), 3);
}

TEST(DspEngine, UnknownIdsGiveNoObject) {
  // A non-null dummy value, so the test can see CreateDsp write nullptr when it fails.
  IDspObject* object = reinterpret_cast<IDspObject*>(0x1);
  EXPECT_FALSE(Engine().CreateDsp("QV_VE_NoSuchEffect", &object));
  EXPECT_EQ(object, nullptr);
  object = reinterpret_cast<IDspObject*>(0x1);
  EXPECT_FALSE(Engine().CreateDsp(nullptr, &object));
  EXPECT_EQ(object, nullptr);
  // Ids are compared case by case, so a lowercase id finds nothing.
  EXPECT_FALSE(Engine().CreateDsp("qv_ve_negative", &object)) << "ids are case-sensitive";
  // A null out-pointer is refused.
  EXPECT_FALSE(Engine().CreateDsp("QV_VE_Negative", nullptr));
}

TEST(DspEngine, ReleaseFreesOnlyItsOwnObjects) {
  // LiveObjects counts the objects this engine has created and not yet released.
  const std::size_t before = Engine().LiveObjects();
  IDspObject* object = nullptr;
  ASSERT_TRUE(Engine().CreateDsp("QV_VE_Negative", &object));
  EXPECT_EQ(Engine().LiveObjects(), before + 1);
  // A second engine with an empty catalogue, built directly from a spec list.
  DspEngine other(std::vector<host_sdk::DspSpec>{});
  other.ReleaseDsp(object);  // not other's: left alone
  EXPECT_EQ(Engine().LiveObjects(), before + 1);
  Engine().ReleaseDsp(object);
  EXPECT_EQ(Engine().LiveObjects(), before);
  // Releasing null must be harmless.
  Engine().ReleaseDsp(nullptr);
}

TEST(DspEngine, MisuseFailsWithAReason) {
  const auto source = Solid(8, 8, {1, 2, 3, 255});
  std::vector<BYTE> out(source.size());
  // Each case runs on a fresh object: the call must fail, and GetLastError must contain the
  // reason. Open is refused for format 1, for zero width and for 32768 x 32768 (1 << 15).
  struct Case {
    const char* name;
    const char* id;
    std::function<BOOL(IDspObject*)> call;
    const char* reason;
  } cases[] = {
      {"render before open", "QV_VE_Negative", [&](IDspObject* d) { return d->Render(0, out.data()); }, "before Open"},
      {"other format", "QV_VE_Negative", [](IDspObject* d) { return d->Open(8, 8, 1, 0, 0, 0); }, "format 1"},
      {"empty size", "QV_VE_Negative", [](IDspObject* d) { return d->Open(0, 8, DSP_FORMAT_DIB32, 0, 0, 0); },
       "size"},
      {"huge size", "QV_VE_Negative", [](IDspObject* d) { return d->Open(1 << 15, 1 << 15, DSP_FORMAT_DIB32, 0, 0, 0); },
       "size"},
      {"render without input", "QV_TR_CrossFade",
       [&](IDspObject* d) {
         // Only the first of the transition's two inputs is given before rendering.
         d->Open(8, 8, DSP_FORMAT_DIB32, 0, 0, 0);
         d->SetInput(0, source.data(), 0, 0);
         return d->Render(0.5f, out.data());
       },
       "every input"},
      {"second input of an effect", "QV_VE_Negative",
       [&](IDspObject* d) {
         d->Open(8, 8, DSP_FORMAT_DIB32, 0, 0, 0);
         // Input index 1 on a one-input effect.
         return d->SetInput(0, source.data(), 1, 0);
       },
       "no input 1"},
      {"parameter out of range", "QV_VE_HueShift",
       [](IDspObject* d) {
         double v = 0;
         // Index 3 is past the parameters this effect has.
         return d->GetParamDefault(3, &v);
       },
       "no parameter 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dsp dsp(c.id);
    ASSERT_TRUE(dsp.object);
    EXPECT_FALSE(c.call(dsp.object));
    EXPECT_NE(std::string(dsp->GetLastError()).find(c.reason), std::string::npos) << dsp->GetLastError();
  }
}

TEST(DspEngine, ThreadsRenderTheSamePicturesAsOneThread) {
  const char* ids[] = {"QV_VE_Sepia", "QV_VE_BoxBlur", "QV_TR_CircleOpen", "QV_TR_CubeLeft"};
  std::vector<std::vector<BYTE>> expected;
  const auto a = TestScene(kPosterW, kPosterH), b = TestScene(kPosterW, kPosterH, true);
  for (const char* id : ids) {
    const bool transition = std::strncmp(id, "QV_TR", 5) == 0;
    // Reference pictures rendered one at a time at progress 0.4. Only ids starting "QV_TR" get the
    // second clip.
    expected.push_back(RenderWith(id, kPosterW, kPosterH, a, transition ? b : std::vector<BYTE>{}, {0.4f}).at(0));
  }

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        // (t + round) % 4 spreads the ids so that threads render different DSPs at the same time.
        // For example, thread 1 in round 2 renders ids[3].
        const std::size_t k = (t + round) % std::size(ids);
        IDspObject* dsp = nullptr;
        if (!Engine().CreateDsp(ids[k], &dsp)) {
          ++mismatches;
          continue;
        }
        std::vector<BYTE> out(a.size());
        // The && chain keeps the required call order and stops at the first failure. The second
        // SetInput is made only for "QV_TR" ids.
        const bool ok = dsp->Open(kPosterW, kPosterH, DSP_FORMAT_DIB32, 0, 0, 0) && dsp->SetInput(0, a.data(), 0, 0) &&
                        (std::strncmp(ids[k], "QV_TR", 5) != 0 || dsp->SetInput(0, b.data(), 1, 0)) &&
                        dsp->Render(0.4f, out.data());
        // A failed call or any byte that differs from the reference counts as a mismatch. The
        // atomic counter is shared by all four threads.
        if (!ok || out != expected[k]) ++mismatches;
        dsp->Close();
        Engine().ReleaseDsp(dsp);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace

// Pictures are mostly mid-tones: an effect that changes only near-black or
// near-white pixels looks like no effect at all to the user.
TEST(DspEngine, EveryVideoEffectVisiblyChangesAMidTonePicture) {
  // Each colour byte v is squeezed to 80 + v * 96 / 255, so 0 becomes 80 and 255 becomes 176. The
  // scene keeps its shapes but loses its extremes.
  std::vector<BYTE> midTones = TestScene(kPosterW, kPosterH);
  for (std::size_t i = 0; i < midTones.size(); i += 4)
    for (int c = 0; c < 3; ++c) midTones[i + c] = static_cast<BYTE>(80 + midTones[i + c] * 96 / 255);
  for (const host_sdk::DspSpec& spec : Engine().Catalogue()) {
    if (spec.kind != DSP_KIND_VIDEO_EFFECT) continue;
    SCOPED_TRACE(spec.id);
    Dsp dsp(spec.id.c_str());
    ASSERT_TRUE(dsp.object);
    ASSERT_TRUE(dsp->Open(kPosterW, kPosterH, DSP_FORMAT_DIB32, 0, 0, 0)) << dsp->GetLastError();
    // Every effect runs with its default parameters.
    ApplyParameters(dsp.object, 15, false);
    ASSERT_TRUE(dsp->SetInput(0, midTones.data(), 0, 0));
    std::vector<BYTE> out(midTones.size());
    ASSERT_TRUE(dsp->Render(0.0f, out.data())) << dsp->GetLastError();
    // The average change must exceed 4 levels per colour byte.
    EXPECT_GT(MeanAbsDifference(midTones, out), 4.0);
  }
}
