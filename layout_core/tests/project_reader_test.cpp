/*
 * Checks that LoadProjectFile reads a project file to the same result as the tree reader, which
 * parses the whole text and then calls FromJSON. Run gives each load a fresh host, quad tree and
 * TAppData. It turns success into the saved JSON text and failure into its kind, checks that a
 * failed load leaves graphs, Contros and the index map empty, and returns the host's background
 * points. The cases cover key order, repeated keys, escapes, skipped values and malformed input.
 * They also check which error outranks which, single-precision limits and Base64 frames, and the
 * last test saves and reads back frames of many sizes.
 */
#include "layout_core/project_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "layout_core/app_data.h"
#include "layout_core/app_data_io.h"
#include "layout_core/quad_tree.h"
#include "layout_core/tests/support/fake_document_host.h"
#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

using testing::FakeDocumentHost;

// What a load came to: the saved text of what was read, or the failure.
struct Outcome {
  std::string kind;  // "ok", "not JSON" or the error's text
  std::string saved;
  // The host's background points after the load, whether or not it succeeded.
  TBgPointList points;
};

std::string Saved(TAppData& data, FakeDocumentHost& host) {
  // The host gets the loaded canvas before writing, so the saved text includes it.
  host.canvas = data.CanvasData();
  std::string all, chunk;
  // Each piece the writer hands over is appended and then cleared, so all holds the whole output.
  data.WriteJSONText(chunk, [&](std::string& text) {
    all += text;
    text.clear();
  });
  return all;
}

template <typename Load>
Outcome Run(Load load) {
  FakeDocumentHost host;
  // A marker point that a load either replaces or leaves, so comparing points shows whether both
  // readers did the same to them.
  host.bg_points = {{5, 5, 5, 5, 5}};
  TQuadTree tree{TRectF{0, 0, 1000, 1000}};
  TAppData data(host, &tree);
  Outcome out;
  try {
    load(data);
    out.kind = "ok";
    out.saved = Saved(data, host);
  } catch (const JsonParseError&) {
    // Every syntax error collapses to one kind, so the readers need not agree on parse messages;
    // other errors keep their text and must match exactly.
    out.kind = "not JSON";
  } catch (const std::runtime_error& e) {
    out.kind = e.what();
    EXPECT_TRUE(data.Graphs().empty() && data.Contros().empty() && data.FIndexMap().empty());
  }
  out.points = host.bg_points;
  return out;
}

// The tree reader as project files were read before: parse, then FromJSON.
Outcome ThroughTree(const std::string& text) {
  return Run([&](TAppData& data) {
    JsonValue root = ParseJsonText(text);
    // The tree reader needs an object at the root, with the same message the file reader is
    // expected to give.
    if (!root.is_object()) throw std::runtime_error("Project is not a JSON object");
    data.FromJSON(root);
  });
}

Outcome ThroughFile(const test::TempFolder& dir, const std::string& text) {
  const std::string file = dir.file("p.vq");
  test::TempFolder::Write(file, text);
  return Run([&](TAppData& data) { LoadProjectFile(data, file); });
}

// One chain: a complete lamp, a lamp keyed ID rather than NID, and a second edge to node 9, which
// no lamp has.
constexpr const char* kChain =
    R"({"grophid":7,"C":2,"P":3,"TXT":"C2-P3","Nodes":[{"NID":1,"X":1.5,"Y":2,"Radius":3,"Color":4294967295,)"
    R"("Text":"a","FRow":1,"FCol":2,"LastTextScale":0.5},{"ID":2,"X":4,"Y":5}],)"
    R"("Edges":[{"Node1ID":1,"Node2ID":2,"Color":5},{"Node1ID":1,"Node2ID":9}]})";
// The frame's Base64 text is split by an escaped CR LF.
constexpr const char* kRest =
    R"("Contros":[{"port_n":4,"t_name":"VQ","graphid0":7}],)"
    R"("IndexMap":[{"Frames":[{"FrameNumber":1,"Offset":0,"Size":3,"FrameBuffer":"QUJD\r\nRA=="}]}],)"
    R"("Canvas":{"h":9,"year":"y","GlobalScale":1.5,"lock":true})";

std::string Project(const std::string& graphs, const std::string& rest = kRest) {
  // Each project starts with one background point, so a loaded point differs from the host's
  // marker.
  return R"({"BgPoints":[{"row":0,"col":1,"x":2.5,"y":3,"Dia":4}],"Graphs":[)" + graphs + "]," + rest + "}";
}

