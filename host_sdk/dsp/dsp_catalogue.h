#pragma once
// The engine's catalogue of DSPs, read from a JSON file of ours:
//
//   { "dsps": [ { "id": "QV_VE_Hue", "name": "Hue shift", "kind": 10,
//                 "category": 0, "3d": false, "capabilities": 0,
//                 "chain": "hue=h={angle}",
//                 "params": [ { "name": "angle", "default": 90,
//                               "begin": 0, "end": 360 } ] },
//               { "id": "QV_TR_WipeLeft", "name": "Wipe left", "kind": 20,
//                 "category": 51, "xfade": "wipeleft" } ] }
//
// "chain" is a filter graph. An effect's chain has one open input and one open
// output; a transition's chain reads the labels [a] (first clip) and [b]
// (second clip), and "xfade" is short for "[a][b]xfade=transition=<name>:
// duration=1:offset=0". Text in braces is an expression over the parameters,
// t (progress 0..1), w and h (picture size), replaced by its value before the
// graph is built. A parameter with "begin" and "end" is keyed; both or neither.
// Expressions, in braces or in a filter's options, may call only functions
// that end in bounded time.

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host_sdk {

class DspCatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DspParamSpec {
  std::string name;
  double defaultValue = 0;
  double begin = 0;
  double end = 0;
  bool keyed = false;
};

struct DspSpec {
  std::string id;
  std::wstring name;
  int kind = 0;
  int category = 0;
  bool is3D = false;
  std::uint32_t capabilities = 0;
  std::string chain;
  std::vector<DspParamSpec> params;
};

// Every entry checked (fields and their ranges, unique ids, expressions, the
// graph's filters, options and open links) without building a graph: only
// filters of an allow-list, none given an option that names a file, and no
// expression that may loop. The graph is built when a DSP opens. The first
// bad entry throws DspCatalogueError naming it.
std::vector<DspSpec> ParseDspCatalogue(std::string_view json);
std::vector<DspSpec> LoadDspCatalogue(const std::filesystem::path& file);

// The chain with every braced expression replaced by its value; throws
// DspCatalogueError for an expression that does not evaluate to a number.
std::string ExpandDspChain(const DspSpec& spec, const std::vector<double>& values, double t, int width, int height);

}  // namespace host_sdk
