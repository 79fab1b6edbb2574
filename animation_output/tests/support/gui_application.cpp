#include "gui_application.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace qv::test {

void EnsureGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "animation_output_tests";
  static char* argv[] = {name, nullptr};
  // Held for the life of the program: Qt must outlive every font and painter.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

QString LoadFontFile(const QString& path) {
  EnsureGuiApplication();
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return {};
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.front();
}

QString LoadKnownFont() {
  QString family = LoadFontFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  if (family.isEmpty()) family = LoadFontFile(QStringLiteral(QV_SYSTEM_DIR "/arial.ttf"));
  return family;
}

}  // namespace qv::test

// Fontconfig keeps its caches until exit without freeing them; under the leak
// checker those would fail every test program that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
