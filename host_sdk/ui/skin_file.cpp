/*
 * Turns the bytes of a skin file into a SkinFile and places its rectangle rules. LoadSkin reads
 * the file, capped at kMaxSkinBytes, and ParseSkin hands the bytes to a Reader. Read parses the
 * XML with pugixml and walks <skin>, then each <view>, then its items; ReadItem recurses once into
 * a <subview>, and each child records that sub-view's item index. Every failed check goes through
 * Fail, which turns the node's byte offset into a line number and throws SkinError naming the
 * file, the line and the reason. At layout time RectRule::Resolve turns each edge into a
 * coordinate through Place, scaling offsets and clamping the result into int.
 */
#include "host_sdk/ui/skin_file.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <set>

#include <pugixml.hpp>

#include "host_sdk/core/files.h"

namespace host_sdk::skin {
namespace {

// The byte limit handed to ReadFileBytes: 4 << 20 is 4,194,304 bytes.
constexpr std::uintmax_t kMaxSkinBytes = 4u << 20;
// Rectangle edges are pixels; anything beyond this is a broken skin, and
// placing it could overflow.
constexpr int kMaxEdgeOffset = 1 << 20;

// Null becomes an empty text before conversion, so an absent value converts like an empty one.
std::wstring Wide(const char* utf8) { return Utf8ToWide(utf8 ? utf8 : ""); }

// Holds only a view of the bytes, so the bytes must outlive the Reader; ParseSkin keeps it for a
// single Read call.
class Reader {
 public:
  Reader(std::string_view bytes, std::wstring name) : bytes_(bytes), name_(std::move(name)) {}

  [[noreturn]] void Fail(pugi::xml_node node, const std::string& reason) const {
    std::size_t line = 1;
    const auto offset = static_cast<std::size_t>(node ? node.offset_debug() : 0);
    for (std::size_t i = 0; i < offset && i < bytes_.size(); ++i) line += bytes_[i] == '\n';
    throw SkinError(WideToUtf8(name_) + ": line " + std::to_string(line) + ": " + reason);
  }

  // An optional leading '+' is skipped, then from_chars must consume the whole rest as a decimal
  // int. "+120" gives 120; "", "+", "12px", " 5" and values beyond int all fail.
  int Number(pugi::xml_node node, std::string_view text, const char* what) const {
    int value = 0;
    const char* first = text.data();
    if (!text.empty() && text.front() == '+') ++first;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || first == text.data() + text.size())
      Fail(node, std::string("bad ") + what + " \"" + std::string(text) + "\"");
    return value;
  }

  // Only spaces are trimmed. The first character picks the base: R or B for the far edge, C for
  // the centre, '+' for a size, otherwise a plain number from the near edge. A bare "R", "B" or
  // "C" means offset 0, so "R" is exactly the far edge and "R-16" lies 16 inside it.
  Edge ParseEdge(pugi::xml_node node, std::string_view text, bool across, bool farEdge) const {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) Fail(node, "empty rectangle edge");
    Edge edge;
    const char head = text.front();
    if (head == 'R' || head == 'B') {
      // across is true for left and right, so R belongs there and B to top and bottom; "B-30" as a
      // left edge fails.
      if ((head == 'R') != across) Fail(node, std::string("edge \"") + std::string(text) + "\" on the wrong axis");
      edge.base = Edge::Base::Far;
      edge.offset = text.size() == 1 ? 0 : Number(node, text.substr(1), "rectangle edge");
    } else if (head == 'C') {
      edge.base = Edge::Base::Centre;
      edge.offset = text.size() == 1 ? 0 : Number(node, text.substr(1), "rectangle edge");
    } else if (head == '+') {
      if (!farEdge) Fail(node, "a size (\"+n\") is only for the right and bottom edges");
      edge.base = Edge::Base::Size;
      edge.offset = Number(node, text.substr(1), "rectangle size");
    } else {
      edge.offset = Number(node, text, "rectangle edge");
    }
    // The limit is 1 << 20 = 1,048,576, so scaled sums start far from int's range.
    if (edge.offset < -kMaxEdgeOffset || edge.offset > kMaxEdgeOffset)
      Fail(node, "rectangle edge \"" + std::string(text) + "\" out of range");
    return edge;
  }

