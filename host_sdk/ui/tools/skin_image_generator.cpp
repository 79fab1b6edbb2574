// Draws the skin pictures into a folder (the build's system/skins/images/):
// flat faces, glyphs and sample pictures, all made here from shapes. Pictures
// that are drawn with magenta as the transparent colour are drawn without
// antialiasing, so no pink fringe survives the key.
//
//   skin_image_generator <output folder>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// This is the key colour. Every picture filled with it (Mark, Icon16, the strip frames, the wait
// ring) is painted with antialiasing off, so each pixel is either exactly this value or a drawn
// colour, never a blend.
const QColor kMagenta(255, 0, 255);
const QColor kInk(0xE6, 0xE8, 0xEB);
const QColor kInkDim(0x6B, 0x71, 0x7A);
const QColor kAccent(0x2F, 0x7B, 0xD9);
const QColor kAccentDark(0x23, 0x53, 0x8F);
const QColor kPanel(0x20, 0x23, 0x29);
const QColor kToolbar(0x2B, 0x2F, 0x36);
const QColor kColumn(0x26, 0x2A, 0x30);
const QColor kRoom(0x17, 0x19, 0x1D);
const QColor kCard(0x2A, 0x2E, 0x35);
const QColor kLine(0x4A, 0x51, 0x5C);
const QColor kField(0x15, 0x17, 0x1B);

// Set once in main before any picture is drawn. g_written counts the pictures saved and is printed
// at the end.
std::filesystem::path g_out;
int g_written = 0;

// Writes name under g_out as PNG, replacing any file of that name. A failed write ends the whole
// run with exit code 1, and the pictures already written stay in the folder.
void Save(const std::string& name, const QImage& image) {
  const std::filesystem::path path = g_out / name;
  if (!image.save(QString::fromStdString(path.string()), "png")) {
    std::fprintf(stderr, "skin_image_generator: cannot write %s\n", path.string().c_str());
    std::exit(1);
  }
  ++g_written;
}

