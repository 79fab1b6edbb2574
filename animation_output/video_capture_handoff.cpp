#include "animation_output/video_capture_handoff.h"

#include <utility>

namespace qv {

TGuiHandoff::TGuiHandoff(Poster post) : FPost(std::move(post)), FState(std::make_shared<State>()) {}

bool TGuiHandoff::Call(std::function<void()> work) {
  auto done = std::make_shared<bool>(false);
  {
    std::lock_guard<std::mutex> hold(FState->lock);
    if (FState->cancelled) return false;
  }
  // The posted call keeps the state alive: it may run after the worker and
  // this object are gone, and then finds the handoff cancelled.
  FPost([state = FState, done, work = std::move(work)] {
    {
      std::lock_guard<std::mutex> hold(state->lock);
      if (state->cancelled) return;
    }
    work();
    {
      std::lock_guard<std::mutex> hold(state->lock);
      *done = true;
    }
    state->changed.notify_all();
  });
  std::unique_lock<std::mutex> hold(FState->lock);
  FState->changed.wait(hold, [&] { return *done || FState->cancelled; });
  return *done;
}

void TGuiHandoff::Cancel() {
  {
    std::lock_guard<std::mutex> hold(FState->lock);
    FState->cancelled = true;
  }
  FState->changed.notify_all();
}

bool TGuiHandoff::Cancelled() const {
  std::lock_guard<std::mutex> hold(FState->lock);
  return FState->cancelled;
}

}  // namespace qv