TEST(ProjectReader, AgreesWithTheTreeReader) {
  const std::string chain = kChain;
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"plain project", Project(chain)},
      {"keys in another order",
       R"({"Canvas":{"w":3},"IndexMap":[{"Frames":[]}],"Contros":[],"Graphs":[{"Edges":[{"Node1ID":2,"Node2ID":1}],)"
       R"("Nodes":[{"NID":1},{"NID":2}]}],"BgPoints":[]})"},
      {"the last of a repeated key counts",
       R"({"Graphs":[1],"Graphs":[{"Nodes":[{"NID":3,"NID":"x","X":1,"X":2}],"Edges":[]}],"Contros":[{"port_n":1,"port_n":true}],)"
       R"("IndexMap":[],"Canvas":{"h":1,"h":"x","year":"a","year":2,"w":4,"w":5},"BgPoints":{}})"},
      {"frame text with escapes",
       Project(chain,
               R"("Contros":[],"IndexMap":[{"Frames":[{"FrameNumber":1,"Offset":0,"Size":3,)"
               R"("FrameBuffer":"Q\u0055J\/\u00e9\ud83d\ude00\t\"\\w=="},7,{"FrameNumber":2,"Offset":1,)"
               R"("Size":0,"FrameBuffer":5}]}],"Canvas":{})")},
      {"keys with escapes", R"({"Gr\u0061phs":[],"Contros":[],"IndexMap":[],"Canvas":{"\u0068":2}})"},
      {"values of other kinds are skipped",
       Project(chain, R"("x":[1,{"a":null,"b":[true,false]},"s",-0.5e3,-0],"Contros":[],"IndexMap":[],)"
                      R"("Canvas":{"h":4294967296,"w":1.0,"can_w":18446744073709551616,"can_h":-1e300,)"
                      R"("cchip":-2147483648,"portn":-0})")},
      {"byte-order mark", "\xEF\xBB\xBF" + Project(chain)},
      {"raw control characters", Project(chain, std::string(kRest) + ",\"q\":\"a\x01\tb\n\"")},
      {"whitespace around tokens",
       " \n{ \"Graphs\" : [ ] ,\t\"Contros\":[],\"IndexMap\":[],\"Canvas\":{} }\r\n"},
      {"not JSON after a bad key", R"({"Graphs":1,"Contros":[],"IndexMap":[],"Canvas":{},"x":tru})"},
      {"content after the object", Project(chain) + "{}"},
      {"unclosed", Project(chain).substr(0, 80)},
      {"bad escape in a frame",
       Project(chain, R"("Contros":[],"IndexMap":[{"Frames":[{"FrameNumber":1,"Offset":0,)"
                      R"("Size":0,"FrameBuffer":"QU\qJD"}]}],"Canvas":{})")},
      {"lone surrogate in a frame",
       Project(chain, R"("Contros":[],"IndexMap":[{"Frames":[{"FrameNumber":1,)"
                      R"("Offset":0,"Size":0,"FrameBuffer":"\udc00"}]}],"Canvas":{})")},
      {"bad number", R"({"Graphs":[],"Contros":[],"IndexMap":[],"Canvas":{"h":01}})"},
      {"empty file", ""},
      {"root array", "[1,2]"},
      {"root null", "null"},
      {"bad chain comes before a missing canvas", R"({"Graphs":[{"Nodes":[]}],"Contros":[],"IndexMap":[]})"},
      {"a non-object chain outranks a bad chain",
       R"({"Graphs":[{"Nodes":[]},3],"Contros":[],"IndexMap":[],"Canvas":{}})"},
      {"bad lamps outrank bad wires",
       R"({"Graphs":[{"Edges":2,"Nodes":[1]}],"Contros":[],"IndexMap":[],"Canvas":{}})"},
      {"bad points come first",
       R"({"Canvas":1,"BgPoints":[{"row":1,"col":1,"x":1,"y":1},{"row":"1"}],"Graphs":[],"Contros":[],"IndexMap":[]})"},
      {"frame without its number",
       Project(chain, R"("Contros":[],"IndexMap":[{"Frames":[{"Offset":0}]}],"Canvas":{})")},
      {"frames of the wrong kind", Project(chain, R"("Contros":[],"IndexMap":[{"Frames":{}}],"Canvas":{})")},
  };
  test::TempFolder dir;
  for (const Case& c : cases) {
    const Outcome tree = ThroughTree(c.text);
    const Outcome file = ThroughFile(dir, c.text);
    // Kind, saved text and points must all match, for failures just as for successes.
    EXPECT_EQ(file.kind, tree.kind) << c.name;
    EXPECT_EQ(file.saved, tree.saved) << c.name;
    EXPECT_EQ(file.points, tree.points) << c.name;
  }
}