  // Splits on every comma. A missing attribute gives one empty part and a trailing comma gives
  // five parts, so both fail the count of four.
  RectRule ParseRect(pugi::xml_node node, const char* attribute) const {
    const std::string text = node.attribute(attribute).as_string();
    std::vector<std::string_view> parts;
    std::string_view rest(text);
    while (true) {
      const std::size_t comma = rest.find(',');
      parts.push_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    if (parts.size() != 4) Fail(node, "a rectangle needs four edges: \"" + text + "\"");
    RectRule rule;
    // Only right and bottom are far edges, so "+n" is rejected for left and top; their Size base
    // adds to the left or top already placed.
    rule.left = ParseEdge(node, parts[0], true, false);
    rule.top = ParseEdge(node, parts[1], false, false);
    rule.right = ParseEdge(node, parts[2], true, true);
    rule.bottom = ParseEdge(node, parts[3], false, true);
    return rule;
  }

  // Exactly '#' and six hex digits, all consumed by from_chars: "#FF8000" gives 0xFF8000, split
  // into red 0xFF, green 0x80 and blue 0x00.
  COLORREF Colour(pugi::xml_node node, const char* attribute) const {
    const std::string text = node.attribute(attribute).as_string();
    unsigned value = 0;
    if (text.size() != 7 || text[0] != '#' ||
        std::from_chars(text.data() + 1, text.data() + 7, value, 16).ptr != text.data() + 7)
      Fail(node, std::string("bad colour \"") + text + "\" (use #RRGGBB)");
    return RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
  }

  // Picture names; "faces" names a set by the control's kind.
  std::vector<std::wstring> Images(pugi::xml_node node, const std::wstring& type) const {
    std::vector<std::wstring> images;
    // The kind picks the suffixes. faces="btn" on a button gives btn_normal.png, btn_hot.png,
    // btn_pressed.png, btn_disabled.png and btn_checked.png; any other kind, views included (type
    // empty), gives the base plus ".png".
    if (pugi::xml_attribute faces = node.attribute("faces")) {
      const std::wstring base = Wide(faces.value());
      std::vector<const wchar_t*> suffixes;
      if (type == L"button" || type == L"radio" || type == L"check")
        suffixes = {L"_normal", L"_hot", L"_pressed", L"_disabled", L"_checked"};
      else if (type == L"combo")
        suffixes = {L"_normal", L"_hot"};
      else if (type == L"scrollbar")
        suffixes = {L"_track", L"_thumb", L"_thumb_hot", L"_thumb_pressed"};
      else
        suffixes = {L""};
      for (const wchar_t* s : suffixes) images.push_back(base + s + L".png");
    }
    // Both attributes are ';' lists appended after the faces names; empty pieces are skipped, so
    // "a;;b" gives a and b.
    for (const char* attribute : {"image", "images"}) {
      std::wstring list = Wide(node.attribute(attribute).value());
      std::size_t start = 0;
      while (start < list.size()) {
        std::size_t end = list.find(L';', start);
        if (end == std::wstring::npos) end = list.size();
        if (end > start) images.push_back(list.substr(start, end - start));
        start = end + 1;
      }
    }
    // A separator or a leading '.' would let a name leave the images folder, so such names fail
    // the skin.
    for (const std::wstring& image : images)
      if (image.find(L'/') != std::wstring::npos || image.find(L'\\') != std::wstring::npos || image.starts_with(L"."))
        Fail(node, "picture names are plain file names: \"" + WideToUtf8(image) + "\"");
    return images;
  }

  // names is shared by the whole view, sub-view children included, so a name may appear only once
  // per view.
  void ReadItem(pugi::xml_node node, View& view, int subview, std::set<std::wstring>& names) const {
    const std::string element = node.name();
    Item item;
    item.subview = subview;
    if (element == "tag") {
      item.kind = SkinItemKind::Rect;
    } else if (element == "control") {
      item.kind = SkinItemKind::Control;
    } else if (element == "subview") {
      item.kind = SkinItemKind::Subview;
      // subview is the enclosing sub-view's index, so a value of 0 or more means this element is
      // already inside one.
      if (subview >= 0) Fail(node, "sub-views do not nest");
    } else {
      Fail(node, "unknown element <" + element + ">");
    }
    item.name = Wide(node.attribute("name").value());
    // Only controls may go unnamed; an unnamed one skips the duplicate-name check.
    if (item.name.empty() && item.kind != SkinItemKind::Control) Fail(node, "<" + element + "> needs a name");
    if (!item.name.empty() && !names.insert(item.name).second)
      Fail(node, "\"" + WideToUtf8(item.name) + "\" twice in one view");
    if (node.attribute("rect")) {
      item.hasRect = true;
      item.rect = ParseRect(node, "rect");
    }
    if (item.kind == SkinItemKind::Control) {
      // A missing id is an empty text, which Number rejects, so every control needs an id.
      item.ctrlId = static_cast<UINT>(Number(node, node.attribute("id").value(), "control id"));
      item.type = Wide(node.attribute("type").value());
      static const std::set<std::wstring> kTypes = {L"button", L"radio", L"check", L"combo", L"static",
                                                    L"edit", L"spintime", L"scrollbar", L"progress"};
      if (!kTypes.count(item.type)) Fail(node, "unknown control type \"" + WideToUtf8(item.type) + "\"");
      if (!item.hasRect) Fail(node, "a control needs a rectangle");
      // Compared only with items already read in this view; other views may reuse an id, as 101 in
      // the test skin does.
      for (const Item& other : view.items)
        if (other.kind == SkinItemKind::Control && other.ctrlId == item.ctrlId)
          Fail(node, "control " + std::to_string(item.ctrlId) + " twice in one view");
    }
    item.images = Images(node, item.type);
    item.text = Wide(node.attribute("text").value());
    // Hidden only for the exact text "0"; a missing attribute reads as "1".
    item.visible = node.attribute("visible").as_string("1") != std::string("0");
    if (node.attribute("fill")) {
      item.hasFill = true;
      item.fill = Colour(node, "fill");
    }
    if (node.attribute("frame")) {
      item.hasFrame = true;
      item.frame = Colour(node, "frame");
    }
    item.paint = Wide(node.attribute("paint").value());
    // Fill, frame and paint are drawn in the item's rectangle, so each needs one; paint also needs
    // a picture to draw.
    if ((item.hasFill || item.hasFrame || !item.paint.empty()) && !item.hasRect)
      Fail(node, "painting needs a rectangle");
    if (!item.paint.empty() && item.images.empty()) Fail(node, "paint without a picture");
    // Whatever is not listed here lands in attributes, e.g. tooltip, textcolor, hand or hint.
    static const std::set<std::string> kKnown = {"name", "id",    "type",  "rect",  "image", "images",
                                                 "faces", "text", "visible", "fill", "frame", "paint"};
    for (pugi::xml_attribute a : node.attributes())
      if (!kKnown.count(a.name())) item.attributes[Wide(a.name())] = Wide(a.value());
    // Pushed before the children are read, so size() - 1 below is this sub-view's index, which
    // each child stores as its subview.
    view.items.push_back(std::move(item));
    if (element == "subview") {
      const int index = static_cast<int>(view.items.size()) - 1;
      for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element) ReadItem(child, view, index, names);
    }
  }

