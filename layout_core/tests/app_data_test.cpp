/*
 * Tests the project-file JSON that TAppData writes and reads. The Document fixture builds two
 * chains of three nodes, one controller, two effects and a canvas on a FakeDocumentHost. Root()
 * wraps them in a TAppData that gets only raw pointers, so the fixture keeps ownership. The tests
 * check key order and compact output, byte-identical round trips through SaveProjectFile and
 * LoadProjectFile, and chunked writing of large projects. They also check that broken input throws
 * a runtime_error naming the key and changes nothing, which deviations are tolerated, and older
 * files with raw control characters.
 */
#include "layout_core/app_data.h"

#include <gtest/gtest.h>

#include "layout_core/app_data_io.h"
#include "layout_core/quad_tree.h"
#include "layout_core/tests/support/fake_document_host.h"
#include "test_support/files/temp_folder.h"

namespace qv {
namespace {

using testing::FakeDocumentHost;

// A small document as the main window holds it.
struct Document {
    // The fake host holds the background points and the canvas that saving reads; loading writes
    // the points back into it.
    FakeDocumentHost host;
    // Declared before the chain list, so it is destroyed after the chains that were built with a
    // pointer to it.
    TQuadTree tree{TRectF{0, 0, 1000, 1000}};
    TGraphList graphs;
    // These owning vectors keep controllers and effects alive; TAppData only receives raw pointers
    // to them.
    std::vector<std::unique_ptr<TController_Class>> contros;
    std::vector<std::unique_ptr<TFrameGraphManager>> effects;

    Document() {
        // The first point's values show up verbatim in the expected prefix checked by the first
        // test; the second point adds a negative and a very small number.
        host.bg_points = {{1, 2, 10.5, 20.25, 3.5f}, {0, 0, -1, 1e-9, 0.1f}};
        for (int k = 0; k < 2; ++k) {
            // The chain ids are 10 and 11, not positions 0 and 1, so a load can be checked to keep
            // the file's ids.
            auto g = std::make_unique<TGraph>(10 + k, &tree);
            g->c = k + 1;
            g->p = 2;
            g->txt = PortLabel(g->c, g->p);
            TGraphNode* prev = nullptr;
            for (int n = 1; n <= 3; ++n) {
                // Every argument varies with n or k, so a swapped or lost field would change the
                // output; for n = 2, k = 1 the first two are 20.1f and 5.0f.
                TGraphNode* node = g->AddNode(std::make_unique<TGraphNode>(
                    10.0f * n + 0.1f, 5.0f * k, 0xFF112233u + n, 2.5f, n, g->txt, false, n, k));
                // Consecutive nodes are linked, giving each chain two edges: 1 to 2 and 2 to 3.
                if (prev) g->AddEdge(std::make_unique<TGraphEdge>(prev, node, 0xFFFFFFFFu));
                prev = node;
            }
            graphs.push_back(std::move(g));
        }
        auto c = std::make_unique<TController_Class>(4, "VQ-8");
        // The first two of the eight slots name the two chains; -1 marks an unused slot.
        c->Graphid = {10, 11, -1, -1, -1, -1, -1, -1};
        c->ic = "WS2811";
        contros.push_back(std::move(c));
        // Only the first effect gets frames; the second stays empty and must be written as an
        // empty Frames array.
        for (int e = 0; e < 2; ++e) effects.push_back(std::make_unique<TFrameGraphManager>());
        for (int f = 0; f < 3; ++f) {
            // Offset is f * 58, so the frames sit at 0, 58 and 116; the third value is checked
            // after writing.
            auto frame = std::make_unique<TFrameGraphclass>(f, f * 58, 58);
            // Each byte depends on both frame and position, so no two frames share a buffer.
            for (std::size_t i = 0; i < 58; ++i) frame->FrameBuffer()[i] = static_cast<std::uint8_t>(f + i);
            effects[0]->AppendFrame(std::move(frame));
        }
        z_canvas_class& cv = host.canvas;
        cv.can_h = 123.25;
        cv.h = 3;
        cv.w = 7;
        // Non-ASCII path text must be written as raw UTF-8, not escaped.
        cv.p_file = "/home/用户/灯.vq";
        cv.p_path = "/home/用户/灯";
        cv.lock = true;
        cv.GlobalScale = 1.1f;
        cv.GlobalScaleCenterX = 5;  // not saved
        cv.cir_size = 2.5;
        cv.year = "2024-05-01T10:00\x01\t\"q\"\\";
        cv.hy_n = 1;                // not saved
        // The whole controller_type is compared after loading, so every member must survive.
        cv.controller_type = {7, 3, 2, 8, 1024, "VQ-8", "x"};
    }

