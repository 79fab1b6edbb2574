#include "host_sdk/web/engine/web_engine_view.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace host_sdk {
namespace {

// The longest a script call waits for the page before giving up; a page
// without our bridge never answers a flush.
constexpr int kScriptWaitMs = 10000;

CString FromQt(const QString& text) { return CString(text.toStdWString()); }
QString ToQt(const CString& text) { return QString::fromStdWString(std::wstring(text.View())); }

class EnginePage : public QWebEnginePage {
 public:
  explicit EnginePage(QObject* parent) : QWebEnginePage(parent) {}
  IPageViewSink* sink = nullptr;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    if (!isMainFrame || !sink) return true;
    return !sink->OnBeforeNavigate(FromQt(url.toString(QUrl::FullyEncoded)));
  }
};

// What a page may load. Local files: the page, its scripts, styles,
// pictures and fonts, and only from its own folder, so that a script that
// slipped into it can neither run a script file from elsewhere nor draw a
// picture of the user's (the engine leaves a local picture untainted) and
// send it out; no script reads a file (XMLHttpRequest, fetch), and no frame,
// object or worker shows one. Web addresses: pictures from anywhere (the
// services keep thumbnails on hosts of their own), everything else only to
// the origins the host named, once it named any. The host holds these
// limits, so nothing a page runs can set or widen them.
class RequestGuard : public QWebEngineUrlRequestInterceptor {
 public:
  explicit RequestGuard(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

  void SetFileFolder(const QString& folder) {
    // The real folder: a file is compared by its real path too.
    QString real = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    if (!real.isEmpty() && !real.endsWith('/')) real += '/';
    std::lock_guard lock(mutex_);
    folder_ = real;
  }
  void LimitConnections(const QStringList& addresses) {
    std::vector<QString> origins;
    for (const QString& address : addresses) {
      const QString origin = OriginOf(QUrl(address));
      if (!origin.isEmpty()) origins.push_back(origin);
    }
    std::lock_guard lock(mutex_);
    limited_ = true;
    origins_ = std::move(origins);
  }

  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    const auto type = info.resourceType();
    if (url.isLocalFile()) {
      if (!IsPageFileType(type) || !InsideFolder(url)) info.block(true);
      return;
    }
    const QString origin = OriginOf(url);
    if (origin.isEmpty()) return;  // not a connection out (qrc:, data:, blob:)
    // Where the main frame goes is the sink's to say; pictures come from anywhere.
    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
        type == QWebEngineUrlRequestInfo::ResourceTypeImage ||
        type == QWebEngineUrlRequestInfo::ResourceTypeFavicon)
      return;
    std::lock_guard lock(mutex_);
    if (limited_ && std::find(origins_.begin(), origins_.end(), origin) == origins_.end()) info.block(true);
  }

 private:
  static bool IsPageFileType(QWebEngineUrlRequestInfo::ResourceType type) {
    switch (type) {
      case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
      case QWebEngineUrlRequestInfo::ResourceTypeScript:
      case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
      case QWebEngineUrlRequestInfo::ResourceTypeImage:
      case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
      case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        return true;
      default:
        return false;
    }
  }
  bool InsideFolder(const QUrl& url) {
    // A file address with a host names another machine's file.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) return false;
    // The decoded path with its ".." and links resolved: what the engine would open.
    const QString real = QFileInfo(url.toLocalFile()).canonicalFilePath();
    std::lock_guard lock(mutex_);
    return !folder_.isEmpty() && !real.isEmpty() && real.startsWith(folder_);
  }
  // "scheme://host:port" of a web or socket address (a socket counts as the
  // web origin of its host); empty for any other address.
  static QString OriginOf(const QUrl& url) {
    QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("ws")) scheme = QStringLiteral("http");
    if (scheme == QLatin1String("wss")) scheme = QStringLiteral("https");
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
      return {};
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + ':' + QString::number(port);
  }

  // The engine may ask from a thread of its own.
  std::mutex mutex_;
  QString folder_;
  bool limited_ = false;
  std::vector<QString> origins_;
};

// What no request guard sees, taken from the page before any script of
// its own runs: workers fetch and connect apart from the page, and peer
// connections and transports reach hosts by addresses of their own. The
// engine runs this in a frame the page makes only after the page could
// have reached into it; the engine's switches below hold there.
constexpr const char* kPageFences = R"(
['Worker', 'SharedWorker', 'RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel',
 'RTCIceTransport', 'RTCSctpTransport', 'WebTransport'].forEach(function (name) { delete window[name]; });