  SkinFile Read() const {
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(bytes_.data(), bytes_.size(), pugi::parse_default, pugi::encoding_auto);
    // pugixml's error offset is turned into a line the same way Fail does it.
    if (!result) {
      std::size_t line = 1;
      for (std::ptrdiff_t i = 0; i < result.offset && static_cast<std::size_t>(i) < bytes_.size(); ++i)
        line += bytes_[static_cast<std::size_t>(i)] == '\n';
      throw SkinError(WideToUtf8(name_) + ": line " + std::to_string(line) + ": " + result.description());
    }
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "skin") Fail(root, "the document element is not <skin>");
    SkinFile skin;
    skin.name = name_;
    // A missing width or height defaults to "0" and then fails the check below.
    skin.width = Number(root, root.attribute("width").as_string("0"), "width");
    skin.height = Number(root, root.attribute("height").as_string("0"), "height");
    if (skin.width <= 0 || skin.height <= 0) Fail(root, "<skin> needs a width and a height");
    std::set<int> states;
    for (pugi::xml_node node : root.children()) {
      if (node.type() != pugi::node_element) continue;
      if (std::string(node.name()) != "view") Fail(node, std::string("unknown element <") + node.name() + ">");
      View view;
      view.name = Wide(node.attribute("name").value());
      if (view.name.empty()) Fail(node, "<view> needs a name");
      view.state = Number(node, node.attribute("state").as_string("0"), "state");
      // States must be unique, since a layout state picks exactly one view.
      if (!states.insert(view.state).second) Fail(node, "two views for state " + std::to_string(view.state));
      if (node.attribute("rect")) {
        view.place = ParseRect(node, "rect");
      } else {
        // Without a rule the view fills its parent.
        view.place.right.base = Edge::Base::Far;
        view.place.bottom.base = Edge::Base::Far;
      }
      if (node.attribute("color")) {
        view.hasColor = true;
        view.color = Colour(node, "color");
      }
      const std::vector<std::wstring> images = Images(node, L"");
      if (images.size() > 1) Fail(node, "a view has one background picture");
      if (!images.empty()) view.image = images.front();
      // A view's picture is tiled unless the skin says otherwise.
      view.paint = Wide(node.attribute("paint").as_string("tile"));
      // A fresh set for each view, so different views may reuse names.
      std::set<std::wstring> names;
      for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element) ReadItem(child, view, -1, names);
      skin.views.push_back(std::move(view));
    }
    if (skin.views.empty()) Fail(root, "a skin needs a view");
    return skin;
  }

 private:
  std::string_view bytes_;
  std::wstring name_;
};

