// Text on device contexts: DrawText's layout (alignment, single line, word
// breaks, ellipses, '&' prefixes), TextOut and the font measurements.

#include <algorithm>
#include <cstring>

#include <QFontMetrics>

#include "host_sdk/gdi/gdi_dc.h"
#include "host_sdk/gdi/gdi_internal.h"

using namespace host_sdk::gdi;

namespace {

// The marker appended by both elision helpers. When even the marker alone is too wide, ElideEnd
// shortens it one dot at a time.
const QString kEllipsis = QStringLiteral("...");

// The font is rebuilt from the surface's selected font on every call, so measuring and drawing
// always follow the latest SelectObject.
QFont FontOf(const Surface& s) { return MakeQFont(LogFontOf(s.state.font)); }

// A negative count means the text is null-terminated and is measured with wcslen. A null pointer
// gives an empty string whatever the count.
QString ToQ(LPCWSTR text, int count) {
  if (!text) return {};
  const std::size_t n = count < 0 ? std::wcslen(text) : static_cast<std::size_t>(count);
  return QString::fromWCharArray(text, static_cast<qsizetype>(n));
}

// The text with its '&' markers removed, plus the index in that stripped text of the character to
// underline (-1 for none).
struct Prefixed {
  QString text;
  int underline = -1;  // index of the character shown underlined
};

// '&' marks the next character as the mnemonic; "&&" is a plain '&'.
Prefixed StripPrefix(const QString& in, UINT format) {
  // With DT_NOPREFIX every '&' stays as written and nothing is underlined.
  if (format & DT_NOPREFIX) return {in, -1};
  Prefixed out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] != u'&') {
      out.text += in[i];
      continue;
    }
    // Example: "Save && E&xit" gives "Save & Exit" with underline 8, the index of 'x' in the
    // stripped text. Only the first lone '&' records an index; later ones are simply dropped.
    if (i + 1 < in.size() && in[i + 1] == u'&') {
      out.text += u'&';
      ++i;
    } else if (i + 1 < in.size() && out.underline < 0 && !(format & DT_HIDEPREFIX)) {
      // The current stripped length is exactly the index at which the next loop pass appends the
      // marked character.
      out.underline = static_cast<int>(out.text.size());
    }
  }
  return out;
}

// Stops fall every eight characters, counted from the start of the whole string passed in (the
// text is not yet split into lines here). Example: "ab\tc" becomes "ab", six spaces, then "c".
QString ExpandTabs(const QString& in) {
  QString out;
  for (QChar c : in) {
    if (c == u'\t') {
      // A do-while so a tab that starts exactly on a stop still adds spaces: at length 8 it adds
      // eight more, reaching 16.
      do out += u' ';
      while (out.size() % 8 != 0);
    } else {
      out += c;
    }
  }
  return out;
}

// The longest start of the text that fits with "..." after it.
QString ElideEnd(const QFontMetrics& m, const QString& text, int width) {
  // Text that already fits comes back unchanged, with no ellipsis.
  if (m.horizontalAdvance(text) <= width) return text;
  // Characters are removed from the end one at a time, re-measuring with the ellipsis attached
  // each time. The cost is one measurement per removed character.
  qsizetype keep = text.size();
  while (keep > 0 && m.horizontalAdvance(text.left(keep) + kEllipsis) > width) --keep;
  // When not even one character plus "..." fits, as many dots as fit are returned. For a width
  // below one dot that is an empty string.
  if (keep == 0) {
    QString dots = kEllipsis;
    while (!dots.isEmpty() && m.horizontalAdvance(dots) > width) dots.chop(1);
    return dots;
  }
  return text.left(keep) + kEllipsis;
}

