/*
 * Parses a controller catalogue XML into a document the object owns, then caches the root node and
 * the element children of its DEV, IC_Company, IC and ff_chip sections as node lists. The query
 * methods read only those cached nodes, so they hold only while the document they point into is
 * unchanged. Each Load or LoadText parses again and indexes again. Field text comes from NodeText,
 * which gathers all character data below an element, trimmed by TrimText. Numbers go through
 * TryStrToInt, which yields nothing on bad input, or StrToInt, which throws.
 */
#include "editor/core/controller_catalogue.h"

#include <charconv>
#include <map>
#include <stdexcept>

namespace qv {
namespace {

// All text under the element, as a DOM's text property gives it. Walked
// without recursion: a catalogue nested thousands deep must not overflow
// the stack.
std::string NodeText(pugi::xml_node node) {
  std::string out;
  pugi::xml_node n = node.first_child();
  // Depth-first walk. Character data is appended and an element with children is entered;
  // otherwise the walk climbs to the nearest ancestor that has a next sibling. For
  // <a>x<b>y</b>z</a> the result is "xyz".
  while (n) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      out += n.value();
    } else if (n.type() == pugi::node_element && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != node && !n.next_sibling()) n = n.parent();
    // Climbing back to the starting element means every descendant has been visited.
    if (n == node) break;
    n = n.next_sibling();
  }
  return out;
}

// Only the first child with that name is read. A missing child and one holding only blanks both
// give an empty string, which callers treat as absent.
std::string ChildText(pugi::xml_node node, const char* name) {
  pugi::xml_node child = node.child(name);
  return child ? TrimText(NodeText(child)) : std::string();
}

// Only element children count, so comments and stray text between entries are skipped. A null
// section yields an empty list.
std::vector<pugi::xml_node> Entries(pugi::xml_node section) {
  std::vector<pugi::xml_node> out;
  if (!section) return out;
  for (pugi::xml_node n : section.children()) {
    if (n.type() == pugi::node_element) out.push_back(n);
  }
  return out;
}

// Returns a null node when there is no element child, and NodeText of that node is empty.
pugi::xml_node FirstElement(pugi::xml_node node) {
  for (pugi::xml_node n : node.children()) {
    if (n.type() == pugi::node_element) return n;
  }
  return {};
}

}  // namespace