// Placed in double and clamped into int: a container size or scale from the
// caller must not overflow the sum.
int ClampedInt(double v) {
  // Also catches NaN, since every comparison with NaN is false, so NaN becomes INT_MIN.
  if (!(v > INT_MIN)) return INT_MIN;
  if (v >= INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}

// Rounded to the nearest pixel: offset 16 at scale 1.5 gives 24, and -5 at 1.5 gives -8.
double Scaled(int offset, double scale) { return std::round(offset * scale); }

// Far adds the offset to the size, Centre to half the size (integer division), Size to the near
// edge already placed, and Near uses the offset alone. Width 400: "R-90" is 310 and "C-24" is 176.
int Place(const Edge& edge, int size, int nearValue, double scale) {
  switch (edge.base) {
    case Edge::Base::Far: return ClampedInt(size + Scaled(edge.offset, scale));
    case Edge::Base::Centre: return ClampedInt(size / 2 + Scaled(edge.offset, scale));
    case Edge::Base::Size: return ClampedInt(nearValue + Scaled(edge.offset, scale));
    default: return ClampedInt(Scaled(edge.offset, scale));
  }
}

}  // namespace

// Left and top come first, because a "+n" right or bottom edge adds to them: "R-90,B-34,+80,+26"
// in 400x300 gives 310, 266, 390, 292.
CRect RectRule::Resolve(int width, int height, double scaleX, double scaleY) const {
  const int l = Place(left, width, 0, scaleX);
  const int t = Place(top, height, 0, scaleY);
  return CRect(l, t, Place(right, width, l, scaleX), Place(bottom, height, t, scaleY));
}

SkinFile ParseSkin(std::string_view bytes, const std::wstring& name) {
  return Reader(bytes, name).Read();
}

SkinFile LoadSkin(const CString& path, const std::wstring& name) {
  // A failed read (no bytes) becomes a SkinError naming the path, like a parse error.
  std::optional<std::string> bytes = host_sdk::ReadFileBytes(ToPath(path), kMaxSkinBytes);
  if (!bytes) throw SkinError(WideToUtf8(name) + ": cannot read " + WideToUtf8(path.Str()));
  return ParseSkin(*bytes, name);
}

}  // namespace host_sdk::skin
