#pragma once
// Drawing helpers the controls share: pictures by handle, tiles, text in a
// control's font, and the controls' plain colours.

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/gdi_objects.h"
#include "host_sdk/core/types.h"

namespace host_sdk {

// The plain look of controls without skin pictures.
inline constexpr COLORREF kControlFace = RGB(0xE9, 0xEB, 0xEF);
inline constexpr COLORREF kControlFaceHot = RGB(0xD7, 0xE6, 0xF8);
inline constexpr COLORREF kControlFacePressed = RGB(0xB8, 0xD2, 0xF0);
inline constexpr COLORREF kControlBorder = RGB(0x8A, 0x92, 0x9E);
inline constexpr COLORREF kControlText = RGB(0x1E, 0x22, 0x28);
inline constexpr COLORREF kControlTextDisabled = RGB(0x9A, 0x9E, 0xA6);
inline constexpr COLORREF kHighlight = RGB(0x2F, 0x7B, 0xD9);
inline constexpr COLORREF kHighlightText = RGB(0xFF, 0xFF, 0xFF);
inline constexpr COLORREF kHotFill = RGB(0xDC, 0xEA, 0xFB);
inline constexpr COLORREF kWindowFill = RGB(0xFF, 0xFF, 0xFF);
inline constexpr COLORREF kHintText = RGB(0x9A, 0x9E, 0xA6);

// Width and height of a bitmap; (0, 0) for a dead handle.
CSize BitmapSize(HBITMAP bitmap);
// Copies the whole bitmap with its top-left corner at (x, y).
void DrawBitmap(CDC& dc, HBITMAP bitmap, int x, int y);
// Stretches the whole bitmap over the rectangle.
void StretchBitmap(CDC& dc, HBITMAP bitmap, const RECT& rect);
// Repeats the bitmap from the rectangle's top-left corner, row by row.
void TileBitmap(CDC& dc, HBITMAP bitmap, const RECT& rect);
// Draws text in a font (the host's standard font when null) and colour with
// a transparent background.
void DrawControlText(CDC& dc, const CString& text, RECT rect, UINT format, HFONT font, COLORREF color);
// The pixel width of a text in a font.
int TextWidth(const CString& text, HFONT font);
// A small triangle pointing up or down, centred in the rectangle.
void DrawArrow(CDC& dc, const RECT& rect, bool up, COLORREF color);

}  // namespace host_sdk
