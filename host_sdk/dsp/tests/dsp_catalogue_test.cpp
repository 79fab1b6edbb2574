/*
 * Checks how ParseDspCatalogue turns a JSON text holding a "dsps" list into DspSpec entries, and
 * how it refuses bad entries with a DspCatalogueError whose message names the entry and the fault.
 * Catalogue wraps entry text in that list, and kGood is one small entry the parser accepts, used
 * to build duplicates. Further tests cover ExpandDspChain's brace expressions and filter graphs
 * with labels. They also check that refusing chains whose options name files leaves no file
 * behind, and that DspEngine::FromFile puts the path in its error for a missing or unreadable
 * file.
 */
#include "host_sdk/dsp/dsp_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host_sdk/dsp/dsp_engine.h"

namespace {

using host_sdk::DspCatalogueError;
using host_sdk::ParseDspCatalogue;

// Wraps comma-separated entry objects in the top-level object, so Catalogue(kGood) gives {"dsps":
// [ ...kGood... ]}.
std::string Catalogue(const std::string& entries) { return R"({"dsps": [)" + entries + "]}"; }

// The smallest entry the parser accepts: kind 10 with a one-filter chain. The id-twice case and
// the past-double case put it before the entry under test.
const std::string kGood = R"({"id": "Good", "name": "Good", "kind": 10, "category": 0, "chain": "negate"})";

TEST(DspCatalogue, ReadsEveryField) {
  // The first entry gives every optional field. The second is a kind-20 entry described only by an
  // xfade name, which the parser expands into a chain.
  const auto specs = ParseDspCatalogue(Catalogue(
      R"({"id": "QV_Hue", "name": "Hue \u00e9", "kind": 10, "category": 4, "3d": true, "capabilities": 24,
          "chain": "hue=h={angle}", "params": [{"name": "angle", "default": 90, "begin": 0, "end": 360},
                                               {"name": "plain", "default": 2}]},
         {"id": "QV_Wipe", "name": "Wipe", "kind": 20, "category": 51, "xfade": "wipeleft"})"));
  ASSERT_EQ(specs.size(), 2u);
  const auto& hue = specs[0];
  EXPECT_EQ(hue.id, "QV_Hue");
  EXPECT_EQ(hue.name, L"Hue \u00e9");
  EXPECT_EQ(hue.kind, 10);
  EXPECT_EQ(hue.category, 4);
  EXPECT_TRUE(hue.is3D);
  EXPECT_EQ(hue.capabilities, 24u);
  ASSERT_EQ(hue.params.size(), 2u);
  // A parameter with both begin and end is keyed, and one with only a default is not.
  EXPECT_TRUE(hue.params[0].keyed);
  EXPECT_EQ(hue.params[0].end, 360);
  EXPECT_FALSE(hue.params[1].keyed);
  EXPECT_EQ(hue.params[1].begin, 2) << "an unkeyed parameter begins and ends at its default";
  // An xfade name expands to an xfade filter joining inputs [a] and [b], with duration 1 and
  // offset 0.
  EXPECT_EQ(specs[1].chain, "[a][b]xfade=transition=wipeleft:duration=1:offset=0");
}

TEST(DspCatalogue, ExpandsExpressionsWithParametersProgressAndSize) {
  const auto specs = ParseDspCatalogue(Catalogue(
      R"({"id": "X", "name": "X", "kind": 10, "category": 0,
          "chain": "scale={w/2}:{h/2},eq=brightness={b*t}", "params": [{"name": "b", "default": 0.5}]})"));
  // The arguments are the parameter values, then progress t, width w and height h. So {w/2} =
  // 120/2 = 60, {h/2} = 90/2 = 45 and {b*t} = 0.4 * 0.5 = 0.2, with the given 0.4 taking the place
  // of b's default.
  EXPECT_EQ(host_sdk::ExpandDspChain(specs[0], {0.4}, 0.5, 120, 90), "scale=60:45,eq=brightness=0.2");
}

TEST(DspCatalogue, BadEntriesFailNamingTheEntryAndTheFault) {
  // The cases cover JSON syntax, required fields, id characters, duplicate ids, kind and xfade
  // agreement, allowed filters and options, input labels, and brace expressions. They also cover
  // parameter rules, numbers past the integer or double range, and expression functions that may
  // not end. "entry 1 (Good)" shows that entries are counted from 0 and that the message carries
  // the id.
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"not json", "{\"dsps\": [", "not valid JSON"},
      {"no list", R"({"effects": []})", "no \"dsps\" list"},
      {"missing id", Catalogue(R"({"name": "A", "kind": 10, "category": 0, "chain": "negate"})"), "\"id\""},
      {"id with a path", Catalogue(R"({"id": "..\\x", "name": "A", "kind": 10, "category": 0, "chain": "negate"})"),
       "only letters"},
      {"id twice", Catalogue(kGood + "," + kGood), "entry 1 (Good): the id is given twice"},
      {"empty name", Catalogue(R"({"id": "A", "name": "", "kind": 10, "category": 0, "chain": "negate"})"), "\"name\""},
      {"other kind", Catalogue(R"({"id": "A", "name": "A", "kind": 30, "category": 0, "chain": "negate"})"),
       "not 30"},
      {"negative category", Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": -1, "chain": "negate"})"),
       "\"category\""},
      {"no chain", Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0})"), "either \"chain\" or"},
      {"chain and xfade",
       Catalogue(R"({"id": "A", "name": "A", "kind": 20, "category": 0, "chain": "negate", "xfade": "fade"})"),
       "either \"chain\" or"},
      {"xfade on an effect", Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "xfade": "fade"})"),
       "transitions only"},
      {"unknown filter", Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "nosuchfilter"})"),
       "not a filter the catalogue may use"},
      {"unknown option", Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "hue=nope=1"})"),
       "has no option \"nope\""},
      {"unknown xfade", Catalogue(R"({"id": "A", "name": "A", "kind": 20, "category": 0, "xfade": "sparkle"})"),
       "does not take \"sparkle\""},
      {"effect with two inputs",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "[x][y]blend"})"),
       "exactly one open input"},
      {"transition without b",
       Catalogue(R"({"id": "A", "name": "A", "kind": 20, "category": 0, "chain": "[a][c]blend"})"), "[a] and [b]"},
      {"unknown name in braces",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "hue=h={nope}"})"), "{nope}"},
      {"unclosed brace", Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "hue=h={t"})"),
       "unclosed"},
      {"begin without end",
       Catalogue(
           R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "hue=h={a}", "params": [{"name": "a", "default": 1, "begin": 0}]})"),
       "both \"begin\" and \"end\""},
      {"reserved parameter",
       Catalogue(
           R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "negate", "params": [{"name": "t", "default": 1}]})"),
       "reserved"},
      {"parameter twice",
       Catalogue(
           R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "negate", "params": [{"name": "a", "default": 1}, {"name": "a", "default": 2}]})"),
       "given twice"},
      {"kind past 32 bits",
       Catalogue(R"({"id": "A", "name": "A", "kind": 4294967306, "category": 0, "chain": "negate"})"),
       "entry 0 (A): \"kind\" must be 10 or 20"},
      {"category past 64 bits",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 18446744073709551626, "chain": "negate"})"),
       "entry 0 (A)"},
      {"capabilities past 32 bits",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "capabilities": 4294967296, "chain": "negate"})"),
       "entry 0 (A): \"capabilities\""},
      {"default past double",
       Catalogue(kGood + "," +
                 R"({"id": "B", "name": "B", "kind": 10, "category": 0, "chain": "negate", "params": [{"name": "a", "default": 1e309}]})"),
       "entry 1 (B) is not valid JSON"},
      {"loop in braces", Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "hue=h={while(1,1)}"})"),
       "\"while\", which may not end"},
      {"loop in a filter's expression",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "hue=h='root(taylor(t,1),9)'"})"),
       "\"root\", which may not end"},
      {"filter writing a file",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "split[x][y];[x][y]psnr=stats_file=psnr.log"})"),
       "\"psnr\" is not a filter the catalogue may use"},
      {"option reading a file",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "curves=psfile=/etc/passwd"})"),
       "option \"psfile\" of \"curves\" is not allowed"},
      {"option writing a file",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "curves=preset=vintage:plot=plot.gp"})"),
       "option \"plot\" of \"curves\" is not allowed"},
      {"too many inputs",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "[x][y][z]blend"})"),
       "too many inputs"},
      {"label without output",
       Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "negate[x][y]"})"),
       "no output to label [y]"},
      {"default not a number",
       Catalogue(
           R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "negate", "params": [{"name": "a", "default": "1"}]})"),
       "\"default\" must be a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseDspCatalogue(c.text);
      // Reached only when the parser returned instead of throwing.
      ADD_FAILURE() << "accepted";
    } catch (const DspCatalogueError& e) {
      // Only a fragment is checked, so a message may carry more context around it.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// Reading the catalogue builds no filter that could open what its options
// name, allowed or not.
TEST(DspCatalogue, ReadingTheCatalogueWritesNoFile) {
  // A folder named after the process id, so that nothing else writes into it during the test.
  const auto folder = std::filesystem::temp_directory_path() / ("dsp_catalogue_write_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string stats = (folder / "stats.log").string();
  const std::string plot = (folder / "plot.gp").string();
  // Each chain names a file in the folder through an option that writes to it, and each entry must
  // be refused.
  for (const std::string& chain :
       {"split[x][y];[x][y]psnr=stats_file=" + stats, "split[x][y];[x][y]ssim=stats_file=" + stats,
        "curves=plot=" + plot}) {
    EXPECT_THROW(ParseDspCatalogue(Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": ")" +
                                             chain + "\"}")),
                 DspCatalogueError)
        << chain;
  }
  // An empty folder shows that checking the entries never created any of the named files.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::filesystem::remove_all(folder);
}