QImage Blank(int w, int h, const QColor& fill) {
  // Opaque RGB32 has no alpha channel, so transparency can only come from a key colour. The fill
  // makes every pixel defined before drawing.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

// A painter for a picture; keyed pictures get no antialiasing.
struct Pen {
  explicit Pen(QImage& image, bool smooth = true) : p(&image) {
    p.setRenderHint(QPainter::Antialiasing, smooth);
    // The painter starts with no outline, so shapes are filled with the brush until Stroke sets a
    // pen.
    p.setPen(Qt::NoPen);
  }
  QPainter p;
};

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

// Sets round caps and joins and clears the brush, so what follows draws outlines only; Fill does
// the reverse. Glyphs call one of the two before their shapes because the painter keeps whatever
// the previous glyph left.
void Stroke(QPainter& p, const QColor& c, double width) {
  QPen pen(c, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
}

void Fill(QPainter& p, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
}

// --- glyphs, drawn inside a square box ---------------------------------------

void Film(QPainter& p, const QRectF& b, const QColor& c) {
  // Glyphs lay out on a grid of tenths of the box width, so one shape scales to every face; in a
  // 17.28-pixel box, u is 1.728. Film draws an outlined frame, inset u at the sides and 2u top and
  // bottom, with four square holes 1.8u apart along each long edge.
  const double u = b.width() / 10;
  Stroke(p, c, u);
  p.drawRoundedRect(b.adjusted(u, 2 * u, -u, -2 * u), u, u);
  Fill(p, c);
  for (int i = 0; i < 4; ++i) {
    p.drawRect(QRectF(b.left() + 2 * u + i * 1.8 * u, b.top() + 3 * u, u, u));
    p.drawRect(QRectF(b.left() + 2 * u + i * 1.8 * u, b.bottom() - 4 * u, u, u));
  }
}

void Sparkle(QPainter& p, const QRectF& b, const QColor& c) {
  const QPointF m = b.center();
  // Places eight points 45 degrees apart, alternating between the long radius r and the short
  // radius s. The first point starts straight up (minus 90 degrees), so the four long tips point
  // up, right, down and left.
  const double r = b.width() * 0.42, s = b.width() * 0.1;
  QPolygonF star;
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4 - M_PI / 2;
    const double len = i % 2 == 0 ? r : s;
    star << QPointF(m.x() + len * std::cos(a), m.y() + len * std::sin(a));
  }
  Fill(p, c);
  p.drawPolygon(star);
}

void Letter(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Fill(p, c);
  // Draws a bar across the top and a stem down the middle.
  p.drawRect(QRectF(b.left() + 2 * u, b.top() + 2 * u, 6 * u, 1.5 * u));
  p.drawRect(QRectF(b.center().x() - 0.8 * u, b.top() + 2 * u, 1.6 * u, 6.5 * u));
}

void Overlap(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Stroke(p, c, u);
  // Draws an outlined square at 1.5u, then a filled one at 4u over its lower right corner. The
  // filled square goes second so it covers the outline.
  p.drawRect(QRectF(b.left() + 1.5 * u, b.top() + 1.5 * u, 4.5 * u, 4.5 * u));
  Fill(p, c);
  p.drawRect(QRectF(b.left() + 4 * u, b.top() + 4 * u, 4.5 * u, 4.5 * u));
}

void PictureInPicture(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Stroke(p, c, u);
  p.drawRect(b.adjusted(u, 2 * u, -u, -2 * u));
  Fill(p, c);
  p.drawRect(QRectF(b.left() + 5 * u, b.top() + 4.5 * u, 3 * u, 2.5 * u));
}

void Dots(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Fill(p, c);
  // Each row holds x, y and radius, in units of u.
  const double spots[][3] = {{3, 3, 1.2}, {7, 2.5, 0.8}, {5, 5.5, 1.5}, {2.5, 7.5, 0.9}, {7.5, 7.5, 1.1}};
  for (const auto& s : spots) p.drawEllipse(QPointF(b.left() + s[0] * u, b.top() + s[1] * u), s[2] * u, s[2] * u);
}

void Sliders(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  // Knob positions from the top in u, one per slider. The sliders stand 2.5u apart, starting at x
  // = 2.5u.
  const double knobs[] = {6, 3.5, 5};
  for (int i = 0; i < 3; ++i) {
    const double x = b.left() + (2.5 + 2.5 * i) * u;
    // Pen and brush switch for each slider, since the line needs a stroke and the knob a fill.
    Stroke(p, c, 0.6 * u);
    p.drawLine(QPointF(x, b.top() + 1.5 * u), QPointF(x, b.bottom() - 1.5 * u));
    Fill(p, c);
    p.drawRect(QRectF(x - 1.1 * u, b.top() + knobs[i] * u, 2.2 * u, 1.3 * u));
  }
}

void Note(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Fill(p, c);
  // Draws the head as an ellipse, the stem as a rectangle and a triangular flag from the top of
  // the stem.
  p.drawEllipse(QPointF(b.left() + 4 * u, b.top() + 7.2 * u), 1.8 * u, 1.4 * u);
  p.drawRect(QRectF(b.left() + 5.2 * u, b.top() + 1.8 * u, 1.0 * u, 5.5 * u));
  QPolygonF flag;
  flag << QPointF(b.left() + 6.2 * u, b.top() + 1.8 * u) << QPointF(b.left() + 8.5 * u, b.top() + 3.5 * u)
       << QPointF(b.left() + 6.2 * u, b.top() + 3.6 * u);
  p.drawPolygon(flag);
}

void Bookmark(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  QPolygonF mark;
  // Five points: the two top corners, the lower right corner, a notch 3.5u above the bottom in the
  // middle, and the lower left corner.
  mark << QPointF(b.left() + 3 * u, b.top() + 1.5 * u) << QPointF(b.left() + 7 * u, b.top() + 1.5 * u)
       << QPointF(b.left() + 7 * u, b.bottom() - 1.5 * u) << QPointF(b.center().x(), b.bottom() - 3.5 * u)
       << QPointF(b.left() + 3 * u, b.bottom() - 1.5 * u);
  Fill(p, c);
  p.drawPolygon(mark);
}

void Bubble(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Stroke(p, c, 0.9 * u);
  QPainterPath path;
  // Draws a rounded outline, a tail stroke down from its lower edge and two text strokes of
  // different length inside.
  path.addRoundedRect(QRectF(b.left() + 1.5 * u, b.top() + 2 * u, 7 * u, 5 * u), u, u);
  p.drawPath(path);
  p.drawLine(QPointF(b.left() + 3.5 * u, b.top() + 7 * u), QPointF(b.left() + 3 * u, b.top() + 8.8 * u));
  p.drawLine(QPointF(b.left() + 3.2 * u, b.top() + 4 * u), QPointF(b.left() + 6.8 * u, b.top() + 4 * u));
  p.drawLine(QPointF(b.left() + 3.2 * u, b.top() + 5.5 * u), QPointF(b.left() + 5.5 * u, b.top() + 5.5 * u));
}

void Microphone(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Fill(p, c);
  p.drawRoundedRect(QRectF(b.left() + 3.8 * u, b.top() + 1.2 * u, 2.4 * u, 4.6 * u), 1.2 * u, 1.2 * u);
  Stroke(p, c, 0.7 * u);
  // Qt arcs take sixteenths of a degree. Start 180 with span 180 is the lower half of the ellipse,
  // the cup under the capsule.
  p.drawArc(QRectF(b.left() + 2.6 * u, b.top() + 2.8 * u, 4.8 * u, 4.6 * u), 180 * 16, 180 * 16);
  p.drawLine(QPointF(b.center().x(), b.top() + 7.4 * u), QPointF(b.center().x(), b.top() + 8.8 * u));
}

void Chevron(QPainter& p, const QRectF& b, const QColor& c, double angle) {
  const double u = b.width() / 10;
  p.save();
  // Drawn about the box centre and rotated clockwise by angle. At 0 the apex is 1.5u above centre,
  // so 0 points up, 90 right, 180 down and 270 left.
  p.translate(b.center());
  p.rotate(angle);
  Stroke(p, c, 1.3 * u);
  p.drawPolyline(QPolygonF() << QPointF(-3 * u, 1.5 * u) << QPointF(0, -1.5 * u) << QPointF(3 * u, 1.5 * u));
  p.restore();
}

void Arrow(QPainter& p, const QRectF& b, const QColor& c, double angle) {
  const double u = b.width() / 10;
  p.save();
  p.translate(b.center());
  p.rotate(angle);
  Stroke(p, c, 1.1 * u);
  // Shaft and head point up before rotation, so angle -90 turns the arrow to point left.
  p.drawLine(QPointF(0, 3.5 * u), QPointF(0, -3.5 * u));
  p.drawPolyline(QPolygonF() << QPointF(-3 * u, -0.5 * u) << QPointF(0, -3.5 * u) << QPointF(3 * u, -0.5 * u));
  p.restore();
}

void Tray(QPainter& p, const QRectF& b, const QColor& c, bool down) {
  const double u = b.width() / 10;
  p.save();
  p.translate(b.center());
  Stroke(p, c, 1.0 * u);
  // With down set, the tip is 2u below centre and the tail 3.5u above. The wings sit 2.5u toward
  // the tail from the tip, so the head always points at the tip. The open tray below is drawn in
  // the same place either way.
  const double tip = down ? 2 * u : -3.5 * u, tail = down ? -3.5 * u : 2 * u;
  p.drawLine(QPointF(0, tail), QPointF(0, tip));
  const double wing = down ? -2.5 * u : 2.5 * u;
  p.drawPolyline(QPolygonF() << QPointF(-2.5 * u, tip + wing) << QPointF(0, tip) << QPointF(2.5 * u, tip + wing));
  p.drawPolyline(QPolygonF() << QPointF(-3.8 * u, 2 * u) << QPointF(-3.8 * u, 3.8 * u) << QPointF(3.8 * u, 3.8 * u)
                             << QPointF(3.8 * u, 2 * u));
  p.restore();
}

void Bars(QPainter& p, const QRectF& b, const QColor& c, bool equal) {
  const double u = b.width() / 10;
  Fill(p, c);
  for (int i = 0; i < 3; ++i) {
    // With equal set, the three bars are all 6u; otherwise each is 1.8u shorter than the one
    // before: 6, 4.2 and 2.4.
    const double len = equal ? 6 : 6 - 1.8 * i;
    p.drawRect(QRectF(b.left() + 2 * u, b.top() + (2.5 + 2.2 * i) * u, len * u, 1.1 * u));
  }
}

void Plus(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Fill(p, c);
  p.drawRect(QRectF(b.left() + 2 * u, b.center().y() - 0.6 * u, 6 * u, 1.2 * u));
  p.drawRect(QRectF(b.center().x() - 0.6 * u, b.top() + 2 * u, 1.2 * u, 6 * u));
}

void Cut(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  // Film leaves the brush set; the dashed pen then draws a full-height line through the middle.
  Film(p, b, c);
  QPen pen(c, 0.8 * u, Qt::DashLine);
  p.setPen(pen);
  p.drawLine(QPointF(b.center().x(), b.top()), QPointF(b.center().x(), b.bottom()));
}

void Globe(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Stroke(p, c, 0.8 * u);
  const QRectF ball = b.adjusted(1.5 * u, 1.5 * u, -1.5 * u, -1.5 * u);
  p.drawEllipse(ball);
  // The same ball narrowed by 2u on each side forms the meridian.
  p.drawEllipse(ball.adjusted(2 * u, 0, -2 * u, 0));
  p.drawLine(QPointF(ball.left(), ball.center().y()), QPointF(ball.right(), ball.center().y()));
}

void Grid(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Fill(p, c);
  // Draws two by two squares of 2.7u, starting at 2u and spaced 3.3u apart.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) p.drawRect(QRectF(b.left() + (2 + 3.3 * i) * u, b.top() + (2 + 3.3 * j) * u, 2.7 * u, 2.7 * u));
}

void Pencil(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  p.save();
  p.translate(b.center());
  // Rotating 45 degrees clockwise about the centre moves the point, at +3.8u before rotation, to
  // the lower left.
  p.rotate(45);
  Fill(p, c);
  p.drawRect(QRectF(-0.9 * u, -4 * u, 1.8 * u, 5.5 * u));
  p.drawPolygon(QPolygonF() << QPointF(-0.9 * u, 2 * u) << QPointF(0.9 * u, 2 * u) << QPointF(0, 3.8 * u));
  p.restore();
}

void Play(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Fill(p, c);
  p.drawPolygon(QPolygonF() << QPointF(b.left() + 3 * u, b.top() + 2 * u) << QPointF(b.left() + 8 * u, b.center().y())
                            << QPointF(b.left() + 3 * u, b.bottom() - 2 * u));
}

void Cross(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Stroke(p, c, 1.2 * u);
  p.drawLine(b.topLeft() + QPointF(2.5 * u, 2.5 * u), b.bottomRight() - QPointF(2.5 * u, 2.5 * u));
  p.drawLine(QPointF(b.right() - 2.5 * u, b.top() + 2.5 * u), QPointF(b.left() + 2.5 * u, b.bottom() - 2.5 * u));
}

void Magnifier(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Stroke(p, c, 1.0 * u);
  p.drawEllipse(QRectF(b.left() + 2 * u, b.top() + 2 * u, 4.5 * u, 4.5 * u));
  p.drawLine(QPointF(b.left() + 5.8 * u, b.top() + 5.8 * u), QPointF(b.left() + 8 * u, b.top() + 8 * u));
}

void Folder(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Fill(p, c);
  // The tab and the body overlap by half a unit, so they join into one shape.
  p.drawRect(QRectF(b.left() + 1.5 * u, b.top() + 2.5 * u, 3 * u, 1.5 * u));
  p.drawRect(QRectF(b.left() + 1.5 * u, b.top() + 3.5 * u, 7 * u, 4.5 * u));
}

void Photo(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.width() / 10;
  Stroke(p, c, 0.8 * u);
  p.drawRect(b.adjusted(1.5 * u, 2 * u, -1.5 * u, -2 * u));
  Fill(p, c);
  p.drawPolygon(QPolygonF() << QPointF(b.left() + 2 * u, b.bottom() - 2.5 * u) << QPointF(b.left() + 4.5 * u, b.top() + 4.5 * u)
                            << QPointF(b.left() + 6.5 * u, b.bottom() - 2.5 * u));
  p.drawEllipse(QPointF(b.left() + 6.8 * u, b.top() + 4 * u), 0.8 * u, 0.8 * u);
}

void Chip(QPainter& p, const QRectF& b, const QColor& c) {
  // Chip and Stereo take u from the height, since they fill 24 by 14 badges that are wider than
  // tall. There u is 1.4, and the chip body is 11.2 pixels wide, centred.
  const double u = b.height() / 10;
  Fill(p, c);
  const QRectF body(b.center().x() - 4 * u, b.top() + 2.5 * u, 8 * u, 5 * u);
  p.drawRect(body);
  for (int i = 0; i < 3; ++i) {
    p.drawRect(QRectF(body.left() + (1 + 2.5 * i) * u, b.top() + 1 * u, 1 * u, 1.5 * u));
    p.drawRect(QRectF(body.left() + (1 + 2.5 * i) * u, body.bottom(), 1 * u, 1.5 * u));
  }
}

void Stereo(QPainter& p, const QRectF& b, const QColor& c) {
  const double u = b.height() / 10;
  Stroke(p, c, 1.2 * u);
  // Two ellipses 5.5u wide sit one on each side of the centre, with the 3u gap between them
  // bridged by a short line.
  p.drawEllipse(QRectF(b.center().x() - 7 * u, b.top() + 3 * u, 5.5 * u, 4 * u));
  p.drawEllipse(QRectF(b.center().x() + 1.5 * u, b.top() + 3 * u, 5.5 * u, 4 * u));
  p.drawLine(QPointF(b.center().x() - 1.5 * u, b.top() + 5 * u), QPointF(b.center().x() + 1.5 * u, b.top() + 5 * u));
}

// Returns a square of side size centred in w by h; for 44 by 40 and size 24.8, its corner is at
// (9.6, 7.6).
QRectF Centred(int w, int h, double size) { return QRectF((w - size) / 2.0, (h - size) / 2.0, size, size); }

// --- faces of controls ---------------------------------------------------------

enum class Style { Tool, Room, Text, Radio, Toggle, Combo };

// Normal, hot, pressed, disabled, checked faces (combo boxes: normal, hot).
void Faces(const std::string& base, int w, int h, Style style, const Glyph& glyph = nullptr) {
  // Index s follows this order, and each face is saved as base_state.png, such as
  // room_media_hot.png. Combo boxes stop after normal and hot.
  const char* states[] = {"normal", "hot", "pressed", "disabled", "checked"};
  const int count = style == Style::Combo ? 2 : 5;
  for (int s = 0; s < count; ++s) {
    // Only the disabled face (s == 3) uses the dim ink.
    QColor bg, ink = s == 3 ? kInkDim : kInk;
    switch (style) {
      // Colours are 0xRRGGBB values picked by state, with the normal colour as the last fallback.
      // A style that names no colour for some state, such as disabled for Tool or checked for
      // Radio, gets the normal colour there.
      case Style::Tool: bg = QColor(s == 1 ? 0x3A404A : s == 2 ? 0x23538F : s == 4 ? 0x2F7BD9 : 0x2B2F36); break;
      case Style::Room: bg = QColor(s == 1 ? 0x333843 : s == 2 ? 0x23538F : s == 4 ? 0x2F7BD9 : 0x262A30); break;
      case Style::Text: bg = QColor(s == 1 ? 0x46505C : s == 2 ? 0x23538F : s == 3 ? 0x2E3238 : s == 4 ? 0x2F7BD9 : 0x3A404A); break;
      case Style::Radio: bg = QColor(s == 1 ? 0x2A2E35 : s == 2 ? 0x23538F : 0x1F2227); break;
      case Style::Toggle: bg = QColor(s == 1 ? 0x2A2E35 : s == 2 || s == 4 ? 0x23538F : 0x1F2227); break;
      case Style::Combo: bg = QColor(s == 1 ? 0x333843 : 0x2A2E35); break;
    }
    // Text buttons keep a panel background and draw their state colour as a rounded rectangle
    // inside it, so the panel shows at the corners.
    QImage face = Blank(w, h, style == Style::Text ? kPanel : bg);
    Pen pen(face);
    QPainter& p = pen.p;
    if (style == Style::Text) {
      Fill(p, bg);
      // Half-pixel offsets put the antialiased edges on pixel centres.
      p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    }
    if (style == Style::Room && s == 4) {
      // The checked room face gets a 3-pixel bar down its left edge, inset 4 pixels at top and
      // bottom.
      Fill(p, kInk);
      p.drawRect(QRectF(0, 4, 3, h - 8));
    }
    if (style == Style::Combo) {
      Stroke(p, kLine, 1);
      p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
      // Draws a down chevron (180) in a square of side h at the right edge, shrunk by 30% on each
      // side. For h 24 this is a 9.6-pixel box at x = w - 16.8.
      Chevron(p, QRectF(w - h, 0, h, h).adjusted(h * 0.3, h * 0.3, -h * 0.3, -h * 0.3), kInk, 180);
    }
    if (style == Style::Radio) {
      Stroke(p, s == 3 ? kInkDim : kInk, 1.2);
      p.drawEllipse(QPointF(12, h / 2.0), 5, 5);
      // The dot shows when pressed or checked. lighter(100) keeps the accent as it is;
      // lighter(130) makes it 30% brighter.
      if (s == 4 || s == 2) {
        Fill(p, kAccent.lighter(s == 2 ? 100 : 130));
        p.drawEllipse(QPointF(12, h / 2.0), 3, 3);
      }
    }
    if (style == Style::Toggle) {
      // Toggle faces ignore glyph and draw a chevron in 80% of the width, pointing left when
      // checked and right otherwise; for 14 by 60 the box is 11.2 pixels.
      Chevron(p, Centred(w, h, w * 0.8), ink, s == 4 ? 270 : 90);
    } else if (glyph) {
      // Room glyphs take 62% of the shorter side and all others 72%: 24.8 pixels on a 44 by 40
      // room, 17.28 on a 28 by 24 tool. Faces passed no glyph (radio, text buttons) keep only
      // their background.
      const double size = std::min(w, h) * (style == Style::Room ? 0.62 : 0.72);
      glyph(p, Centred(w, h, size), ink);
    }
    Save(base + "_" + states[s] + ".png", face);
  }
}

// --- pictures ----------------------------------------------------------------

// A flat card of the poster size with a glyph in the middle.
void Card(const std::string& name, int w, int h, const QColor& bg, const Glyph& glyph, double size = 0.55) {
  QImage image = Blank(w, h, bg);
  Pen pen(image);
  // By default the glyph square is 55% of the shorter side: 49.5 pixels on 120 by 90.
  glyph(pen.p, Centred(w, h, std::min(w, h) * size), kInk);
  Save(name, image);
}

// A card with a download mark in its corner: a pack of templates to fetch.
void PackCard(const std::string& name, int w, int h, const Glyph& glyph) {
  QImage image = Blank(w, h, kCard);
  Pen pen(image);
  // Sized from the height, which is the shorter side for both 120 by 90 and 120 by 68.
  glyph(pen.p, Centred(w, h, h * 0.55), kInk);
  Fill(pen.p, kAccent);
  // The disc and the 20-pixel tray box share one centre, 16 pixels in from the lower right corner.
  pen.p.drawEllipse(QPointF(w - 16, h - 16), 11, 11);
  Tray(pen.p, QRectF(w - 26, h - 26, 20, 20), kInk, true);
  Save(name, image);
}

// A small mark on magenta (drawn transparently), without antialiasing.
void Mark(const std::string& name, int w, int h, const QColor& disc, const Glyph& glyph) {
  QImage image = Blank(w, h, kMagenta);
  Pen pen(image, false);
  Fill(pen.p, disc);
  // The ellipse spans 0 to w - 1, so the aliased disc stays inside the picture. The glyph box is
  // inset one pixel and is always drawn in white.
  pen.p.drawEllipse(QRectF(0, 0, w - 1, h - 1));
  if (glyph) glyph(pen.p, QRectF(1, 1, w - 2, h - 2), QColor(Qt::white));
  Save(name, image);
}

// A full badge (no transparent colour: some rooms key it with black, some with magenta).
void Badge(const std::string& name, int w, int h, const QColor& bg, const Glyph& glyph) {
  QImage image = Blank(w, h, bg);
  Pen pen(image);
  glyph(pen.p, QRectF(0, 0, w, h), kInk);
  Save(name, image);
}

void Icon16(const std::string& name, const Glyph& glyph) {
  QImage image = Blank(16, 16, kMagenta);
  Pen pen(image, false);
  glyph(pen.p, QRectF(0, 0, 16, 16), kInk);
  Save(name, image);
}

void ReportIcon(const std::string& name, const Glyph& glyph) {
  // The 16-pixel glyph box is centred in 24 by 22: (24 - 16) / 2 = 4 and (22 - 16) / 2 = 3. The
  // opaque background lets this one be antialiased.
  QImage image = Blank(24, 22, QColor(0x1F, 0x22, 0x27));
  Pen pen(image);
  glyph(pen.p, QRectF(4, 3, 16, 16), kInk);
  Save(name, image);
}

// A small scene: a gradient sky, hills and a sun at a position.
void Scene(QPainter& p, const QRect& r, const QColor& top, const QColor& bottom, double sun) {
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, top);
  sky.setColorAt(1, bottom);
  p.fillRect(r, sky);
  Fill(p, QColor(255, 236, 170));
  // The sun sits at fraction sun across the width and 35% down, with a radius of 12% of the
  // height.
  p.drawEllipse(QPointF(r.left() + sun * r.width(), r.top() + r.height() * 0.35), r.height() * 0.12, r.height() * 0.12);
  Fill(p, bottom.darker(160));
  QPainterPath hills;
  // QRect's right() and bottom() are one short of left + width and top + height, so the +1 closes
  // the hills at the outer edge.
  hills.moveTo(r.left(), r.bottom() + 1);
  hills.cubicTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.55, r.left() + r.width() * 0.6,
                r.top() + r.height() * 0.95, r.right() + 1, r.top() + r.height() * 0.6);
  hills.lineTo(r.right() + 1, r.bottom() + 1);
  p.drawPath(hills);
}

