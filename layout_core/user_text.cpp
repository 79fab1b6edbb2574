/*
 * Fills a UserText's fallback wording: arguments are filled first, recursively, then substituted
 * for %1 to %9 in a single pass.
 */
#include "layout_core/user_text.h"

#include <utility>

namespace qv {

UserText UserText::Value(std::string text) { return UserText{{}, std::move(text), {}}; }

std::string UserText::Filled() const {
  // A keyless text is a plain value, and its Fallback is used as it stands.
  if (Key.empty()) return Fallback;
  std::vector<std::string> values;
  values.reserve(Args.size());
  for (const UserText& a : Args) values.push_back(a.Filled());
  return FillPlaceholders(Fallback, values);
}

std::string FillPlaceholders(const std::string& pattern, const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // A '%' followed by a digit 1-9 whose index is within values is replaced; anything else, such
    // as "%0" or "%3" with two values, is copied as it stands. For example, "%1 of %3" with {"a",
    // "b"} gives "a of %3".
    const std::size_t n = next >= '1' && next <= '9' ? static_cast<std::size_t>(next - '1') : values.size();
    if (pattern[i] == '%' && n < values.size()) {
      out += values[n];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// what() is fixed at construction from the filled wording.
UserError::UserError(UserText text) : std::runtime_error(text.Filled()), Text(std::move(text)) {}

}  // namespace qv
