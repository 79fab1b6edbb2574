// The demo host: a Qt program that gives the plug-in its host. It installs
// the host's services (settings, fonts, the layout manager, modals through Qt,
// the opener), runs the host's message loop inside Qt's event loop with real
// timers, and shows the host's windows on one surface.
//
//   LibraryHost [--plugin FILE] [--size WIDTHxHEIGHT] [--media FOLDER] [--screenshot FILE]
//
// Without --size the window starts at its default size, made smaller where the
// screen's available area is smaller; --size asks for that size as it is. On a
// screen too small for the host's layout the window scrolls.
// The media room lists the media files of FOLDER (its raw pictures go
// through the panel's import, which asks to convert them); without it, a sample folder
// in the host's data folder, made with the FFmpeg libraries on the first start
// (not for screenshots, which show the panel as it starts).
// The plug-in is libLibrary.so beside the program (or the one the build
// made), unless --plugin names another. With --screenshot the program saves
// its first shown frame as a picture and quits (the display tests use it),
// leaving the project and names in its data folder as they were.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/library_host_demo.h"
#include "host/library_host_loop.h"
#include "host/library_host_presenter.h"
#include "host/library_host_samples.h"
#include "host/library_host_settings.h"
#include "host/library_host_view.h"
#include "host/library_host_window.h"
#include "host_sdk/core/files.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/gdi/gdi.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/controls_base.h"
#include "host_sdk/ui/skin.h"
#include "host_sdk/web/engine/web_engine_view.h"

namespace {

// "WIDTHxHEIGHT"; an empty size for anything else.
QSize ParseSize(const QString& text) {
  const QStringList parts = text.split('x');
  if (parts.size() == 2) {
    bool wideOk = false, highOk = false;
    const int width = parts[0].toInt(&wideOk), height = parts[1].toInt(&highOk);
    if (wideOk && highOk && width >= 400 && height >= 300) return QSize(width, height);
  }
  return QSize();
}

// SIGINT and SIGTERM end the program as closing its window does, a dialog
// open or not, so the panel is released and the user's project saved; the
// handler only writes to a pipe that the event loop (a dialog's among them) reads.
int g_quitPipe[2] = {-1, -1};

void OnQuitSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_quitPipe[1], &byte, 1);
}

void QuitOnSignals(QObject* context) {
  if (::pipe(g_quitPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, [] { library_host::CloseHost(); });
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

QString ArgumentAfter(const QStringList& arguments, const QString& name) {
  const qsizetype at = arguments.indexOf(name);
  return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

}  // namespace

int main(int argc, char** argv) {
  library_host::AllowBrowserViewsWithoutSandboxForRoot();
  // The browser views share their GL context with the application's.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("LibraryHost"));
  QuitOnSignals(&app);
  // Closing the window while one of the plug-in's dialogs waits ends that wait too.
  QObject::connect(&app, &QGuiApplication::lastWindowClosed, [] { library_host::CloseHost(); });
  const QString screenshot = ArgumentAfter(app.arguments(), QStringLiteral("--screenshot"));
  const QString pluginArgument = ArgumentAfter(app.arguments(), QStringLiteral("--plugin"));
  const QSize askedSize = ParseSize(ArgumentAfter(app.arguments(), QStringLiteral("--size")));
  const QString mediaArgument = ArgumentAfter(app.arguments(), QStringLiteral("--media"));

  // Host folders: the program's folder and a data folder of its own.
  const QString programDir = QCoreApplication::applicationDirPath() + '/';
  QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(dataDir);
  SetModulePath(CString(programDir.toStdWString()));
  SetApplicationDataPath(CString((dataDir + '/').toStdWString()));
  host_sdk::UseSettingsFolder(std::filesystem::path((dataDir + QStringLiteral("/settings")).toStdString()));

  host_sdk::MessageLoop loop;
  library_host::HostView view;
  library_host::HostWindow window(view);
  window.setWindowTitle(QStringLiteral("Library host"));
  if (askedSize.isValid())
    window.resize(askedSize);
  else
    window.FitToScreen(library_host::kDefaultWindowSize);
  const QSize size = window.size();

  // Pages of the online dialogs show in real browser views over the screen.
  host_sdk::InstallWebEngineViews(&view);

  library_host::QtModalPresenter presenter(&view);
  ScopedModalPresenter presenterScope(&presenter);
  library_host::QtLauncher launcher;
  SetLauncher(&launcher);
  host_sdk::SetModalLoopRunner(
      [&view](const std::function<bool()>& done) { library_host::RunModalLoop(view, done); });

  CTessellor layout;
  // Read while the plug-in loads, so creating the panel does not wait on them.
  layout.PreloadPictures();
  CFont standardFont;
  standardFont.CreatePointFont(90, L"Arial");
  IBasicSetting basic;
  basic.standardFont = standardFont;
  basic.layoutManager = &layout;
  library_host::HostDefaultSetting defaults(std::filesystem::path(dataDir.toStdString()));
  SetIBasicSetting(&basic);
  SetDefaultSetting(&defaults);

  int status = 0;
  {
    library_host::LoopDriver driver(loop, view);
    library_host::HostMainWnd mainWnd;
    if (!mainWnd.CreateMain(CRect(0, 0, size.width(), size.height()))) {
      std::fprintf(stderr, "LibraryHost: the main window cannot be made\n");
      return 1;
    }
    // The panel tells its events to the host's main window, so that is set first.
    basic.mainWnd = &mainWnd;
    const std::string plugin =
        pluginArgument.isEmpty() ? library_host::DefaultPluginPath() : pluginArgument.toStdString();
    try {
      if (!mainWnd.LoadPanel(plugin, &layout)) {
        std::fprintf(stderr, "LibraryHost: %s\n", mainWnd.Error().c_str());
        mainWnd.ReleasePanel();
        basic.mainWnd = nullptr;
        return 1;
      }
    } catch (const SkinError& e) {
      std::fprintf(stderr, "LibraryHost: %s\n", e.what());
      basic.mainWnd = nullptr;
      return 1;
    }
    // A screenshot shows the panel as it starts and leaves the user's files alone.
    mainWnd.KeepUsersFiles(!screenshot.isEmpty());
    view.SetResizeHandler([&mainWnd](int width, int height) { mainWnd.MoveWindow(0, 0, width, height); });
    view.SetInputHandler([&mainWnd] { mainWnd.SaveSoon(); });
    const CSize least = mainWnd.MinimumClientSize();
    window.SetContentMinimum(QSize(least.cx, least.cy));
    // The start media once the window is on the screen: what the import has
    // to say (a damaged file) shows above it, not on an empty screen.
    view.SetFirstFrameHandler([&] {
      mainWnd.HandStartMedia(std::filesystem::path(dataDir.toStdString()),
                             std::filesystem::path(mediaArgument.toStdString()), screenshot.isEmpty());
      if (screenshot.isEmpty()) return;
      driver.Pump();
      view.Compose();
      const bool saved = view.Frame().save(screenshot);
      // A question the start's import asks from now on (a raw picture) is not waited for.
      library_host::CloseHost(saved ? 0 : 2);
    });
    window.show();
    driver.Pump();
    view.Compose();
    status = app.exec();
    // Released while the host still answers the panel's events.
    mainWnd.ReleasePanel();
    basic.mainWnd = nullptr;
    host_sdk::SetModalLoopRunner(nullptr);
  }
  SetIBasicSetting(nullptr);
  SetDefaultSetting(nullptr);
  SetLauncher(nullptr);
  return status;
}
