/*
 * Reads a JSON catalogue of DSP entries (video effects and transitions) and turns each entry into
 * a checked DspSpec, or throws DspCatalogueError naming the entry's index and id. LoadDspCatalogue
 * reads the file, and ParseDspCatalogue parses it while tracking which entry is being read.
 * ParseEntry checks each field, rejects calls to functions outside a fixed list, and expands the
 * chain's {expressions} with default values through ExpandDspChain. CheckGraph then reads the
 * expanded text with GraphCheck: each filter is allocated and given its options, but the graph is
 * never run, and the open input and output pads are counted.
 */
#include "host_sdk/dsp/dsp_catalogue.h"

#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host_sdk/core/types.h"
#include "host_sdk/dsp/dsp_interfaces.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/avstring.h>
#include <libavutil/eval.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace host_sdk {
namespace {

using json = nlohmann::json;

// Upper bound on a "chain" text in bytes (16384); ParseEntry rejects longer chains before any
// expansion or graph reading.
constexpr std::size_t kMaxChain = 16 * 1024;

// Builds messages such as "DSP catalogue entry 3 (blur): what". The id part is left out when the
// id is empty, which is the case for failures found before the id has been read.
[[noreturn]] void Fail(std::size_t index, const std::string& id, const std::string& what) {
  std::string where = "DSP catalogue entry " + std::to_string(index);
  if (!id.empty()) where += " (" + id + ")";
  throw DspCatalogueError(where + ": " + what);
}

// Accepts a letter or '_' first, then letters, digits or '_': "x2" passes, "2x" and "a-b" fail.
// Used for parameter names and for xfade transition names, so neither can carry ':', '=' or
// brackets into a chain.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// Ids become file names of the rooms' thumbnail cache, so they stay plain.
bool IsPlainId(std::string_view s) {
  // The 200-byte cap and the refusal of "." and ".." keep an id usable as a single path component;
  // any other mix of the allowed characters passes.
  if (s.empty() || s.size() > 200) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return s != "." && s != "..";
}

// std::to_chars writes the shortest text that reads back as the same double, for example 0.5 gives
// "0.5" and 120.0 gives "120". The buffer is not terminated, so the string is built from the start
// up to result.ptr.
std::string FormatNumber(double v) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  return std::string(buffer.data(), result.ptr);
}

// The filters the catalogue's chains are made of, each with the options it
// must not be given: a chain is read, never run, while the catalogue loads,
// and no entry may read or write a file.
const std::map<std::string, std::set<std::string>, std::less<>>& AllowedFilters() {
  // Built once on first call. Each key is a filter name and its set holds option names that are
  // refused. Options also refuses any option whose name contains "file", in any case, for every
  // filter.
  static const std::map<std::string, std::set<std::string>, std::less<>> filters = {
      {"blend", {}},        {"boxblur", {}},      {"colorbalance", {}},     {"colorchannelmixer", {}},
      {"colorize", {}},     {"colortemperature", {}}, {"convolution", {}}, {"crop", {}},
      {"curves", {"psfile", "plot"}},               {"dilation", {}},       {"drawbox", {}},
      {"drawgrid", {}},     {"edgedetect", {}},   {"eq", {}},               {"erosion", {}},
      {"exposure", {}},     {"gblur", {}},        {"geq", {}},              {"hflip", {}},
      {"hstack", {}},       {"hue", {}},          {"lenscorrection", {}},   {"lutrgb", {}},
      {"monochrome", {}},   {"negate", {}},       {"noise", {}},            {"perspective", {}},
      {"rgbashift", {}},    {"rotate", {}},       {"scale", {}},            {"shear", {}},
      {"split", {}},        {"unsharp", {}},      {"vflip", {}},            {"vibrance", {}},
      {"vignette", {}},     {"xfade", {}},
  };
  return filters;
}

// The functions an expression may call, in braces or in a filter's options:
// all of them end in a bounded time (while, root and taylor loop).
bool IsBoundedFunction(std::string_view name) {
  // The std::less<> comparator lets count() take the string_view directly without building a
  // std::string.
  static const std::set<std::string, std::less<>> functions = {
      "abs",   "acos", "asin",  "atan",  "atan2", "between", "bitand", "bitor", "ceil",  "clip",  "cos",
      "cosh",  "eq",   "exp",   "floor", "gauss", "gt",      "gte",    "hypot", "if",    "ifnot", "isinf",
      "isnan", "lerp", "log",   "lt",    "lte",   "max",     "min",    "mod",   "not",   "pow",   "random",
      "round", "sgn",  "sin",   "sinh",  "sqrt",  "squish",  "tan",    "tanh",  "trunc",
      // the picture readers of geq
      "r", "g", "b", "a", "p", "lum", "cb", "cr", "alpha"};
  return functions.count(name) != 0;
}

