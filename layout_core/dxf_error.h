#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// A drawing that cannot be imported: the file cannot be read, is no DXF, or
// would make a layout too large. The message is meant for the user.
class DXFError : public std::runtime_error {
 public:
  explicit DXFError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qv
