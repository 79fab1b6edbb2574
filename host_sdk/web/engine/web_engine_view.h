#pragma once
// Real page views over Qt WebEngine, for the demo host. A view is a child
// widget of the host's screen widget, placed at the screen rectangle of the
// window that holds it. Pages reach the host through a web channel object
// named "host", through the bridge script the view serves as
// qrc:///host/host_bridge.js (host_bridge.js beside this file): send(command)
// for a command, flushed(token) to close a script call.

#include <memory>

#include "host_sdk/web/page_view.h"

class QWidget;

namespace host_sdk {

// A view inside parent (a top-level window when null). The first one adds
// the engine's switches to QTWEBENGINE_CHROMIUM_FLAGS, which the engine
// reads once when it starts: make it before anything else starts the engine.
std::unique_ptr<IPageView> MakeWebEngineView(QWidget* parent);
// Makes every page view of the process a real one inside the widget.
void InstallWebEngineViews(QWidget* screen);

}  // namespace host_sdk