// A name followed by '(' anywhere in the chain is a call; only bounded ones pass.
std::optional<std::string> UnboundedCall(std::string_view chain) {
  // Scans the raw chain, braces included. Characters that cannot start a name are skipped one at a
  // time. A name is a run of letters, digits and '_', and only spaces or tabs may stand between it
  // and '('. For "eq=gamma=if(gt(t,1),2,1)", "eq" and "gamma" are followed by '=' and "if" and
  // "gt" are listed, so nothing is returned. "while (1)" returns "while".
  for (std::size_t i = 0; i < chain.size();) {
    const unsigned char c = static_cast<unsigned char>(chain[i]);
    if (!(std::isalpha(c) || c == '_')) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < chain.size() &&
           (std::isalnum(static_cast<unsigned char>(chain[end])) || chain[end] == '_'))
      ++end;
    const std::string_view name = chain.substr(i, end - i);
    std::size_t next = end;
    while (next < chain.size() && (chain[next] == ' ' || chain[next] == '\t')) ++next;
    if (next < chain.size() && chain[next] == '(' && !IsBoundedFunction(name)) return std::string(name);
    i = end;
  }
  return std::nullopt;
}

// avfilter_graph_free takes a pointer to the pointer, so the deleter passes the address of its own
// copy. Freeing the graph also frees every filter context allocated in it.
struct GraphDeleter {
  void operator()(AVFilterGraph* p) const { avfilter_graph_free(&p); }
};
// Frees strings allocated by av_get_token and av_opt_get_key_value. Wrapping them in AvString
// frees them even when Bad throws.
struct AvText {
  void operator()(char* p) const { av_free(p); }
};
using AvString = std::unique_ptr<char, AvText>;

// The graph text is read the way libavfilter reads it, but its filters are
// only made and given their options, never initialised (initialising opens
// what the options name): the filters are checked against the allow-list,
// options by name and value, and the links by label, so the open inputs and
// outputs are known. The graph is built for real when a DSP opens.
class GraphCheck {
 public:
  // Holds a reference to spec, which must outlive the check; CheckGraph keeps both on its stack.
  GraphCheck(std::size_t index, const DspSpec& spec) : index_(index), spec_(spec) {}