// Two fades crossing over the picture: straight lines (gain) or quarter sines (power).
void Fades(QPainter& p, const QRect& r, bool power, double marker) {
  p.fillRect(r, QColor(0x1F, 0x22, 0x27));
  const QRectF box = QRectF(r).adjusted(10, 12, -10, -12);
  auto curve = [&](bool rising) {
    QPainterPath path;
    // Takes 41 samples from t = 0 to 1. Gain uses t and 1 - t, which cross at half height; power
    // uses the sine and cosine of a quarter turn, which cross at t = 0.5 at about 0.707 of the
    // height.
    for (int i = 0; i <= 40; ++i) {
      const double t = i / 40.0;
      double v = power ? std::sin(t * M_PI / 2) : t;
      if (!rising) v = power ? std::cos(t * M_PI / 2) : 1 - t;
      const QPointF pt(box.left() + t * box.width(), box.bottom() - v * box.height());
      // Only the first sample starts the path; each later one joins on with a line.
      i == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    return path;
  };
  Stroke(p, QColor(0x6F, 0xB1, 0xFF), 2);
  p.drawPath(curve(true));
  Stroke(p, QColor(0xF0, 0xA0, 0x30), 2);
  p.drawPath(curve(false));
  // A negative marker draws no line; otherwise it gives the fraction across the box.
  if (marker >= 0) {
    Stroke(p, kInk, 1);
    const double x = box.left() + marker * box.width();
    p.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
  }
}

void Pictures() {
  // Backgrounds and cell strips.
  {
    QImage tile = Blank(32, 32, kRoom);
    // One corner pixel differs from the fill. The same tile is saved under both names.
    tile.setPixel(0, 0, QColor(0x1C, 0x1F, 0x24).rgb());
    Save("room_bk.png", tile);
    Save("room_list_bk.png", tile);
  }
  Save("strip_base.png", Blank(32, 32, QColor(0x1D, 0x20, 0x25)));
  for (const auto& [name, colour, width] :
       {std::tuple{"strip_shine.png", QColor(0xA9, 0xB8, 0xCC), 2}, std::tuple{"strip_select.png", kAccent, 3}}) {
    // A frame image: the border is drawn, the rest is magenta (left as it was).
    QImage frame = Blank(24, 24, kMagenta);
    Pen pen(frame, false);
    Fill(pen.p, colour);
    // A 20-pixel square is filled in the colour, then its inside is filled magenta again, which
    // leaves a border width pixels wide. For the selection, width 3 leaves an inner 14-pixel
    // square at (5, 5). A 2-pixel magenta margin stays outside.
    pen.p.drawRect(QRect(2, 2, 20, 20));
    Fill(pen.p, kMagenta);
    pen.p.drawRect(QRect(2 + width, 2 + width, 20 - 2 * width, 20 - 2 * width));
    Save(name, frame);
  }
  for (const auto& [name, w, h] : {std::tuple{"strip_shadow16_9.png", 128, 72}, std::tuple{"strip_shadow4_3.png", 120, 90}}) {
    // Left uninitialised, then wholly covered by the diagonal gradient.
    QImage shadow(w, h, QImage::Format_RGB32);
    QPainter p(&shadow);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x10, 0x12, 0x15));
    g.setColorAt(1, kRoom);
    p.fillRect(shadow.rect(), g);
    p.end();
    Save(name, shadow);
  }

  // Media room.
  {
    QImage audio = Blank(120, 90, QColor(0x2A, 0x3A, 0x4F));
    Pen pen(audio);
    Fill(pen.p, QColor(0x3E, 0x55, 0x72));
    for (int i = 0; i < 14; ++i) {
      // Draws fourteen bars 7 pixels apart, standing on y = 70, with heights from 10 to 32 set by
      // |sin(0.9 i)|. The first is 10 high, and the last ends at x = 107.
      const double h = 10 + 22 * std::abs(std::sin(i * 0.9));
      pen.p.drawRect(QRectF(12 + i * 7, 70 - h, 4, h));
    }
    Note(pen.p, QRectF(40, 14, 40, 40), kInk);
    Save("audio_thumb.png", audio);
  }
  // These three marks share the disc layout and differ only in the white bars inside: one across,
  // a cross of two, and a block.
  Mark("scene_open.png", 20, 20, kAccent, [](QPainter& p, const QRectF& b, const QColor& c) {
    Fill(p, c);
    p.drawRect(QRectF(b.left() + 4, b.center().y() - 1, b.width() - 8, 2));
  });
  Mark("scene_close.png", 20, 20, kAccent, [](QPainter& p, const QRectF& b, const QColor& c) {
    Fill(p, c);
    p.drawRect(QRectF(b.left() + 4, b.center().y() - 1, b.width() - 8, 2));
    p.drawRect(QRectF(b.center().x() - 1, b.top() + 4, 2, b.height() - 8));
  });
  Mark("scene_normal.png", 20, 20, QColor(0x5A, 0x63, 0x70), [](QPainter& p, const QRectF& b, const QColor& c) {
    Fill(p, c);
    p.drawRect(QRectF(b.left() + 5, b.top() + 6, b.width() - 10, b.height() - 12));
  });
  Mark("in_use.png", 16, 16, QColor(0x3B, 0xB2, 0x73), [](QPainter& p, const QRectF& b, const QColor& c) {
    Stroke(p, c, 2);
    p.drawPolyline(QPolygonF() << QPointF(b.left() + 3, b.center().y()) << QPointF(b.left() + 6, b.bottom() - 4)
                               << QPointF(b.right() - 3, b.top() + 4));
  });
  Mark("shadow_converting.png", 20, 20, QColor(0xF0, 0xA0, 0x30), [](QPainter& p, const QRectF& b, const QColor& c) {
    Stroke(p, c, 2);
    p.drawLine(b.center(), QPointF(b.center().x(), b.top() + 4));
    p.drawLine(b.center(), QPointF(b.right() - 5, b.center().y()));
  });
  Mark("shadow_ready.png", 20, 20, QColor(0x2A, 0xA1, 0x98), [](QPainter& p, const QRectF& b, const QColor& c) {
    Stroke(p, c, 2);
    p.drawPolyline(QPolygonF() << QPointF(b.left() + 4, b.center().y()) << QPointF(b.left() + 8, b.bottom() - 5)
                               << QPointF(b.right() - 4, b.top() + 5));
  });
  Badge("badge_3d.png", 24, 14, QColor(0x5B, 0x3F, 0xA8), Stereo);
  Card("up_one_level.png", 120, 90, QColor(0x23, 0x26, 0x2C), [](QPainter& p, const QRectF& b, const QColor& c) {
    Folder(p, b, c);
    // The arrow is drawn in the card's own background colour, so it reads as cut out of the
    // folder.
    Arrow(p, b.adjusted(b.width() * 0.3, b.height() * 0.32, -b.width() * 0.3, -b.height() * 0.12), QColor(0x23, 0x26, 0x2C), 0);
  });
  Card("media_placeholder.png", 120, 90, kCard, Film);
  Card("more_effects.png", 120, 90, kCard, [](QPainter& p, const QRectF& b, const QColor& c) {
    QPen dashed(kLine, 2, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    // The dashed outline reaches 30% of the glyph box past it on each side, so a 49.5-pixel box
    // gives a 79.2-pixel-wide outline.
    p.drawRoundedRect(b.adjusted(-b.width() * 0.3, 0, b.width() * 0.3, 0), 6, 6);
    Plus(p, b, c);
  });
  PackCard("more_templates.png", 120, 90, Grid);
  Icon16("report_video.png", Film);
  Icon16("report_music.png", Note);
  Icon16("report_photo.png", Photo);
  Icon16("report_folder.png", Folder);
  Icon16("report_folder_up.png", [](QPainter& p, const QRectF& b, const QColor& c) {
    Folder(p, b, c);
    // The arrow is drawn in the key colour, so it turns transparent inside the folder.
    Arrow(p, b.adjusted(5, 6, -5, -2), kMagenta, 0);
  });

  // Template and community rooms.
  PackCard("pack_pip_4x3.png", 120, 90, PictureInPicture);
  PackCard("pack_pip_16x9.png", 120, 68, PictureInPicture);
  PackCard("pack_title_4x3.png", 120, 90, Letter);
  PackCard("pack_title_16x9.png", 120, 68, Letter);
  Card("community_4x3.png", 120, 90, QColor(0x24, 0x3B, 0x5C), Globe);
  Card("community_16x9.png", 120, 68, QColor(0x24, 0x3B, 0x5C), Globe);
  ReportIcon("report_title.png", Letter);
  ReportIcon("report_pip.png", PictureInPicture);
  ReportIcon("report_particle.png", Dots);
  ReportIcon("report_effect.png", Sparkle);
  ReportIcon("report_transition.png", Overlap);
  Badge("gpu_a.png", 24, 14, QColor(0x3B, 0xB2, 0x73), Chip);
  Badge("gpu_b.png", 24, 14, QColor(0xD9, 0x53, 0x4F), Chip);
  Badge("gpu_c.png", 24, 14, kAccent, Chip);

  // Sample pictures of the largest poster size (120 x 90).
  {
    // Stacks sixty 120 by 90 frames in one tall picture. The sun moves from 0.1 to 0.9 of the
    // width; the last frame gets 0.1 + 0.8 * 59 / 59.
    QImage frames(120, 90 * 60, QImage::Format_RGB32);
    QPainter p(&frames);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i)
      Scene(p, QRect(0, 90 * i, 120, 90), QColor(0x4A, 0x7F, 0xC1), QColor(0x9F, 0xC9, 0x8A), 0.1 + 0.8 * i / 59.0);
    p.end();
    Save("effect_samples.png", frames);
  }
  for (const auto& [name, top, bottom, sun] :
       {std::tuple{"transition_sample_a.png", QColor(0xE9, 0x8A, 0x4C), QColor(0xF3, 0xD0, 0x7A), 0.3},
        std::tuple{"transition_sample_b.png", QColor(0x3C, 0x5A, 0x9A), QColor(0x6C, 0xB0, 0xB8), 0.75}}) {
    QImage sample(120, 90, QImage::Format_RGB32);
    QPainter p(&sample);
    p.setRenderHint(QPainter::Antialiasing);
    Scene(p, sample.rect(), top, bottom, sun);
    p.end();
    Save(name, sample);
  }
  // For each fade law, saves a still without a marker and a strip of twelve frames side by side.
  // The strip's marker runs from the left edge (0 / 11) to the right edge (11 / 11).
  for (const auto& [name, power] : {std::pair{"audio_gain", false}, std::pair{"audio_power", true}}) {
    QImage still(120, 90, QImage::Format_RGB32);
    QPainter p(&still);
    p.setRenderHint(QPainter::Antialiasing);
    Fades(p, still.rect(), power, -1);
    p.end();
    Save(std::string(name) + ".png", still);
    QImage strip(120 * 12, 90, QImage::Format_RGB32);
    QPainter s(&strip);
    s.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 12; ++i) Fades(s, QRect(120 * i, 0, 120, 90), power, i / 11.0);
    s.end();
    Save(std::string(name) + "_strip.png", strip);
  }
  Card("composer_thumb.png", 120, 90, QColor(0x4B, 0x3A, 0x7A), Note);
  Card("catalogue_thumb.png", 120, 90, QColor(0x2A, 0x6F, 0x6A), [](QPainter& p, const QRectF& b, const QColor& c) {
    // The bars are shifted left by 20% of the box. The note is shifted right by 30% and lowered by
    // trimming its box's top 20%.
    Bars(p, b.translated(-b.width() * 0.2, 0), c, true);
    Note(p, b.translated(b.width() * 0.3, 0).adjusted(0, b.height() * 0.2, 0, 0), c);
  });

  // Folder manager.
  {
    QImage row = Blank(16, 24, QColor(0x24, 0x27, 0x2D));
    // Draws a one-pixel line along the bottom row, y = 23.
    for (int x = 0; x < 16; ++x) row.setPixel(x, 23, QColor(0x2E, 0x32, 0x38).rgb());
    Save("folder_row_bk.png", row);
    QImage edit = Blank(160, 22, kField);
    Pen pen(edit);
    Stroke(pen.p, kAccent, 1);
    // The half-pixel inset keeps the 1-pixel antialiased border sharp.
    pen.p.drawRect(QRectF(0.5, 0.5, 159, 21));
    Save("folder_edit_bk.png", edit);
  }

  // Tool tips: stars on the tip's own colour.
  for (int kind = 0; kind < 3; ++kind) {
    QImage star = Blank(16, 16, kToolbar);
    Pen pen(star);
    QPolygonF shape;
    // Ten points 36 degrees apart, alternating radius 7.5 and 3.2, starting straight up, centred
    // at (8, 8.3).
    for (int i = 0; i < 10; ++i) {
      const double a = i * M_PI / 5 - M_PI / 2;
      const double len = i % 2 == 0 ? 7.5 : 3.2;
      shape << QPointF(8 + len * std::cos(a), 8.3 + len * std::sin(a));
    }
    Fill(pen.p, QColor(0x4A, 0x51, 0x5C));
    pen.p.drawPolygon(shape);
    // Kind 0 stays grey, kind 1 repaints only the left half (x below 8) in yellow, and kind 2
    // repaints the whole star. The save and restore drop the clip again.
    if (kind > 0) {
      pen.p.save();
      if (kind == 1) pen.p.setClipRect(QRectF(0, 0, 8, 16));
      Fill(pen.p, QColor(0xF5, 0xB9, 0x42));
      pen.p.drawPolygon(shape);
      pen.p.restore();
    }
    const char* names[] = {"star_empty.png", "star_half.png", "star_full.png"};
    Save(names[kind], star);
  }

  // Loading page: twelve frames of a dot ring, the bright dot moving round.
  for (int frame = 0; frame < 12; ++frame) {
    QImage wait = Blank(48, 48, kMagenta);
    Pen pen(wait, false);
    for (int i = 0; i < 12; ++i) {
      // age counts frames since dot i was the bright one: in frame 3, dot 3 has age 0, dot 2 age 1
      // and dot 4 age 11. Brightness starts at 0xE6 and falls by 0x1C per frame of age. It stops
      // at 0x40 from age 6 on, since 0xE6 - 6 * 0x1C is below 0x40.
      const int age = (frame - i + 12) % 12;
      const int level = std::max(0x40, 0xE6 - age * 0x1C);
      const double a = i * M_PI / 6 - M_PI / 2;
      Fill(pen.p, QColor(level, level + (age == 0 ? 0 : 2), std::min(255, level + 8)));
      // Dot i sits at i * 30 degrees clockwise from the top, 17 pixels from the centre (24, 24).
      pen.p.drawEllipse(QPointF(24 + 17 * std::cos(a), 24 + 17 * std::sin(a)), 3.5, 3.5);
    }
    char name[32];
    // Frames are numbered from 1 with two digits: wait_01.png to wait_12.png.
    std::snprintf(name, sizeof name, "wait_%02d.png", frame + 1);
    Save(name, wait);
  }

  // Lists, fields, bars.
  {
    QImage song = Blank(16, 30, kPanel);
    // Rows 5 to 23 get the column colour and row 24 a line colour; rows 0 to 4 and 25 to 29 keep
    // the panel.
    for (int y = 5; y < 25; ++y)
      for (int x = 0; x < 16; ++x) song.setPixel(x, y, (y == 24 ? QColor(0x31, 0x36, 0x3E) : kColumn).rgb());
    Save("song_row_bk.png", song);
  }
  for (const auto& [name, w] : {std::pair{"edit300.png", 300}, std::pair{"edit100.png", 100}}) {
    QImage edit = Blank(w, 24, kField);
    Pen pen(edit);
    Stroke(pen.p, kLine, 1);
    pen.p.drawRect(QRectF(0.5, 0.5, w - 1, 23));
    Save(name, edit);
  }
  Save("progress_track.png", Blank(16, 14, kField));
  Save("progress_fill.png", Blank(16, 14, kAccent));
  Save("scrollbar_track.png", Blank(16, 32, QColor(0x1B, 0x1E, 0x23)));
  for (const auto& [name, colour] : {std::pair{"scrollbar_thumb.png", QColor(0x3A, 0x40, 0x4A)},
                                     std::pair{"scrollbar_thumb_hot.png", QColor(0x4A, 0x51, 0x5C)},
                                     std::pair{"scrollbar_thumb_pressed.png", kAccent}}) {
    QImage thumb = Blank(16, 32, QColor(0x1B, 0x1E, 0x23));
    Pen pen(thumb);
    Fill(pen.p, colour);
    // Draws a rounded 10 by 28 thumb, inset 3 pixels from each side of the 16-pixel track.
    pen.p.drawRoundedRect(QRectF(3, 2, 10, 28), 4, 4);
    Save(name, thumb);
  }
}

