/*
 * Implements three layered edit controls. CEdit keeps its text as the window text plus a caret and
 * an anchor. WindowProc sends keys, characters and clicks to MoveCaret, InsertText and
 * DeleteSelectionOrChar, which rebuild the string and store it through StoreText, which sends
 * EN_CHANGE. CGEdit reports each WM_KEYDOWN to its notify target before CEdit handles it.
 * CGSpinTimeEdit keeps frames_ as its value: Show writes it as text, and Commit parses the text
 * back on Enter, before a step and on focus loss. After calls that reach the parent, the code
 * checks IsWindow, since the handler may have destroyed the control.
 */
#include "host_sdk/ui/controls_edit.h"

#include <algorithm>

#include "host_sdk/ui/controls_input.h"

using host_sdk::SendCommand;

namespace {

int ClientX(LPARAM lp) { return GET_X_LPARAM(lp); }

// A time edit's own note that a refusal waited for the click that took the focus.
constexpr UINT kRefusalAfterClick = WM_APP + 0x0F01;

// GetKeyState sets 0x8000 for a held key, which as a short is negative, so a held left, right or
// middle button gives true.
bool MouseButtonHeld() {
  return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// CEdit

CEdit::~CEdit() { DestroyWindow(); }

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(L"EDIT", L"", style, rect, parent, id);
}

// Zero or a negative count restores kDefaultLimit; text already longer than the new limit stays,
// and later inserts then find no room.
void CEdit::LimitText(int maxChars) { limit_ = maxChars <= 0 ? kDefaultLimit : maxChars; }

// The anchor takes start and the caret takes end, so SetSel(5, 2) selects backwards with the caret
// at 2. On "hello", SetSel(0, -1) sets anchor 0 and caret 5. A negative start only collapses the
// selection onto the current caret and ignores end.
void CEdit::SetSel(int start, int end, BOOL) {
  const int len = Text().GetLength();
  if (start < 0) {
    anchor_ = caret_;
  } else {
    if (end < 0 || end > len) end = len;
    anchor_ = std::clamp(start, 0, len);
    caret_ = std::clamp(end, 0, len);
  }
  Invalidate();
}

void CEdit::GetSel(int& start, int& end) const {
  start = std::min(anchor_, caret_);
  end = std::max(anchor_, caret_);
}

// Packs the ordered selection as low word start and high word end; each position is cut to 16
// bits.
DWORD CEdit::GetSel() const {
  int s, e;
  GetSel(s, e);
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(s), static_cast<WORD>(e)));
}

CString CEdit::Text() const {
  CString text;
  GetWindowText(text);
  return text;
}

// Goes to DefWindowProc directly, so this class's WM_SETTEXT case, which resets the caret to 0, is
// skipped and callers place the caret themselves. EN_CHANGE goes only if the window still exists
// after the text was stored.
void CEdit::StoreText(const CString& text) {
  const HWND self = m_hWnd;
  CWnd::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString()));
  if (IsWindow(self)) SendCommand(*this, EN_CHANGE);
}

// Unlike typing, this ignores ES_READONLY and sends no EN_MAXTEXT; it cuts the insert to the room
// left. Example: limit 10, text of 8 characters with 2 selected gives room 10 - (8 - 2) = 4, so
// "abcdef" goes in as "abcd". With no room the selection is still removed. The caret ends after
// the insert.
void CEdit::ReplaceSel(LPCWSTR text, BOOL) {
  CString s = Text();
  int start, end;
  GetSel(start, end);
  CString insert(text ? text : L"");
  const int room = limit_ - (s.GetLength() - (end - start));
  if (insert.GetLength() > room) insert = insert.Left(std::max(room, 0));
  s = s.Left(start) + insert + s.Mid(end);
  caret_ = anchor_ = start + insert.GetLength();
  StoreText(s);
}

// Does nothing on a read-only edit or an empty selection; otherwise deletes through ReplaceSel, so
// EN_CHANGE follows.
void CEdit::Clear() {
  if (GetStyle() & ES_READONLY) return;
  int start, end;
  GetSel(start, end);
  if (start == end) return;
  ReplaceSel(L"");
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
  // ModifyStyle takes the bits to remove first and the bits to add second.
  return ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
}

void CEdit::SetRect(const RECT* rect) {
  // A null rect stores an empty one, which GetRect reads as the client area.
  textRect_ = rect ? CRect(*rect) : CRect();
  Invalidate();
}

void CEdit::GetRect(RECT* rect) const {
  if (!rect) return;
  if (!textRect_.IsRectEmpty()) {
    *rect = textRect_;
  } else {
    GetClientRect(rect);
  }
}

