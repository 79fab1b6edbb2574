#include "host_sdk/gdi/gdi_qt.h"

#include <mutex>
#include <stdexcept>

#include <QGuiApplication>
#include <sys/syscall.h>
#include <unistd.h>

#include "host_sdk/gdi/gdi_internal.h"

using namespace host_sdk::gdi;

CImageDC::CImageDC(QImage& target) {
  Surface().external = &target;
  RegisterHandle();
}

CImageDC::~CImageDC() { UnregisterHandle(); }

namespace host_sdk {

QImage ImageFromBitmap(HBITMAP bitmap) {
  auto b = Find<BitmapObject>(bitmap);
  return b ? b->Opaque().convertToFormat(QImage::Format_RGB32).copy() : QImage();
}

QImage ImageFromBitmapWithAlpha(HBITMAP bitmap) {
  auto b = Find<BitmapObject>(bitmap);
  return b ? b->WithAlpha().copy() : QImage();
}

HBITMAP BitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  BitmapObject b = MakeBitmap32(image);
  b.dibSection = true;
  return static_cast<HBITMAP>(AddObject(std::move(b)));
}

void EnsureGuiApplication() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (!qobject_cast<QGuiApplication*>(app)) throw std::logic_error("host_sdk: text needs a QGuiApplication");
    return;
  }
  if (static_cast<pid_t>(syscall(SYS_gettid)) != getpid())
    throw std::logic_error("host_sdk: text needs the GUI application, which only the main thread can make");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "host_sdk";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: fonts outlive every test and tool.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

}  // namespace host_sdk

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its configuration for the life of the process and never
// frees part of it; without this every program that draws text would report
// that as a leak in the sanitizer build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