// Every byte at or below the space code counts as blank, so tabs, newlines and other control
// characters go too. The unsigned cast keeps bytes above 127, such as UTF-8 sequences, from
// comparing as negative and being stripped.
std::string TrimText(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// Leading blanks and one '+' are skipped. from_chars accepts a '-' itself but not a '+', and it
// must consume everything left, so " +42" gives 42, while "42 " and "2147483648" (beyond int32)
// give nothing.
std::optional<std::int32_t> TryStrToInt(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  s.remove_prefix(i);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// An empty or blank string also throws, since TryStrToInt rejects it.
std::int32_t StrToInt(std::string_view s) {
  if (auto v = TryStrToInt(s)) return *v;
  throw std::runtime_error("'" + std::string(s) + "' is not a valid integer value");
}

bool TControllerCatalogue::Load(const std::filesystem::path& file, std::string& error) {
  return Accept(FDoc.load_file(file.c_str()), error);
}

bool TControllerCatalogue::LoadText(std::string_view xml, std::string& error) {
  return Accept(FDoc.load_buffer(xml.data(), xml.size()), error);
}

// On failure the document is reset before indexing, so no cached node points into a partial tree
// and every list comes out empty.
bool TControllerCatalogue::Accept(const pugi::xml_parse_result& r, std::string& error) {
  if (!r) {
    FDoc.reset();
    Index();
    error = r.description();
    return false;
  }
  Index();
  return true;
}

// A missing section gives a null node and an empty list, and the query methods then find nothing.
void TControllerCatalogue::Index() {
  xml_root_node = FDoc.document_element();
  xml_cur_node = xml_root_node.child("DEV");
  DEV_list = Entries(xml_cur_node);
  IC_Company_list = Entries(xml_root_node.child("IC_Company"));
  IC_list = Entries(xml_root_node.child("IC"));
  ff_chip_list = Entries(xml_root_node.child("ff_chip"));
  port_node = xml_root_node.child("Port");
}

// An entry with no child element adds an empty string, so there is one name for each DEV entry.
std::vector<std::string> TControllerCatalogue::ModelNames() const {
  std::vector<std::string> names;
  for (pugi::xml_node dev : DEV_list) names.push_back(TrimText(NodeText(FirstElement(dev))));
  return names;
}

std::vector<TControllerCatalogue::Maker> TControllerCatalogue::BuildChipTree(std::vector<std::string>& messages) const {
  std::vector<Maker> makers;
  if (!xml_root_node) {
    messages.push_back("根节点 <Controoer> 未找到。");
    return makers;
  }
  pugi::xml_node companies = xml_root_node.child("IC_Company");
  if (!companies) {
    messages.push_back("<IC_Company> 节点未找到。");
    return makers;
  }
  // Maps the company_id attribute text, exactly as written, to the maker's name. Chip entries are
  // looked up here by their trimmed company_id text.
  std::map<std::string, std::string> known;
  for (pugi::xml_node entry : Entries(companies)) {
    if (std::string_view(entry.name()) != "IC_Company_S") continue;
    const std::string id = entry.attribute("company_id").value();
    const std::string name = ChildText(entry, "icc_name");
    // An entry lacking an id or a name is skipped without a message.
    if (id.empty() || name.empty()) continue;
    known[id] = name;
    makers.push_back({name, TryStrToInt(id).value_or(0), {}});
  }
  pugi::xml_node chips = xml_root_node.child("IC");
  if (!chips) {
    messages.push_back("<IC> 节点未找到。");
    return makers;
  }
  for (pugi::xml_node entry : Entries(chips)) {
    if (std::string_view(entry.name()) != "IC_S") continue;
    const std::string id = ChildText(entry, "company_id");
    const std::string name = ChildText(entry, "icc_name");
    if (id.empty() || name.empty()) continue;
    // A chip whose company text is unknown is reported and left out of the tree.
    if (known.count(id) == 0) {
      messages.push_back("未找到 company_id=" + id + " 对应的 IC_Company_S 节点。");
      continue;
    }
    // Chips are placed by the numeric id into the first maker that has it. With a duplicated
    // company id, both makers are listed but only the first gets chips. Ids that are not numbers
    // all become 0 and share the first such maker.
    const std::int32_t number = TryStrToInt(id).value_or(0);
    for (Maker& m : makers) {
      if (m.id == number) {
        m.chips.push_back(name);
        break;
      }
    }
  }
  return makers;
}

std::optional<TControllerCatalogue::Device> TControllerCatalogue::FindDevice(const std::string& name) const {
  for (pugi::xml_node dev : DEV_list) {
    if (ChildText(dev, "dev_name") != name) continue;
    Device d;
    d.device_id = TryStrToInt(dev.attribute("device_id").value()).value_or(-1);
    // A name match whose portn or portmax is not a number throws here, so the search stops instead
    // of moving on to a later entry.
    d.portn = StrToInt(ChildText(dev, "portn"));
    d.t_name = name;
    d.portmax = StrToInt(ChildText(dev, "portmax"));
    return d;
  }
  return std::nullopt;
}

std::optional<TControllerCatalogue::Chip> TControllerCatalogue::FindChip(std::int32_t deviceId,
                                                                         const std::string& chip) const {
  for (pugi::xml_node entry : ff_chip_list) {
    // These fields are read through NodeText without trimming. Leading blanks pass, but a trailing
    // blank makes the device id -1 and makes StrToInt throw for the three number fields.
    const std::int32_t dev = TryStrToInt(NodeText(entry.child("device_id"))).value_or(-1);
    if (dev != deviceId || ChildText(entry, "ic_name") != chip) continue;
    Chip c;
    c.controllerID = StrToInt(NodeText(entry.child("controllerID")));
    c.cchip = StrToInt(NodeText(entry.child("cchip")));
    c.pinlvclassnum = StrToInt(NodeText(entry.child("pinlvclassnum")));
    return c;
  }
  return std::nullopt;
}

}  // namespace qv
