#pragma once
// The demo host's top-level window. The view sits in a scroll area: it fills
// the window while the window is at least the host's smallest layout, and
// scrolls on a screen too small for that, so every control stays reachable.
// The window starts at a size that fits the screen's available area.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScrollArea>
#include <QSize>

namespace library_host {

class HostView;

// The client size the window starts at when nothing else is asked.
inline constexpr QSize kDefaultWindowSize{1400, 860};

// Where a window goes that wants a client of that size, with that frame
// around it, starting at that frame position: its frame rectangle, no larger
// than the available area and moved inside it.
QRect FitFrameOnScreen(QSize wantedClient, const QRect& available, const QMargins& frame, QPoint at);

class HostWindow : public QScrollArea {
 public:
  // The view stays its owner's; the window hands it back when it goes.
  explicit HostWindow(HostView& view);
  ~HostWindow() override;
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // The smallest size the view is laid out at; below it the window scrolls.
  void SetContentMinimum(QSize minimum);
  // Gives the window the wanted client size, at most what its screen's
  // available area holds with the frame, and moves it inside that area.
  void FitToScreen(QSize wantedClient);
  // The part of the view the window shows now, in the view's coordinates.
  QRect VisibleArea() const;

 private:
  HostView& view_;
};

}  // namespace library_host
