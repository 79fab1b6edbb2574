#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A caseless PCRE2 pattern over bytes (\d and \s are ASCII only). Every match
// runs under a match limit: a subject that would need more backtracking than
// that counts as no match, so hostile input cannot hang the caller.
class DXFRegex {
 public:
  static constexpr std::uint32_t kMatchLimit = 200'000;

  explicit DXFRegex(std::string_view pattern);
  ~DXFRegex();
  DXFRegex(const DXFRegex&) = delete;
  DXFRegex& operator=(const DXFRegex&) = delete;

  // The capture groups (group 0 first) of the first match, or nothing.
  std::optional<std::vector<std::string>> Match(std::string_view subject) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace qv