if (window.Navigator) delete Navigator.prototype.serviceWorker;
)";

// Switches for every view of the process, read once when the engine
// starts: no shared worker and no transport in any frame, and peer
// connections send no UDP (so no STUN, TURN over UDP or ICE checks).
void AddEngineSwitches() {
  static const bool added = [] {
    QString flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    // One list of disabled features: a second switch would replace the first.
    static const QRegularExpression features(QStringLiteral("--disable-blink-features=(\\S+)"));
    if (flags.contains(features))
      flags.replace(features, QStringLiteral("--disable-blink-features=\\1,WebTransport"));
    else
      flags += QStringLiteral(" --disable-blink-features=WebTransport");
    flags += QStringLiteral(" --disable-shared-workers --force-webrtc-ip-handling-policy=disable_non_proxied_udp");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed().toUtf8());
    return true;
  }();
  (void)added;
}

}  // namespace

// The object the pages see as "host".
class PageChannelObject : public QObject {
  Q_OBJECT
 public:
  IPageViewSink* sink = nullptr;
  QWebEnginePage* page = nullptr;
  int flushedToken = 0;
  // While the host waits inside a script call, commands are kept and handed
  // over when the call ends, so a sink never runs inside that wait.
  int holding = 0;
  std::deque<std::pair<CString, CString>> held;

  Q_INVOKABLE void send(const QString& command) {
    if (!page) return;
    held.emplace_back(FromQt(command), FromQt(page->url().toString(QUrl::FullyEncoded)));
    // Never from inside the channel's own delivery: a sink that calls the
    // page again would wait for a channel that is busy with this message.
    if (!holding) QMetaObject::invokeMethod(this, [this] { HandOver(); }, Qt::QueuedConnection);
  }
  void HandOver() {
    while (!held.empty() && !holding) {
      const auto [command, address] = held.front();
      held.pop_front();
      if (sink) sink->OnPageCommand(command, address);
    }
  }
  Q_INVOKABLE void flushed(int token) {
    flushedToken = token;
    emit Flushed();
  }

 signals:
  void Flushed();
  void LoadEnded();
};

