#pragma once
// Runs the host's message loop inside Qt's event loop: a pass whenever work
// arrives (posted or sent messages), and a single-shot Qt timer for the next
// host timer that falls due on the real clock. Between passes Qt handles its
// own events, so a message that keeps posting itself never freezes the screen.

#include <atomic>
#include <functional>

#include <QObject>
#include <QTimer>

#include "host/library_host_view.h"
#include "host_sdk/core/message_loop.h"

namespace library_host {

class LoopDriver {
 public:
  LoopDriver(host_sdk::MessageLoop& loop, HostView& view);
  ~LoopDriver();
  LoopDriver(const LoopDriver&) = delete;
  LoopDriver& operator=(const LoopDriver&) = delete;

  // One pass of the host's loop, then the screen and the next timer.
  void Pump();

 private:
  void Queue();

  host_sdk::MessageLoop& loop_;
  HostView& view_;
  QObject context_;
  QTimer timer_;
  std::atomic<bool> queued_{false};
};

// A modal dialog's wait in the demo host: Qt's events until done, or until
// the host closes. The screen is composed as the wait starts, so a dialog
// that has just opened is drawn at once and not only after the next mouse move.
void RunModalLoop(HostView& view, const std::function<bool()>& done);

// The host's close, however it is asked for (its window closed, SIGINT,
// SIGTERM): the modal dialogs open end as cancelled (the plug-in's own and
// the host's Qt dialogs), one asked for afterwards is answered at once as
// cancelled, and Qt's event loop ends once they have unwound, so the program
// goes on to release the panel and save the project as on any close. The
// program's exit status is status.
void CloseHost(int status = 0);
bool HostClosing();

}  // namespace library_host
