/*
 * Converts a controller's model, port counts and port chain ids to and from JSON, and rounds lamp
 * counts up to a multiple of 512.
 */
#include "layout_core/controller.h"

namespace qv {

TController_Class::TController_Class(std::int32_t ANumPorts, std::string AName)
    : port_n(ANumPorts), t_name(std::move(AName)) {
  // Every port starts without a chain.
  Graphid.fill(-1);
}

JsonValue TController_Class::ToJSON() const {
  JsonValue o = JsonValue::object();
  o["port_n"] = port_n;
  o["port_t"] = port_t;
  o["port_nmax"] = port_nmax;
  o["port_nmax_t"] = port_nmax_t;
  o["t_name"] = t_name;
  o["controllerID"] = controllerID;
  o["cchip"] = cchip;
  o["ic"] = ic;
  // Writes keys graphid0 to graphid7, one per port 1 to 8. txt and portlist are not written.
  for (std::size_t i = 0; i < Graphid.size(); ++i) o["graphid" + std::to_string(i)] = Graphid[i];
  return o;
}

void TController_Class::FromJSON(const JsonValue& obj) {
  JsonReadInt(obj, "port_n", port_n);
  JsonReadInt(obj, "port_t", port_t);
  JsonReadInt(obj, "port_nmax", port_nmax);
  JsonReadInt(obj, "port_nmax_t", port_nmax_t);
  JsonReadInt(obj, "controllerID", controllerID);
  JsonReadInt(obj, "cchip", cchip);
  for (std::size_t i = 0; i < Graphid.size(); ++i)
    JsonReadInt(obj, "graphid" + std::to_string(i), Graphid[i]);
  t_name.clear();
  JsonReadString(obj, "t_name", t_name);
  ic.clear();
  JsonReadString(obj, "ic", ic);
}

std::int32_t RoundUpTo512(std::int32_t lamps) {
  if (lamps <= 0) return lamps;
  // Works in 64 bits so that adding 511 near the int32 maximum cannot overflow. For example, 513
  // becomes 1024 and 512 stays 512. Negative counts come back unchanged.
  return static_cast<std::int32_t>((static_cast<std::int64_t>(lamps) + 511) / 512 * 512);
}

}  // namespace qv
