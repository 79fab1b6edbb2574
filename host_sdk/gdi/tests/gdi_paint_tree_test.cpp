#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/core/message_loop.h"

namespace {

// Fills its client area with one colour and notes the order of painting.
class Swatch : public CWnd {
 public:
  Swatch(COLORREF colour, std::vector<std::string>& log, std::string name)
      : colour_(colour), log_(log), name_(std::move(name)) {}
  ~Swatch() override { DestroyWindow(); }
  void OnPaint(CDC& dc) override {
    CRect rc;
    GetClientRect(&rc);
    // Wider than the window: the context's clip keeps it inside.
    dc.FillSolidRect(-50, -50, rc.Width() + 100, rc.Height() + 100, colour_);
    log_.push_back(name_);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ERASEBKGND) erasedWith = reinterpret_cast<HDC>(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
  HDC erasedWith = nullptr;

 private:
  COLORREF colour_;
  std::vector<std::string>& log_;
  std::string name_;
};

TEST(PaintTree, ParentThenChildrenClippedToTheirRectangles) {
  host_sdk::MessageLoop loop;
  std::vector<std::string> log;
  Swatch root(RGB(255, 0, 0), log, "root"), child(RGB(0, 255, 0), log, "child"),
      grandchild(RGB(0, 0, 255), log, "grandchild"), hidden(RGB(0, 0, 0), log, "hidden");
  ASSERT_TRUE(root.Create(L"", L"", WS_VISIBLE, CRect(100, 100, 140, 140), nullptr, 1));
  ASSERT_TRUE(child.Create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 30, 30), &root, 2));
  ASSERT_TRUE(grandchild.Create(L"", L"", WS_CHILD | WS_VISIBLE, CRect(15, 15, 40, 40), &child, 3));
  ASSERT_TRUE(hidden.Create(L"", L"", WS_CHILD, CRect(0, 0, 40, 40), &root, 4));
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  CImageDC dc(image);
  dc.SetViewportOrg(5, 5);
  ASSERT_TRUE(host_sdk::TreeNeedsPaint(root));
  host_sdk::PaintWindowTree(root, dc);
  EXPECT_EQ(log, (std::vector<std::string>{"root", "child", "grandchild"}));
  auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
  EXPECT_EQ(at(4, 4), 0xFFFFFFu);       // outside the root
  EXPECT_EQ(at(5, 5), 0xFF0000u);       // root at the context's origin
  EXPECT_EQ(at(44, 44), 0xFF0000u);
  EXPECT_EQ(at(45, 45), 0xFFFFFFu);
  EXPECT_EQ(at(15, 15), 0x00FF00u);     // child at (10, 10) in the root
  EXPECT_EQ(at(30, 30), 0x0000FFu);     // grandchild at (15, 15) in the child
  EXPECT_EQ(at(34, 34), 0x0000FFu);
  EXPECT_EQ(at(35, 35), 0xFF0000u);     // clipped to the child's rectangle
  EXPECT_EQ(root.erasedWith, dc.GetSafeHdc());
  EXPECT_FALSE(host_sdk::TreeNeedsPaint(root));
  EXPECT_EQ(dc.GetViewportOrg(), CPoint(5, 5));  // the context is left as it was
  child.Invalidate();
  EXPECT_TRUE(host_sdk::TreeNeedsPaint(root));
}

}  // namespace
