/*
 * Builds the controller list and its tree view from chains. BuildControllersFromGraphs makes fresh
 * controllers from chains grouped by GC(). AttachLoadedPorts links loaded controllers to chains
 * through their stored ids. Both number the tree's roots from 1 in controller order.
 */
#include "layout_core/controller_builder.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "layout_core/user_text.h"

namespace qv {

std::string PortLine(std::int32_t i, const TGraph* chain) {
  if (!chain) return "P" + std::to_string(i) + ":  [0]";
  return "P" + std::to_string(i) + ": " + chain->GTXT() + " [" + std::to_string(chain->Nodes().size()) + "]";
}

ControllerTree BuildControllersFromGraphs(const TGraphList& graphs, ControllerList& controllers,
                                          const contro_parameters& params, bool matrixTree) {
  controllers.clear();
  // std::map gives the GC() values in ascending order; within each group the chains keep their
  // list order. Null entries are skipped.
  std::map<std::int32_t, std::vector<TGraph*>> groups;
  for (const auto& g : graphs) {
    if (g) groups[g->GC()].push_back(g.get());
  }
  // A negative port count gives a controller no ports.
  const std::int32_t portn = std::max<std::int32_t>(params.portn, 0);
  ControllerTree tree;
  std::int32_t n = 1;
  for (const auto& [number, chains] : groups) {
    auto ctl = std::make_unique<TController_Class>(params.portn, params.t_name);
    ctl->t_name = params.t_name;
    ctl->port_n = params.portn;
    ctl->port_nmax = params.portmax;
    ctl->port_t = 0;
    ctl->port_nmax_t = 0;
    ctl->controllerID = params.controllerID;
    ctl->cchip = params.cchip;
    ctl->portlist.assign(portn, nullptr);
    ctl->Graphid.fill(-1);
    for (TGraph* chain : chains) {
      const std::int32_t p = chain->GP();
      // A chain whose GP() lies outside 1 to portn gets no port. When two chains share a port, the
      // later one in the list wins.
      if (p < 1 || p > portn) continue;
      ctl->portlist[p - 1] = chain;
      // Ports above 8 hold their chain in portlist but have no Graphid entry, which is all ToJSON
      // writes of the ports.
      if (p <= 8) ctl->Graphid[p - 1] = chain->graph_id();
      // port_t is the largest node count on this controller's ports. For example, 300 lamps gives
      // port_nmax_t 512 below.
      ctl->port_t = std::max<std::int32_t>(ctl->port_t, static_cast<std::int32_t>(chain->Nodes().size()));
    }

    ControllerTreeRoot root;
    root.text = params.t_name + "[" + std::to_string(n++) + "]";
    if (!matrixTree) {
      for (std::int32_t i = 1; i <= portn; ++i) root.ports.push_back({PortLine(i, ctl->portlist[i - 1]), i - 1});
    } else {
      for (TGraph* chain : chains) {
        const std::int32_t p = chain->GP();
        if (p >= 1 && p <= portn) {
          root.ports.push_back({PortLine(p, chain), p - 1});
        } else {
          // A chain outside the model's ports keeps its own number and points at no port (-1).
          root.ports.push_back({"P" + std::to_string(p) + ": [0]", -1});
        }
      }
      for (std::int32_t i = 1; i <= portn; ++i) {
        if (!ctl->portlist[i - 1]) root.ports.push_back({"P" + std::to_string(i) + ": [0]", i - 1});
      }
    }
    tree.push_back(std::move(root));
    ctl->port_nmax_t = RoundUpTo512(ctl->port_t);
    controllers.push_back(std::move(ctl));
  }
  return tree;
}

ControllerTree AttachLoadedPorts(ControllerList& controllers, const TGraphList& graphs) {
  for (const auto& ctl : controllers) {
    // Every count is checked before any port list is cleared, so a bad count leaves all
    // controllers as they were.
    if (ctl->port_n < 0 || ctl->port_n > kMaxControllerPorts) {
      throw std::runtime_error("Invalid port_n: " + std::to_string(ctl->port_n));
    }
  }
  ControllerTree tree;
  std::int32_t l = 1;
  for (const auto& ctl : controllers) {
    ctl->portlist.clear();
    ControllerTreeRoot root;
    root.text = ctl->t_name + "[" + std::to_string(l++) + "]";
    for (std::int32_t k = 1; k <= ctl->port_n; ++k) {
      TGraph* chain = nullptr;
      // Ports above 8 have no stored id and are always left empty.
      if (k <= 8 && ctl->Graphid[k - 1] != -1) {
        for (const auto& g : graphs) {
          if (g && g->graph_id() == ctl->Graphid[k - 1]) {
            chain = g.get();
            break;
          }
        }
        // An empty port would leave its lamps out of the output unseen.
        if (!chain)
          throw UserError({"msg_read_port_chain_missing",
                           "Controller %1, port %2: chain %3 is not in the file",
                           {UserText::Value(std::to_string(l - 1)), UserText::Value(std::to_string(k)),
                            UserText::Value(std::to_string(ctl->Graphid[k - 1]))}});
      }
      ctl->portlist.push_back(chain);
      root.ports.push_back({PortLine(k, chain), k - 1});
    }
    tree.push_back(std::move(root));
  }
  return tree;
}

}  // namespace qv
