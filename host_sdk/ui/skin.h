#pragma once
// The layout manager and its skins. A skin file (system/skins/skin_*.xml)
// declares, per view, the layout tags a window asks for by name: rectangles,
// pictures (files in the skin folder's images/), sub-views and the window's
// controls. A view is chosen by the layout state; its rectangle is placed in
// the parent rectangle given to RefreshLayout, and every tag rectangle is in
// the window's own coordinates (the view's top-left is 0, 0).
//
// The host makes one CTessellor (the manager) and hands it around; each
// skinned window opens its skin through it and gets a layout of its own.
// Looking a tag up searches the layout's own skin first, then the skins of
// every layout opened under the same manager, in the order they were opened,
// so a room asking the panel's manager for a panel tag finds it.
//
// Rectangles in a skin are four edges "left,top,right,bottom"; each edge is a
// number from the near edge ("12"), from the far edge ("R-16" across, "B-30"
// down), from the centre ("C-24"), or, for right and bottom, a size added to
// the left or top ("+120"). A plain negative number is a coordinate left of or
// above the origin.
//
// A tag the caller asks for and the skin lacks answers FALSE and goes to the
// missing-tag handler (traced by default; tests make it fail).
//
// Layouts are made, laid out and destroyed on the GUI thread; pictures and
// lookups may be asked for from a worker while the layouts stay.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/gdi_objects.h"
#include "host_sdk/core/types.h"

// The host's skin folder, ending with a separator: system/skins/ beside the
// program unless set (an empty text restores that).
CString GetSkinFolder();
void SetSkinFolder(const CString& folder);

// A skin file that cannot be read or does not follow the format.
class SkinError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class SkinItemKind { Rect, Control, Subview };

// What a skin says about one tag, laid out for the layout's current parent
// rectangle and scale.
struct TAG_INFO {
  CString tag;
  CString skinFile;
  CString view;     // the view declaring it
  CString subview;  // the sub-view it belongs to, empty for none
  SkinItemKind kind = SkinItemKind::Rect;
  BOOL hasRect = FALSE;
  CRect rect;
  // Picture files (names in the skin folder's images/). For controls, in the
  // order the control takes them: buttons and radio buttons normal, hot,
  // pressed, disabled, checked; combo boxes normal, hot; scroll bars track,
  // thumb, thumb hot, thumb pressed; statics and edits their background.
  std::vector<CString> images;
  UINT ctrlId = 0;
  CString ctrlType;  // button, radio, check, combo, static, edit, spintime, scrollbar
  CString text;
  BOOL visible = TRUE;  // its own flag and its sub-view's
  std::map<std::wstring, CString> attributes;  // everything else the skin gives (tooltip, align, textcolor...)

  // An attribute's value; empty when the skin does not give it.
  CString Attr(const wchar_t* name) const;
};

namespace host_sdk::skin {
struct SkinFile;
struct Shared;
}  // namespace host_sdk::skin

class CTessellor {
 public:
  // A manager over the skin folder (GetSkinFolder() when none is given).
  CTessellor();
  explicit CTessellor(const CString& skinFolder);
  ~CTessellor();
  CTessellor(const CTessellor&) = delete;
  CTessellor& operator=(const CTessellor&) = delete;

  // A layout of one skin file for a window, under this layout's manager.
  // Throws SkinError when the file is missing or malformed.
  std::unique_ptr<CTessellor> OpenSkin(const CString& skinFile);
  // Empty for the manager itself.
  CString GetSkinFile() const;
  CString GetSkinFolder() const;
  // Reads every picture of the skin folder on the pool, so the first windows
  // built under this manager find them read. A host calls it once, before it
  // creates its windows; a picture asked for earlier is read as before.
  void PreloadPictures();
  // The read-ahead still runs.
  bool PreloadingPictures() const;

  // --- tags
  BOOL GetRectTag(LPCWSTR tag, RECT* rect) const;
  BOOL GetRectTag(LPCWSTR tag, CRect& rect) const { return GetRectTag(tag, static_cast<RECT*>(&rect)); }
  // The tag's (first) picture. The manager owns it and keeps it while it
  // lives; a caller that deletes it anyway gets a fresh one next time.
  BOOL LoadImageTag(LPCWSTR tag, HBITMAP* bitmap);
  HBITMAP LoadImageTag(LPCWSTR tag);
  // A picture of the skin folder by file name (".png" may be left out),
  // scaled to the size when one is given. Owned by the manager as above.
  BOOL LoadImageW(LPCWSTR imageName, HBITMAP* bitmap, int width = 0, int height = 0);
  BOOL LoadImageW(LPCWSTR imageName, HBITMAP* bitmap, const RECT& size) {
    return LoadImageW(imageName, bitmap, size.right - size.left, size.bottom - size.top);
  }
  BOOL QueryTag(LPCWSTR tag, TAG_INFO* info) const;
  // Whether the tag exists, without reporting it missing.
  BOOL HasTag(LPCWSTR tag) const;

