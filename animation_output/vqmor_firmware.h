#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace qv {

// The values that belong to the VQ-MOR controllers' firmware: the header
// signature, the data byte permutation and the header check byte's rule.
struct VqmorFirmware {
  enum class CheckKind { Sum, Xor };

  std::array<std::uint8_t, 4> signature{};
  std::array<std::uint8_t, 256> byte_map{};
  CheckKind check_kind = CheckKind::Sum;
  // Header bytes the check byte covers; they must stay clear of the fields
  // (bytes 0..111) and of the check byte itself (511).
  int check_first = 112;
  int check_last = 510;

  // Identity map, signature "VQMR", sum modulo 256 of bytes 112..510.
  static VqmorFirmware Defaults();

  // Check byte of a 512-byte header.
  std::uint8_t CheckByte(const std::uint8_t* header) const;
};

inline constexpr const char* kVqmorFirmwareFile = "vqmor_firmware.json";

// Reads the firmware file; throws std::runtime_error with a message naming
// the file and the fault when it is missing or does not hold valid values.
VqmorFirmware LoadVqmorFirmware(const std::filesystem::path& file);

}  // namespace qv