bool CEdit::AcceptsChar(wchar_t ch) const {
  // Virtual: CGSpinTimeEdit replaces this test entirely, so ES_NUMBER has no effect there.
  if (GetStyle() & ES_NUMBER) return ch >= L'0' && ch <= L'9';
  return true;
}

CString CEdit::DisplayText() const {
  const CString text = Text();
  // One bullet per character keeps the length equal to the real text, so caret and selection
  // indices and the widths measured from DisplayText still line up.
  if (GetStyle() & ES_PASSWORD) return CString(L'\x25CF', text.GetLength());
  return text;
}

void CEdit::MoveCaret(int pos, bool extend) {
  // With extend the anchor stays put, so the selection grows or shrinks from it.
  caret_ = std::clamp(pos, 0, Text().GetLength());
  if (!extend) anchor_ = caret_;
  Invalidate();
}

void CEdit::InsertText(const CString& text) {
  if (GetStyle() & ES_READONLY) return;
  CString s = Text();
  int start, end;
  GetSel(start, end);
  // Room counts the selection as freed. Example: limit 5 and text "abcde" with nothing selected
  // give room 0, so typing sends EN_MAXTEXT and inserts nothing; with "bc" selected, room is 2 and
  // a typed character replaces them.
  const int room = limit_ - (s.GetLength() - (end - start));
  if (room < text.GetLength()) {
    // EN_MAXTEXT goes whenever the text does not fit whole; if the handler destroyed the edit or
    // no room is left, nothing is inserted, otherwise the part that fits is.
    const HWND self = m_hWnd;
    SendCommand(*this, EN_MAXTEXT);
    if (!IsWindow(self) || room <= 0) return;
  }
  const CString insert = text.Left(std::max(room, 0));
  s = s.Left(start) + insert + s.Mid(end);
  caret_ = anchor_ = start + insert.GetLength();
  StoreText(s);
}