  // --- views and layout
  // The current view's rectangle in the parent's coordinates.
  BOOL GetViewRect(RECT* rect) const;
  // The current view's tag.
  CString GetViewTag() const;
  // Where the current view lies in a parent rectangle (what a window's
  // GetParentViewRect gives).
  BOOL CalcViewRect(const RECT& parentRect, RECT* viewRect) const;
  // Lays the skin out again for a parent rectangle; the scale factors stretch
  // every distance of the skin. With placeControls the layout listener runs
  // (the window moves its controls). 0, or -1 for a manager without skin.
  int RefreshLayout(const RECT& parentRect, BOOL placeControls = TRUE);
  int RefreshLayout(const RECT& parentRect, double scaleX, double scaleY, BOOL placeControls);
  CRect GetParentRect() const;
  // FALSE when the skin has no view for the state.
  BOOL SetLayoutState(int state);
  int GetLayoutState() const { return state_; }
  std::vector<int> GetLayoutStates() const;
  // Shows or hides a sub-view (its pictures and controls) in every view;
  // runs the layout listener. FALSE for an unknown sub-view.
  BOOL ShowSubview(LPCWSTR tag, BOOL show);
  BOOL IsSubviewVisible(LPCWSTR tag) const;
  // Paints a layout state's view laid out for the parent rectangle, at the
  // context's origin: background colour and picture, then the filled, framed
  // and painted tags of visible sub-views. Returns 0 (painted receives the
  // view's size), -1 without such a view, -2 without a context.
  int SDPaintView(CDC* dc, const RECT& parentRect, int state, SIZE* painted = nullptr);
  // The current state's view for the current parent rectangle.
  int PaintView(CDC* dc, SIZE* painted = nullptr);

  // --- controls of the current view, in the skin's order
  std::vector<TAG_INFO> GetControls() const;
  BOOL QueryControl(UINT id, TAG_INFO* info) const;
  // Every tag name of the skin (all views), for checks and tools.
  std::vector<CString> GetTagNames() const;

  // Runs after RefreshLayout (with placeControls) and ShowSubview.
  void SetLayoutListener(std::function<void()> listener) { listener_ = std::move(listener); }

  // Called for every tag asked for and not found (skin file, tag); the default
  // traces it. Returns the previous handler; an empty one restores the default.
  using MissingTagHandler = std::function<void(const CString& skinFile, const CString& tag)>;
  static MissingTagHandler SetMissingTagHandler(MissingTagHandler handler);

 private:
  struct Found;
  CTessellor(std::shared_ptr<host_sdk::skin::Shared> shared, std::shared_ptr<const host_sdk::skin::SkinFile> skin);
  // This layout's own skin only.
  bool FindOwn(const std::wstring& tag, Found& found) const;
  // Own skin, then every layout under the manager in opening order.
  bool Find(const std::wstring& tag, Found& found) const;
  void ReportMissing(const std::wstring& tag) const;
  int CurrentView() const;
  // The current view first, then the others in the skin's order.
  std::vector<int> ViewsCurrentFirst() const;
  int ViewForState(int state) const;
  CRect ViewRectIn(int view, const CRect& parent) const;
  TAG_INFO Describe(int view, int item) const;
  bool ItemVisible(int view, int item) const;
  HBITMAP CachedImage(const std::wstring& owner, const std::wstring& file, int width, int height) const;

  std::shared_ptr<host_sdk::skin::Shared> shared_;
  std::shared_ptr<const host_sdk::skin::SkinFile> skin_;  // null for the manager
  int state_ = 0;
  CRect parent_;
  double scaleX_ = 1.0;
  double scaleY_ = 1.0;
  std::map<std::wstring, bool> subviewShown_;
  std::function<void()> listener_;
};

// The host library's own LoadImageTag: the tag's picture from the layout
// manager of the host's basic settings; FALSE without one.
BOOL LoadImageTag(LPCWSTR tag, HBITMAP* bitmap);