  // Each pass reads one filter: its input labels, its name and options, then its output labels and
  // a separator. 'current' carries the unlabelled outputs of the previous filter across a ','.
  // Tracing "[a][b]xfade=...": a and b match no open output, so both become open inputs of filter
  // 0; its one output stays unlabelled and becomes the single open output when the text ends.
  void Run(const std::string& text) {
    graph_.reset(avfilter_graph_alloc());
    if (!graph_) Fail(index_, spec_.id, "out of memory");
    // One thread: no pool is started for a graph that never runs.
    graph_->nb_threads = 1;
    const char* p = text.c_str();
    // Skips leading whitespace; separator starts at 0, so an empty remainder ends the loop after
    // one filter.
    p += std::strspn(p, kSpaces);
    char separator = 0;
    std::vector<InOut> current;
    do {
      p += std::strspn(p, kSpaces);
      std::vector<InOut> parsed;
      // A label that names an output declared earlier links to it and removes it from
      // openOutputs_. Any other label waits as an unresolved input (filter -1).
      while (*p == '[') {
        std::string name = LinkName(p);
        if (auto match = Extract(openOutputs_, name)) {
          parsed.push_back(*match);
        } else {
          parsed.push_back({-1, name});
        }
        p += std::strspn(p, kSpaces);
      }
      // Labelled inputs come first, then the outputs chained from the previous filter. With
      // "[x]scale=...,overlay", for example, this is how a pad list is built in that order.
      parsed.insert(parsed.end(), current.begin(), current.end());
      current = std::move(parsed);

      const Pads pads = Filter(p);
      // Filters are numbered from 0 in the order they are read; error messages show the number
      // plus one.
      const int filter = filters_++;
      std::size_t next = 0;
      for (int pad = 0; pad < pads.inputs; ++pad) {
        // A pad with nothing left to feed it gets the default InOut (filter -1, no name), so it
        // counts as an unlabelled open input. Pads whose entry already names a filter are linked
        // and are not recorded.
        const InOut in = next < current.size() ? current[next++] : InOut{};
        if (in.filter < 0) openInputs_.push_back({filter, in.name});
      }
      // Entries left unconsumed mean more inputs than pads; "[a][b]hflip" fails here because hflip
      // takes one.
      if (next < current.size()) Bad("filter " + std::to_string(filter + 1) + " is given too many inputs");
      // The filter's outputs start out unlabelled; labels after the filter are given to them in
      // order.
      current.assign(pads.outputs, InOut{filter, std::nullopt});

      std::size_t used = 0;
      while (*p == '[') {
        std::string name = LinkName(p);
        if (used >= current.size()) Bad("no output to label [" + name + "]");
        InOut out = current[used++];
        // An output label that matches an input waiting under that name links the two. Otherwise
        // it becomes a named open output, inserted at the front so Extract finds the newest output
        // of a name first.
        if (!Extract(openInputs_, name)) {
          out.name = name;
          openOutputs_.insert(openOutputs_.begin(), out);
        }
        p += std::strspn(p, kSpaces);
      }
      // Labelled outputs are removed here; the unlabelled ones stay in 'current' for the next
      // filter after a ','.
      current.erase(current.begin(), current.begin() + static_cast<std::ptrdiff_t>(used));
      p += std::strspn(p, kSpaces);
      separator = *p;
      if (separator) ++p;
      // ';' ends a linear chain: its unlabelled outputs become open outputs instead of feeding the
      // next filter.
      if (separator == ';') {
        openOutputs_.insert(openOutputs_.end(), current.begin(), current.end());
        current.clear();
      }
    } while (separator == ',' || separator == ';');
    // Any other character stops the loop. p was advanced past it, so p - 1 shows the text from the
    // offending character, cut to 20 bytes.
    if (separator) Bad("cannot read it near \"" + std::string(p - 1).substr(0, 20) + "\"");
    // The last filter's unlabelled outputs are open outputs too.
    openOutputs_.insert(openOutputs_.end(), current.begin(), current.end());
  }

  std::size_t OpenOutputs() const { return openOutputs_.size(); }
  std::size_t OpenInputs() const { return openInputs_.size(); }
  // Unlabelled open inputs appear as "" and repeated labels collapse into one entry, so a
  // transition with an unlabelled input or with [a] given twice never equals {"a", "b"}.
  std::set<std::string> InputLabels() const {
    std::set<std::string> labels;
    for (const InOut& in : openInputs_) labels.insert(in.name.value_or(""));
    return labels;
  }

 private:
  static constexpr const char* kSpaces = " \n\t\r";
  // Checked in Filter before each filter is read, so the 65th filter is refused.
  static constexpr int kMaxFilters = 64;
  // Cap on the "inputs" or "outputs" option of filters whose pads come from their options; for
  // example split=20 is refused.
  static constexpr std::int64_t kMaxDynamicPads = 16;

  // A pad or label in the link bookkeeping; name is empty for unlabelled pads.
  struct InOut {
    int filter = -1;  // -1: a label not yet tied to a filter's pad
    std::optional<std::string> name;
  };
  struct Pads {
    int inputs = 0;
    int outputs = 0;
  };

  // The message quotes spec_.chain, the text as written with its {expressions}, not the expanded
  // text being read.
  [[noreturn]] void Bad(const std::string& what) const {
    Fail(index_, spec_.id, "filter graph \"" + spec_.chain + "\": " + what);
  }

