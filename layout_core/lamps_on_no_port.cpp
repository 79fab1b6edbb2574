/*
 * Finds the lamps that no controller output can write, and words a message about them.
 * ChainsOnPorts gathers every chain pointer held in some controller's portlist. FindLampsOnNoPort
 * counts the lamps of every other non-empty chain, grouped by label, and adds each unwired lamp.
 * NoPortLampPlaces turns that result into one UserText. It names at most kNoPortPlacesNamed labels
 * and positions and sums up the rest.
 */
#include "layout_core/lamps_on_no_port.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace qv {
namespace {

// A drawing coordinate as the user typed it into the drawing: the
// reader's round trip through the view leaves digits far below that.
std::string Coordinate(double v) {
  char buffer[32];
  // Ten significant digits drop the float noise of the round trip: 120.00000000001 prints as
  // "120". to_string is the fallback when to_chars fails.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 10);
  std::string s = ec == std::errc{} ? std::string(buffer, end) : std::to_string(v);
  // Negative zero would print as "-0".
  return s == "-0" ? "0" : s;
}

UserText Count(std::int64_t n) { return UserText::Value(std::to_string(n)); }

}  // namespace

std::unordered_set<const TGraph*> ChainsOnPorts(const ControllerList& controllers) {
  std::unordered_set<const TGraph*> onPort;
  for (const auto& ctl : controllers) {
    // Null controllers and null portlist entries are skipped.
    if (!ctl) continue;
    for (const TGraph* chain : ctl->portlist)
      if (chain) onPort.insert(chain);
  }
  return onPort;
}

NoPortLamps FindLampsOnNoPort(const TGraphList& graphs, const ControllerList& controllers,
                              const TUnwiredLampList& unwired) {
  NoPortLamps found;
  const std::unordered_set<const TGraph*> onPort = ChainsOnPorts(controllers);
  for (const auto& g : graphs) {
    // Null chains, chains on a port and empty chains add neither lamps nor a label.
    if (!g || onPort.contains(g.get()) || g->Nodes().empty()) continue;
    const auto lamps = static_cast<std::int64_t>(g->Nodes().size());
    found.Count += lamps;
    // Labels are matched by exact text, and new ones are appended, so first-seen order is kept.
    // Two chains labelled "C1P1" with 3 and 2 lamps give one entry of 5.
    const auto same = std::find_if(found.Labels.begin(), found.Labels.end(),
                                   [&](const NoPortLamps::Label& l) { return l.Text == g->GTXT(); });
    if (same != found.Labels.end())
      same->Lamps += lamps;
    else
      found.Labels.push_back({g->GTXT(), lamps});
  }
  // Unwired lamps have no label; each adds one to Count.
  for (const TUnwiredLamp& lamp : unwired) found.Unwired.push_back(lamp.InDrawing);
  found.Count += static_cast<std::int64_t>(unwired.size());
  return found;
}

UserText NoPortLampPlaces(const NoPortLamps& lamps) {
  std::vector<UserText> parts;
  // With 7 labels, the first five are named and the other two are summed into one "on 2 other
  // labels" part.
  for (std::size_t i = 0; i < lamps.Labels.size() && i < kNoPortPlacesNamed; ++i) {
    parts.push_back({"msg_no_port_on_label",
                     "%1 on \"%2\"",
                     {Count(lamps.Labels[i].Lamps), UserText::Value(lamps.Labels[i].Text)}});
  }
  if (lamps.Labels.size() > kNoPortPlacesNamed) {
    std::int64_t rest = 0;
    for (std::size_t i = kNoPortPlacesNamed; i < lamps.Labels.size(); ++i) rest += lamps.Labels[i].Lamps;
    parts.push_back({"msg_no_port_other_labels",
                     "%1 on %2 other labels",
                     {Count(rest), Count(static_cast<std::int64_t>(lamps.Labels.size() - kNoPortPlacesNamed))}});
  }
  if (!lamps.Unwired.empty()) {
    std::string at;
    for (std::size_t i = 0; i < lamps.Unwired.size() && i < kNoPortPlacesNamed; ++i) {
      // Positions are joined as "(x1, y1), (x2, y2)".
      at += (i ? ", (" : "(") + Coordinate(lamps.Unwired[i].X) + ", " + Coordinate(lamps.Unwired[i].Y) + ")";
    }
    UserText where = UserText::Value(at);
    if (lamps.Unwired.size() > kNoPortPlacesNamed) {
      where = {"msg_no_port_more_places",
               "%1 and %2 more",
               {where, Count(static_cast<std::int64_t>(lamps.Unwired.size() - kNoPortPlacesNamed))}};
    }
    parts.push_back({"msg_no_port_unwired",
                     "%1 on no wire from a port label, at %2 in the drawing",
                     {Count(static_cast<std::int64_t>(lamps.Unwired.size())), where}});
  }
  if (parts.empty()) return {};
  UserText places = parts.front();
  // Parts are nested from the left, so a, b, c become ((a; b); c), which reads "a; b; c". With no
  // parts, the default UserText is returned.
  for (std::size_t i = 1; i < parts.size(); ++i) places = {"msg_no_port_and", "%1; %2", {places, parts[i]}};
  return places;
}

}  // namespace qv
