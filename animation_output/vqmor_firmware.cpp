/*
 * Supplies the per-firmware header values, either built in by Defaults or read from a JSON file by
 * LoadVqmorFirmware, and computes the header check byte from them. Loading validates each field in
 * turn, first signature, then byte_map, then check. It throws a UserError naming the file and the
 * first fault found, so no partly read value is returned.
 */
#include "animation_output/vqmor_firmware.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "layout_core/user_text.h"

namespace qv {

VqmorFirmware VqmorFirmware::Defaults() {
  VqmorFirmware f;
  f.signature = {'V', 'Q', 'M', 'R'};
  // Identity map: each byte maps to itself.
  for (int i = 0; i < 256; ++i) f.byte_map[i] = static_cast<std::uint8_t>(i);
  return f;
}

std::uint8_t VqmorFirmware::CheckByte(const std::uint8_t* header) const {
  std::uint8_t acc = 0;
  // Covers check_first through check_last inclusive, and the caller must pass at least check_last
  // + 1 bytes. Example: bytes 200 and 100 in the range with the rest 0 give 44 as a sum (300 mod
  // 256) and 172 as an xor.
  for (int i = check_first; i <= check_last; ++i) {
    if (check_kind == CheckKind::Sum)
      acc = static_cast<std::uint8_t>(acc + header[i]);
    else
      acc = static_cast<std::uint8_t>(acc ^ header[i]);
  }
  return acc;
}

namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, UserText what) {
  // Every fault becomes the second argument of one message that names the file.
  throw UserError({"msg_fw_file", "VQ-MOR firmware file %1: %2", {UserText::Value(file.string()), std::move(what)}});
}

UserText Fault(const char* key, const char* text, std::vector<UserText> args = {}) {
  return {key, text, std::move(args)};
}

int ByteAt(const std::filesystem::path& file, const nlohmann::json& v, const char* key) {
  // Floats, strings and values outside 0..255 all get this one message naming the field.
  const UserText bad = Fault("msg_fw_bytes", "\"%1\" must hold integers 0..255", {UserText::Value(key)});
  if (!v.is_number_integer()) Fail(file, bad);
  const auto n = v.get<std::int64_t>();
  if (n < 0 || n > 255) Fail(file, bad);
  return static_cast<int>(n);
}

}  // namespace

VqmorFirmware LoadVqmorFirmware(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, Fault("msg_fw_cannot_open", "cannot be opened"));
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(in);
  } catch (const nlohmann::json::parse_error& e) {
    // Only parse errors become this message; other exceptions pass through unchanged.
    Fail(file, Fault("msg_fw_not_json", "is not valid JSON (%1)", {UserText::Value(e.what())}));
  }
  if (!doc.is_object()) Fail(file, Fault("msg_fw_not_object", "must hold a JSON object"));

  // Starts from the struct's defaults, not from Defaults(): every field is overwritten below, or
  // the load throws.
  VqmorFirmware f;
  const auto sig = doc.find("signature");
  if (sig == doc.end() || !sig->is_array() || sig->size() != 4)
    Fail(file, Fault("msg_fw_signature", "\"signature\" must be an array of 4 bytes"));
  for (std::size_t i = 0; i < 4; ++i)
    f.signature[i] = static_cast<std::uint8_t>(ByteAt(file, (*sig)[i], "signature"));

  const auto map = doc.find("byte_map");
  if (map == doc.end() || !map->is_array() || map->size() != 256)
    Fail(file, Fault("msg_fw_byte_map", "\"byte_map\" must be an array of 256 bytes"));
  std::array<bool, 256> seen{};
  for (std::size_t i = 0; i < 256; ++i) {
    const int v = ByteAt(file, (*map)[i], "byte_map");
    // 256 entries in 0..255 with no repeat hold each value exactly once, so the map is a
    // permutation. For example, 0 at both index 0 and index 1 fails at index 1 with "0 repeats".
    if (seen[v])
      Fail(file, Fault("msg_fw_permutation", "\"byte_map\" must be a permutation of 0..255 (%1 repeats)",
                       {UserText::Value(std::to_string(v))}));
    seen[v] = true;
    f.byte_map[i] = static_cast<std::uint8_t>(v);
  }

  const auto check = doc.find("check");
  if (check == doc.end() || !check->is_object()) Fail(file, Fault("msg_fw_check", "\"check\" must be an object"));
  const std::string kind = check->value("kind", std::string());
  // A missing kind falls to the failure branch too.
  if (kind == "sum")
    f.check_kind = VqmorFirmware::CheckKind::Sum;
  else if (kind == "xor")
    f.check_kind = VqmorFirmware::CheckKind::Xor;
  else
    Fail(file, Fault("msg_fw_check_kind", "\"check\".\"kind\" must be \"sum\" or \"xor\""));
  const auto first = check->find("first");
  const auto last = check->find("last");
  if (first == check->end() || last == check->end() || !first->is_number_integer() ||
      !last->is_number_integer())
    Fail(file, Fault("msg_fw_check_bounds", "\"check\" needs integer \"first\" and \"last\""));
  f.check_first = first->get<int>();
  f.check_last = last->get<int>();
  // For example, first 300 and last 300 cover one byte, while first 112 and last 111 fail.
  if (f.check_first < 112 || f.check_last > 510 || f.check_first > f.check_last)
    Fail(file, Fault("msg_fw_check_range", "\"check\" range must lie within header bytes 112..510"));
  return f;
}

}  // namespace qv
