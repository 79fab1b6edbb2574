#pragma once
// The rich tool tip of template and community items: title, description,
// up to five stars, a download count, a kind line and an Open button.

#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/controls_button.h"
#include "host_sdk/ui/controls_static.h"

class CLibToolTipWnd : public CGLayerBaseWnd {
 public:
  static constexpr UINT kTitleId = 16266;
  static constexpr UINT kDescriptionId = 16216;
  static constexpr UINT kDownloadsId = 16267;
  static constexpr UINT kFirstStarId = 16271;
  static constexpr UINT kKindAId = 16363;
  static constexpr UINT kKindBId = 16364;
  static constexpr UINT kOpenId = 16215;

  CLibToolTipWnd(CTessellor* layout, LPCWSTR skinFile, CWnd* parent, UINT id, const RECT& rect, BOOL fade,
                 COLORREF colorKey, BYTE alpha);
  ~CLibToolTipWnd() override;

  void SetTitleText(LPCWSTR text);
  void SetDescriptionText(LPCWSTR text);
  void SetOpenTarget(LPCWSTR target) { m_strOpenTarget = target; }
  CString GetOpenTarget() const { return m_strOpenTarget; }
  void SetDownloadCount(int count);
  // Ratings outside 0..5 (and non-numbers) are ignored.
  void SetRating(float rating);
  float GetRating() const { return m_fRating; }
  // 0 a rated item, 1 and 2 the two kind lines.
  void SetItemKind(int kind);
  // The picture star n (1..5) shows.
  HBITMAP GetStarImage(int n) const;

  void MoveWindowPos(const RECT& rect, BOOL repaint = TRUE) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void SetOutline();

  CGStatic* m_pTitle = nullptr;
  CGStatic* m_pDescription = nullptr;
  CWnd* m_pDownloads = nullptr;
  int m_nLastDownloads = 0;
  float m_fRating = 0.0f;
  HBITMAP m_hStarEmpty = nullptr;
  HBITMAP m_hStarHalf = nullptr;
  HBITMAP m_hStarFull = nullptr;
  CGStatic* m_pStars[5] = {};
  CWnd* m_pKindA = nullptr;
  CWnd* m_pKindB = nullptr;
  CGButton* m_pOpen = nullptr;
  CString m_strOpenTarget;
};