  // Removes and returns the first entry carrying this name. Unnamed entries never match.
  static std::optional<InOut> Extract(std::vector<InOut>& list, const std::string& name) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->name && *it->name == name) {
        InOut found = *it;
        list.erase(it);
        return found;
      }
    }
    return std::nullopt;
  }

  // Entered with p on '['. av_get_token reads up to ']' and applies its quoting and escapes. On
  // return p is past ']'.
  std::string LinkName(const char*& p) const {
    ++p;
    AvString token(av_get_token(&p, "]"));
    if (!token) Bad("out of memory");
    if (!*token) Bad("an empty label");
    if (*p != ']') Bad("a '[' without ']'");
    ++p;
    return token.get();
  }

  // The name token stops at '=', ',', ';' or '['. The options token stops at '[', ']', ',' or ';'.
  // The allow-list is checked before the filter is looked up, so an unlisted name fails whether or
  // not the library has it.
  Pads Filter(const char*& p) {
    if (filters_ >= kMaxFilters) Bad("more than " + std::to_string(kMaxFilters) + " filters");
    AvString token(av_get_token(&p, "=,;["));
    if (!token) Bad("out of memory");
    const std::string name = token.get();
    AvString args;
    if (*p == '=') {
      ++p;
      args.reset(av_get_token(&p, "[],;"));
      if (!args) Bad("out of memory");
    }
    if (name.empty()) Bad("a filter without a name");
    const auto allowed = AllowedFilters().find(name);
    if (allowed == AllowedFilters().end()) Bad("\"" + name + "\" is not a filter the catalogue may use");
    const AVFilter* filter = avfilter_get_by_name(name.c_str());
    if (!filter) Bad("no filter \"" + name + "\"");
    AVFilterContext* context = avfilter_graph_alloc_filter(graph_.get(), filter, nullptr);
    if (!context) Bad("out of memory");
    // Options are set before the dynamic-pad check, because the "inputs" or "outputs" count comes
    // from them.
    if (args && *args) Options(context, name, allowed->second, args.get());
    // Filters that make their pads from their options (split, hstack) have
    // them only once initialised; they are on the allow-list and touch no
    // files, so they are the only ones initialised here.
    if (filter->flags & (AVFILTER_FLAG_DYNAMIC_INPUTS | AVFILTER_FLAG_DYNAMIC_OUTPUTS)) {
      for (const char* count : {"inputs", "outputs"}) {
        std::int64_t pads = 0;
        // A filter with no option of that name makes av_opt_get_int fail, and the cap is then
        // skipped for that name.
        if (av_opt_get_int(context->priv, count, 0, &pads) >= 0 && pads > kMaxDynamicPads)
          Bad("\"" + name + "\" with more than " + std::to_string(kMaxDynamicPads) + " " + count);
      }
      if (avfilter_init_dict(context, nullptr) < 0) Bad("filter \"" + name + "\" does not accept its options");
    }
    // For filters without dynamic pads, these are the counts the context holds without
    // initialisation.
    return {static_cast<int>(context->nb_inputs), static_cast<int>(context->nb_outputs)};
  }

  // The options as libavfilter hands them out: values without a key go to
  // the filter's options in their order until the first key=value.
  void Options(AVFilterContext* context, const std::string& filter, const std::set<std::string>& refused,
               const char* args) {
    // Walks the filter's own option list to find the name for each unkeyed value. Constant
    // entries, and aliases sharing the previous option's offset, are skipped by 'continue', which
    // fetches the next option. If the first two distinct options are x and y, "v1:v2:z=3" sets
    // x=v1, y=v2 and z=3. Once a key has appeared, or the list runs out, no shorthand is offered
    // and every later value needs a key.
    const AVOption* option = nullptr;
    int offset = -1;
    bool keyed = false;
    while (*args) {
      const char* shorthand = nullptr;
      if (!keyed && context->filter->priv_class) {
        option = av_opt_next(context->priv, option);
        if (option) {
          if (option->type == AV_OPT_TYPE_CONST || option->offset == offset) continue;
          offset = option->offset;
          shorthand = option->name;
        }
      }
      char* parsedKey = nullptr;
      char* parsedValue = nullptr;
      if (av_opt_get_key_value(&args, "=", ":", shorthand ? AV_OPT_FLAG_IMPLICIT_KEY : 0, &parsedKey,
                               &parsedValue) < 0)
        Bad("options of \"" + filter + "\" cannot be read");
      AvString key(parsedKey), value(parsedValue);
      // Steps over the ':' between pairs.
      if (*args) ++args;
      if (key) keyed = true;
      const std::string name = key ? key.get() : shorthand;
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The refused set is matched on the name as written, and the "file" test on its lowercase
      // form, so "PsFile" is caught by the latter.
      if (refused.count(name) || lower.find("file") != std::string::npos)
        Bad("option \"" + name + "\" of \"" + filter + "\" is not allowed");
      int rc = 0;
      // Options of the filter context itself are tried first, then the filter's private options
      // including child objects; a name found in neither fails.
      if (av_opt_find(context, name.c_str(), nullptr, 0, 0)) {
        rc = av_opt_set(context, name.c_str(), value.get(), 0);
      } else if (context->priv && av_opt_find(context->priv, name.c_str(), nullptr, 0, AV_OPT_SEARCH_CHILDREN)) {
        rc = av_opt_set(context->priv, name.c_str(), value.get(), AV_OPT_SEARCH_CHILDREN);
      } else {
        Bad("\"" + filter + "\" has no option \"" + name + "\"");
      }
      if (rc < 0) Bad("option \"" + name + "\" of \"" + filter + "\" does not take \"" + value.get() + "\"");
    }
  }

  const std::size_t index_;
  // The spec being checked, used only to build error messages.
  const DspSpec& spec_;
  // Owns every filter context allocated while reading; all of them are freed with it.
  std::unique_ptr<AVFilterGraph, GraphDeleter> graph_;
  // Pads still waiting for a producer, together with their labels.
  std::vector<InOut> openInputs_;
  // Outputs no filter consumes, labelled ones first.
  std::vector<InOut> openOutputs_;
  // Filters read so far, which is also the number of the next one.
  int filters_ = 0;
};

