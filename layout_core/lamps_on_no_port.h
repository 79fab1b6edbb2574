#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "layout_core/controller_builder.h"
#include "layout_core/graph.h"
#include "layout_core/layout_records.h"
#include "layout_core/user_text.h"

namespace qv {

// A lamp of the drawing that no wire from a port label reaches. It belongs
// to no chain, so no frame and no output file holds it; the document keeps
// it so that the view can show it and a message can say where it is.
struct TUnwiredLamp {
  // Centre and radius in layout coordinates, as a chain's lamps have them.
  float X = 0;
  float Y = 0;
  float Radius = 0;
  // Its centre in the drawing, where the user finds it in the DXF file.
  TPointD InDrawing;
};
using TUnwiredLampList = std::vector<TUnwiredLamp>;

// The lamps that no controller output writes and where they are: the lamps
// of chains no controller's port holds, by label, and the unwired lamps.
struct NoPortLamps {
  struct Label {
    std::string Text;
    std::int64_t Lamps = 0;
  };
  std::int64_t Count = 0;
  // One entry per distinct label, in chain order.
  std::vector<Label> Labels;
  // The drawing positions of the unwired lamps, in drawing order.
  std::vector<TPointD> Unwired;
};

// How many labels, and how many unwired lamps' positions, a message names.
inline constexpr std::size_t kNoPortPlacesNamed = 5;

// The chains that some controller's port holds.
std::unordered_set<const TGraph*> ChainsOnPorts(const ControllerList& controllers);

NoPortLamps FindLampsOnNoPort(const TGraphList& graphs, const ControllerList& controllers,
                              const TUnwiredLampList& unwired);

// Where the lamps are, for a message: "3 on "C1P1"; 1 on no wire, at
// (120, 40)". Empty (no key) when there are none.
UserText NoPortLampPlaces(const NoPortLamps& lamps);

}  // namespace qv
