/*
 * Gives control tests a parent window that turns what child controls send it into short text lines
 * in log_, which a test reads with Log or empties with Take. WindowProc sends each WM_NOTIFY that
 * has a header to OnNotifyRecord, and writes its own lines for WM_COMMAND and the private list,
 * edit, scroll bar and static messages. On both paths the line is written first, and only then is
 * a test-supplied answer looked up by notification code or by message. Owner-data list requests
 * are filled from itemText and itemData. The free functions below send mouse, key and character
 * messages straight to a control with SendMessage.
 */
#pragma once
// A parent window for control tests: writes every notification, command and
// private control message it gets as a short line ("chg 2 ->SF", "click 2",
// "cmd 7 1025"), answers the list's questions, and drives controls with mouse
// and key messages in client coordinates.

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host_sdk/ui/controls_common.h"
#include "host_sdk/ui/controls_input.h"
#include "host_sdk/ui/listview.h"

// Readable failures for wide strings of the host.
template <class Ch>
void PrintTo(const CStringT<Ch>& s, std::ostream* os) {
  // The wide branch converts through WideToUtf8; any other character type is printed as it is.
  // Both are wrapped in double quotes.
  if constexpr (std::is_same_v<Ch, wchar_t>)
    *os << '"' << WideToUtf8(s.View()) << '"';
  else
    *os << '"' << s.Str() << '"';
}

namespace host_sdk_test {

// Letters come in a fixed order, S, F, D, for selected, focused and drop-highlighted;
// LVIS_SELECTED | LVIS_FOCUSED gives "SF", and a state with none of the three gives "-".
inline std::string StateLetters(UINT state) {
  std::string s;
  if (state & LVIS_SELECTED) s += 'S';
  if (state & LVIS_FOCUSED) s += 'F';
  if (state & LVIS_DROPHILITED) s += 'D';
  return s.empty() ? "-" : s;
}

class ControlParent : public CWnd {
 public:
  // Destroying the window here, in the derived destructor, happens before the log and the answer
  // maps are torn down.
  ~ControlParent() override { DestroyWindow(); }

  // Creates a visible top-level window with no parent and id 0, 800 by 600 by default. It is
  // registered with host_sdk only when creation succeeds; on failure it returns FALSE and nothing
  // is registered.
  BOOL CreateTop(const RECT& rect = CRect(0, 0, 800, 600)) {
    if (!Create(L"", L"parent", WS_VISIBLE, rect, nullptr, 0)) return FALSE;
    host_sdk::RegisterTopWindow(this);
    return TRUE;
  }

  // Lines for hot tracking, hover and the list's text requests are left out
  // unless asked for.
  bool logHot = false;
  bool logDispInfo = false;
  // Owner-data answers: the text and the data value of an item.
  std::function<CString(int item, int subItem)> itemText = [](int item, int subItem) {
    CString s;
    s.Format(L"item %d.%d", item, subItem);
    return s;
  };
  // The default data value is 1000 plus the item index, so item 3 answers 1003.
  std::function<LPARAM(int item)> itemData = [](int item) { return static_cast<LPARAM>(1000 + item); };
  // Answers by notification code (after the line is written).
  std::map<UINT, std::function<LRESULT(NMHDR*)>> answer;
  // Looked up for every message that reaches WindowProc, except a WM_NOTIFY with a header, whether
  // or not a line was written. A hit replaces the base-class handling.
  std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> answerMessage;