// Requires exactly one open output in every chain. An effect needs exactly one open input,
// labelled or not; a transition needs two open inputs, labelled [a] and [b].
void CheckGraph(std::size_t index, const DspSpec& spec, const std::string& text) {
  GraphCheck check(index, spec);
  check.Run(text);
  if (check.OpenOutputs() != 1) Fail(index, spec.id, "the chain must leave exactly one output open");
  if (spec.kind == DSP_KIND_VIDEO_EFFECT) {
    if (check.OpenInputs() != 1) Fail(index, spec.id, "an effect chain must have exactly one open input");
  } else if (check.OpenInputs() != 2 || check.InputLabels() != std::set<std::string>{"a", "b"}) {
    Fail(index, spec.id, "a transition chain must read exactly the inputs [a] and [b]");
  }
}

// A whole number in [low, high]; JSON numbers past 64 bits are not whole here.
long long IntegerField(const json& value, const char* key, long long low, long long high, std::size_t index,
                       const std::string& id, const std::string& what) {
  // Floating-point JSON values such as 10.0 are not integers here, so they fail. Unsigned values
  // are compared with 'high' before the cast, so 4294967296 fails for "capabilities" instead of
  // wrapping.
  bool ok = value.is_number_integer();
  long long v = 0;
  if (ok && value.is_number_unsigned()) {
    const std::uint64_t u = value.get<std::uint64_t>();
    ok = u <= static_cast<std::uint64_t>(high);
    v = ok ? static_cast<long long>(u) : 0;
  } else if (ok) {
    v = value.get<std::int64_t>();
  }
  if (!ok || v < low || v > high) Fail(index, id, std::string("\"") + key + "\" " + what);
  return v;
}

// Accepts integer or floating JSON numbers, converted to double; non-finite results are refused.
double NumberField(const json& entry, const char* key, std::size_t index, const std::string& id) {
  const auto it = entry.find(key);
  if (it == entry.end() || !it->is_number()) Fail(index, id, std::string("\"") + key + "\" must be a number");
  const double v = it->get<double>();
  if (!std::isfinite(v)) Fail(index, id, std::string("\"") + key + "\" must be finite");
  return v;
}

