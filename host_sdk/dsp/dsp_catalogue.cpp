#include "host_sdk/dsp/dsp_catalogue.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host_sdk/core/types.h"
#include "host_sdk/dsp/dsp_interfaces.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/eval.h>
}

namespace host_sdk {
namespace {

using json = nlohmann::json;

[[noreturn]] void Fail(std::size_t index, const std::string& id, const std::string& what) {
  std::string where = "DSP catalogue entry " + std::to_string(index);
  if (!id.empty()) where += " (" + id + ")";
  throw DspCatalogueError(where + ": " + what);
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Ids become file names of the rooms' thumbnail cache, so they stay plain.
bool IsPlainId(std::string_view s) {
  if (s.empty() || s.size() > 200) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return s != "." && s != "..";
}

std::string FormatNumber(double v) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  return std::string(buffer.data(), result.ptr);
}

struct InOutDeleter {
  void operator()(AVFilterInOut* p) const { avfilter_inout_free(&p); }
};
struct GraphDeleter {
  void operator()(AVFilterGraph* p) const { avfilter_graph_free(&p); }
};

std::set<std::string> OpenLabels(AVFilterInOut* list, std::size_t& count) {
  std::set<std::string> labels;
  count = 0;
  for (AVFilterInOut* p = list; p; p = p->next) {
    ++count;
    labels.insert(p->name ? p->name : "");
  }
  return labels;
}

// Parsing creates and initialises every filter, so unknown filters and
// options show here, without a picture size.
void CheckGraphParses(std::size_t index, const DspSpec& spec, const std::string& text) {
  std::unique_ptr<AVFilterGraph, GraphDeleter> graph(avfilter_graph_alloc());
  if (!graph) Fail(index, spec.id, "out of memory");
  AVFilterInOut* inputs = nullptr;
  AVFilterInOut* outputs = nullptr;
  const int rc = avfilter_graph_parse2(graph.get(), text.c_str(), &inputs, &outputs);
  std::unique_ptr<AVFilterInOut, InOutDeleter> in(inputs), out(outputs);
  if (rc < 0) {
    char error[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, error, sizeof(error));
    Fail(index, spec.id, "filter graph \"" + text + "\" does not parse: " + error);
  }
  std::size_t inCount = 0, outCount = 0;
  const std::set<std::string> inLabels = OpenLabels(inputs, inCount);
  OpenLabels(outputs, outCount);
  if (outCount != 1) Fail(index, spec.id, "the chain must leave exactly one output open");
  if (spec.kind == DSP_KIND_VIDEO_EFFECT) {
    if (inCount != 1) Fail(index, spec.id, "an effect chain must have exactly one open input");
  } else if (inCount != 2 || inLabels != std::set<std::string>{"a", "b"}) {
    Fail(index, spec.id, "a transition chain must read exactly the inputs [a] and [b]");
  }
}

double NumberField(const json& entry, const char* key, std::size_t index, const std::string& id) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_number()) Fail(index, id, std::string("\"") + key + "\" must be a number");
  const double v = it->get<double>();
  if (!std::isfinite(v)) Fail(index, id, std::string("\"") + key + "\" must be finite");
  return v;
}

