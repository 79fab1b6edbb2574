/*
 * Installs the program's one named style on the whole application. The name must match
 * kProgramStyle; if it does, the Fusion style is set and a fixed light palette replaces the
 * application palette. On any failure the result is false with a UserText that carries the name.
 * ApplyPlainLook lets a single widget go back to its style's standard palette.
 */
#include "editor/visual_style.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace qv {

bool ApplyVisualStyle(QApplication& app, const QString& name, UserText& error) {
  // Any other name fails before the application is touched, so its style and palette stay as they
  // were.
  if (name != QLatin1String(kProgramStyle)) {
    error = {"msg_style_not_found", "Style '%1' not found", {UserText::Value(name.toStdString())}};
    return false;
  }
  QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
  if (!style) {
    error = {"msg_style_not_made", "Style '%1' could not be created", {UserText::Value(name.toStdString())}};
    return false;
  }
  app.setStyle(style);
  // Light slate panels with aqua highlights.
  QPalette p;
  p.setColor(QPalette::Window, QColor(0xE4, 0xE9, 0xEF));
  p.setColor(QPalette::WindowText, QColor(0x1F, 0x2A, 0x36));
  p.setColor(QPalette::Base, QColor(0xF7, 0xF9, 0xFB));
  p.setColor(QPalette::AlternateBase, QColor(0xEA, 0xEF, 0xF4));
  p.setColor(QPalette::Text, QColor(0x1F, 0x2A, 0x36));
  p.setColor(QPalette::Button, QColor(0xD6, 0xDE, 0xE7));
  p.setColor(QPalette::ButtonText, QColor(0x1F, 0x2A, 0x36));
  p.setColor(QPalette::Highlight, QColor(0x2F, 0xA8, 0xC8));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::ToolTipBase, QColor(0xF7, 0xF9, 0xFB));
  p.setColor(QPalette::ToolTipText, QColor(0x1F, 0x2A, 0x36));
  // setColor without a group sets every colour group. So only these three roles get a separate
  // greyed colour when disabled, and all other roles look the same whether enabled or not.
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8A, 0x96, 0xA3));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8A, 0x96, 0xA3));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8A, 0x96, 0xA3));
  app.setPalette(p);
  return true;
}

void ApplyPlainLook(QWidget& widget) {
  // The palette reaches the children; the style's own grey is the plain look.
  widget.setPalette(widget.style()->standardPalette());
}

}  // namespace qv