// The id is read first so that every later message names it.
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
  if (kind == entry.end()) Fail(index, spec.id, "\"kind\" must be 10 or 20");
  // "kind" is read over the full int range first, so an out-of-place whole number such as 15 is
  // reported with its value by the next check.
  spec.kind = static_cast<int>(IntegerField(*kind, "kind", INT_MIN, INT_MAX, index, spec.id, "must be 10 or 20"));
  if (spec.kind != DSP_KIND_VIDEO_EFFECT && spec.kind != DSP_KIND_TRANSITION)
    Fail(index, spec.id, "\"kind\" must be 10 (video effect) or 20 (transition), not " + std::to_string(spec.kind));

  const auto category = entry.find("category");
  if (category == entry.end()) Fail(index, spec.id, "\"category\" must be a whole number from 0");
  spec.category = static_cast<int>(
      IntegerField(*category, "category", 0, 100000, index, spec.id, "must be a whole number from 0 to 100000"));

  // Optional; when absent, is3D keeps the value DspSpec starts with, and the same holds for
  // capabilities.
  if (const auto is3D = entry.find("3d"); is3D != entry.end()) {
    if (!is3D->is_boolean()) Fail(index, spec.id, "\"3d\" must be true or false");
    spec.is3D = is3D->get<bool>();
  }
  if (const auto caps = entry.find("capabilities"); caps != entry.end())
    spec.capabilities = static_cast<std::uint32_t>(
        IntegerField(*caps, "capabilities", 0, 0xFFFFFFFFll, index, spec.id, "must be a 32-bit whole number"));

  const auto chain = entry.find("chain");
  const auto xfade = entry.find("xfade");
  // Exactly one of the two must be present; giving both fails in the same way as giving neither.
  if ((chain != entry.end()) == (xfade != entry.end())) Fail(index, spec.id, "give either \"chain\" or \"xfade\"");
  if (xfade != entry.end()) {
    if (spec.kind != DSP_KIND_TRANSITION) Fail(index, spec.id, "\"xfade\" is for transitions only");
    if (!xfade->is_string() || !IsIdentifier(xfade->get<std::string>()))
      Fail(index, spec.id, "\"xfade\" must name a transition");
    // The fixed chain reads [a] and [b], so it passes CheckGraph's transition rule.
    spec.chain = "[a][b]xfade=transition=" + xfade->get<std::string>() + ":duration=1:offset=0";
  } else {
    if (!chain->is_string() || chain->get<std::string>().empty() || chain->get<std::string>().size() > kMaxChain)
      Fail(index, spec.id, "\"chain\" must be a filter graph text of at most " + std::to_string(kMaxChain) +
                               " bytes");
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
      // These three names are bound by ExpandDspChain itself to time, width and height.
      if (param.name == "t" || param.name == "w" || param.name == "h")
        Fail(index, spec.id, "parameter name \"" + param.name + "\" is reserved");
      if (!names.insert(param.name).second) Fail(index, spec.id, "parameter \"" + param.name + "\" given twice");
      param.defaultValue = NumberField(p, "default", index, spec.id);
      // Only a parameter given both "begin" and "end" is keyed; otherwise both ends equal the
      // default.
      const bool hasBegin = p.contains("begin"), hasEnd = p.contains("end");
      if (hasBegin != hasEnd) Fail(index, spec.id, "parameter \"" + param.name + "\" needs both \"begin\" and \"end\"");
      param.keyed = hasBegin;
      param.begin = hasBegin ? NumberField(p, "begin", index, spec.id) : param.defaultValue;
      param.end = hasEnd ? NumberField(p, "end", index, spec.id) : param.defaultValue;
      spec.params.push_back(param);
    }
  }

  // Before any expression is evaluated.
  if (const auto call = UnboundedCall(spec.chain))
    Fail(index, spec.id, "the chain calls \"" + *call + "\", which may not end");
  // The chain is expanded with every default at t = 0.5 and a 120x90 frame, so expressions and the
  // resulting graph are checked on real numbers.
  std::vector<double> defaults;
  for (const DspParamSpec& p : spec.params) defaults.push_back(p.defaultValue);
  std::string text;
  try {
    text = ExpandDspChain(spec, defaults, 0.5, 120, 90);
  } catch (const DspCatalogueError& e) {
    // Expansion errors carry no entry; they are thrown again with the entry's index and id.
    Fail(index, spec.id, e.what());
  }
  CheckGraph(index, spec, text);
  return spec;
}

}  // namespace

