#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// A drawing that cannot be imported: the file cannot be read, is no DXF, or
// would make a layout too large. The message is meant for the user.
class DXFError : public std::runtime_error {
 public:
  explicit DXFError(const std::string& message) : std::runtime_error(message) {}
  DXFError(const std::string& message, std::string key, std::vector<std::string> args)
      : std::runtime_error(message), Key(std::move(key)), Args(std::move(args)) {}
  // For the editor's language files: the text's section and its %1, %2, ...
  // in order; no key for texts that have none.
  std::string Key;
  std::vector<std::string> Args;
};

}  // namespace qv
