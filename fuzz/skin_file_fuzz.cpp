// Skin files: a skin parses the same from disk and from memory, or fails on
// both with the same reason; every rectangle of a skin that parses can be
// placed in containers of any size and scale.
#include <climits>
#include <functional>
#include <tuple>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_target.h"
#include "host_sdk/core/files.h"
#include "host_sdk/ui/skin_file.h"

namespace {

using namespace host_sdk::skin;

// Appends the four edges in left, top, right, bottom order as "base:offset ", with the base enum
// cast to int so its numeric value is what gets compared.
void Add(std::string& out, const RectRule& r) {
  for (const Edge* e : {&r.left, &r.top, &r.right, &r.bottom})
    out += std::to_string(static_cast<int>(e->base)) + ":" + std::to_string(e->offset) + " ";
}

// The skin as text, each rectangle placed in a few containers.
std::string Describe(const SkinFile& skin) {
  std::string out = WideToUtf8(skin.name) + " " + std::to_string(skin.width) + "x" + std::to_string(skin.height) + "\n";
  auto place = [&](const RectRule& r) {
    Add(out, r);
    // Every rule is resolved against four containers: the skin's own size at scale 1, a zero size,
    // INT_MAX on both sides, and a negative width with scales of 1e9 and -1e9.
    for (const auto& [w, h, sx, sy] : {std::tuple{skin.width, skin.height, 1.0, 1.0}, std::tuple{0, 0, 0.5, 2.0},
                                       std::tuple{INT_MAX, INT_MAX, 3.0, 3.0}, std::tuple{-7, 100000, 1e9, -1e9}}) {
      const CRect placed = r.Resolve(w, h, sx, sy);
      out += std::to_string(placed.left) + "," + std::to_string(placed.top) + "," + std::to_string(placed.right) +
             "," + std::to_string(placed.bottom) + " ";
    }
    out += "\n";
  };
  for (const View& v : skin.views) {
    out += "view " + WideToUtf8(v.name) + " " + std::to_string(v.state) + " " + WideToUtf8(v.image) + " " +
           WideToUtf8(v.paint) + " " + std::to_string(v.hasColor) + std::to_string(v.color) + " ";
    place(v.place);
    for (const Item& i : v.items) {
      out += "item " + std::to_string(static_cast<int>(i.kind)) + " " + WideToUtf8(i.name) + " " +
             std::to_string(i.ctrlId) + " " + WideToUtf8(i.type) + " " + WideToUtf8(i.text) + " " +
             std::to_string(i.visible) + " " + std::to_string(i.subview) + " " + WideToUtf8(i.paint) + " " +
             std::to_string(i.images.size()) + " " + std::to_string(i.attributes.size()) + " ";
      // An item without a rectangle gets no placements, so its line ends after the counts.
      if (i.hasRect) place(i.rect);
      out += "\n";
    }
  }
  return out;
}

// A SkinError becomes "error " plus its message, so two failed parses match only when their
// reasons match; other exceptions are not caught here.
std::string Parse(const std::function<SkinFile()>& parse) {
  try {
    return Describe(parse());
  } catch (const SkinError& e) {
    return std::string("error ") + e.what();
  }
}

}  // namespace

QV_FUZZ_TARGET(skin_file) {
  const std::filesystem::path in = qv::fuzz::ScratchFile("skin_Fuzz.xml");
  qv::fuzz::WriteBytes(in, input);
  // Both parses read the same bytes under the same name; the disk parse reads them from the file
  // written just above.
  const std::string fromMemory = Parse([&] { return ParseSkin(input, L"skin_Fuzz.xml"); });
  const std::string fromDisk = Parse([&] { return LoadSkin(FromPath(in), L"skin_Fuzz.xml"); });
  QV_FUZZ_CHECK(fromMemory == fromDisk, "disk and memory read other skins:\n" + fromMemory + "\n---\n" + fromDisk);
}