// values[i] belongs to params[i]; missing values fall back to defaults and extra ones are ignored.
// For example "eq=saturation={s*2}" with s = 0.75 gives "eq=saturation=1.5".
std::string ExpandDspChain(const DspSpec& spec, const std::vector<double>& values, double t, int width, int height) {
  // A spec made elsewhere than the catalogue reader gets the same refusal.
  if (const auto call = UnboundedCall(spec.chain))
    throw DspCatalogueError("the chain calls \"" + *call + "\", which may not end");
  std::vector<std::string> nameStore;
  std::vector<double> valueStore;
  for (std::size_t i = 0; i < spec.params.size(); ++i) {
    nameStore.push_back(spec.params[i].name);
    valueStore.push_back(i < values.size() ? values[i] : spec.params[i].defaultValue);
  }
  nameStore.insert(nameStore.end(), {"t", "w", "h"});
  valueStore.insert(valueStore.end(), {t, double(width), double(height)});
  // Pointers are taken only after nameStore is complete, so no later push_back can move the
  // strings under them. The list ends with nullptr, as av_expr expects.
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
    // Each expression runs to the first '}' after its '{', so braces do not nest. A '}' with no
    // '{' before it is copied unchanged.
    const std::size_t close = spec.chain.find('}', open);
    if (close == std::string::npos) throw DspCatalogueError("unclosed '{' in \"" + spec.chain + "\"");
    out.append(spec.chain, pos, open - pos);
    const std::string expr = spec.chain.substr(open + 1, close - open - 1);
    double value = 0;
    const int rc = av_expr_parse_and_eval(&value, expr.c_str(), names.data(), valueStore.data(), nullptr, nullptr,
                                          nullptr, nullptr, nullptr, 0, nullptr);
    // Fails on expressions that do not parse, that use unknown names, or that give NaN or
    // infinity.
    if (rc < 0 || !std::isfinite(value)) throw DspCatalogueError("expression {" + expr + "} has no value");
    out += FormatNumber(value);
    pos = close + 1;
  }
  return out;
}

std::vector<DspSpec> ParseDspCatalogue(std::string_view text) {
  // The reader's own faults (a number past its type's range as well as bad
  // syntax) are told with the entry they are in.
  bool inList = false;
  std::size_t entries = 0;
  std::string entryId;
  std::string entryKey;
  // The parse callback counts elements of the top-level "dsps" array: the root's keys are at depth
  // 1, entries start at depth 2, and entry keys sit at depth 3. Scalar elements are counted too,
  // so the count matches the index ParseEntry later uses. It always returns true, so nothing is
  // dropped.
  const auto track = [&](int depth, json::parse_event_t event, json& parsed) {
    using E = json::parse_event_t;
    if (depth == 1 && event == E::key) inList = parsed == "dsps";
    if (inList && depth == 2 && (event == E::object_start || event == E::array_start || event == E::value)) {
      ++entries;
      entryId.clear();
    }
    if (inList && depth == 3 && event == E::key) entryKey = parsed.get<std::string>();
    if (inList && depth == 3 && event == E::value && entryKey == "id" && parsed.is_string())
      entryId = parsed.get<std::string>();
    return true;
  };
  json root;
  try {
    root = json::parse(text, track);
  } catch (const json::exception& e) {
    std::string where = "DSP catalogue";
    // entries - 1 is the index of the element being read when parsing failed. The id is shown only
    // if its value was read before the failure.
    if (inList && entries > 0) {
      where += " entry " + std::to_string(entries - 1);
      if (!entryId.empty()) where += " (" + entryId + ")";
    }
    throw DspCatalogueError(where + " is not valid JSON: " + e.what());
  }
  // The root must be an object holding an array named "dsps".
  const auto list = root.is_object() ? root.find("dsps") : root.end();
  if (!root.is_object() || list == root.end() || !list->is_array())
    throw DspCatalogueError("DSP catalogue has no \"dsps\" list");
  std::vector<DspSpec> specs;
  std::set<std::string> ids;
  // Entries are checked in order, and the first failure throws, so no partial list is returned.
  // Duplicate ids are caught only after both entries pass ParseEntry.
  for (std::size_t i = 0; i < list->size(); ++i) {
    DspSpec spec = ParseEntry((*list)[i], i);
    if (!ids.insert(spec.id).second) Fail(i, spec.id, "the id is given twice");
    specs.push_back(std::move(spec));
  }
  return specs;
}

std::vector<DspSpec> LoadDspCatalogue(const std::filesystem::path& file) {
  // Opened in binary mode so the bytes reach the parser unchanged.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DspCatalogueError("cannot read the DSP catalogue " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return ParseDspCatalogue(text.str());
  } catch (const DspCatalogueError& e) {
    // Every catalogue error is thrown again with the file's path in front.
    throw DspCatalogueError(file.string() + ": " + e.what());
  }
}

}  // namespace host_sdk
