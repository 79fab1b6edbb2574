/*
 * Draws every visible top-level window from host_sdk::TopWindows into one QImage, each later
 * window over the earlier ones. Translucent windows are blended with their alpha, and paintEvent
 * only copies that image to the screen. Qt's mouse, wheel and key events become window messages
 * for the InputRouter. After each, the frame is composed again, and for presses, releases, wheel
 * turns and keys the input handler runs after that.
 */
#include "host/library_host_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "host_sdk/ui/controls_base.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/web/page_view_wnd.h"

namespace library_host {

namespace {

constexpr QRgb kDesk = qRgb(0x30, 0x33, 0x38);

// Alt has no mouse-key flag here, so it is left out.
WPARAM Keys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// Fractional positions are cut toward zero.
POINT At(const QPointF& p) { return POINT{static_cast<LONG>(p.x()), static_cast<LONG>(p.y())}; }

// Any other button gives 0; callers then send nothing but still compose.
UINT ButtonMessage(Qt::MouseButton button, UINT left, UINT right, UINT middle) {
  switch (button) {
    case Qt::LeftButton:
      return left;
    case Qt::RightButton:
      return right;
    case Qt::MiddleButton:
      return middle;
    default:
      return 0;
  }
}

// Clips the context to a skinned window's outline, placed at (x, y).
void ClipToOutline(CWnd& wnd, CDC& dc, CRgn& clip, int x, int y) {
  auto* skinned = dynamic_cast<CGBaseWnd*>(&wnd);
  if (!skinned || !skinned->GetWindowRgn()) return;
  // The copy goes into a region of its own, so offsetting it leaves the window's region where it
  // was. Windows without an outline stay unclipped.
  clip.CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(clip, skinned->GetWindowRgn(), nullptr, RGN_COPY);
  clip.OffsetRgn(x, y);
  dc.SelectClipRgn(&clip);
}

// The alpha a translucent window is drawn with; 255 for the others.
int AlphaOf(CWnd& wnd) {
  // Layered windows are checked before fading ones.
  if (auto* layered = dynamic_cast<CGLayerBaseWnd*>(&wnd)) return layered->GetAlpha();
  if (auto* fade = dynamic_cast<CFadeWnd*>(&wnd)) return fade->GetAlpha();
  return 255;
}

}  // namespace

// Letters map to uppercase codes, as virtual keys use them: Qt::Key_C gives 'C' (67).
UINT VirtualKeyFromQt(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<UINT>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
      return VK_TAB;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    default:
      return 0;
  }
}

HostView::HostView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void HostView::Compose() {
  const QSize size = this->size().expandedTo(QSize(1, 1));
  // A new image is made only when the size changed, and it is at least 1x1 so an empty widget
  // still has a frame.
  if (frame_.size() != size) frame_ = QImage(size, QImage::Format_RGB32);
  frame_.fill(kDesk);
  for (CWnd* top : host_sdk::TopWindows()) {
    if (!(top->GetStyle() & WS_VISIBLE)) continue;
    CRect r;
    top->GetWindowRect(&r);
    if (r.IsRectEmpty()) continue;
    const int alpha = AlphaOf(*top);
    // Opaque windows are painted straight into the frame, with the origin moved to their screen
    // position.
    if (alpha >= 255) {
      CImageDC dc(frame_);
      CRgn clip;
      ClipToOutline(*top, dc, clip, r.left, r.top);
      dc.SetViewportOrg(r.left, r.top);
      host_sdk::PaintWindowTree(*top, dc);
      continue;
    }
    // A translucent window goes over what is below it, outside its outline too.
    QImage layer = frame_.copy(r.left, r.top, r.Width(), r.Height());
    {
      CImageDC dc(layer);
      CRgn clip;
      ClipToOutline(*top, dc, clip, 0, 0);
      host_sdk::PaintWindowTree(*top, dc);
    }
    QPainter painter(&frame_);
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(QPoint(r.left, r.top), layer);
  }
  // The browser views lie over the frame: they follow the windows drawn in it.
  CPageViewWnd::PlaceAll();
  // Only schedules a paint, which shows frame_.
  update();
}

