#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layout_core/controller.h"
#include "layout_core/graph.h"
#include "layout_core/layout_records.h"

namespace qv {

using ControllerList = std::vector<std::unique_ptr<TController_Class>>;

// One line of the controller tree. `port` is the 0-based port whose chain the
// line stands for, -1 when it stands for no port of its controller.
struct ControllerTreePort {
  std::string text;
  std::int32_t port = -1;
};

struct ControllerTreeRoot {
  std::string text;
  std::vector<ControllerTreePort> ports;
};

using ControllerTree = std::vector<ControllerTreeRoot>;

// "P<i>: <label> [<lamps>]" for a port with a chain, "P<i>:  [0]" without.
std::string PortLine(std::int32_t i, const TGraph* chain);

// Empties `controllers` and builds one controller per controller number found
// in `graphs` (ascending), each with the model of `params`. The matrix form of
// the tree lists every chain of a controller in list order (chains outside
// the model's ports with their own number and "[0]"), then the ports left
// without a chain.
ControllerTree BuildControllersFromGraphs(const TGraphList& graphs, ControllerList& controllers,
                                          const contro_parameters& params, bool matrixTree = false);

// After a project load: fills each controller's port list from its chain ids
// (the first chain in `graphs` with that id) and gives the tree. Throws
// std::runtime_error for a port count no controller can have and for a port
// whose chain id no chain has.
ControllerTree AttachLoadedPorts(ControllerList& controllers, const TGraphList& graphs);

// Largest port count a project may give a controller.
inline constexpr std::int32_t kMaxControllerPorts = 4096;

}  // namespace qv