// Keeps the end (a path's file name) and as much of the start as fits.
QString ElidePath(const QFontMetrics& m, const QString& text, int width) {
  if (m.horizontalAdvance(text) <= width) return text;
  // Both separators count and the later one wins, so "C:\\dir/file" keeps "/file".
  const qsizetype slash = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
  // Without any separator the text is elided from the end like plain text.
  if (slash < 0) return ElideEnd(m, text, width);
  // The tail begins at the separator itself, so results read like "C:\\some...\\file.txt".
  const QString tail = text.mid(slash);
  // Only the part before the separator is trimmed. The file name is kept whole unless none of the
  // start fits.
  qsizetype keep = slash;
  while (keep > 0 && m.horizontalAdvance(text.left(keep) + kEllipsis + tail) > width) --keep;
  // When no part of the start fits, "..." plus the tail is itself end-elided, and this can cut
  // into the file name.
  if (keep == 0) return ElideEnd(m, kEllipsis + tail, width);
  return text.left(keep) + kEllipsis + tail;
}

// Greedy word wrapping; a word wider than the line stays whole unless the
// edit-control rule asks to break it.
QStringList Wrap(const QFontMetrics& m, const QString& paragraph, int width, bool breakWords) {
  QStringList lines;
  QString line;
  // The text is split on single spaces only. A run of spaces yields empty words, and each one
  // still adds a space when lines are rebuilt.
  const QStringList words = paragraph.split(u' ');
  for (qsizetype i = 0; i < words.size(); ++i) {
    QString word = words[i];
    const QString candidate = line.isEmpty() ? word : line + u' ' + word;
    // When breaking is off, an overlong word on an empty line is accepted whole. That line can
    // then be wider than width.
    if (m.horizontalAdvance(candidate) <= width || (line.isEmpty() && !breakWords)) {
      line = candidate;
      continue;
    }
    // The finished line is emitted, and the word that did not fit starts (or is broken into) the
    // next lines.
    if (!line.isEmpty()) {
      lines << line;
      line.clear();
    }
    // The word is cut into the longest prefixes that fit, always at least one character long, so
    // even a glyph wider than the line makes progress. Example: with three characters fitting,
    // "abcdefg" emits "abc" and "def", and "g" starts the next line.
    while (breakWords && m.horizontalAdvance(word) > width && word.size() > 1) {
      qsizetype n = 1;
      while (n < word.size() && m.horizontalAdvance(word.left(n + 1)) <= width) ++n;
      lines << word.left(n);
      word = word.mid(n);
    }
    line = word;
  }
  // The last line is always emitted, so an empty paragraph yields one empty line and blank lines
  // survive the layout.
  lines << line;
  return lines;
}

// The lines DrawText paints, after prefix stripping, tab expansion, splitting, wrapping and
// elision, together with the font metrics used to place them.
struct Layout {
  QStringList lines;
  int underline = -1;  // in lines[0] (prefixes are single-line in practice)
  int lineHeight = 0;
  int ascent = 0;
  int maxWidth = 0;
};

Layout LayOut(const QFontMetrics& m, const QString& raw, const CRect& rect, UINT format) {
  // Prefixes are removed first, before tabs are expanded and lines are split or elided.
  const Prefixed p = StripPrefix(raw, format);
  QString text = p.text;
  if (format & DT_EXPANDTABS) text = ExpandTabs(text);
  Layout layout;
  layout.lineHeight = m.height();
  layout.ascent = m.ascent();
  layout.underline = p.underline;
  const int width = rect.Width();
  // Single-line mode turns line breaks into spaces instead of dropping the text after them.
  if (format & DT_SINGLELINE) {
    text.remove(u'\r');
    text.replace(u'\n', u' ');
    layout.lines << text;
  } else {
    // CRLF is collapsed first so it counts as one break rather than two; a lone CR then also
    // counts as a break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : text.split(u'\n')) {
      if (format & DT_WORDBREAK)
        layout.lines << Wrap(m, paragraph, width, (format & DT_EDITCONTROL) != 0);
      else
        layout.lines << paragraph;
    }
  }
  // Elision runs on each line after wrapping, against the same width. DT_PATH_ELLIPSIS takes
  // precedence, and DT_WORD_ELLIPSIS is treated the same as DT_END_ELLIPSIS.
  for (QString& line : layout.lines) {
    if (format & DT_PATH_ELLIPSIS)
      line = ElidePath(m, line, width);
    else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
      line = ElideEnd(m, line, width);
  }
  // The underline is cleared when there are no lines or when elision shortened the first line to
  // before the mnemonic.
  if (layout.underline >= 0 && (layout.lines.isEmpty() || layout.underline >= layout.lines[0].size()))
    layout.underline = -1;
  // maxWidth is measured on the final, elided lines, so DT_CALCRECT reports the width actually
  // drawn.
  for (const QString& line : layout.lines) layout.maxWidth = std::max(layout.maxWidth, m.horizontalAdvance(line));
  return layout;
}

}  // namespace

