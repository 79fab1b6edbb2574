#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "layout_core/user_text.h"

namespace qv {

// The document's JSON value: objects keep their keys in insertion order, so
// what ToJSON builds is written in exactly that order.
using JsonValue = nlohmann::ordered_json;

// Compact text: no whitespace between tokens. Inside strings only ", \, and
// the control characters are escaped (\b \t \n \f \r by name, the rest of
// U+0000-U+001F as \u00XX); every other character, non-ASCII included, is
// written unchanged. Integers are written as integers; floating numbers in
// the shortest form that reads back to the same value; a non-finite number
// (which JSON cannot carry) is written as null.
std::string WriteJson(const JsonValue& value);
void WriteJson(const JsonValue& value, std::string& out);

// Number forms of the file formats.
// A single-precision value: stored so that it prints in the shortest form
// that reads back to the same single (0.1f prints as 0.1, not 0.10000000149).
JsonValue JsonSingle(float v);
// A double-precision value: shortest form that reads back to the same double.
inline JsonValue JsonDouble(double v) { return JsonValue(v); }
// A colour as an unsigned 32-bit integer.
inline JsonValue JsonColor(std::uint32_t v) { return JsonValue(static_cast<std::uint64_t>(v)); }

// Reading helpers. Each returns false and leaves `out` alone when the key is
// absent or holds a value of another kind.
bool JsonReadInt(const JsonValue& obj, std::string_view key, std::int32_t& out);
bool JsonReadInt64(const JsonValue& obj, std::string_view key, std::int64_t& out);
// Any JSON number.
bool JsonReadDouble(const JsonValue& obj, std::string_view key, double& out);
// A single that holds null (how a number too large for a single was once
// saved) or a number beyond the single's range is refused: it throws
// UserError with JsonNoNumberText or JsonSingleRangeText.
bool JsonReadSingle(const JsonValue& obj, std::string_view key, float& out);
// The texts of those refusals, the same from both readers of project files.
UserText JsonNoNumberText(std::string_view key);
UserText JsonSingleRangeText(std::string_view key, double value);
// A number that becomes infinite as a single.
bool JsonBeyondSingle(double value);
bool JsonReadBool(const JsonValue& obj, std::string_view key, bool& out);
bool JsonReadString(const JsonValue& obj, std::string_view key, std::string& out);
// Colours are read as 64-bit integers of which the low 32 bits are kept.
bool JsonReadColor(const JsonValue& obj, std::string_view key, std::uint32_t& out);

// The value under `key` when `obj` is an object holding it, else null.
const JsonValue* JsonFind(const JsonValue& obj, std::string_view key);

}  // namespace qv
