#pragma once
// A skin file as read: views, their items and the rectangle rules. Parsing
// checks everything the layout relies on, so a broken skin fails when it is
// opened, with the file, line and reason.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host_sdk/ui/skin.h"
#include "host_sdk/core/types.h"

namespace host_sdk::skin {

// One edge of a rectangle rule.
struct Edge {
  enum class Base { Near, Far, Centre, Size };
  Base base = Base::Near;
  int offset = 0;
};

struct RectRule {
  Edge left, top, right, bottom;
  // The rectangle in a container of the size, every distance scaled.
  CRect Resolve(int width, int height, double scaleX, double scaleY) const;
};

struct Item {
  SkinItemKind kind = SkinItemKind::Rect;
  std::wstring name;
  bool hasRect = false;
  RectRule rect;
  std::vector<std::wstring> images;
  UINT ctrlId = 0;
  std::wstring type;
  std::wstring text;
  bool visible = true;
  int subview = -1;  // index of the enclosing sub-view item in the view, -1 for none
  bool hasFill = false;
  COLORREF fill = 0;
  bool hasFrame = false;
  COLORREF frame = 0;
  std::wstring paint;  // how SDPaintView draws its picture; empty: not painted
  std::map<std::wstring, std::wstring> attributes;
};

struct View {
  std::wstring name;
  int state = 0;
  RectRule place;  // in the parent rectangle
  bool hasColor = false;
  COLORREF color = 0;
  std::wstring image;
  std::wstring paint;
  std::vector<Item> items;
};

struct SkinFile {
  std::wstring name;
  int width = 0;  // the parent size the skin is laid out for until told otherwise
  int height = 0;
  std::vector<View> views;
};

// Throws SkinError naming the file, the line and the reason.
SkinFile ParseSkin(std::string_view bytes, const std::wstring& name);
// Reads and parses a skin file; throws SkinError when it is missing or bad.
SkinFile LoadSkin(const CString& path, const std::wstring& name);

}  // namespace host_sdk::skin
