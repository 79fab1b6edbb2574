#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace qv {

// Text with the blanks and control characters at both ends removed.
std::string TrimText(std::string_view s);
// A decimal integer with optional leading blanks and sign, in 32 bits.
std::optional<std::int32_t> TryStrToInt(std::string_view s);
// As TryStrToInt; throws std::runtime_error "'s' is not a valid integer value".
std::int32_t StrToInt(std::string_view s);

// The controller models and LED driver chips of "system/Con_icType.dll", an
// XML document with the sections DEV (models), IC_Company (chip makers), IC
// (chips), ff_chip (chip entries per model) and Port.
class TControllerCatalogue {
 public:
  struct Maker {
    std::string name;
    std::int32_t id = 0;
    std::vector<std::string> chips;
  };
  struct Device {
    std::int32_t device_id = -1;
    std::int32_t portn = 0;
    std::int32_t portmax = 0;
    std::string t_name;
  };
  struct Chip {
    std::int32_t controllerID = 0;
    std::int32_t cchip = 0;
    std::int32_t pinlvclassnum = 0;
  };

  // False with a reason when the file cannot be read or parsed.
  bool Load(const std::filesystem::path& file, std::string& error);
  bool LoadText(std::string_view xml, std::string& error);

  // The trimmed text of each DEV entry's first child element, in order.
  std::vector<std::string> ModelNames() const;

  // Makers (IC_Company_S entries with a company_id and a name) with their
  // chips (IC_S entries). Missing sections and chips whose maker is unknown
  // add their message to `messages`; a missing section ends the build there.
  std::vector<Maker> BuildChipTree(std::vector<std::string>& messages) const;

  // The first DEV entry whose trimmed "dev_name" equals `name`. Its device_id
  // is -1 when the attribute is not a number. Throws on a "portn" or
  // "portmax" that is not an integer.
  std::optional<Device> FindDevice(const std::string& name) const;

  // The first ff_chip entry of the device whose trimmed "ic_name" is `chip`.
  // Throws on a number field that is not an integer.
  std::optional<Chip> FindChip(std::int32_t deviceId, const std::string& chip) const;

  pugi::xml_node xml_root_node;
  pugi::xml_node xml_cur_node;  // the DEV section
  pugi::xml_node port_node;     // located, not used
  std::vector<pugi::xml_node> DEV_list;
  std::vector<pugi::xml_node> IC_Company_list;
  std::vector<pugi::xml_node> IC_list;
  std::vector<pugi::xml_node> ff_chip_list;

 private:
  // Indexes what was parsed, or an empty catalogue with the parser's error.
  bool Accept(const pugi::xml_parse_result& r, std::string& error);
  void Index();

  pugi::xml_document FDoc;
};

}  // namespace qv
