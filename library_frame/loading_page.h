#pragma once
// The panel-sized wait animation of the template rooms: twelve frames, one
// every 100 ms, centred in the window.

#include "host_sdk/ui/controls_base.h"

class CLibraryLoadingPage : public CGBaseWnd {
 public:
  static constexpr UINT kId = 16290;
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kFrameMs = 100;
  static constexpr int kFrames = 12;

  CLibraryLoadingPage(CWnd* parent, CTessellor* layout, const RECT& rect);
  ~CLibraryLoadingPage() override;

  void Animate(BOOL on);
  int GetFrameIndex() const { return m_nFrame; }
  HBITMAP GetCurrentFrame() const { return m_hCurrent; }
  HBITMAP GetFrame(int index) const { return index >= 0 && index < kFrames ? m_hFrames[index] : nullptr; }
  // Where the frame is drawn: the animation rectangle centred in the client area.
  CRect GetAnimationRect() const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(CDC& dc) override;

 private:
  HBITMAP m_hFrames[kFrames] = {};
  HBITMAP m_hCurrent = nullptr;
  CRect m_rcAnimation;
  int m_nFrame = 0;
};
