#pragma once
// The demo host's screen: one Qt widget that shows every top-level window of
// the host stand-in, composed bottom to top (translucent windows with their
// alpha), and turns Qt's mouse, wheel and key events into window messages.
// Widget coordinates are the windows' screen coordinates.

#include <functional>

#include <QImage>
#include <QWidget>

#include "host_sdk/ui/controls_input.h"

namespace library_host {

class HostView : public QWidget {
 public:
  explicit HostView(QWidget* parent = nullptr);

  // Paints every visible top-level window into the frame and shows it.
  void Compose();
  const QImage& Frame() const { return frame_; }
  // Called once the frame was first on screen.
  void SetFirstFrameHandler(std::function<void()> handler) { firstFrame_ = std::move(handler); }
  // Called when the widget's size changes (the host moves its main window).
  void SetResizeHandler(std::function<void(int width, int height)> handler) { resized_ = std::move(handler); }
  // Called after each press, release, click, wheel turn and key the user
  // gives (not pointer moves): what the user changes is done by then.
  void SetInputHandler(std::function<void()> handler) { acted_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void FollowCursor();
  void Acted();

  host_sdk::InputRouter router_;
  QImage frame_;
  std::function<void()> firstFrame_;
  std::function<void(int, int)> resized_;
  std::function<void()> acted_;
  bool shown_ = false;
};

// The host's virtual key for a Qt key; 0 for keys the host has no code for.
UINT VirtualKeyFromQt(int key);

}  // namespace library_host