// With a selection both directions delete it; otherwise forward removes the character after the
// caret and backward the one before. At the end or the start nothing changes and no EN_CHANGE is
// sent.
void CEdit::DeleteSelectionOrChar(bool forward) {
  if (GetStyle() & ES_READONLY) return;
  CString s = Text();
  int start, end;
  GetSel(start, end);
  if (start == end) {
    if (forward) {
      if (end >= s.GetLength()) return;
      ++end;
    } else {
      if (start == 0) return;
      --start;
    }
  }
  s = s.Left(start) + s.Mid(end);
  caret_ = anchor_ = start;
  StoreText(s);
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Shift is read once per message from the shared key state, for the arrow, Home and End cases.
  const bool shift = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
  switch (message) {
    case WM_SETTEXT: {
      // Text set from outside through WM_SETTEXT puts the caret and anchor at 0 and sends
      // EN_CHANGE, unlike StoreText.
      const LRESULT r = CControlWnd::WindowProc(message, wParam, lParam);
      caret_ = anchor_ = 0;
      const HWND self = m_hWnd;
      if (IsWindow(self)) SendCommand(*this, EN_CHANGE);
      return r;
    }
    case WM_KEYDOWN: {
      int start, end;
      GetSel(start, end);
      switch (wParam) {
        case VK_LEFT:
          // With a selection and no Shift, Left collapses to the selection's left edge. Otherwise
          // the caret moves one left, clamped at 0 by MoveCaret, and Shift extends the selection.
          MoveCaret(start != end && !shift ? start : caret_ - 1, shift);
          return 0;
        case VK_RIGHT:
          MoveCaret(start != end && !shift ? end : caret_ + 1, shift);
          return 0;
        case VK_HOME:
          MoveCaret(0, shift);
          return 0;
        case VK_END:
          MoveCaret(Text().GetLength(), shift);
          return 0;
        // Delete arrives only as a key, not a character, so it is handled here.
        case VK_DELETE:
          DeleteSelectionOrChar(true);
          return 0;
        default:
          return CControlWnd::WindowProc(message, wParam, lParam);
      }
    }
    case WM_CHAR: {
      const auto ch = static_cast<wchar_t>(wParam);
      // Backspace is character 8 and Ctrl+A comes as character 1. Other control characters below
      // 32, such as Enter or Tab, are swallowed, and every character returns 0.
      if (ch == VK_BACK) {
        DeleteSelectionOrChar(false);
      } else if (ch == 1) {  // Ctrl+A
        SetSel(0, -1);
      } else if (ch >= 32 && AcceptsChar(ch)) {
        InsertText(CString(ch));
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A double-click selects all. A single click puts the caret at the nearest character
      // boundary, extends with Shift, and captures the mouse so drag moves keep arriving outside
      // the control.
      SetFocus();
      if (message == WM_LBUTTONDBLCLK) {
        SetSel(0, -1);
        return 0;
      }
      MoveCaret(PositionFromX(ClientX(lParam)), (wParam & MK_SHIFT) != 0);
      selecting_ = true;
      ::SetCapture(m_hWnd);
      return 0;
    }
    // The I-beam is set on every move; a drag extends only while selecting_ is set and the left
    // button is held.
    case WM_MOUSEMOVE:
      ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
      if (selecting_ && (wParam & MK_LBUTTON)) MoveCaret(PositionFromX(ClientX(lParam)), true);
      return 0;
    case WM_LBUTTONUP:
      if (selecting_) {
        selecting_ = false;
        // Capture is released only if this edit still holds it.
        if (::GetCapture() == m_hWnd) ReleaseCapture();
      }
      return 0;
    case WM_SETFOCUS:
      Invalidate();
      SendCommand(*this, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus ends a drag; the selection stays but is drawn only while focused.
      selecting_ = false;
      Invalidate();
      SendCommand(*this, EN_KILLFOCUS);
      return 0;
    default:
      return CControlWnd::WindowProc(message, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------
// CGEdit

BOOL CGEdit::MyCreate(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CEdit::Create(style, rect, parent, id);
}

void CGEdit::SetTextColor(COLORREF color) {
  textColor_ = color;
  Invalidate();
}

void CGEdit::SetParentBK(BOOL useParent) {
  parentBk_ = useParent != FALSE;
  Invalidate();
}

void CGEdit::SetBkImage(HBITMAP bitmap) {
  // The bitmap is not owned and must outlive its use in OnPaint.
  bkImage_ = bitmap;
  Invalidate();
}

void CGEdit::SetHintText(const CString& hint) {
  hint_ = hint;
  Invalidate();
}

// Toggles ES_NUMBER, which CEdit::AcceptsChar reads for each typed character.
void CGEdit::SetDigitsOnly(BOOL digitsOnly) { ModifyStyle(digitsOnly ? 0 : ES_NUMBER, digitsOnly ? ES_NUMBER : 0); }

LRESULT CGEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) {
    // Each key going down reaches the notify target first, with the control id and key code; if
    // that handler destroyed the edit, the key goes no further. Characters are not reported.
    const HWND self = m_hWnd;
    if (CWnd* target = host_sdk::NotifyTarget(*this))
      ::SendMessage(target->m_hWnd, WM_EDIT_KEY, static_cast<WPARAM>(GetDlgCtrlID()), static_cast<LPARAM>(wParam));
    if (!IsWindow(self)) return 0;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// CGSpinTimeEdit

namespace {

// Drop-frame numbering skips labels, not frames: drop labels at the start of each minute except
// every tenth.
struct DropFrameRule {
  std::int64_t drop;       // frames dropped per minute (not every tenth)
  std::int64_t perMinute;  // frames in a minute with a drop
  std::int64_t perTen;     // frames in ten minutes
};

// Below 60 fps the drop is 2, at 60 and above it is 4. At 30 fps perMinute is 1800 - 2 = 1798 and
// perTen is 18000 - 18 = 17982; at 60 fps they are 3596 and 35964.
DropFrameRule DropRule(int fps) {
  const std::int64_t drop = fps >= 60 ? 4 : 2;
  return DropFrameRule{drop, fps * 60LL - drop, fps * 600LL - drop * 9};
}

}  // namespace

BOOL CGSpinTimeEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CGEdit::Create(style, rect, parent, id)) return FALSE;
  // The value shows as text at once, since Show does nothing before the window exists.
  Show();
  return TRUE;
}

void CGSpinTimeEdit::SetFrameRate(int framesPerSecond) {
  // At least 1, so the divisions by fps_ in FormatFrames never divide by zero.
  fps_ = std::max(framesPerSecond, 1);
  Show();
}

void CGSpinTimeEdit::SetFrameDisplayType(int type) {
  displayType_ = type;
  Show();
}

void CGSpinTimeEdit::SetDropFrameMode(BOOL dropFrame) {
  dropFrame_ = dropFrame != FALSE;
  Show();
}

// Re-clamps the current value to the new range and shows it again; SetMaxTimeLength does the same.
void CGSpinTimeEdit::SetMinTimeLength(std::int64_t frames) {
  min_ = frames;
  SetTotalFrameNum(frames_);
}

void CGSpinTimeEdit::SetMaxTimeLength(std::int64_t frames) {
  max_ = frames;
  SetTotalFrameNum(frames_);
}

void CGSpinTimeEdit::SetTotalFrameNum(std::int64_t frames) {
  // std::clamp needs the low bound not above the high one, so an inverted range leaves the value
  // as given.
  if (min_ <= max_) frames = std::clamp(frames, min_, max_);
  frames_ = frames;
  Show();
}

CString CGSpinTimeEdit::FormatFrames(std::int64_t frames) const {
  CString text;
  // Display type 0 or below shows the plain signed count.
  if (displayType_ <= 0) {
    text.Format(L"%lld", static_cast<long long>(frames));
    return text;
  }
  // The sign is written separately, and the time is built from the absolute value.
  const bool negative = frames < 0;
  std::int64_t f = negative ? -frames : frames;
  // Drop-frame applies only at exactly 30 or 60 fps; other rates format plainly even in drop-frame
  // mode.
  const bool drop = dropFrame_ && (fps_ == 30 || fps_ == 60);
  // Turns a frame count into a label count by adding back the skipped labels: drop*9 per full ten
  // minutes, plus drop per minute begun after the first of the current ten. At 30 fps, 1800 gives
  // tens 0 and rest 1800, and (1800 - 2) / 1798 = 1, so 1802, shown as 00:01:00;02. 17982 gives
  // tens 1 and rest 0, so 18000, shown as 00:10:00;00.
  if (drop) {
    const DropFrameRule rule = DropRule(fps_);
    const std::int64_t tens = f / rule.perTen;
    const std::int64_t rest = f % rule.perTen;
    f += rule.drop * 9 * tens;
    if (rest >= rule.drop) f += rule.drop * ((rest - rule.drop) / rule.perMinute);
  }
  const std::int64_t fps = fps_;
  const std::int64_t ff = f % fps;
  const std::int64_t totalSeconds = f / fps;
  // Hours do not wrap; %02lld sets only a minimum width.
  text.Format(L"%s%02lld:%02lld:%02lld%c%02lld", negative ? L"-" : L"", static_cast<long long>(totalSeconds / 3600),
              static_cast<long long>(totalSeconds / 60 % 60), static_cast<long long>(totalSeconds % 60),
              drop ? L';' : L':', static_cast<long long>(ff));
  return text;
}

std::int64_t CGSpinTimeEdit::ParseFrames(const CString& text) const {
  // Splits on ':', ';' or '.' (only in time display) and skips spaces. Any other character, a
  // minus sign included, gives -1.
  std::vector<std::int64_t> fields{0};
  bool any = false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c >= L'0' && c <= L'9') {
      fields.back() = fields.back() * 10 + (c - L'0');
      if (fields.back() > 1000000000LL) return -1;
      any = true;
    } else if ((c == L':' || c == L';' || c == L'.') && displayType_ > 0) {
      fields.push_back(0);
    } else if (c != L' ') {
      return -1;
    }
  }
  // No digit at all, or more than four fields, is not a time; display type 0 takes the one number
  // as frames.
  if (!any || fields.size() > 4) return -1;
  if (displayType_ <= 0) return fields.front();
  // Digits without separators fill the time code from the right, two to a
  // field, as they stand in the shown "HH:MM:SS:FF".
  if (fields.size() == 1) {
    CString digits;
    for (int i = 0; i < text.GetLength(); ++i)
      if (text[i] != L' ') digits += text[i];
    // Example: "12345" splits from the right into "45", "23" and "1", giving fields 1, 23 and 45,
    // read as minutes, seconds and frames. Two digits or fewer stay a frame count, and more than
    // eight are refused.
    if (digits.GetLength() > 2) {
      if (digits.GetLength() > 8) return -1;
      fields.clear();
      for (int end = digits.GetLength(); end > 0; end -= 2) {
        const int start = std::max(end - 2, 0);
        fields.insert(fields.begin(), _wtoi(digits.Mid(start, end - start).GetString()));
      }
    }
  }
  // Right-aligned: frames, seconds, minutes, hours.
  std::int64_t parts[4] = {0, 0, 0, 0};
  // Fields are not range-checked, so they carry over: at 30 fps "1:75" is 1 second and 75 frames,
  // which is 105 frames.
  for (std::size_t i = 0; i < fields.size(); ++i) parts[i] = fields[fields.size() - 1 - i];
  const std::int64_t ff = parts[0], ss = parts[1], mm = parts[2], hh = parts[3];
  std::int64_t frames = (hh * 3600 + mm * 60 + ss) * fps_ + ff;
  // Removes the skipped labels again. At 30 fps "00:01:00;02" gives 1802 - 2*(1 - 0) = 1800, the
  // inverse of FormatFrames. A skipped label parses too: "00:01:00;00" gives 1798, which shows
  // back as 00:00:59;28.
  if (dropFrame_ && (fps_ == 30 || fps_ == 60)) {
    const std::int64_t minutes = hh * 60 + mm;
    frames -= DropRule(fps_).drop * (minutes - minutes / 10);
  }
  return frames;
}

bool CGSpinTimeEdit::AcceptsChar(wchar_t ch) const {
  // Accepts digits always and separators only in time display. Spaces cannot be typed, though the
  // parser skips them.
  return (ch >= L'0' && ch <= L'9') || (displayType_ > 0 && (ch == L':' || ch == L';' || ch == L'.'));
}

void CGSpinTimeEdit::Show() {
  if (!m_hWnd) return;
  const CString text = FormatFrames(frames_);
  // The text is rewritten only when it differs, so an unchanged value sends no EN_CHANGE. The old
  // caret is kept within the new text, and the selection collapses onto it.
  if (Text() != text) {
    const int caret = caret_;
    StoreText(text);
    caret_ = anchor_ = std::min(caret, text.GetLength());
  }
}

void CGSpinTimeEdit::Commit(bool leaving) {
  const CString typed = Text();
  // Text that still matches the value is not parsed again, so no refusal can come from it.
  if (typed == FormatFrames(frames_)) return;
  const std::int64_t parsed = ParseFrames(typed);
  // The range is checked only when min does not exceed max, as in SetTotalFrameNum.
  if (parsed < 0 || (min_ <= max_ && (parsed < min_ || parsed > max_))) {
    // Another value than the one typed would pass unseen; the value stays.
    refused_ = typed;
    // Show restores the value's text. The notice then goes at once, or through PostAfterClick,
    // which holds it until no mouse button is held and returns it as kRefusalAfterClick.
    Show();
    // A click took the focus: the parent's answer (a message box) waits until
    // the click has landed where the user aimed it.
    if (leaving && MouseButtonHeld())
      host_sdk::PostAfterClick(m_hWnd, kRefusalAfterClick);
    else
      SendCommand(*this, EN_VALUE_REFUSED);
    return;
  }
  // A valid value is clamped and shown in standard form: at 30 fps, typed "12345" is 1 minute, 23
  // seconds and 45 frames, or 2535 frames, and reads back as 00:01:24:15.
  SetTotalFrameNum(parsed);
}

void CGSpinTimeEdit::Step(int seconds) {
  // Commit first, so typed text not yet read back is the base of the step; after a refusal the
  // step starts from the kept value. One second is fps_ frames, the nominal rate in drop-frame
  // mode, and the result is clamped.
  Commit();
  SetTotalFrameNum(frames_ + static_cast<std::int64_t>(seconds) * fps_);
}

LRESULT CGSpinTimeEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // Up, Down and Enter stop here and never reach CGEdit, so the parent hears them once,
      // through the send below.
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_RETURN) {
        const HWND self = m_hWnd;
        // Enter: the parent hears the key once the text was read back.
        if (wParam == VK_RETURN) Commit();
        if (!IsWindow(self)) return 0;
        if (CWnd* target = host_sdk::NotifyTarget(*this))
          ::SendMessage(target->m_hWnd, WM_EDIT_KEY, static_cast<WPARAM>(GetDlgCtrlID()),
                        static_cast<LPARAM>(wParam));
        if (!IsWindow(self)) return 0;
        // Up and Down step only after the parent has heard the key.
        if (wParam != VK_RETURN) Step(wParam == VK_UP ? 1 : -1);
        return 0;
      }
      break;
    case WM_KILLFOCUS:
      // Commits with leaving set, then falls through to CGEdit, so EN_KILLFOCUS reaches the parent
      // after the text was read back and any refusal was sent or queued.
      Commit(true);
      break;
    case kRefusalAfterClick:
      // The deferred refusal, posted once the click that took the focus is over.
      SendCommand(*this, EN_VALUE_REFUSED);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      CRect client;
      GetClientRect(&client);
      const int x = GET_X_LPARAM(lParam);
      const int y = GET_Y_LPARAM(lParam);
      // A press in the rightmost kSpinWidth pixels steps up in the upper half and down in the
      // lower: with a 20-pixel height, y 0 to 9 steps up. It never reaches the edit, so the caret
      // does not move, and a double-click there steps once more.
      if (x >= client.right - kSpinWidth) {
        SetFocus();
        Step(y < client.Height() / 2 ? 1 : -1);
        return 0;
      }
      break;
    }
    default:
      break;
  }
  // Other messages, other keys included, go to CGEdit, which reports keys to the parent first.
  return CGEdit::WindowProc(message, wParam, lParam);
}