int CDC::DrawText(const CString& text, RECT* rect, UINT format) {
  return DrawText(text.GetString(), text.GetLength(), rect, format);
}

// The text is laid out once. Then either only the rect's size is reported (DT_CALCRECT) or each
// line is painted; the return value is a height in pixels, and 0 means no rect or no painter.
int CDC::DrawText(LPCWSTR text, int count, RECT* rect, UINT format) {
  if (!rect) return 0;
  host_sdk::gdi::Surface& s = Surface();
  const QFont font = FontOf(s);
  const QFontMetrics m(font);
  const CRect r(*rect);
  const Layout layout = LayOut(m, ToQ(text, count), r, format);
  // Lines times font height. This is the DT_CALCRECT result and the base of the returned drawn
  // height.
  const int total = layout.lineHeight * static_cast<int>(layout.lines.size());

  // Only right and bottom change; left and top stay put and nothing is painted.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + layout.maxWidth;
    rect->bottom = rect->top + total;
    return total;
  }

  int y = r.top;
  // Vertical centring and bottom alignment apply only to single-line text; multi-line text always
  // starts at the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = (r.top + r.bottom - layout.lineHeight) / 2;
    else if (format & DT_BOTTOM)
      y = r.bottom - layout.lineHeight;
  }
  // This includes the vertical offset. Example: a 16-pixel line centred in a rect spanning 0 to 40
  // starts at y 12 and reports 28.
  const int drawnHeight = y - r.top + total;

  SurfacePainter p(s);
  if (!p.ok()) return 0;
  // IntersectClip keeps any clip the surface already has and narrows it to the rect.
  if (!(format & DT_NOCLIP)) p->setClipRect(ToQRect(r), Qt::IntersectClip);
  p->setFont(font);
  for (qsizetype i = 0; i < layout.lines.size(); ++i, y += layout.lineHeight) {
    const QString& line = layout.lines[i];
    const int w = m.horizontalAdvance(line);
    int x = r.left;
    // Each line is aligned by its own width, so centred multi-line text is ragged on both sides.
    if (format & DT_CENTER)
      x = (r.left + r.right - w) / 2;
    else if (format & DT_RIGHT)
      x = r.right - w;
    // An opaque background fills only each line's text box, not the whole rect.
    if (s.state.bkMode == OPAQUE) p->fillRect(QRect(x, y, w, layout.lineHeight), ToQColor(s.state.bkColor));
    p->setPen(ToQColor(s.state.textColor));
    // drawText takes a baseline point, hence the ascent added to the line's top.
    p->drawText(QPoint(x, y + layout.ascent), line);
    if (i == 0 && layout.underline >= 0) {
      // The underline spans the mnemonic's own advance: from the end of the text before it to the
      // end of the text including it. It is at least one pixel wide and sits one pixel below the
      // baseline.
      const int from = x + m.horizontalAdvance(line.left(layout.underline));
      const int to = x + m.horizontalAdvance(line.left(layout.underline + 1));
      p->fillRect(QRect(from, y + layout.ascent + 1, std::max(1, to - from), 1), ToQColor(s.state.textColor));
    }
  }
  return drawnHeight;
}

BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }

// The surface's text-align flags move the given point to the text's top-left corner before the
// text is painted at its baseline.
BOOL CDC::TextOut(int x, int y, LPCWSTR text, int count) {
  host_sdk::gdi::Surface& s = Surface();
  const QFont font = FontOf(s);
  const QFontMetrics m(font);
  const QString q = ToQ(text, count);
  const int w = m.horizontalAdvance(q);
  const UINT align = s.state.textAlign;
  // TA_CENTER is matched as a full mask and checked before TA_RIGHT because, in the Windows
  // values, it includes the TA_RIGHT bit. TA_BASELINE and TA_BOTTOM below follow the same pattern.
  if ((align & TA_CENTER) == TA_CENTER)
    x -= w / 2;
  else if (align & TA_RIGHT)
    x -= w;
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE)
    top = y - m.ascent();
  else if (align & TA_BOTTOM)
    top = y - m.height();
  SurfacePainter p(s);
  if (!p.ok()) return FALSE;
  if (s.state.bkMode == OPAQUE) p->fillRect(QRect(x, top, w, m.height()), ToQColor(s.state.bkColor));
  p->setFont(font);
  p->setPen(ToQColor(s.state.textColor));
  p->drawText(QPoint(x, top + m.ascent()), q);
  return TRUE;
}

// The opaque fill happens before SaveDC. The clip and background-mode changes made after it are
// undone by RestoreDC, so the caller's DC state is left as it was.
BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const CString& text, const int* widths) {
  host_sdk::gdi::Surface& s = Surface();
  if (rect && (options & ETO_OPAQUE)) FillSolidRect(rect, s.state.bkColor);
  const int saved = SaveDC();
  if (rect && (options & ETO_CLIPPED)) IntersectClipRect(rect);
  // The background is already painted when a rectangle was filled.
  if (rect && (options & ETO_OPAQUE)) SetBkMode(TRANSPARENT);
  BOOL done = TRUE;
  // With per-character widths, each character is drawn separately at an x advanced by widths[i].
  // widths must hold at least GetLength() entries.
  if (widths) {
    for (int i = 0; i < text.GetLength(); ++i) {
      // The call sits before "&& done" so an earlier failure does not skip the remaining
      // characters; the result is still FALSE if any character failed.
      done = TextOut(x, y, text.GetString() + i, 1) && done;
      x += widths[i];
    }
  } else {
    done = TextOut(x, y, text);
  }
  RestoreDC(saved);
  return done;
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
  // The height is the font's line height, not the ink height of this text. An empty string gives
  // width 0.
  const QFontMetrics m(FontOf(Surface()));
  return CSize(m.horizontalAdvance(ToQ(text, count)), m.height());
}

BOOL CDC::GetTextMetrics(TEXTMETRICW* metrics) const {
  if (!metrics) return FALSE;
  const LOGFONTW lf = LogFontOf(Surface().state.font);
  const QFont font = MakeQFont(lf);
  const QFontMetrics m(font);
  TEXTMETRICW tm;
  tm.tmAscent = m.ascent();
  tm.tmDescent = m.descent();
  tm.tmHeight = m.height();
  // Internal leading is line height minus the font's pixel size, clamped at zero.
  tm.tmInternalLeading = std::max(0, tm.tmHeight - font.pixelSize());
  tm.tmExternalLeading = std::max(0, m.leading());
  tm.tmAveCharWidth = m.averageCharWidth();
  tm.tmMaxCharWidth = m.maxWidth();
  // A weight of zero or less is reported as FW_NORMAL.
  tm.tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
  tm.tmItalic = lf.lfItalic;
  tm.tmUnderlined = lf.lfUnderline;
  tm.tmStruckOut = lf.lfStrikeOut;
  *metrics = tm;
  return TRUE;
}
