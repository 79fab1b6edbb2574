// The shipped catalogue's category codes: the rooms name each code from a
// fixed table of string resources, and the folders and tips show that name,
// so every DSP must carry a named code of its kind whose name fits it.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "host_sdk/core/resources.h"
#include "host_sdk/dsp/dsp_catalogue.h"

namespace {

using host_sdk::DspSpec;

constexpr int kEffect = 10;
constexpr int kTransition = 20;

// The string resource that names an engine category code; 0 for a code
// without a name. Codes 0 to 29 belong to effects, the others to transitions.
UINT CategoryNameId(int code) {
  static const std::map<int, UINT> single = {{0, 2618},  {1, 2620},  {2, 2622},  {4, 4683},  {5, 10606},
                                             {50, 2623}, {51, 2627}, {52, 2625}, {53, 2629}, {54, 2631},
                                             {55, 2633}, {56, 2634}, {57, 2635}, {58, 4684}, {300, 17296}};
  if (auto it = single.find(code); it != single.end()) return it->second;
  if (code >= 20 && code <= 29) return static_cast<UINT>(code + 17365);
  if (code >= 70 && code <= 74) return static_cast<UINT>(code + 17325);
  if (code >= 100 && code <= 107) return static_cast<UINT>(code + 2536);
  return 0;
}

int KindOfCode(int code) { return code < 50 ? kEffect : kTransition; }

const std::vector<DspSpec>& Shipped() {
  static const std::vector<DspSpec> catalogue = host_sdk::LoadDspCatalogue(QV_SYSTEM_DIR "/dsp_catalogue.json");
  return catalogue;
}

CString CategoryName(const DspSpec& dsp) { return LoadResString(CategoryNameId(dsp.category)); }

TEST(DspCatalogueCategories, EveryDspCarriesANamedCodeOfItsKind) {
  ASSERT_FALSE(Shipped().empty());
  for (const DspSpec& dsp : Shipped()) {
    SCOPED_TRACE(dsp.id);
    ASSERT_NE(CategoryNameId(dsp.category), 0u) << "code " << dsp.category << " has no name";
    EXPECT_EQ(KindOfCode(dsp.category), dsp.kind) << "code " << dsp.category;
    EXPECT_FALSE(CategoryName(dsp).IsEmpty()) << "code " << dsp.category;
  }
}

// Where a DSP's own name says what it is, its category's name must agree.
TEST(DspCatalogueCategories, CategoryNamesFitTheirDsps) {
  struct Rule {
    const char* name;
    int kind;
    const wchar_t* word;      // in the DSP's display name
    const wchar_t* category;  // the name its category must have
  };
  const Rule rules[] = {
      {"3D transitions", kTransition, L"3D", L"3D Transitions"},
      {"3D effects", kEffect, L"3D", L"Motion"},
      {"blurs", kEffect, L"blur", L"Blur and Sharpen"},
      {"wipes", kTransition, L"wipe", L"Wipe"},
      {"slides", kTransition, L"Slide", L"Slide"},
      {"fades", kTransition, L"fade", L"Fade"},
      {"circles", kTransition, L"Circle", L"Shape"},
      {"barn doors", kTransition, L"Barn door", L"Door"},
      {"slices", kTransition, L"Slices", L"Blinds"},
  };
  for (const Rule& rule : rules) {
    SCOPED_TRACE(rule.name);
    int matched = 0;
    for (const DspSpec& dsp : Shipped()) {
      if (dsp.kind != rule.kind) continue;
      CString name(dsp.name.c_str());
      CString word(rule.word);
      name.MakeLower();
      word.MakeLower();
      if (name.Find(word) < 0) continue;
      ++matched;
      EXPECT_EQ(CategoryName(dsp), CString(rule.category)) << dsp.id;
    }
    EXPECT_GT(matched, 0) << "no DSP left to check";
  }
}

// The 3D ones have a category of their own: neither a 3D DSP in a flat
// category nor a flat one in the 3D category.
TEST(DspCatalogueCategories, ThreeDimensionalDspsKeepToTheirOwnCategory) {
  for (int kind : {kEffect, kTransition}) {
    SCOPED_TRACE(kind);
    std::set<int> flat, deep;
    for (const DspSpec& dsp : Shipped())
      if (dsp.kind == kind) (dsp.is3D ? deep : flat).insert(dsp.category);
    ASSERT_FALSE(deep.empty());
    for (int code : deep) EXPECT_EQ(flat.count(code), 0u) << "code " << code << " mixes 3D and flat DSPs";
  }
  for (const DspSpec& dsp : Shipped())
    if (dsp.kind == kTransition && dsp.is3D) {
      EXPECT_EQ(dsp.category, 58) << dsp.id;
    }
}

}  // namespace
