/*
 * Converts the project root to and from JSON. Saving takes the background points and canvas record
 * from the DocumentHost, and the chains, controllers and frame managers from the pointer lists. It
 * produces either one tree (ToJSON) or text streamed in chunks (WriteJSONText, which
 * SaveProjectFile feeds to an AtomicFileWriter). Loading reads everything into a TProjectContents
 * first. Adopt then commits it: it appends to the pointer lists, moves ownership into the owned
 * vectors, and replaces the canvas record and, when read, the background points. ReadFile reaches
 * the same Adopt through ReadProjectFile.
 */
#include "layout_core/app_data.h"

#include <stdexcept>
#include <string>

#include "layout_core/app_data_io.h"

namespace qv {
namespace {

[[noreturn]] void Missing(const char* what, const char* key, const char* kind) {
    // For example, Missing("Project", "Canvas", "object") gives: Project has no "Canvas" object.
    throw std::runtime_error(std::string(what) + " has no \"" + key + "\" " + kind);
}

// Every element is checked before any is read, so the caller's loop sees only objects.
const JsonValue& RequireArrayOfObjects(const JsonValue& obj, const char* key) {
    const JsonValue* v = JsonFind(obj, key);
    if (!v || !v->is_array()) Missing("Project", key, "array");
    for (const JsonValue& e : *v)
        if (!e.is_object()) throw std::runtime_error(std::string("Project \"") + key + "\" holds a non-object element");
    return *v;
}

// All five keys are required; any missing or mistyped key throws, and so does a non-object
// element.
TBgPoint ReadBgPoint(const JsonValue& e) {
    if (!e.is_object()) throw std::runtime_error("Project \"BgPoints\" holds a non-object element");
    TBgPoint p;
    if (!JsonReadInt(e, "row", p.Row)) Missing("Background point", "row", "integer");
    if (!JsonReadInt(e, "col", p.Col)) Missing("Background point", "col", "integer");
    if (!JsonReadDouble(e, "x", p.X)) Missing("Background point", "x", "number");
    if (!JsonReadDouble(e, "y", p.Y)) Missing("Background point", "y", "number");
    if (!JsonReadSingle(e, "Dia", p.Dia)) Missing("Background point", "Dia", "number");
    return p;
}

// Uses the same keys ReadBgPoint requires, so saved points read back.
JsonValue BgPointToJSON(const TBgPoint& p) {
    JsonValue o = JsonValue::object();
    o["row"] = p.Row;
    o["col"] = p.Col;
    o["x"] = JsonDouble(p.X);
    o["y"] = JsonDouble(p.Y);
    o["Dia"] = JsonSingle(p.Dia);
    return o;
}

// The controller_type fields are written flat into the canvas object, under the same keys
// CanvasFromJSON reads.
JsonValue CanvasToJSON(const z_canvas_class& c) {
    JsonValue o = JsonValue::object();
    o["can_h"] = JsonDouble(c.can_h);
    o["can_w"] = JsonDouble(c.can_w);
    o["h"] = c.h;
    o["w"] = c.w;
    o["device_s"] = c.device_s;
    o["p_file"] = c.p_file;
    o["p_path"] = c.p_path;
    o["lock"] = c.lock;
    o["cir_size"] = JsonDouble(c.cir_size);
    o["FScale"] = JsonDouble(c.FScale);
    o["Spacing"] = JsonDouble(c.Spacing);
    o["year"] = c.year;
    o["GlobalScale"] = JsonSingle(c.GlobalScale);
    o["GlobalOffsetX"] = JsonSingle(c.GlobalOffsetX);
    o["GlobalOffsetY"] = JsonSingle(c.GlobalOffsetY);
    o["GlobalMinX"] = JsonSingle(c.GlobalMinX);
    o["GlobalMinY"] = JsonSingle(c.GlobalMinY);
    o["GlobalMaxX"] = JsonSingle(c.GlobalMaxX);
    o["GlobalMaxY"] = JsonSingle(c.GlobalMaxY);
    o["stepX"] = JsonDouble(c.stepX);
    o["stepY"] = JsonDouble(c.stepY);
    o["FMinX"] = JsonDouble(c.FMinX);
    o["FMaxX"] = JsonDouble(c.FMaxX);
    o["FMinY"] = JsonDouble(c.FMinY);
    o["FMaxY"] = JsonDouble(c.FMaxY);
    const contro_parameters& t = c.controller_type;
    o["t_name"] = t.t_name;
    o["txt"] = t.txt;
    o["controllerID"] = t.controllerID;
    o["cchip"] = t.cchip;
    o["pinlvclassnum"] = t.pinlvclassnum;
    o["portn"] = t.portn;
    o["portmax"] = t.portmax;
    return o;
}

// Every key is optional; a key of another kind is ignored like an absent one.
// Text fields are emptied first, so an absent key leaves them empty.
void CanvasFromJSON(const JsonValue& o, z_canvas_class& c) {
    // Numeric and bool fields are left untouched when their key is absent, so they keep the values
    // already in c (FromJSON passes a copy of FCanvasData).
    JsonReadDouble(o, "can_h", c.can_h);
    JsonReadDouble(o, "can_w", c.can_w);
    JsonReadInt(o, "h", c.h);
    JsonReadInt(o, "w", c.w);
    JsonReadInt(o, "device_s", c.device_s);
    c.p_file.clear();
    JsonReadString(o, "p_file", c.p_file);
    c.p_path.clear();
    JsonReadString(o, "p_path", c.p_path);
    JsonReadBool(o, "lock", c.lock);
    JsonReadDouble(o, "cir_size", c.cir_size);
    JsonReadDouble(o, "FScale", c.FScale);
    JsonReadDouble(o, "Spacing", c.Spacing);
    c.year.clear();
    JsonReadString(o, "year", c.year);
    JsonReadSingle(o, "GlobalScale", c.GlobalScale);
    JsonReadSingle(o, "GlobalOffsetX", c.GlobalOffsetX);
    JsonReadSingle(o, "GlobalOffsetY", c.GlobalOffsetY);
    JsonReadSingle(o, "GlobalMinX", c.GlobalMinX);
    JsonReadSingle(o, "GlobalMinY", c.GlobalMinY);
    JsonReadSingle(o, "GlobalMaxX", c.GlobalMaxX);
    JsonReadSingle(o, "GlobalMaxY", c.GlobalMaxY);
    JsonReadDouble(o, "stepX", c.stepX);
    JsonReadDouble(o, "stepY", c.stepY);
    JsonReadDouble(o, "FMinX", c.FMinX);
    JsonReadDouble(o, "FMaxX", c.FMaxX);
    JsonReadDouble(o, "FMinY", c.FMinY);
    JsonReadDouble(o, "FMaxY", c.FMaxY);
    contro_parameters& t = c.controller_type;
    t.t_name.clear();
    JsonReadString(o, "t_name", t.t_name);
    t.txt.clear();
    JsonReadString(o, "txt", t.txt);
    JsonReadInt(o, "controllerID", t.controllerID);
    JsonReadInt(o, "cchip", t.cchip);
    JsonReadInt(o, "pinlvclassnum", t.pinlvclassnum);
    JsonReadInt(o, "portn", t.portn);
    JsonReadInt(o, "portmax", t.portmax);
}

}  // namespace

TAppData::TAppData(DocumentHost& host, TQuadTree* quadTree) : FHost(host), FQuadTree(quadTree) {}

JsonValue TAppData::ToJSON() {
    JsonValue root = JsonValue::object();

    JsonValue bg = JsonValue::array();
    // A host without a point list writes an empty array.
    if (const TBgPointList* points = FHost.BgPoint()) {
        for (const TBgPoint& p : *points) bg.push_back(BgPointToJSON(p));
    }
    root["BgPoints"] = std::move(bg);

    JsonValue graphs = JsonValue::array();
    for (const TGraph* g : FGraphs) graphs.push_back(g->ToJSON());
    root["Graphs"] = std::move(graphs);

    JsonValue contros = JsonValue::array();
    for (const TController_Class* c : TContros) contros.push_back(c->ToJSON());
    root["Contros"] = std::move(contros);

    JsonValue effects = JsonValue::array();
    for (const TFrameGraphManager* m : FIndexMapList) effects.push_back(m->ToJSON());
    root["IndexMap"] = std::move(effects);

    // Saving overwrites FCanvasData with the host's record; this is the copy that CanvasData then
    // returns.
    FCanvasData = FHost.p_canvas();
    root["Canvas"] = CanvasToJSON(FCanvasData);
    return root;
}

void TAppData::WriteJSONText(std::string& out, const std::function<void(std::string&)>& flush) {
    // The threshold is 1 MiB. Checks happen only after whole elements, so a chunk can exceed it by
    // one element.
    constexpr std::size_t kChunk = 1 << 20;
    auto maybeFlush = [&] {
        if (out.size() >= kChunk) flush(out);
    };
    // Writes each element with the compact writer, commas between them.
    auto list = [&](const char* head, const auto& items, const auto& write) {
        // head carries the opening bracket and, for every list after the first, the comma that
        // separates it from the previous key.
        out += head;
        bool first = true;
        for (const auto& item : items) {
            // A comma goes before every element but the first: three elements give a,b,c.
            if (!first) out += ',';
            first = false;
            write(item);
            maybeFlush();
        }
        out += ']';
    };

    // A static empty list lets the same code write [] when the host has no points, as ToJSON does.
    static const TBgPointList kNoPoints;
    const TBgPointList* points = FHost.BgPoint();
    list("{\"BgPoints\":[", points ? *points : kNoPoints, [&](const TBgPoint& p) { WriteJson(BgPointToJSON(p), out); });
    list(",\"Graphs\":[", FGraphs, [&](const TGraph* g) { WriteJson(g->ToJSON(), out); });
    list(",\"Contros\":[", TContros, [&](const TController_Class* c) { WriteJson(c->ToJSON(), out); });
    list(",\"IndexMap\":[", FIndexMapList, [&](const TFrameGraphManager* m) {
        // Each manager is written frame by frame as an object with one "Frames" array, using the
        // same list helper nested, so no manager's whole tree is built.
        list("{\"Frames\":[", m->FrameList(),
             [&](const std::unique_ptr<TFrameGraphclass>& f) { WriteJson(f->ToJSON(), out); });
        out += '}';
    });
    FCanvasData = FHost.p_canvas();
    out += ",\"Canvas\":";
    WriteJson(CanvasToJSON(FCanvasData), out);
    out += '}';
    // The final flush is always made, even below the threshold, so the tail reaches the caller.
    flush(out);
}

void TAppData::FromJSON(const JsonValue& obj) {
    if (obj.is_null()) return;
    if (!obj.is_object()) throw std::runtime_error("Project is not a JSON object");

    TProjectContents read;
    // BgPoints is optional: when absent or not an array, read.BgPoints stays empty and Adopt keeps
    // the host's points. A non-object element still throws.
    if (const JsonValue* points = JsonFind(obj, "BgPoints"); points && points->is_array()) {
        read.BgPoints.emplace();
        read.BgPoints->reserve(points->size());
        for (const JsonValue& e : *points) read.BgPoints->push_back(ReadBgPoint(e));
    }

    for (const JsonValue& e : RequireArrayOfObjects(obj, "Graphs")) {
        // Each graph gets its position in file order (0, 1, 2, ...) as its index.
        auto g = std::make_unique<TGraph>(static_cast<std::int32_t>(read.Graphs.size()), FQuadTree);
        g->FromJSON(e);
        read.Graphs.push_back(std::move(g));
    }

    for (const JsonValue& e : RequireArrayOfObjects(obj, "Contros")) {
        // Built with fixed constructor arguments, then filled by its own FromJSON.
        auto c = std::make_unique<TController_Class>(8, "DefName");
        c->FromJSON(e);
        read.Contros.push_back(std::move(c));
    }

    for (const JsonValue& e : RequireArrayOfObjects(obj, "IndexMap")) {
        auto m = std::make_unique<TFrameGraphManager>();
        m->FromJSON(e);
        read.IndexMap.push_back(std::move(m));
    }

    const JsonValue* canvasObj = JsonFind(obj, "Canvas");
    // Canvas is required and checked after all the lists, so a missing canvas still fails before
    // anything is adopted.
    if (!canvasObj || !canvasObj->is_object()) Missing("Project", "Canvas", "object");
    // Starts from the current record, so absent numeric keys keep their current values while text
    // fields are emptied.
    read.Canvas = FCanvasData;
    CanvasFromJSON(*canvasObj, read.Canvas);
    Adopt(std::move(read));
}

// Nothing is adopted when ReadProjectFile throws.
void TAppData::ReadFile(const std::filesystem::path& file) { Adopt(ReadProjectFile(file, FCanvasData, FQuadTree)); }

void TAppData::Adopt(TProjectContents read) {
    // Everything has been read: commit. Only reservations can throw, and they
    // come before the first change.
    FGraphs.reserve(FGraphs.size() + read.Graphs.size());
    FOwnedGraphs.reserve(FOwnedGraphs.size() + read.Graphs.size());
    TContros.reserve(TContros.size() + read.Contros.size());
    FOwnedContros.reserve(FOwnedContros.size() + read.Contros.size());
    FIndexMapList.reserve(FIndexMapList.size() + read.IndexMap.size());
    FOwnedIndexMap.reserve(FOwnedIndexMap.size() + read.IndexMap.size());

    if (read.BgPoints) {
        // When the host has no list, the points are kept only in FReadBgPoints.
        if (TBgPointList* target = FHost.BgPoint()) *target = *read.BgPoints;
        FReadBgPoints = std::move(read.BgPoints);
    }
    for (auto& g : read.Graphs) {
        // The raw pointer is taken before the move, since g is null afterwards.
        FGraphs.push_back(g.get());
        FOwnedGraphs.push_back(std::move(g));
    }
    for (auto& c : read.Contros) {
        TContros.push_back(c.get());
        FOwnedContros.push_back(std::move(c));
    }
    for (auto& m : read.IndexMap) {
        FIndexMapList.push_back(m.get());
        FOwnedIndexMap.push_back(std::move(m));
    }
    FCanvasData = std::move(read.Canvas);
}

void SaveProjectFile(TAppData& data, const std::filesystem::path& file) {
    // Commit is reached only when the whole text was written; an exception from WriteJSONText
    // leaves before it.
    AtomicFileWriter writer(file);
    std::string chunk;
    data.WriteJSONText(chunk, [&](std::string& text) {
        writer.Write(text);
        // Clearing lets WriteJSONText reuse the buffer, and its size check starts again from zero.
        text.clear();
    });
    writer.Commit();
}

void LoadProjectFile(TAppData& data, const std::filesystem::path& file) { data.ReadFile(file); }

}  // namespace qv
