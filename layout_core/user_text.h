#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

// A text for the user, told the way the editor's language files word it:
// the section that holds it and the values of its %1, %2, ... An argument
// may itself be such a text (a cause inside a message); one without a key is
// a plain value. The lower layers stay free of languages: they report this,
// and the editor words it in the user's language.
struct UserText {
  std::string Key;
  // The wording when the language files have none: the program's own text,
  // with the placeholders; a plain value's text.
  std::string Fallback;
  std::vector<UserText> Args;

  static UserText Value(std::string text);
  // The fallback wording with every argument filled in.
  std::string Filled() const;
};

// `pattern` with %1 ... %9 replaced by `values` in one pass, so a value that
// holds a "%2" is left as it stands.
std::string FillPlaceholders(const std::string& pattern, const std::vector<std::string>& values);

// An error the user reads: what() is the filled fallback wording.
class UserError : public std::runtime_error {
 public:
  explicit UserError(UserText text);
  UserText Text;
};

}  // namespace qv
