#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout_core/controller.h"
#include "layout_core/document_host.h"
#include "layout_core/frame_store.h"
#include "layout_core/graph.h"
#include "layout_core/json_writer.h"
#include "layout_core/layout_records.h"
#include "layout_core/project_reader.h"

namespace qv {

class TQuadTree;

// The project root: built by the main window only to save or load a project
// (".vq", one compact JSON object in UTF-8 without byte-order mark).
//
// For saving, the three lists refer to the main window's chains, controllers
// and effect frame lists; TAppData never owns them. For loading, FromJSON
// creates what it reads, lists it in the same three lists and keeps it alive
// until the main window takes it over with TakeGraphs, TakeContros and
// TakeIndexMap (whatever is not taken is freed with the TAppData).
class TAppData {
public:
    // host: background points and canvas record of the main window.
    // quadTree: the shared graph quadtree that chains read from a file refer to.
    TAppData(DocumentHost& host, TQuadTree* quadTree);
    TAppData(const TAppData&) = delete;
    TAppData& operator=(const TAppData&) = delete;

    std::vector<TGraph*>& Graphs() { return FGraphs; }
    std::vector<TController_Class*>& Contros() { return TContros; }
    std::vector<TFrameGraphManager*>& FIndexMap() { return FIndexMapList; }
    z_canvas_class& CanvasData() { return FCanvasData; }
    void SetCanvasData(const z_canvas_class& v) { FCanvasData = v; }

    // "BgPoints" (from the main window's list), "Graphs", "Contros",
    // "IndexMap", "Canvas" in this order. Copies the main window's canvas
    // record into CanvasData first.
    JsonValue ToJSON();

    // The compact text of ToJSON, built one element at a time: whenever `out`
    // has grown past a chunk, and once at the end, it is handed to `flush`,
    // which takes the text away (and may clear `out` to reuse it). The pieces
    // together are exactly WriteJson(ToJSON()), without ever holding the whole
    // tree or text of a large project.
    void WriteJSONText(std::string& out, const std::function<void(std::string&)>& flush);

    // Reads the whole object into temporaries and changes nothing until all of
    // it has been read: a failed read (std::runtime_error naming the key)
    // leaves the main window's background points, the lists and CanvasData as
    // they were. A null value does nothing.
    void FromJSON(const JsonValue& obj);
    // The same for a project file, read straight into the objects (see
    // ReadProjectFile); the same errors, and nothing changes on a failure.
    void ReadFile(const std::filesystem::path& file);

    // The background points of the last successful read, when the file had
    // them. They are also written into the main window's list; this copy is
    // for a main window that has no list yet (DocumentHost::BgPoint() null).
    const std::optional<TBgPointList>& ReadBgPoints() const { return FReadBgPoints; }

    // Ownership of what FromJSON created, in file order; the lists above keep
    // referring to the same objects.
    TGraphList TakeGraphs() { return std::move(FOwnedGraphs); }
    std::vector<std::unique_ptr<TController_Class>> TakeContros() { return std::move(FOwnedContros); }
    std::vector<std::unique_ptr<TFrameGraphManager>> TakeIndexMap() { return std::move(FOwnedIndexMap); }

private:
    void Adopt(TProjectContents read);

    DocumentHost& FHost;
    TQuadTree* FQuadTree;
    std::vector<TGraph*> FGraphs;
    z_canvas_class FCanvasData;
    std::vector<TController_Class*> TContros;
    std::vector<TFrameGraphManager*> FIndexMapList;

    std::optional<TBgPointList> FReadBgPoints;
    TGraphList FOwnedGraphs;
    std::vector<std::unique_ptr<TController_Class>> FOwnedContros;
    std::vector<std::unique_ptr<TFrameGraphManager>> FOwnedIndexMap;
};

// ToJSON's compact text (by WriteJSONText), written through a temporary file
// in the target's folder that is renamed over the old file.
void SaveProjectFile(TAppData& data, const std::filesystem::path& file);

// Parses the file (JsonParseError when it is no JSON; raw control characters
// in strings from older files are accepted), requires an object and applies
// FromJSON. Other failures throw std::runtime_error.
void LoadProjectFile(TAppData& data, const std::filesystem::path& file);

}  // namespace qv
