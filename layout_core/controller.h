#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "layout_core/json_writer.h"

namespace qv {

class TGraph;

// One SD-card controller: its model, chip, ports and the chains on them.
class TController_Class {
 public:
  TController_Class(std::int32_t ANumPorts, std::string AName);

  JsonValue ToJSON() const;
  // Integer keys that are absent keep their field; "t_name" and "ic" are
  // emptied first, so an absent key leaves them empty.
  void FromJSON(const JsonValue& obj);

  // Chain id on ports 1 to 8 (index 0 is port 1); -1 where a port has none.
  std::array<std::int32_t, 8> Graphid;
  std::int32_t port_n = 0;
  std::int32_t port_t = 0;
  std::int32_t port_nmax = 0;
  std::int32_t port_nmax_t = 0;
  std::string t_name;
  std::string txt;
  std::int32_t controllerID = 0;
  std::int32_t cchip = 0;
  std::string ic;
  // Slot k-1 holds the chain of port k or null; the chains belong to the
  // main window's chain list.
  std::vector<TGraph*> portlist;
};

// The longest chain's lamp count rounded up to a multiple of 512 (0 stays 0).
std::int32_t RoundUpTo512(std::int32_t lamps);

}  // namespace qv