void HostView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), frame_);
  // shown_ lets the handler run only once, and the zero-delay timer runs it after this paint event
  // returns.
  if (!shown_ && !frame_.isNull()) {
    shown_ = true;
    // After this paint has reached the screen.
    if (firstFrame_) QTimer::singleShot(0, this, [this] { firstFrame_(); });
  }
}

void HostView::resizeEvent(QResizeEvent*) {
  // The handler runs before Compose, so windows moved for the new size are drawn at their new
  // place.
  if (resized_) resized_(width(), height());
  Compose();
}

void HostView::FollowCursor() {
  // Cursor shapes without a match here show the arrow.
  switch (CursorShapeId(GetCursor())) {
    case IDC_HAND:
      setCursor(Qt::PointingHandCursor);
      break;
    case IDC_IBEAM:
      setCursor(Qt::IBeamCursor);
      break;
    case IDC_SIZEWE:
      setCursor(Qt::SizeHorCursor);
      break;
    case IDC_WAIT:
      setCursor(Qt::WaitCursor);
      break;
    default:
      setCursor(Qt::ArrowCursor);
      break;
  }
}

void HostView::Acted() {
  // Composes before the handler, so the handler sees the frame with the input's effect.
  Compose();
  if (acted_) acted_();
}

void HostView::mousePressEvent(QMouseEvent* event) {
  const UINT message = ButtonMessage(event->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
  if (message) router_.MouseButton(message, At(event->position()), Keys(event->buttons(), event->modifiers()));
  Acted();
}

void HostView::mouseReleaseEvent(QMouseEvent* event) {
  const UINT message = ButtonMessage(event->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP);
  if (message) router_.MouseButton(message, At(event->position()), Keys(event->buttons(), event->modifiers()));
  Acted();
}

void HostView::mouseDoubleClickEvent(QMouseEvent* event) {
  const UINT message = ButtonMessage(event->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK);
  if (message) router_.MouseButton(message, At(event->position()), Keys(event->buttons(), event->modifiers()));
  Acted();
}

// Pointer moves compose and set the cursor but do not call the input handler.
void HostView::mouseMoveEvent(QMouseEvent* event) {
  router_.MouseMove(At(event->position()), Keys(event->buttons(), event->modifiers()));
  FollowCursor();
  Compose();
}

void HostView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta != 0) router_.MouseWheel(At(event->position()), delta, Keys(event->buttons(), event->modifiers()));
  Acted();
}

void HostView::leaveEvent(QEvent*) {
  router_.MouseLeft();
  Compose();
}

namespace {

// The modifier keys as Qt sees them now (a key let go outside the window
// never reached us).
void SyncModifiers(const QKeyEvent& event) {
  const int key = event.key();
  // A modifier key's own press or release reaches the router as a key of its own below.
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt) return;
  host_sdk::SetKeyDown(static_cast<int>(VK_SHIFT), (event.modifiers() & Qt::ShiftModifier) != 0);
  host_sdk::SetKeyDown(static_cast<int>(VK_CONTROL), (event.modifiers() & Qt::ControlModifier) != 0);
  host_sdk::SetKeyDown(static_cast<int>(VK_MENU), (event.modifiers() & Qt::AltModifier) != 0);
}

}  // namespace

void HostView::keyPressEvent(QKeyEvent* event) {
  SyncModifiers(*event);
  if (const UINT vk = VirtualKeyFromQt(event->key())) router_.Key(WM_KEYDOWN, vk);
  for (const QChar c : event->text()) {
    const char16_t u = c.unicode();
    // Control characters below 32 are dropped, except VK_BACK (8) and 1.
    if (u >= 32 || u == VK_BACK || u == 1) router_.Char(static_cast<wchar_t>(u));
  }
  Acted();
}

void HostView::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeat releases are skipped, so a held key gives repeated downs but only one up.
  if (event->isAutoRepeat()) return;
  SyncModifiers(*event);
  if (const UINT vk = VirtualKeyFromQt(event->key())) router_.Key(WM_KEYUP, vk);
  Acted();
}

// Returning false keeps Tab from moving Qt's focus off the view, so Tab reaches keyPressEvent and
// the router.
bool HostView::focusNextPrevChild(bool) { return false; }

}  // namespace library_host
