#include <gtest/gtest.h>

#include <QApplication>
#include <QRegion>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <cstdlib>
#include <vector>

#include "editor/forms.h"
#include "editor/output_dialog.h"
#include "support/editor_fixture.h"

namespace qv::test {
namespace {

// The main window as wide as a 1024 x 768 screen allows. Every click goes to
// a point of the window, so a tool that is cut off cannot be hit.
class ToolStripDisplayTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    main().resize(1024, 768);
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    ASSERT_LE(main().width(), 1024);
  }

  void ClickAt(QWidget* w) {
    const QPoint p = w->mapTo(&main(), w->rect().center());
    QTest::mouseClick(main().windowHandle(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
  }

  static bool FullyShown(const QWidget* w) {
    return w->isVisible() && w->visibleRegion() == QRegion(w->rect());
  }

  // Scrolls the strip with its arrows, as the mouse would, until `tool` is
  // whole on screen; false when it cannot be brought there.
  bool Reach(QToolButton* tool) {
    for (int i = 0; i < 40; ++i) {
      QApplication::processEvents();
      if (FullyShown(tool)) return true;
      const QPoint at = tool->mapTo(&main(), QPoint(0, 0));
      const char* name = at.x() > main().width() / 2 ? "ToolStripRight" : "ToolStripLeft";
      auto* arrow = main().findChild<QToolButton*>(QString::fromLatin1(name));
      if (arrow == nullptr || !FullyShown(arrow) || !arrow->isEnabled()) return false;
      ClickAt(arrow);
    }
    return false;
  }

  std::vector<QToolButton*> Tools() {
    TForm1& f = main();
    return {f.b_Load, f.i_dxf,   f.b_save,  f.lock,     f.copy2, f.pate2,    f.double_,
            f.delcir, f.b_video, f.b_screenshot, f.Animatio, f.b_word, f.stop, f.play,
            f.First,  f.last,    f.b_outbmp, f.b_outsd, f.b_language};
  }
};

TEST_F(ToolStripDisplayTest, EveryToolIsReachableAt1024By768) {
  // The design lock enables the output button.
  ASSERT_TRUE(FullyShown(main().lock));
  ClickAt(main().lock);
  ASSERT_TRUE(main().lock->isChecked());
  ASSERT_TRUE(main().b_outsd->isEnabled());

  ASSERT_TRUE(Reach(main().b_outsd)) << "BIN files cannot be reached";
  ClickAt(main().b_outsd);
  EXPECT_TRUE(Form10->isVisible());
  if (const char* shot = std::getenv("QV_SCREENSHOT")) main().grab().save(QString::fromLocal8Bit(shot));
  Form10->hide();

  // There and back: the last tool, then every one from the first.
  ASSERT_TRUE(Reach(main().b_language)) << "Language cannot be reached";
  for (QToolButton* tool : Tools()) EXPECT_TRUE(Reach(tool)) << tool->objectName().toStdString();

  // The wheel over the strip scrolls it as well.
  ASSERT_TRUE(Reach(main().b_Load));
  ASSERT_FALSE(FullyShown(main().b_language));
  const QPoint over = main().b_Load->mapTo(&main(), main().b_Load->rect().center());
  for (int i = 0; i < 30 && !FullyShown(main().b_language); ++i) {
    QWheelEvent wheel(main().b_Load->rect().center(), main().mapToGlobal(over), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the window system (sendEvent would make it the program's own,
    // which is never passed on): the button passes it on to the strip.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(main().b_Load, &wheel);
  }
  EXPECT_TRUE(FullyShown(main().b_language));
}

}  // namespace
}  // namespace qv::test