  // Returns the lines so far and leaves the log empty, so each check sees only what happened since
  // the last Take.
  std::vector<std::string> Take() { return std::exchange(log_, {}); }
  const std::vector<std::string>& Log() const { return log_; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Notifications with a header never reach answerMessage or CWnd::WindowProc; OnNotifyRecord's
    // result, 0 unless answered, is the reply. A WM_NOTIFY with lParam 0 falls through as an
    // ordinary message.
    if (message == WM_NOTIFY && lParam) return OnNotifyRecord(reinterpret_cast<NMHDR*>(lParam));
    std::string line;
    switch (message) {
      case WM_COMMAND:
        // The control id comes from the low word and the code from the high word: id 7 with code
        // 1025 gives "cmd 7 1025".
        line = "cmd " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam));
        break;
      case WM_LIST_SCROLLCHANGED:
        line = "scroll";
        break;
      case WM_LIST_MOUSELEAVE:
        line = "leave";
        break;
      case WM_LIST_ITEMPRESSED:
        line = "pressed " + std::to_string(static_cast<int>(lParam));
        break;
      case WM_LIST_ITEMACTIVATE:
        line = "activate " + std::to_string(static_cast<int>(lParam));
        break;
      case WM_EDIT_KEY:
        line = "editkey " + std::to_string(wParam) + " " + std::to_string(lParam);
        break;
      case WM_SCROLLBAR_MOVED:
        line = "scrollbar " + std::to_string(wParam);
        break;
      case WM_STATIC_CLICKED:
        line = "static " + std::to_string(wParam);
        break;
      default:
        break;
    }
    // Messages without a case leave the line empty and write nothing.
    if (!line.empty()) log_.push_back(line);
    // The line is already written, so anything the answer sends on lands after it in the log.
    if (auto it = answerMessage.find(message); it != answerMessage.end()) return it->second(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  LRESULT OnNotifyRecord(NMHDR* header) {
    const UINT code = header->code;
    std::string line;
    // Each branch casts the header to the larger structure that belongs to its code and reads the
    // item index from there.
    if (code == LVN_ITEMCHANGED) {
      const auto* n = reinterpret_cast<NMLISTVIEW*>(header);
      line = "chg " + std::to_string(n->iItem) + " " + StateLetters(n->uOldState) + ">" + StateLetters(n->uNewState);
    } else if (code == NM_CLICK || code == NM_RCLICK || code == NM_DBLCLK) {
      const auto* n = reinterpret_cast<NMITEMACTIVATE*>(header);
      line = std::string(code == NM_CLICK ? "click " : code == NM_RCLICK ? "rclick " : "dblclk ") +
             std::to_string(n->iItem);
    } else if (code == LVN_BEGINDRAG || code == LVN_BEGINRDRAG) {
      line = "drag " + std::to_string(reinterpret_cast<NMLISTVIEW*>(header)->iItem);
    } else if (code == LVN_HOTTRACK) {
      // Hot tracking and hover write no line unless logHot is set, but an answer for the code
      // still runs.
      if (logHot) line = "hot " + std::to_string(reinterpret_cast<NMLISTVIEW*>(header)->iItem);
    } else if (code == NM_HOVER) {
      if (logHot) line = "hover";
    } else if (code == LVN_COLUMNCLICK) {
      line = "column " + std::to_string(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
    } else if (code == LVN_KEYDOWN || code == LVN_LIST_KEYUP) {
      line = std::string(code == LVN_KEYDOWN ? "keydown " : "keyup ") +
             std::to_string(reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey);
    } else if (code == LVN_BEGINLABELEDITW) {
      const auto* n = reinterpret_cast<NMLVDISPINFOW*>(header);
      // A null text pointer is written as empty text.
      line = "beginedit " + std::to_string(n->item.iItem) + " " + WideToUtf8(n->item.pszText ? n->item.pszText : L"");
    } else if (code == LVN_ENDLABELEDITW) {
      const auto* n = reinterpret_cast<NMLVDISPINFOW*>(header);
      // A null text pointer is written as "(null)", which keeps it apart from an empty string.
      line = "endedit " + std::to_string(n->item.iItem) + " " +
             (n->item.pszText ? WideToUtf8(n->item.pszText) : std::string("(null)"));
    } else if (code == LVN_GETDISPINFOW) {
      auto* n = reinterpret_cast<NMLVDISPINFOW*>(header);
      if (logDispInfo) line = "dispinfo " + std::to_string(n->item.iItem);
      // Text is filled only when it is asked for and there is a buffer with room. The copy is cut
      // to cchTextMax - 1 characters plus the terminator: with cchTextMax 5 and the default "item
      // 3.0", len is 4 and the buffer gets "item".
      if ((n->item.mask & LVIF_TEXT) && n->item.pszText && n->item.cchTextMax > 0) {
        const CString text = itemText(n->item.iItem, n->item.iSubItem);
        const int len = std::min(text.GetLength(), n->item.cchTextMax - 1);
        std::copy_n(text.GetString(), len, n->item.pszText);
        n->item.pszText[len] = 0;
      }
      // The data value is filled whenever LVIF_PARAM is in the mask, whatever happened to the
      // text.
      if (n->item.mask & LVIF_PARAM) n->item.lParam = itemData(n->item.iItem);
    } else if (code == LVN_GETINFOTIPW) {
      line = "infotip " + std::to_string(reinterpret_cast<NMLVGETINFOTIPW*>(header)->iItem);
    } else if (code == LVN_LIST_DRAGSWITCH) {
      const auto* n = reinterpret_cast<NMLISTVIEW*>(header);
      // lParam is written before the arrow and iItem after it.
      line = "switch " + std::to_string(n->lParam) + ">" + std::to_string(n->iItem);
    } else if (code == HDN_BEGINTRACKW || code == HDN_ENDTRACKW || code == HDN_DIVIDERDBLCLICKW) {
      line = std::string(code == HDN_BEGINTRACKW ? "begintrack " : code == HDN_ENDTRACKW ? "endtrack " : "divider ") +
             std::to_string(reinterpret_cast<NMHEADERW*>(header)->iItem);
    } else {
      // Any other code is written as a signed number, so the negative NM_ codes show as negatives.
      line = "notify " + std::to_string(static_cast<int>(code));
    }
    if (!line.empty()) log_.push_back(line);
    if (auto it = answer.find(code); it != answer.end()) return it->second(header);
    // Unanswered notifications reply 0.
    return 0;
  }

  std::vector<std::string> log_;
};

// --- driving a control with messages (client coordinates of the control)

inline LPARAM Pt(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// MK_LBUTTON is added to keys for the press but not for the release, since the button is up by
// then.
inline void Down(CWnd& w, int x, int y, WPARAM keys = 0) { w.SendMessage(WM_LBUTTONDOWN, keys | MK_LBUTTON, Pt(x, y)); }
inline void Up(CWnd& w, int x, int y, WPARAM keys = 0) { w.SendMessage(WM_LBUTTONUP, keys, Pt(x, y)); }
inline void Move(CWnd& w, int x, int y, WPARAM keys = 0) { w.SendMessage(WM_MOUSEMOVE, keys, Pt(x, y)); }
inline void Click(CWnd& w, int x, int y, WPARAM keys = 0) {
  Down(w, x, y, keys);
  Up(w, x, y, keys);
}
inline void RightClick(CWnd& w, int x, int y, WPARAM keys = 0) {
  w.SendMessage(WM_RBUTTONDOWN, keys | MK_RBUTTON, Pt(x, y));
  w.SendMessage(WM_RBUTTONUP, keys, Pt(x, y));
}
// Sends press, release, WM_LBUTTONDBLCLK, release, the order Windows uses when the second press of
// a double click arrives as WM_LBUTTONDBLCLK instead of WM_LBUTTONDOWN. No modifier keys are sent.
inline void DoubleClick(CWnd& w, int x, int y) {
  Click(w, x, y);
  w.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Pt(x, y));
  Up(w, x, y);
}
// A key with the modifier keys held down meanwhile.
inline void Key(CWnd& w, UINT vk, bool shift = false, bool ctrl = false) {
  // Both modifiers are set before the key and both cleared after it, so no call leaves shift or
  // ctrl held, whatever the earlier state.
  host_sdk::SetKeyDown(static_cast<int>(VK_SHIFT), shift);
  host_sdk::SetKeyDown(static_cast<int>(VK_CONTROL), ctrl);
  // lParam 1 is a repeat count of one with every other key flag clear.
  w.SendMessage(WM_KEYDOWN, vk, 1);
  w.SendMessage(WM_KEYUP, vk, 1);
  host_sdk::SetKeyDown(static_cast<int>(VK_SHIFT), false);
  host_sdk::SetKeyDown(static_cast<int>(VK_CONTROL), false);
}
inline void Type(CWnd& w, const std::wstring& text) {
  // Sends one WM_CHAR per UTF-16 unit with repeat count 1 and no key down or up messages. A
  // character outside the basic plane goes as two surrogate units.
  for (wchar_t c : text) w.SendMessage(WM_CHAR, static_cast<WPARAM>(c), 1);
}

}  // namespace host_sdk_test
