#pragma once
// The controls' tool tip: one small top-level window per GUI thread that
// shows a text below the cursor after the mouse rested on a control, and
// hides when the mouse leaves it or a button goes down.

#include "host_sdk/ui/controls_common.h"

class CDC;

class CGToolTipWnd : public CControlWnd {
 public:
  static constexpr UINT kDelayMs = 500;

  ~CGToolTipWnd() override;
  // The tip of the calling GUI thread, made on first use.
  static CGToolTipWnd& Instance();
  // Shows the text with the tip's top-left corner at the screen point.
  void ShowText(const CString& text, POINT screen);
  void Hide();
  CString GetText() const;
  void OnPaint(CDC& dc) override;
};

namespace host_sdk {

// What a control with a tip does: start the delay on a mouse move, show the
// text when it passes, hide it on leave or click. Timer id kTipTimer on the
// control's window.
class ToolTipTracker {
 public:
  static constexpr UINT_PTR kTipTimer = 0x4C20;

  void SetText(const CString& text) { text_ = text; }
  const CString& Text() const { return text_; }
  void OnMouseMove(CWnd& control);
  // True when the timer was the tip's.
  bool OnTimer(CWnd& control, UINT_PTR id);
  void Cancel(CWnd& control);

 private:
  CString text_;
  bool shown_ = false;
};

}  // namespace host_sdk
