/*
 * Turns an ordered nlohmann JSON value into compact text and reads typed fields back out of JSON
 * objects. WriteJson recurses through the value, switching on its type, and appends strings
 * through WriteString and numbers through WriteNumber or WriteFloat, all to one output string.
 * Each reader looks its key up with JsonFind and returns false when the key is absent or of
 * another kind. JsonReadInt and JsonReadColor build on JsonReadInt64, and JsonReadSingle builds on
 * JsonReadDouble. JsonReadSingle throws UserError instead of returning false, for null or
 * out-of-range values.
 */
#include "layout_core/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace qv {
namespace {

// Works byte by byte, so multi-byte UTF-8 sequences pass through unchanged; only the quote, the
// backslash and bytes below 0x20 are escaped.
void WriteString(const std::string& s, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char ch : s) {
    const auto u = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (u < 0x20) {
          out += "\\u00";
          out.push_back(kHex[u >> 4]);
          out.push_back(kHex[u & 0xF]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

// Without a format argument, to_chars writes integers in plain decimal and doubles in the shortest
// form that reads back to the same value. The 40-byte buffer is well above the 20 digits of the
// largest 64-bit integer.
template <typename T>
void WriteNumber(T v, std::string& out) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void WriteFloat(double v, std::string& out) {
  // JSON has no NaN or infinity, so these become null.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  WriteNumber(v, out);
}

}  // namespace

void WriteJson(const JsonValue& v, std::string& out) {
  switch (v.type()) {
    // Discarded values (and binary values below) have no JSON text and are written as null.
    case JsonValue::value_t::null:
    case JsonValue::value_t::discarded:
      out += "null";
      break;
    case JsonValue::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      break;
    case JsonValue::value_t::number_integer:
      WriteNumber(v.get<std::int64_t>(), out);
      break;
    case JsonValue::value_t::number_unsigned:
      WriteNumber(v.get<std::uint64_t>(), out);
      break;
    case JsonValue::value_t::number_float:
      WriteFloat(v.get<double>(), out);
      break;
    case JsonValue::value_t::string:
      WriteString(v.get_ref<const std::string&>(), out);
      break;
    case JsonValue::value_t::binary:
      out += "null";
      break;
    case JsonValue::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : v) {
        if (!first) out.push_back(',');
        first = false;
        WriteJson(e, out);
      }
      out.push_back(']');
      break;
    }
    case JsonValue::value_t::object: {
      out.push_back('{');
      bool first = true;
      // items() of an ordered_json yields keys in insertion order; keys are escaped like any
      // string.
      for (const auto& [key, e] : v.items()) {
        if (!first) out.push_back(',');
        first = false;
        WriteString(key, out);
        out.push_back(':');
        WriteJson(e, out);
      }
      out.push_back('}');
      break;
    }
  }
}

std::string WriteJson(const JsonValue& value) {
  std::string out;
  WriteJson(value, out);
  return out;
}

// to_chars on a float gives the shortest decimal for the single, e.g. "0.1" for 0.1f; parsing that
// text as a double gives 0.1, which WriteJson prints as 0.1. Widening 0.1f directly would print
// 0.10000000149011612. Non-finite values skip the round trip and are written as null.
JsonValue JsonSingle(float v) {
  if (!std::isfinite(v)) return JsonValue(static_cast<double>(v));
  // The shortest decimal of the single, held as the double nearest to it.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return JsonValue(d);
}

const JsonValue* JsonFind(const JsonValue& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

bool JsonReadInt64(const JsonValue& obj, std::string_view key, std::int64_t& out) {
  const JsonValue* v = JsonFind(obj, key);
  if (v == nullptr) return false;
  // An unsigned value above INT64_MAX wraps in this cast: 18446744073709551615 gives -1.
  // JsonReadColor masks it back to 0xFFFFFFFF.
  if (v->is_number_unsigned()) {
    out = static_cast<std::int64_t>(v->get<std::uint64_t>());
    return true;
  }
  if (v->is_number_integer()) {
    out = v->get<std::int64_t>();
    return true;
  }
  return false;
}

bool JsonReadInt(const JsonValue& obj, std::string_view key, std::int32_t& out) {
  std::int64_t v = 0;
  if (!JsonReadInt64(obj, key, v)) return false;
  // Checked in 64 bits, so 3000000000 is refused and out is left as it was.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool JsonReadDouble(const JsonValue& obj, std::string_view key, double& out) {
  const JsonValue* v = JsonFind(obj, key);
  // is_number covers integer, unsigned and float values, so a stored 5 reads as 5.0.
  if (v == nullptr || !v->is_number()) return false;
  out = v->get<double>();
  return true;
}

UserText JsonNoNumberText(std::string_view key) {
  return {"msg_read_no_number", "\"%1\" is no number", {UserText::Value(std::string(key))}};
}

UserText JsonSingleRangeText(std::string_view key, double value) {
  char buf[40];
  // %g keeps six significant digits, e.g. "1e+39".
  std::snprintf(buf, sizeof buf, "%g", value);
  return {"msg_read_single_range",
          "\"%1\" is %2, too large for a single-precision number",
          {UserText::Value(std::string(key)), UserText::Value(buf)}};
}

// 1e39, above the largest single (about 3.4e38), becomes infinity when cast to float and is
// refused.
bool JsonBeyondSingle(double value) { return std::isinf(static_cast<float>(value)); }

bool JsonReadSingle(const JsonValue& obj, std::string_view key, float& out) {
  const JsonValue* v = JsonFind(obj, key);
  // Null must be caught here: JsonReadDouble returns false for it, which the caller could not tell
  // from an absent key.
  if (v != nullptr && v->is_null()) throw UserError(JsonNoNumberText(key));
  double d = 0;
  if (!JsonReadDouble(obj, key, d)) return false;
  if (JsonBeyondSingle(d)) throw UserError(JsonSingleRangeText(key, d));
  out = static_cast<float>(d);
  return true;
}

bool JsonReadBool(const JsonValue& obj, std::string_view key, bool& out) {
  const JsonValue* v = JsonFind(obj, key);
  if (v == nullptr || !v->is_boolean()) return false;
  out = v->get<bool>();
  return true;
}

bool JsonReadString(const JsonValue& obj, std::string_view key, std::string& out) {
  const JsonValue* v = JsonFind(obj, key);
  if (v == nullptr || !v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

bool JsonReadColor(const JsonValue& obj, std::string_view key, std::uint32_t& out) {
  std::int64_t v = 0;
  if (!JsonReadInt64(obj, key, v)) return false;
  // Keeps the low 32 bits: 0x1FF0000FF gives 0xFF0000FF. A floating colour fails in JsonReadInt64.
  out = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu);
  return true;
}

}  // namespace qv
