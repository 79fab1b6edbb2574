#pragma once
// A scripted shadow producer and a recording observer for the shadow-file
// manager's tests. Waits block without a time limit: a hang is a failure.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/media/shadow_mgr.h"

namespace host_sdk_media_test {

class FakeProducer : public IShadowProducer {
 public:
  enum class Mode {
    Write,           // writes the shadow and succeeds
    Fail,            // writes part of it and fails
    UntilCancelled,  // writes part of it and waits to be cancelled
    UntilReleased,   // waits for Release, then writes and succeeds
  };
  struct Call {
    CString source;
    int index;
    CString target;
    std::thread::id thread;
  };

  // Modes of the coming calls in order; Write once they run out.
  void Script(std::vector<Mode> modes) {
    std::lock_guard lock(mutex_);
    modes_.assign(modes.begin(), modes.end());
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    cv_.notify_all();
  }
  // Blocks until n calls have started (or returned).
  void WaitForStarted(std::size_t n) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return calls_.size() >= n; });
  }
  void WaitForReturned(std::size_t n) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return returned_ >= n; });
  }
  std::vector<Call> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::size_t Returned() {
    std::lock_guard lock(mutex_);
    return returned_;
  }

  bool Produce(const CString& source, int index, const CString& target,
               const std::atomic<bool>& cancel) override {
    Mode mode = Mode::Write;
    {
      std::lock_guard lock(mutex_);
      if (!modes_.empty()) {
        mode = modes_.front();
        modes_.pop_front();
      }
      calls_.push_back(Call{source, index, target, std::this_thread::get_id()});
      cv_.notify_all();
    }
    bool ok = false;
    switch (mode) {
      case Mode::Write:
        qv::test::TempFolder::Write(ToPath(target), "shadow of the video");
        ok = true;
        break;
      case Mode::Fail:
        qv::test::TempFolder::Write(ToPath(target), "half");
        break;
      case Mode::UntilCancelled:
        qv::test::TempFolder::Write(ToPath(target), "half");
        cancel.wait(false);
        break;
      case Mode::UntilReleased: {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return released_; });
        lock.unlock();
        qv::test::TempFolder::Write(ToPath(target), "shadow of the video");
        ok = true;
        break;
      }
    }
    std::lock_guard lock(mutex_);
    ++returned_;
    cv_.notify_all();
    return ok;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Mode> modes_;
  std::vector<Call> calls_;
  std::size_t returned_ = 0;
  bool released_ = false;
};

class RecordingObserver : public IShadowObserver {
 public:
  struct Heard {
    CString name;
    int state;
    std::thread::id thread;
  };
  std::function<void()> onHeard;  // runs inside the callback

  bool OnShadowFileState(const CString& name, int state) override {
    {
      std::lock_guard lock(mutex_);
      heard_.push_back(Heard{name, state, std::this_thread::get_id()});
      cv_.notify_all();
    }
    if (onHeard) onHeard();
    return true;
  }
  std::vector<Heard> All() {
    std::lock_guard lock(mutex_);
    return heard_;
  }
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return heard_.size();
  }
  void WaitFor(std::size_t n) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return heard_.size() >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Heard> heard_;
};

// Files left in a folder tree (the cache), by name.
inline std::vector<std::string> FilesUnder(const std::filesystem::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) names.push_back(it->path().filename().string());
  return names;
}

}  // namespace host_sdk_media_test