// Labels may name the outputs of split, feed later sections after ';', and be surrounded by
// spaces. A transition's chain may use [b] before [a].
TEST(DspCatalogue, ReadsTheLabelsOfAGraphTheWayItIsBuilt) {
  const auto specs = ParseDspCatalogue(Catalogue(
      R"({"id": "Glow", "name": "Glow", "kind": 10, "category": 0,
          "chain": "split[x][y];[y]gblur=sigma=6[g];[x][g]blend=all_mode=screen"},
         {"id": "Mirror", "name": "Mirror", "kind": 10, "category": 0,
          "chain": "crop=iw/2:ih:0:0,split[l][r];[r]hflip[f];[l][f]hstack,scale={w}:{h}"},
         {"id": "Swap", "name": "Swap", "kind": 20, "category": 0,
          "chain": " [b] negate [b1] ; [a] hflip [a1] ; [a1][b1] blend=all_expr='if(lt(X,W/2),A,B)'"})"));
  // All three entries are accepted.
  EXPECT_EQ(specs.size(), 3u);
}

// DspEngine::FromFile must put the path in its error, both when the file cannot be read and when
// an entry in it is refused.
TEST(DspCatalogue, AMissingOrBrokenFileFailsWithItsPath) {
  const auto folder = std::filesystem::temp_directory_path() / ("dsp_catalogue_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto missing = folder / "missing.json";
  const auto broken = folder / "broken.json";
  // The chain "negate," ends in a comma, so the file is valid JSON but the entry is refused.
  std::ofstream(broken) << Catalogue(R"({"id": "A", "name": "A", "kind": 10, "category": 0, "chain": "negate,"})");
  for (const auto& path : {missing, broken}) {
    try {
      host_sdk::DspEngine::FromFile(path);
      ADD_FAILURE() << path << " accepted";
    } catch (const DspCatalogueError& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