DspSpec ParseEntry(const json& entry, std::size_t index) {
  if (!entry.is_object()) Fail(index, "", "not an object");
  DspSpec spec;
  const auto id = entry.find("id");
  if (id == entry.end() || !id->is_string()) Fail(index, "", "\"id\" must be a text");
  spec.id = id->get<std::string>();
  if (!IsPlainId(spec.id)) Fail(index, spec.id, "the id may hold only letters, digits, '_', '-' and '.'");

  const auto name = entry.find("name");
  if (name == entry.end() || !name->is_string() || name->get<std::string>().empty())
    Fail(index, spec.id, "\"name\" must be a text that is not empty");
  spec.name = Utf8ToWide(name->get<std::string>());

  const auto kind = entry.find("kind");
  if (kind == entry.end() || !kind->is_number_integer()) Fail(index, spec.id, "\"kind\" must be 10 or 20");
  spec.kind = kind->get<int>();
  if (spec.kind != DSP_KIND_VIDEO_EFFECT && spec.kind != DSP_KIND_TRANSITION)
    Fail(index, spec.id, "\"kind\" must be 10 (video effect) or 20 (transition), not " + std::to_string(spec.kind));

  const auto category = entry.find("category");
  if (category == entry.end() || !category->is_number_integer() || category->get<long long>() < 0 ||
      category->get<long long>() > 100000)
    Fail(index, spec.id, "\"category\" must be a whole number from 0");
  spec.category = category->get<int>();

  if (const auto is3D = entry.find("3d"); is3D != entry.end()) {
    if (!is3D->is_boolean()) Fail(index, spec.id, "\"3d\" must be true or false");
    spec.is3D = is3D->get<bool>();
  }
  if (const auto caps = entry.find("capabilities"); caps != entry.end()) {
    if (!caps->is_number_unsigned() || caps->get<std::uint64_t>() > 0xFFFFFFFFu)
      Fail(index, spec.id, "\"capabilities\" must be a 32-bit whole number");
    spec.capabilities = caps->get<std::uint32_t>();
  }

  const auto chain = entry.find("chain");
  const auto xfade = entry.find("xfade");
  if ((chain != entry.end()) == (xfade != entry.end())) Fail(index, spec.id, "give either \"chain\" or \"xfade\"");
  if (xfade != entry.end()) {
    if (spec.kind != DSP_KIND_TRANSITION) Fail(index, spec.id, "\"xfade\" is for transitions only");
    if (!xfade->is_string() || !IsIdentifier(xfade->get<std::string>()))
      Fail(index, spec.id, "\"xfade\" must name a transition");
    spec.chain = "[a][b]xfade=transition=" + xfade->get<std::string>() + ":duration=1:offset=0";
  } else {
    if (!chain->is_string() || chain->get<std::string>().empty())
      Fail(index, spec.id, "\"chain\" must be a filter graph text");
    spec.chain = chain->get<std::string>();
  }

  if (const auto params = entry.find("params"); params != entry.end()) {
    if (!params->is_array()) Fail(index, spec.id, "\"params\" must be a list");
    std::set<std::string> names;
    for (const json& p : *params) {
      if (!p.is_object()) Fail(index, spec.id, "a parameter must be an object");
      DspParamSpec param;
      const auto pname = p.find("name");
      if (pname == p.end() || !pname->is_string() || !IsIdentifier(pname->get<std::string>()))
        Fail(index, spec.id, "a parameter name must be an identifier");
      param.name = pname->get<std::string>();
      if (param.name == "t" || param.name == "w" || param.name == "h")
        Fail(index, spec.id, "parameter name \"" + param.name + "\" is reserved");
      if (!names.insert(param.name).second) Fail(index, spec.id, "parameter \"" + param.name + "\" given twice");
      param.defaultValue = NumberField(p, "default", index, spec.id);
      const bool hasBegin = p.contains("begin"), hasEnd = p.contains("end");
      if (hasBegin != hasEnd) Fail(index, spec.id, "parameter \"" + param.name + "\" needs both \"begin\" and \"end\"");
      param.keyed = hasBegin;
      param.begin = hasBegin ? NumberField(p, "begin", index, spec.id) : param.defaultValue;
      param.end = hasEnd ? NumberField(p, "end", index, spec.id) : param.defaultValue;
      spec.params.push_back(param);
    }
  }

  std::vector<double> defaults;
  for (const DspParamSpec& p : spec.params) defaults.push_back(p.defaultValue);
  std::string text;
  try {
    text = ExpandDspChain(spec, defaults, 0.5, 120, 90);
  } catch (const DspCatalogueError& e) {
    Fail(index, spec.id, e.what());
  }
  CheckGraphParses(index, spec, text);
  return spec;
}

}  // namespace

std::string ExpandDspChain(const DspSpec& spec, const std::vector<double>& values, double t, int width, int height) {
  std::vector<std::string> nameStore;
  std::vector<double> valueStore;
  for (std::size_t i = 0; i < spec.params.size(); ++i) {
    nameStore.push_back(spec.params[i].name);
    valueStore.push_back(i < values.size() ? values[i] : spec.params[i].defaultValue);
  }
  nameStore.insert(nameStore.end(), {"t", "w", "h"});
  valueStore.insert(valueStore.end(), {t, double(width), double(height)});
  std::vector<const char*> names;
  for (const std::string& n : nameStore) names.push_back(n.c_str());
  names.push_back(nullptr);

  std::string out;
  std::size_t pos = 0;
  while (pos < spec.chain.size()) {
    const std::size_t open = spec.chain.find('{', pos);
    if (open == std::string::npos) {
      out.append(spec.chain, pos, std::string::npos);
      break;
    }
    const std::size_t close = spec.chain.find('}', open);
    if (close == std::string::npos) throw DspCatalogueError("unclosed '{' in \"" + spec.chain + "\"");
    out.append(spec.chain, pos, open - pos);
    const std::string expr = spec.chain.substr(open + 1, close - open - 1);
    double value = 0;
    const int rc = av_expr_parse_and_eval(&value, expr.c_str(), names.data(), valueStore.data(), nullptr, nullptr,
                                          nullptr, nullptr, nullptr, 0, nullptr);
    if (rc < 0 || !std::isfinite(value)) throw DspCatalogueError("expression {" + expr + "} has no value");
    out += FormatNumber(value);
    pos = close + 1;
  }
  return out;
}

std::vector<DspSpec> ParseDspCatalogue(std::string_view text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    throw DspCatalogueError(std::string("DSP catalogue is not valid JSON: ") + e.what());
  }
  const auto list = root.is_object() ? root.find("dsps") : root.end();
  if (!root.is_object() || list == root.end() || !list->is_array())
    throw DspCatalogueError("DSP catalogue has no \"dsps\" list");
  std::vector<DspSpec> specs;
  std::set<std::string> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    DspSpec spec = ParseEntry((*list)[i], i);
    if (!ids.insert(spec.id).second) Fail(i, spec.id, "the id is given twice");
    specs.push_back(std::move(spec));
  }
  return specs;
}

std::vector<DspSpec> LoadDspCatalogue(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DspCatalogueError("cannot read the DSP catalogue " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return ParseDspCatalogue(text.str());
  } catch (const DspCatalogueError& e) {
    throw DspCatalogueError(file.string() + ": " + e.what());
  }
}

}  // namespace host_sdk