// Numbers a field cannot keep and frames that are no Base64 fail the read in
// both readers with the field named: read as infinity a number would be
// saved as null and come back as 0, read as 0 a lamp would move.
TEST(ProjectReader, RefusesWhatItCannotKeepNamingTheField) {
  // canvas adds keys after a valid h, lamp gives them to a second lamp beside a complete one, and
  // frame sets the text of a single 3-byte frame.
  auto canvas = [](const std::string& keys) {
    return R"({"Graphs":[],"Contros":[],"IndexMap":[],"Canvas":{"h":1,)" + keys + "}}";
  };
  auto lamp = [](const std::string& keys) {
    return Project(R"({"Nodes":[{"NID":1,"X":1,"Y":2,"Radius":3},{"NID":2,)" + keys + R"(}],"Edges":[]})");
  };
  auto frame = [](const std::string& text) {
    return Project("", R"("Contros":[],"IndexMap":[{"Frames":[{"FrameNumber":1,"Offset":0,"Size":3,)"
                       R"("FrameBuffer":")" + text + R"("}]}],"Canvas":{})");
  };
  const struct {
    const char* name;
    std::string text;
    std::string error;  // empty: it loads
  } cases[] = {
      {"GlobalMaxY beyond a single", canvas(R"("GlobalMaxY":1e39)"),
       R"("GlobalMaxY" is 1e+39, too large for a single-precision number)"},
      {"GlobalMinX below a single", canvas(R"("GlobalMinX":-3.5e38)"),
       R"("GlobalMinX" is -3.5e+38, too large for a single-precision number)"},
      {"the largest single", canvas(R"("GlobalMaxX":3.4028234e38)"), ""},
      {"null where a single was saved", canvas(R"("GlobalScale":null)"), R"("GlobalScale" is no number)"},
      {"the first bad canvas key in the reader's order", canvas(R"("GlobalMaxY":1e39,"GlobalOffsetX":null)"),
       R"("GlobalOffsetX" is no number)"},
      {"lamp radius beyond a single", lamp(R"("X":1,"Y":1,"Radius":1e39)"),
       R"("Radius" is 1e+39, too large for a single-precision number)"},
      {"lamp coordinate as text", lamp(R"("X":"abc","Y":1)"), R"("X" is no number)"},
      {"lamp coordinate null", lamp(R"("X":1,"Y":null)"), R"("Y" is no number)"},
      {"lamp coordinate absent", lamp(R"("X":1)"), ""},
      {"text scale beyond a single", lamp(R"("LastTextScale":-1e300)"),
       R"("LastTextScale" is -1e+300, too large for a single-precision number)"},
      {"bad wires outrank bad lamp numbers",
       Project(R"({"Nodes":[{"X":"abc"}],"Edges":5})"), R"(Chain has no "Edges" array)"},
      {"point diameter beyond a single",
       R"({"BgPoints":[{"row":0,"col":1,"x":2.5,"y":3,"Dia":1e39}],"Graphs":[],"Contros":[],"IndexMap":[],"Canvas":{}})",
       R"("Dia" is 1e+39, too large for a single-precision number)"},
      {"frame with other characters", frame("QUJD!RA=="), R"(Frame "FrameBuffer" is not Base64)"},
      {"frame with an escaped quote", frame(R"(QUJD\"RA==)"), R"(Frame "FrameBuffer" is not Base64)"},
      {"frame with a letter beyond ASCII", frame(R"(QUJD\u00e9RA==)"), R"(Frame "FrameBuffer" is not Base64)"},
      {"frame with one character past its groups", frame("QUJDR"), R"(Frame "FrameBuffer" is not Base64)"},
      {"frame in lines with padding", frame(R"(QUJD\r\nRA==)"), ""},
  };
  test::TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome tree = ThroughTree(c.text);
    const Outcome file = ThroughFile(dir, c.text);
    // The file reader must give the expected message, and the tree reader the same kind and saved
    // text.
    EXPECT_EQ(file.kind, c.error.empty() ? "ok" : c.error);
    EXPECT_EQ(tree.kind, file.kind);
    EXPECT_EQ(tree.saved, file.saved);
  }
}

TEST(ProjectReader, FramesOfManySizesComeBackByteForByte) {
  FakeDocumentHost host;
  TQuadTree tree{TRectF{0, 0, 1000, 1000}};
  TFrameGraphManager effect;
  // Sizes around the line length and the group size of the Base64 text.
  for (std::size_t size : {0u, 1u, 2u, 3u, 56u, 57u, 58u, 114u, 1000u, 65537u}) {
    auto frame = std::make_unique<TFrameGraphclass>(static_cast<std::int32_t>(size), 0,
                                                    static_cast<std::int64_t>(size));
    // Byte i is i * 7 + size, truncated to 8 bits, so frames also differ in content.
    for (std::size_t i = 0; i < size; ++i) frame->FrameBuffer()[i] = static_cast<std::uint8_t>(i * 7 + size);
    effect.AppendFrame(std::move(frame));
  }
  TAppData data(host, &tree);
  // effect outlives data, which holds it only by pointer.
  data.FIndexMap().push_back(&effect);
  test::TempFolder dir;
  const std::string file = dir.file("frames.vq");
  SaveProjectFile(data, file);

  // Reads the saved file back with an empty canvas and the same tree.
  const TProjectContents read = ReadProjectFile(file, z_canvas_class{}, &tree);
  ASSERT_EQ(read.IndexMap.size(), 1u);
  ASSERT_EQ(read.IndexMap[0]->Count(), effect.Count());
  // Every frame's bytes must come back unchanged, empty frames included.
  for (std::int32_t i = 0; i < effect.Count(); ++i)
    EXPECT_EQ(read.IndexMap[0]->Frame(i).FrameBuffer(), effect.Frame(i).FrameBuffer()) << "frame " << i;
}

}  // namespace
}  // namespace qv
