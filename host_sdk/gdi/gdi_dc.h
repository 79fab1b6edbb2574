#pragma once
// Device contexts: drawing onto a bitmap (a memory context) or onto an image
// the host composes windows into (gdi_qt.h). Drawing follows the host's
// rules: rectangles exclude their right and bottom edges, lines exclude their
// end point, clipping is in device coordinates, the viewport origin moves
// logical coordinates. Operations that copy pixels (BitBlt, StretchBlt,
// TransparentBlt) ignore the source's alpha byte; AlphaBlend honours it only
// with AC_SRC_ALPHA (premultiplied, as the host expects).
//
// A context belongs to the thread that uses it; the objects it draws with may
// be shared.

#include <memory>

#include "host_sdk/gdi/gdi_objects.h"
#include "host_sdk/core/types.h"

class QImage;

// --- raster operations (BitBlt, StretchBlt, PatBlt)
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// --- stretch modes
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;  // nearest pixel
inline constexpr int HALFTONE = 4;      // smoothed
inline constexpr int STRETCH_DELETESCANS = COLORONCOLOR;

// --- background modes
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// --- line drawing modes (SetROP2)
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_COPYPEN = 13;

// --- DrawText
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;  // single line only, as on the host
inline constexpr UINT DT_BOTTOM = 0x00000008;   // single line only
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_EDITCONTROL = 0x00002000;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_MODIFYSTRING = 0x00010000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;

// --- TextOut alignment
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

// --- ExtTextOut
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// --- AlphaBlend
inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;
struct BLENDFUNCTION {
  BYTE BlendOp = AC_SRC_OVER;
  BYTE BlendFlags = 0;
  BYTE SourceConstantAlpha = 255;
  BYTE AlphaFormat = 0;
};

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct TEXTMETRICW {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
};
using TEXTMETRIC = TEXTMETRICW;

namespace host_sdk::gdi {
class Surface;
}

class CDC {
 public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Null until the context is created (or after DeleteDC).
  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }
  // The context object of a live handle, else null.
  static CDC* FromHandle(HDC dc);

  // A memory context; it starts with a 1 x 1 black bitmap selected, as on
  // the host. The other context is not consulted.
  BOOL CreateCompatibleDC(CDC* other);
  BOOL DeleteDC();

  // --- objects. Each returns the previously selected handle of its kind
  // (select it back to restore); null when the handle is not of that kind.
  HBITMAP SelectObject(CBitmap* bitmap);
  HPEN SelectObject(CPen* pen);
  HBRUSH SelectObject(CBrush* brush);
  HFONT SelectObject(CFont* font);
  HGDIOBJ SelectObject(HGDIOBJ object);
  HGDIOBJ SelectStockObject(int which);
  // The selected object of a kind (OBJ_BITMAP, OBJ_PEN, OBJ_BRUSH, OBJ_FONT).
  HGDIOBJ GetCurrentObject(UINT kind) const;
  // Size of the surface drawn on (the selected bitmap or the attached image).
  CSize GetSurfaceSize() const;

  // --- attributes
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;
  UINT SetTextAlign(UINT align);
  UINT GetTextAlign() const;
  int SetROP2(int mode);
  int GetROP2() const;
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint GetViewportOrg() const;
  CPoint SetBrushOrg(int x, int y);
  CPoint GetBrushOrg() const;
  // Pushes all attributes, objects, origin and clipping; RestoreDC(-1) pops
  // the last, a positive level returns to that SaveDC. Returns the level.
  int SaveDC();
  BOOL RestoreDC(int level);

  // --- clipping (region coordinates are device coordinates)
  int SelectClipRgn(CRgn* region);  // null removes the clipping
  int SelectClipRgn(CRgn* region, int mode);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(const RECT* rect) { return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom); }
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int ExcludeClipRect(const RECT* rect) { return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom); }
  // The smallest rectangle around what can be drawn, in logical coordinates.
  int GetClipBox(RECT* rect) const;
  BOOL PtVisible(int x, int y) const;

  // --- pixels and copies
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
  COLORREF SetPixel(int x, int y, COLORREF color);
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, DWORD rop);
  // Copies every source pixel except those of the transparent colour.
  BOOL TransparentBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                      int sourceHeight, UINT transparent);
  BOOL AlphaBlend(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, BLENDFUNCTION blend);
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);

  // --- fills and frames
  void FillRect(const RECT* rect, CBrush* brush);
  void FillRect(const RECT* rect, HBRUSH brush);
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FillSolidRect(int x, int y, int width, int height, COLORREF color);
  // A one-pixel border just inside the rectangle.
  void FrameRect(const RECT* rect, CBrush* brush);
  void FrameRect(const RECT* rect, HBRUSH brush);
  void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
  void InvertRect(const RECT* rect);
  void DrawFocusRect(const RECT* rect);
  BOOL FillRgn(CRgn* region, CBrush* brush);
  BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
  BOOL PaintRgn(CRgn* region);

  // --- shapes: outlined with the pen, filled with the brush
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
  BOOL RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(const RECT* rect) { return Ellipse(rect->left, rect->top, rect->right, rect->bottom); }
  BOOL Polygon(const POINT* points, int count);
  BOOL Polyline(const POINT* points, int count);
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  CPoint GetCurrentPosition() const;
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }

  // --- text (the selected font; DEFAULT_GUI_FONT until one is selected)
  // Returns the height of the text; with DT_CALCRECT only measures and widens
  // or heightens rect to fit.
  int DrawText(const CString& text, RECT* rect, UINT format);
  int DrawText(LPCWSTR text, int count, RECT* rect, UINT format);
  int DrawTextW(LPCWSTR text, int count, RECT* rect, UINT format) { return DrawText(text, count, rect, format); }
  BOOL TextOut(int x, int y, const CString& text);
  BOOL TextOut(int x, int y, LPCWSTR text, int count);
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text, const int* widths = nullptr);
  CSize GetTextExtent(const CString& text) const;
  CSize GetTextExtent(LPCWSTR text, int count) const;
  BOOL GetTextMetrics(TEXTMETRICW* metrics) const;

  // The drawing surface behind the context (gdi_qt.h binds one to an image).
  host_sdk::gdi::Surface& Surface() const { return *surface_; }

 protected:
  // Registers the handle; derived contexts bind their surface first.
  void RegisterHandle();
  void UnregisterHandle();

 private:
  std::unique_ptr<host_sdk::gdi::Surface> surface_;
};

// A context that measures text and draws into a scratch image of the
// window's size; drawing outside painting is not kept, so it invalidates the
// window when it goes away and the next paint shows the new state.
class CWnd;
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  CWnd* wnd_;
  std::unique_ptr<QImage> scratch_;
};

// ---------------------------------------------------------------------------
// The same operations on handles, for code written against the plain API.

HDC CreateCompatibleDC(HDC other);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent);
BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int level);
