#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace qv {

// Lets a worker run a piece of work on the GUI thread and wait for it, with
// a way out: once the GUI thread cancels, waiting calls return at once and
// posted work that has not run yet never runs. So the GUI thread can cancel
// and join the worker without ever waiting on a worker that waits on it.
class TGuiHandoff {
 public:
  // Queues a function for the GUI thread; it must not run it in place.
  using Poster = std::function<void(std::function<void()>)>;

  explicit TGuiHandoff(Poster post);
  TGuiHandoff(const TGuiHandoff&) = delete;
  TGuiHandoff& operator=(const TGuiHandoff&) = delete;

  // Worker side: true once `work` has run on the GUI thread; false when the
  // handoff was cancelled first (`work` then never runs).
  bool Call(std::function<void()> work);
  // GUI side.
  void Cancel();
  bool Cancelled() const;

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool cancelled = false;
  };
  Poster FPost;
  std::shared_ptr<State> FState;
};

}  // namespace qv
