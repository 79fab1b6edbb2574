#include "host/library_host_loop.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>

namespace library_host {

LoopDriver::LoopDriver(host_sdk::MessageLoop& loop, HostView& view) : loop_(loop), view_(view) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, &context_, [this] { Pump(); });
  // Any thread: a queued call to the GUI thread, at most one waiting.
  loop_.SetWakeHandler([this] { Queue(); });
}

LoopDriver::~LoopDriver() { loop_.SetWakeHandler(nullptr); }

void LoopDriver::Queue() {
  if (!queued_.exchange(true)) QMetaObject::invokeMethod(&context_, [this] { Pump(); }, Qt::QueuedConnection);
}

void LoopDriver::Pump() {
  queued_ = false;
  const bool handled = loop_.PumpPending();
  if (const auto next = loop_.NextDeadline()) {
    const host_sdk::TimeMs now = loop_.GetClock().Now();
    timer_.start(*next > now ? static_cast<int>(*next - now) : 0);
  }
  if (handled) {
    view_.Compose();
    // More may be waiting; Qt's own events go first.
    Queue();
  }
}

namespace {

std::atomic<bool> g_closing{false};

}  // namespace

void RunModalLoop(HostView& view, const std::function<bool()>& done) {
  if (g_closing) return;
  view.Compose();
  // Once more after the events already waiting (a closing menu among them).
  QTimer::singleShot(0, &view, [&view] { view.Compose(); });
  while (!done() && !g_closing) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void CloseHost(int status) {
  g_closing = true;
  // Qt's own modal dialogs and menus end their loops as cancelled.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    if (auto* dialog = qobject_cast<QDialog*>(top))
      dialog->reject();
    else if (auto* menu = qobject_cast<QMenu*>(top))
      menu->close();
  }
  // Every loop running now ends, the nested ones first; the wait of a
  // plug-in's dialog sees the close when it wakes.
  QCoreApplication::exit(status);
}

bool HostClosing() { return g_closing; }

}  // namespace library_host
