/*
 * Draws each toolbar icon at run time on a 40 by 40 transparent pixmap: a blue rounded square,
 * then a white padlock for images 4 and 5, or the short white text mark that the table lists for
 * the index.
 */
#include "editor/tool_icons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <cstring>
#include <iterator>

namespace qv {

// A small picture for the toolbar buttons, drawn rather than shipped.
QIcon ToolIcon(int index) {
  static const char* const kMarks[] = {"O",  "DXF", "S",  "C",  "",   "",   "P",  "x2", "D", "V",
                                       "SC", "A",   "T",  "■",  "▶",  "|◀", "▶|", "B",  "SD", "Aa"};
  QPixmap pm(40, 40);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x2F, 0xA8, 0xC8));
  p.setPen(QPen(QColor(0x1F, 0x5F, 0x78), 1.5));
  p.drawRoundedRect(QRectF(2, 2, 36, 36), 7, 7);
  p.setPen(Qt::white);
  // Indexes 4 and 5 never use the text table, whose entries there are empty; the two padlocks
  // differ only in where the arc and its legs sit.
  if (index == 4 || index == 5) {
    // Padlock: closed while the design is locked, open for designing.
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    if (index == 4) {
      p.drawArc(QRectF(13, 8, 14, 16), 0, 180 * 16);
      p.drawLine(QPointF(13, 16), QPointF(13, 19));
      p.drawLine(QPointF(27, 16), QPointF(27, 19));
    } else {
      p.drawArc(QRectF(19, 6, 14, 16), 0, 180 * 16);
      p.drawLine(QPointF(33, 14), QPointF(33, 18));
    }
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(10, 19, 20, 14), 2, 2);
  } else if (index >= 0 && index < static_cast<int>(std::size(kMarks))) {
    QFont f = p.font();
    f.setBold(true);
    // strlen counts UTF-8 bytes, so "DXF" and also a symbol such as "|◀" get the 11 px size, while
    // "O" or "x2" get 15 px.
    f.setPixelSize(std::strlen(kMarks[index]) > 2 ? 11 : 15);
    p.setFont(f);
    p.drawText(QRectF(2, 2, 36, 36), Qt::AlignCenter, QString::fromUtf8(kMarks[index]));
  }
  return QIcon(pm);
}

}  // namespace qv