    // Each call builds a fresh TAppData over the same host, tree and pointers; the Document must
    // outlive it.
    std::unique_ptr<TAppData> Root() {
        auto data = std::make_unique<TAppData>(host, &tree);
        for (auto& g : graphs) data->Graphs().push_back(g.get());
        for (auto& c : contros) data->Contros().push_back(c.get());
        for (auto& m : effects) data->FIndexMap().push_back(m.get());
        return data;
    }
    std::string Text() { return WriteJson(Root()->ToJSON()); }
};

// The tests compare these lists with the written order, so they rely on JsonValue reporting keys
// in insertion order.
std::vector<std::string> Keys(const JsonValue& obj) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : obj.items()) keys.push_back(k);
    return keys;
}

TEST(ProjectFile, WritesTheTreeInItsOrder) {
    Document doc;
    std::string text = doc.Text();
    ASSERT_EQ(text.front(), '{');
    // rfind at position 0 acts as a starts-with check; the numbers must appear in their shortest
    // form.
    EXPECT_EQ(text.rfind(R"({"BgPoints":[{"row":1,"col":2,"x":10.5,"y":20.25,"Dia":3.5},)", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find(R"("year":"2024-05-01T10:00\u0001\t\"q\"\\")"), std::string::npos);
    EXPECT_NE(text.find("\"p_file\":\"/home/用户/灯.vq\""), std::string::npos);  // non-ASCII as it stands
    // The writer emits compact JSON with no spaces or line breaks between tokens.
    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos);

    JsonValue root = JsonValue::parse(text);  // strict: every file we write is valid JSON
    // The canvas key list leaves out GlobalScaleCenterX and hy_n, the fields marked as not saved.
    EXPECT_EQ(Keys(root), (std::vector<std::string>{"BgPoints", "Graphs", "Contros", "IndexMap", "Canvas"}));
    EXPECT_EQ(Keys(root["Canvas"]),
              (std::vector<std::string>{"can_h", "can_w", "h", "w", "device_s", "p_file", "p_path", "lock",
                                        "cir_size", "FScale", "Spacing", "year", "GlobalScale", "GlobalOffsetX",
                                        "GlobalOffsetY", "GlobalMinX", "GlobalMinY", "GlobalMaxX", "GlobalMaxY",
                                        "stepX", "stepY", "FMinX", "FMaxX", "FMinY", "FMaxY", "t_name", "txt",
                                        "controllerID", "cchip", "pinlvclassnum", "portn", "portmax"}));
    // GlobalScale is a float set to 1.1f; it must print as 1.1, not as its widened double value.
    EXPECT_EQ(root["Canvas"]["GlobalScale"].dump(), "1.1");
    EXPECT_EQ(root["IndexMap"][1].dump(), R"({"Frames":[]})");
    // The third frame's offset is 2 * 58 = 116.
    EXPECT_EQ(root["IndexMap"][0]["Frames"][2]["Offset"], 116);
}

TEST(ProjectFile, RoundTripGivesIdenticalBytes) {
    Document doc;
    test::TempFolder dir;
    std::string file = dir.file("a.vq");
    // The saved file must hold exactly the bytes that Text() produces in memory.
    SaveProjectFile(*doc.Root(), file);
    const std::string first = test::TempFolder::Read(file);
    EXPECT_EQ(first, doc.Text());

    FakeDocumentHost host;
    // The host starts with no points, so matching points afterwards can only come from the file.
    host.bg_points.clear();
    TQuadTree tree{TRectF{0, 0, 1000, 1000}};
    TAppData loaded(host, &tree);
    LoadProjectFile(loaded, file);
    ASSERT_EQ(loaded.Graphs().size(), 2u);
    EXPECT_EQ(loaded.Graphs()[1]->graph_id(), 11);  // the file's id, not the position
    EXPECT_EQ(loaded.Contros()[0]->Graphid[1], 11);
    ASSERT_EQ(loaded.FIndexMap().size(), 2u);
    EXPECT_EQ(loaded.FIndexMap()[0]->Frame(2).FrameBuffer(), doc.effects[0]->Frame(2).FrameBuffer());
    EXPECT_EQ(host.bg_points, doc.host.bg_points);
    // Unsaved fields come back as 0, although the source had 1 and 5.
    EXPECT_EQ(loaded.CanvasData().hy_n, 0);
    EXPECT_EQ(loaded.CanvasData().GlobalScaleCenterX, 0);
    EXPECT_EQ(loaded.CanvasData().p_file, doc.host.canvas.p_file);
    EXPECT_EQ(loaded.CanvasData().controller_type, doc.host.canvas.controller_type);

    // As the main window does: take the lists over, write the canvas back, save again.
    TGraphList graphs = loaded.TakeGraphs();
    // The Take calls move ownership out of loaded; again holds raw pointers, so these vectors must
    // outlive it.
    auto contros = loaded.TakeContros();
    auto effects = loaded.TakeIndexMap();
    // The loaded canvas lives only in loaded; a new TAppData takes its canvas from the host, so it
    // has to be written back first.
    host.set_p_canvas(loaded.CanvasData());
    TAppData again(host, &tree);
    for (auto& g : graphs) again.Graphs().push_back(g.get());
    for (auto& c : contros) again.Contros().push_back(c.get());
    for (auto& m : effects) again.FIndexMap().push_back(m.get());
    std::string second = dir.file("b.vq");
    SaveProjectFile(again, second);
    EXPECT_EQ(test::TempFolder::Read(second), first);
    // Only the two saved files may exist; saving leaves nothing else in the folder.
    EXPECT_EQ(dir.EntryCount(), 2u);
}

// Five 400000-byte frames make the text long enough that WriteJSONText must flush more than once.
TEST(ProjectFile, LargeProjectsAreWrittenInChunksToTheSameBytes) {
    Document doc;
    auto big = std::make_unique<TFrameGraphManager>();
    for (int f = 0; f < 5; ++f) {
        auto frame = std::make_unique<TFrameGraphclass>(f, 0, 400000);
        for (std::size_t i = 0; i < frame->FrameBuffer().size(); ++i)
            frame->FrameBuffer()[i] = static_cast<std::uint8_t>(i * 7 + f);
        big->AppendFrame(std::move(frame));
    }
    doc.effects.push_back(std::move(big));
    auto data = doc.Root();
    std::size_t flushes = 0;
    std::string streamed, chunk;
    // The callback takes each chunk and clears it, so each piece lands in streamed exactly once.
    data->WriteJSONText(chunk, [&](std::string& text) {
        ++flushes;
        streamed += text;
        text.clear();
    });
    EXPECT_GT(flushes, 1u);
    // Chunked output must match the one-shot writer byte for byte.
    EXPECT_EQ(streamed, WriteJson(data->ToJSON()));

    test::TempFolder dir;
    // A missing parent folder makes saving throw, and no file or folder is created.
    EXPECT_THROW(SaveProjectFile(*data, dir.file("no/folder/a.vq")), std::runtime_error);
    EXPECT_EQ(dir.EntryCount(), 0u);
}

// A valid project to break one key at a time.
JsonValue ValidProject() {
    // A minimal project in which every required key is present; the one-byte frame buffer in
    // Base64 matches Size 1.
    return JsonValue::parse(R"({"BgPoints":[{"row":0,"col":0,"x":1,"y":2,"Dia":3}],)"
                            R"("Graphs":[{"grophid":4,"C":1,"P":1,"TXT":"C1-P1","Nodes":[{"NID":1,"X":1,"Y":1,"Radius":1}],"Edges":[]}],)"
                            R"("Contros":[{"port_n":4}],)"
                            R"("IndexMap":[{"Frames":[{"FrameNumber":1,"Offset":0,"Size":1,"FrameBuffer":"QQ=="}]}],)"
                            R"("Canvas":{"h":9,"year":"y"}})");
}

TEST(ProjectFile, BadProjectsNameTheKeyAndChangeNothing) {
    // Each case breaks one part of the project; key is text the error message must contain.
    struct Case { const char* name; std::function<void(JsonValue&)> spoil; const char* key; } cases[] = {
        {"no Graphs", [](JsonValue& j) { j.erase("Graphs"); }, "\"Graphs\""},
        {"Graphs not an array", [](JsonValue& j) { j["Graphs"] = JsonValue::object(); }, "\"Graphs\""},
        {"chain not an object", [](JsonValue& j) { j["Graphs"].push_back(1); }, "\"Graphs\""},
        {"chain without Nodes", [](JsonValue& j) { j["Graphs"][0].erase("Nodes"); }, "\"Nodes\""},
        {"chain Edges not an array", [](JsonValue& j) { j["Graphs"][0]["Edges"] = 1; }, "\"Edges\""},
        {"no Contros", [](JsonValue& j) { j.erase("Contros"); }, "\"Contros\""},
        {"controller not an object", [](JsonValue& j) { j["Contros"][0] = "x"; }, "\"Contros\""},
        {"no IndexMap", [](JsonValue& j) { j.erase("IndexMap"); }, "\"IndexMap\""},
        {"effect not an object", [](JsonValue& j) { j["IndexMap"][0] = JsonValue::array(); }, "\"IndexMap\""},
        {"effect without Frames", [](JsonValue& j) { j["IndexMap"][0].erase("Frames"); }, "\"Frames\""},
        {"frame without Size", [](JsonValue& j) { j["IndexMap"][0]["Frames"][0].erase("Size"); }, "\"Size\""},
        {"no Canvas", [](JsonValue& j) { j.erase("Canvas"); }, "\"Canvas\""},
        {"Canvas not an object", [](JsonValue& j) { j["Canvas"] = JsonValue::array(); }, "\"Canvas\""},
        {"point without Dia", [](JsonValue& j) { j["BgPoints"][0].erase("Dia"); }, "\"Dia\""},
        {"point row as text", [](JsonValue& j) { j["BgPoints"][0]["row"] = "0"; }, "\"row\""},
        {"point not an object", [](JsonValue& j) { j["BgPoints"].push_back(2); }, "\"BgPoints\""},
        {"not an object", [](JsonValue& j) { j = JsonValue::array(); }, "object"},
    };
    // A marker point and a canvas year of "kept" make any partial apply visible after the failed
    // load.
    for (const auto& c : cases) {
        FakeDocumentHost host;
        host.bg_points = {{5, 5, 5, 5, 5}};
        TQuadTree tree{TRectF{0, 0, 1000, 1000}};
        TAppData data(host, &tree);
        z_canvas_class before = data.CanvasData();
        before.year = "kept";
        data.SetCanvasData(before);
        JsonValue j = ValidProject();
        c.spoil(j);
        try {
            // FromJSON must reject the input as a whole; the checks below require that nothing was
            // applied before the error.
            data.FromJSON(j);
            // A case that does not throw is recorded, and the loop moves on to the next one.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_EQ(host.bg_points, (TBgPointList{{5, 5, 5, 5, 5}})) << c.name;
        EXPECT_TRUE(data.Graphs().empty()) << c.name;
        EXPECT_TRUE(data.Contros().empty()) << c.name;
        EXPECT_TRUE(data.FIndexMap().empty()) << c.name;
        EXPECT_EQ(data.CanvasData(), before) << c.name;
    }
}

// Cases the reader accepts: missing or wrong-kind optional values are skipped, and old key names
// are still read.
TEST(ProjectFile, LenientWhereTheFormatIs) {
    struct Case {
        const char* name;
        std::function<void(JsonValue&)> change;
        std::function<void(const FakeDocumentHost&, TAppData&)> check;
    } cases[] = {
        {"no BgPoints keeps the points", [](JsonValue& j) { j.erase("BgPoints"); },
         [](const FakeDocumentHost& h, TAppData& d) {
             EXPECT_EQ(h.bg_points.size(), 1u);
             // When the file has no BgPoints, ReadBgPoints reports no value and the host's points
             // stay as they were.
             EXPECT_FALSE(d.ReadBgPoints().has_value());
         }},
        {"empty BgPoints empties them", [](JsonValue& j) { j["BgPoints"] = JsonValue::array(); },
         [](const FakeDocumentHost& h, TAppData&) { EXPECT_TRUE(h.bg_points.empty()); }},
        {"BgPoints of another kind is ignored", [](JsonValue& j) { j["BgPoints"] = 5; },
         [](const FakeDocumentHost& h, TAppData&) { EXPECT_EQ(h.bg_points.size(), 1u); }},
        {"empty Canvas", [](JsonValue& j) { j["Canvas"] = JsonValue::object(); },
         [](const FakeDocumentHost&, TAppData& d) {
             // An empty Canvas object is accepted, and every field keeps its default.
             EXPECT_EQ(d.CanvasData().GlobalScale, 0);
             EXPECT_EQ(d.CanvasData().year, "");
             EXPECT_FALSE(d.CanvasData().lock);
         }},
        {"Canvas value of another kind is ignored", [](JsonValue& j) { j["Canvas"]["h"] = "9"; j["Canvas"]["w"] = 2; },
         [](const FakeDocumentHost&, TAppData& d) {
             // The text "9" is not a number, so h keeps 0 while w still takes 2.
             EXPECT_EQ(d.CanvasData().h, 0);
             EXPECT_EQ(d.CanvasData().w, 2);
         }},
        {"old ID keys number the lamps", [](JsonValue& j) {
             // The old ID key numbers a node only when NID is absent; the second node has both,
             // and NID 5 wins.
             j["Graphs"][0]["Nodes"] = JsonValue::parse(R"([{"ID":3,"X":1,"Y":1},{"ID":4,"NID":5}])");
         },
         [](const FakeDocumentHost&, TAppData& d) {
             EXPECT_EQ(d.Graphs()[0]->Nodes()[0]->NID(), 3);
             EXPECT_EQ(d.Graphs()[0]->Nodes()[1]->NID(), 5);
         }},
        {"chain without grophid gets its position", [](JsonValue& j) {
             // The copied chain has no grophid, so it takes its index, 1.
             j["Graphs"].push_back(j["Graphs"][0]);
             j["Graphs"][1].erase("grophid");
         },
         [](const FakeDocumentHost&, TAppData& d) { EXPECT_EQ(d.Graphs()[1]->graph_id(), 1); }},
        {"non-object frames are skipped", [](JsonValue& j) { j["IndexMap"][0]["Frames"].push_back(7); },
         [](const FakeDocumentHost&, TAppData& d) { EXPECT_EQ(d.FIndexMap()[0]->Count(), 1); }},
        {"controller keeps port_n", [](JsonValue&) {},
         [](const FakeDocumentHost&, TAppData& d) {
             // t_name is absent from the controller, so it reads as empty; h comes from the canvas
             // in ValidProject.
             EXPECT_EQ(d.Contros()[0]->port_n, 4);
             EXPECT_EQ(d.Contros()[0]->t_name, "");
             EXPECT_EQ(d.CanvasData().h, 9);
         }},
    };
    // Each case gets its own host and tree, and FromJSON must not throw for any of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocumentHost host;
        host.bg_points = {{5, 5, 5, 5, 5}};
        TQuadTree tree{TRectF{0, 0, 1000, 1000}};
        TAppData data(host, &tree);
        JsonValue j = ValidProject();
        c.change(j);
        data.FromJSON(j);
        c.check(host, data);
    }
}

// With no point list on the host, loaded points stay inside TAppData, while saving still writes
// BgPoints as an empty array.
TEST(ProjectFile, MainWindowWithoutPointListStillGetsThePoints) {
    FakeDocumentHost host;
    host.bg_points_present = false;
    TQuadTree tree{TRectF{0, 0, 1000, 1000}};
    TAppData data(host, &tree);
    data.FromJSON(ValidProject());
    ASSERT_TRUE(data.ReadBgPoints().has_value());
    EXPECT_EQ(data.ReadBgPoints()->size(), 1u);
    EXPECT_EQ(WriteJson(data.ToJSON()).rfind(R"({"BgPoints":[],)", 0), 0u);
}

TEST(ProjectFile, OlderFilesWithRawControlCharacters) {
    test::TempFolder dir;
    std::string file = dir.file("old.vq");
    JsonValue j = ValidProject();
    std::string text = WriteJson(j);
    // The 10 characters of "year":"y" are replaced by a string holding a raw control character, a
    // tab and a newline, which strict JSON forbids.
    text.replace(text.find(R"("year":"y")"), 10, "\"year\":\"a\x01\tb\nc\"");
    test::TempFolder::Write(file, text);
    FakeDocumentHost host;
    TQuadTree tree{TRectF{0, 0, 1000, 1000}};
    TAppData data(host, &tree);
    LoadProjectFile(data, file);
    // The raw characters are read back unchanged.
    EXPECT_EQ(data.CanvasData().year, "a\x01\tb\nc");

    host.set_p_canvas(data.CanvasData());
    TAppData again(host, &tree);
    // Writing again escapes them, so the new file is strict JSON.
    EXPECT_NE(WriteJson(again.ToJSON()).find(R"("year":"a\u0001\tb\nc")"), std::string::npos);

    // Truncated text, non-JSON, a stray quote after a raw control character, and empty text must
    // still fail as parse errors.
    struct Bad { const char* text; } bad[] = {{"{\"Graphs\":["}, {"not json"}, {"{\"a\":\"x\x01\"y\"}"}, {""}};
    for (const auto& b : bad) {
        test::TempFolder::Write(file, b.text);
        TAppData fresh(host, &tree);
        EXPECT_THROW(LoadProjectFile(fresh, file), JsonParseError) << b.text;
    }
    // "[1]" parses but is not an object, so the error is a runtime_error rather than a parse
    // error.
    test::TempFolder::Write(file, "[1]");
    TAppData fresh(host, &tree);
    EXPECT_THROW(LoadProjectFile(fresh, file), std::runtime_error);
    // A missing file also throws a runtime_error.
    EXPECT_THROW(LoadProjectFile(fresh, dir.file("missing.vq")), std::runtime_error);
}

}  // namespace
}  // namespace qv