void AllFaces() {
  const std::pair<const char*, Glyph> rooms[] = {
      {"room_media", Film},      {"room_effect", Sparkle},  {"room_title", Letter},
      {"room_transition", Overlap}, {"room_pip", PictureInPicture}, {"room_particle", Dots},
      {"room_mixer", Sliders},   {"room_music", Note},      {"room_chapter", Bookmark},
      {"room_subtitle", Bubble}, {"room_voice", Microphone},
  };
  // Room faces are 44 by 40, each with the glyph paired to its name.
  for (const auto& [name, glyph] : rooms) Faces(name, 44, 40, Style::Room, glyph);
  // The bar arrows use the room style at 22 by 20, with chevrons up (0) and down (180).
  Faces("bar_up", 22, 20, Style::Room, [](QPainter& p, const QRectF& b, const QColor& c) { Chevron(p, b, c, 0); });
  Faces("bar_down", 22, 20, Style::Room, [](QPainter& p, const QRectF& b, const QColor& c) { Chevron(p, b, c, 180); });
  const std::pair<const char*, Glyph> tools[] = {
      {"tool_sort", [](QPainter& p, const QRectF& b, const QColor& c) { Bars(p, b, c, false); }},
      {"tool_add", Plus},
      {"tool_scene", Cut},
      {"tool_menu", [](QPainter& p, const QRectF& b, const QColor& c) { Bars(p, b, c, true); }},
      {"tool_download", [](QPainter& p, const QRectF& b, const QColor& c) { Tray(p, b, c, true); }},
      {"tool_community", Globe},
      {"tool_upload", [](QPainter& p, const QRectF& b, const QColor& c) { Tray(p, b, c, false); }},
      {"tool_templates", Grid},
      {"tool_edit", Pencil},
      {"tool_play", Play},
      {"tool_back", [](QPainter& p, const QRectF& b, const QColor& c) { Arrow(p, b, c, -90); }},
      {"tool_search", Magnifier},
  };
  for (const auto& [name, glyph] : tools) Faces(name, 28, 24, Style::Tool, glyph);
  Faces("tool_close", 22, 22, Style::Tool, Cross);
  Faces("folder_toggle", 14, 60, Style::Toggle);
  Faces("radio_text", 168, 24, Style::Radio);
  // Buttons 70 and 110 are 24 high; 80 and 100 are 26.
  for (int w : {70, 80, 100, 110}) Faces("button" + std::to_string(w), w, w == 70 || w == 110 ? 24 : 26, Style::Text);
  for (int w : {120, 150, 160}) Faces("combo" + std::to_string(w), w, 24, Style::Combo);
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2; failing to create the folder or write a picture exits
  // with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin_image_generator <output folder>\n");
    return 2;
  }
  g_out = argv[1];
  std::error_code error;
  // The error_code overload reports failure instead of throwing, and a folder that already exists
  // is not an error.
  std::filesystem::create_directories(g_out, error);
  if (error) {
    std::fprintf(stderr, "skin_image_generator: cannot create %s\n", g_out.string().c_str());
    return 1;
  }
  // Pictures come first, then faces. Each Save exits on its own failure, so the count is printed
  // only after every write has succeeded.
  Pictures();
  AllFaces();
  std::printf("skin_image_generator: %d pictures in %s\n", g_written, g_out.string().c_str());
  return 0;
}
