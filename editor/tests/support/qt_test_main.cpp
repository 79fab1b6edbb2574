#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <memory>

namespace {

// The offscreen platform has no GL; the views of logic tests never draw.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("QOpenGLWidget is not supported"))) return;
  qt_message_output(type, context, message);
}

}  // namespace

// Widgets need one application object for the whole test program. Listing
// the tests needs none, so discovery works without a display.
int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  if (qgetenv("QT_QPA_PLATFORM").isEmpty() && qgetenv("DISPLAY").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietHandler);
  std::unique_ptr<QApplication> app;
  if (!listing) app = std::make_unique<QApplication>(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
