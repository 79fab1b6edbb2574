#pragma once
// What a user must be able to read of a dialog: labels drawn straight on its
// skin read on the skin under them, plain buttons (check boxes and radio
// buttons among them) read on their own light face, every shown button's
// caption fits in its rectangle and no two shown controls lie over each
// other, nor under a page view. Header only, over the host's controls: tests of a module and the
// demo host's screen tests use it alike.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_draw.h"
#include "host_sdk/ui/controls_static.h"
#include "host_sdk/web/page_view_wnd.h"

namespace test_display {

// Relative luminance and contrast ratio as the usual readability rules define them.
inline double Luminance(COLORREF c) {
  auto channel = [](int v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

inline double Contrast(COLORREF a, COLORREF b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline void ExpectCaptionsReadOnTheSkin(CGBaseDlg& dialog) {
  CRect client;
  dialog.GetClientRect(&client);
  QImage skin(client.Width(), client.Height(), QImage::Format_RGB32);
  {
    CImageDC dc(skin);
    dialog.PaintView(&dc, 1, 0);
  }
  int checked = 0;
  for (CWnd* child = dialog.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (auto* button = dynamic_cast<CGButton*>(child)) {
      EXPECT_GE(Contrast(button->GetTextColor(), host_sdk::kControlFace), 4.5)
          << "button " << child->GetDlgCtrlID();
      continue;
    }
    auto* label = dynamic_cast<CGStatic*>(child);
    if (!label) continue;
    const COLORREF text = label->GetTextColor();
    CRect place;
    child->GetWindowRect(&place);
    dialog.ScreenToClient(&place);
    const QRgb under = skin.pixel(std::clamp(static_cast<int>(place.left) + 1, 0, skin.width() - 1),
                                  std::clamp(static_cast<int>(place.top) + 1, 0, skin.height() - 1));
    EXPECT_GE(Contrast(text, RGB(qRed(under), qGreen(under), qBlue(under))), 4.5)
        << "control " << child->GetDlgCtrlID();
    ++checked;
  }
  EXPECT_GT(checked, 3);
}

// One control of the dialog that is on the screen.
struct ShownControl {
  int id = 0;
  CRect rect;              // in screen coordinates
  bool captioned = false;  // a button whose caption was measured
  bool page = false;       // a page view
};

// The dialog's own controls as they stand now: every shown button has a
// caption that fits in its rectangle, and no two shown controls overlap; a
// shown page view covers none of them. The shown controls (page views
// among them) come back for the caller's own checks.
inline std::vector<ShownControl> ShownControlsFitAndKeepApart(CWnd& dialog) {
  std::vector<ShownControl> shown;
  QImage scratch(8, 8, QImage::Format_RGB32);
  CImageDC dc(scratch);
  for (CWnd* child = dialog.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (!(child->GetStyle() & WS_VISIBLE)) continue;
    CRect rect;
    child->GetWindowRect(&rect);
    if (rect.IsRectEmpty()) continue;
    if (dynamic_cast<CPageViewWnd*>(child)) {
      shown.push_back({child->GetDlgCtrlID(), rect, false, true});
      continue;
    }
    auto* control = dynamic_cast<CControlWnd*>(child);
    if (!control) continue;
    shown.push_back({child->GetDlgCtrlID(), rect, false});
    auto* button = dynamic_cast<CGButton*>(child);
    if (!button) continue;
    const DWORD type = button->GetStyle() & 0x0F;
    const bool boxed = type >= 2 && type != 7 && type != 8 && !(child->GetStyle() & 0x1000);
    // A bare box with its label beside it as a text of its own.
    if (boxed && rect.Width() <= 20) continue;
    shown.back().captioned = true;
    CString caption;
    button->GetWindowTextW(caption);
    EXPECT_FALSE(caption.IsEmpty()) << "button " << child->GetDlgCtrlID() << " has no caption";
    if (HFONT font = control->GetFont()) dc.SelectObject(font);
    const CSize extent = dc.GetTextExtent(caption);
    // A check box or radio draws its box before the text.
    EXPECT_LE(extent.cx + (boxed ? 16 : 4), rect.Width())
        << "caption of " << child->GetDlgCtrlID() << " is cut: " << WideToUtf8(caption.View());
    EXPECT_LE(extent.cy, rect.Height()) << "caption of " << child->GetDlgCtrlID() << " is cut";
  }
  for (std::size_t a = 0; a < shown.size(); ++a) {
    for (std::size_t b = a + 1; b < shown.size(); ++b) {
      CRect both;
      const auto name = [](const ShownControl& c) {
        return (c.page ? std::string("page view at top ") + std::to_string(c.rect.top)
                       : "control " + std::to_string(c.id));
      };
      EXPECT_FALSE(both.IntersectRect(shown[a].rect, shown[b].rect))
          << name(shown[a]) << " and " << name(shown[b]) << " overlap";
    }
  }
  return shown;
}

// As above, and each of the step's captioned controls (by id) is among
// the shown ones with its caption: a step that hides one, or shows none,
// fails.
inline void ExpectShownControlsFitAndKeepApart(CWnd& dialog, const char* where,
                                               std::initializer_list<UINT> captioned) {
  SCOPED_TRACE(where);
  const std::vector<ShownControl> shown = ShownControlsFitAndKeepApart(dialog);
  for (UINT id : captioned) {
    const auto it = std::find_if(shown.begin(), shown.end(),
                                 [id](const ShownControl& c) { return c.id == static_cast<int>(id); });
    EXPECT_TRUE(it != shown.end() && it->captioned) << "control " << id << " is not shown with its caption";
  }
}

}  // namespace test_display