namespace {

class WebEngineView : public IPageView {
 public:
  explicit WebEngineView(QWidget* parent) : view_(new QWebEngineView(parent)) {
    page_ = new EnginePage(view_);
    view_->setPage(page_);
    // The host's pages are local files that talk to the service's addresses.
    // The engine's file access stays on, since without it a page loads none
    // of its own scripts and styles; which files and addresses a page may
    // reach is the guard's to say.
    page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    guard_ = new RequestGuard(page_);
    page_->setUrlRequestInterceptor(guard_);
    channel_ = new QWebChannel(page_);
    object_ = new PageChannelObject;
    object_->setParent(channel_);
    object_->page = page_;
    channel_->registerObject(QStringLiteral("host"), object_);
    page_->setWebChannel(channel_);
    QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this](bool ok) {
      loadPending_ = false;
      emit object_->LoadEnded();
      if (sink_) sink_->OnLoadFinished(ok);
    });
    QObject::connect(page_, &QWebEnginePage::linkHovered, view_, [this](const QString& url) {
      if (sink_) sink_->OnStatusText(FromQt(url));
    });
    QObject::connect(page_, &QWebEnginePage::newWindowRequested, view_, [this](QWebEngineNewWindowRequest& request) {
      // No window of the browser's own: the sink decides where the address goes.
      if (sink_) sink_->OnNewWindow(FromQt(request.requestedUrl().toString(QUrl::FullyEncoded)));
    });
    view_->hide();
  }
  ~WebEngineView() override { delete view_.data(); }

  void SetSink(IPageViewSink* sink) override {
    sink_ = sink;
    page_->sink = sink;
    object_->sink = sink;
  }

  void Navigate(const CString& pathOrAddress) override {
    const QString text = ToQt(pathOrAddress);
    const bool local = text.startsWith('/');
    if (local) Fence();
    if (!folderSet_) guard_->SetFileFolder(local ? QFileInfo(text).absolutePath() : QString());
    loadPending_ = true;
    page_->setUrl(local ? QUrl::fromLocalFile(text) : QUrl(text));
  }

  void SetFileFolder(const CString& folder) override {
    folderSet_ = true;
    Fence();
    guard_->SetFileFolder(ToQt(folder));
  }

  void LimitConnections(const std::vector<CString>& addresses) override {
    QStringList list;
    for (const CString& a : addresses) list.append(ToQt(a));
    Fence();
    guard_->LimitConnections(list);
  }

  CString GetAddress() const override { return FromQt(page_->url().toString(QUrl::FullyEncoded)); }

  bool CallScript(const CString& function, const std::vector<CString>& arguments) override {
    QJsonArray args;
    for (const CString& a : arguments) args.append(ToQt(a));
    const QString name = QString::fromUtf8(QJsonDocument(QJsonArray{ToQt(function)}).toJson(QJsonDocument::Compact));
    const QString argList = QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
    const QString script = QStringLiteral(
                               "(function(){var f=window[%1[0]];if(typeof f!=='function')return false;"
                               "f.apply(window,%2);return true;})()")
                               .arg(name, argList);
    ++object_->holding;
    // Until the page asked for has loaded, a script would run in the blank
    // page before it and be lost with it.
    if (loadPending_) WaitForLoad();
    bool called = false;
    if (RunAndWait(script, &called)) {
      // Commands sent during the call travel the channel in order: once our
      // flush comes back, every one of them has arrived.
      const int token = ++nextToken_;
      bool hasBridge = false;
      RunAndWait(QStringLiteral("typeof __hostFlush==='function'?(__hostFlush(%1),true):false").arg(token),
                 &hasBridge);
      if (hasBridge) WaitForFlush(token);
    }
    --object_->holding;
    object_->HandOver();
    return called;
  }

  void Place(const CRect& screenRect, bool visible) override {
    if (!view_) return;
    view_->setGeometry(screenRect.left, screenRect.top, screenRect.Width(), screenRect.Height());
    view_->setVisible(visible);
  }

 private:
  // A view the host limits, or one of its own local pages, gets the fences
  // from the next document on; a view that shows a service's own site
  // keeps what the site may use.
  void Fence() {
    if (fenced_) return;
    fenced_ = true;
    QWebEngineScript fences;
    fences.setName(QStringLiteral("host-fences"));
    fences.setSourceCode(QString::fromUtf8(kPageFences));
    fences.setInjectionPoint(QWebEngineScript::DocumentCreation);
    fences.setWorldId(QWebEngineScript::MainWorld);
    fences.setRunsOnSubFrames(true);
    page_->scripts().insert(fences);
  }

  bool RunAndWait(const QString& script, bool* result) {
    // The answer may come after we gave up waiting; it then lands in this shared state.
    struct Answer {
      bool done = false;
      bool value = false;
      QEventLoop* loop = nullptr;
    };
    auto answer = std::make_shared<Answer>();
    page_->runJavaScript(script, [answer](const QVariant& value) {
      answer->done = true;
      answer->value = value.toBool();
      if (answer->loop) answer->loop->quit();
    });
    QPointer<QWebEngineView> alive(view_);
    if (!answer->done) {
      QEventLoop loop;
      answer->loop = &loop;
      QTimer::singleShot(kScriptWaitMs, &loop, &QEventLoop::quit);
      loop.exec();
      answer->loop = nullptr;
    }
    *result = answer->value;
    return answer->done && alive;
  }

  void WaitForLoad() {
    QEventLoop loop;
    QObject::connect(object_, &PageChannelObject::LoadEnded, &loop, &QEventLoop::quit);
    QTimer::singleShot(kScriptWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
  }

  void WaitForFlush(int token) {
    if (object_->flushedToken >= token) return;
    QEventLoop loop;
    QObject::connect(object_, &PageChannelObject::Flushed, &loop, [&] {
      if (object_->flushedToken >= token) loop.quit();
    });
    QTimer::singleShot(kScriptWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
  }

  QPointer<QWebEngineView> view_;
  EnginePage* page_ = nullptr;
  RequestGuard* guard_ = nullptr;
  bool folderSet_ = false;
  bool fenced_ = false;
  QWebChannel* channel_ = nullptr;
  PageChannelObject* object_ = nullptr;
  IPageViewSink* sink_ = nullptr;
  int nextToken_ = 0;
  bool loadPending_ = false;
};

}  // namespace

std::unique_ptr<IPageView> MakeWebEngineView(QWidget* parent) {
  AddEngineSwitches();
  return std::make_unique<WebEngineView>(parent);
}

void InstallWebEngineViews(QWidget* screen) {
  QPointer<QWidget> target(screen);
  SetPageViewFactory([target](CWnd*) -> std::unique_ptr<IPageView> { return MakeWebEngineView(target.data()); });
}

}  // namespace host_sdk

#include "web_engine_view.moc"
