/*
 * Drives the background task service through its static AddTask and RemoveTask entry points, with
 * a scripted runner standing in for the media engine. ScriptedRunner hands out a TaskRunner
 * closure that logs each started name, the thread it ran on and whether cancel was set when it
 * returned. It can also park a run until the test calls Release or until the service cancels it.
 * The fixture installs that runner for stream parsing only and installs the service as the
 * instance, so conversion tasks have no runner. Tests wait on the runner's counters instead of
 * sleeping, so a missed step shows as a hang.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "host_sdk/media/trevalin_helper.h"

namespace {

// A task runner that logs what it runs and can hold a task's next run until
// the test releases it or until the service cancels it.
class ScriptedRunner {
 public:
  enum class Until { Released, Cancelled };
  // A Cancelled hold is used once: the runner erases it when the run starts, so the same name
  // queued again runs straight through. A Released hold stays until Release erases it.
  void Hold(const CString& name, Until until) {
    std::lock_guard lock(mutex_);
    held_[name] = until;
  }
  void Release(const CString& name) {
    std::lock_guard lock(mutex_);
    held_.erase(name);
    cv_.notify_all();
  }
  // Counts runs that have returned, not runs that have started.
  void WaitForRuns(std::size_t n) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return ended_ >= n; });
  }
  void WaitForStart(const CString& name) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return std::find(started_.begin(), started_.end(), name) != started_.end(); });
  }
  std::vector<CString> Started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  std::vector<bool> Cancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }
  // Thread of the latest run, compared with the test's own thread to show tasks run on a worker.
  std::thread::id Thread() {
    std::lock_guard lock(mutex_);
    return thread_;
  }

  TrevalinHelper::TaskRunner Runner() {
    // Runs on the service's worker. The lock is given up while waiting on cv_, and dropped around
    // cancel.wait because the cancel flag is notified by the service, not through cv_.
    return [this](const CString& name, const std::atomic<bool>& cancel) {
      std::unique_lock lock(mutex_);
      started_.push_back(name);
      thread_ = std::this_thread::get_id();
      cv_.notify_all();
      const auto held = held_.find(name);
      if (held != held_.end() && held->second == Until::Cancelled) {
        held_.erase(held);
        lock.unlock();
        cancel.wait(false);
        lock.lock();
      } else {
        cv_.wait(lock, [&] { return !held_.count(name); });
      }
      // Records the cancel flag as it stood on return; the runner reports success only when it was
      // not cancelled.
      cancelled_.push_back(cancel.load());
      ++ended_;
      cv_.notify_all();
      return !cancel;
    };
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<CString, Until> held_;
  std::vector<CString> started_;
  std::vector<bool> cancelled_;
  std::size_t ended_ = 0;
  std::thread::id thread_;
};

class TrevalinHelperTest : public testing::Test {
 protected:
  // parse_ is declared before service_, so the service is destroyed first and stops its worker
  // while the runner it calls into still exists.
  TrevalinHelperTest() {
    service_.SetTaskRunner(TREVALIN_TASK_STREAM_PARSE, parse_.Runner());
    TrevalinHelper::SetInst(&service_);
  }
  ScriptedRunner parse_;
  TrevalinHelper service_;
};

TEST_F(TrevalinHelperTest, TasksRunInOrderOnTheWorker) {
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/a.ts", TREVALIN_TASK_STREAM_PARSE));
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/b.ts|1", TREVALIN_TASK_STREAM_PARSE));
  parse_.WaitForRuns(2);
  EXPECT_EQ(parse_.Started(), (std::vector<CString>{L"/v/a.ts", L"/v/b.ts|1"}));
  EXPECT_NE(parse_.Thread(), std::this_thread::get_id());
}

TEST_F(TrevalinHelperTest, ATaskQueuedOrRunningIsNotQueuedAgain) {
  parse_.Hold(L"/v/a.ts", ScriptedRunner::Until::Released);
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/a.ts", TREVALIN_TASK_STREAM_PARSE));
  parse_.WaitForStart(L"/v/a.ts");
  EXPECT_TRUE(TrevalinHelper::AddTask(L"/v/a.ts", TREVALIN_TASK_STREAM_PARSE));  // running
  EXPECT_TRUE(TrevalinHelper::AddTask(L"/v/b.ts", TREVALIN_TASK_STREAM_PARSE));
  EXPECT_TRUE(TrevalinHelper::AddTask(L"/v/b.ts", TREVALIN_TASK_STREAM_PARSE));  // queued
  // One running task and one queued one; the repeated adds were not counted again.
  EXPECT_EQ(service_.GetTaskCount(), 2);
  parse_.Release(L"/v/a.ts");
  parse_.WaitForRuns(2);
  EXPECT_EQ(parse_.Started(), (std::vector<CString>{L"/v/a.ts", L"/v/b.ts"}));
}

TEST_F(TrevalinHelperTest, RemovingAQueuedTaskDropsIt) {
  parse_.Hold(L"/v/a.ts", ScriptedRunner::Until::Released);
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/a.ts", TREVALIN_TASK_STREAM_PARSE));
  parse_.WaitForStart(L"/v/a.ts");
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/b.ts", TREVALIN_TASK_STREAM_PARSE));
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/c.ts", TREVALIN_TASK_STREAM_PARSE));
  EXPECT_TRUE(TrevalinHelper::RemoveTask(L"/v/b.ts", TREVALIN_TASK_STREAM_PARSE, FALSE));
  EXPECT_FALSE(TrevalinHelper::RemoveTask(L"/v/b.ts", TREVALIN_TASK_STREAM_PARSE, FALSE));
  // Same name but a different type is a different task, so nothing is removed and c.ts still runs.
  EXPECT_FALSE(TrevalinHelper::RemoveTask(L"/v/c.ts", TREVALIN_TASK_CONVERSION, FALSE));  // other type
  parse_.Release(L"/v/a.ts");
  parse_.WaitForRuns(2);
  EXPECT_EQ(parse_.Started(), (std::vector<CString>{L"/v/a.ts", L"/v/c.ts"}));
}

TEST_F(TrevalinHelperTest, RemovingTheRunningTaskCancelsItAndWaitsForIt) {
  parse_.Hold(L"/v/a.ts", ScriptedRunner::Until::Cancelled);
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/a.ts", TREVALIN_TASK_STREAM_PARSE));
  parse_.WaitForStart(L"/v/a.ts");
  EXPECT_TRUE(TrevalinHelper::RemoveTask(L"/v/a.ts", TREVALIN_TASK_STREAM_PARSE, TRUE));
  // With wait TRUE, the runner's cancelled return is already logged when RemoveTask comes back.
  EXPECT_EQ(parse_.Cancelled(), std::vector<bool>{true});  // returned before RemoveTask did
  // The service goes on with the next task.
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/a.ts", TREVALIN_TASK_STREAM_PARSE));
  parse_.WaitForRuns(2);
  // The Cancelled hold was used up by the first run, so the second run of the same name finishes
  // uncancelled.
  EXPECT_EQ(parse_.Cancelled(), (std::vector<bool>{true, false}));
}

TEST_F(TrevalinHelperTest, TasksWithoutRunnerOrNameAreRefused) {
  // The fixture installed no runner for conversion, so this add is refused.
  EXPECT_FALSE(TrevalinHelper::AddTask(L"/v/a.mts", TREVALIN_TASK_CONVERSION));
  EXPECT_FALSE(TrevalinHelper::AddTask(CString(), TREVALIN_TASK_STREAM_PARSE));
  EXPECT_EQ(service_.GetTaskCount(), 0);
}

TEST_F(TrevalinHelperTest, DestroyingTheServiceCancelsTheRunningTaskAndJoins) {
  auto service = std::make_unique<TrevalinHelper>();
  ScriptedRunner runner;
  service->SetTaskRunner(TREVALIN_TASK_CONVERSION, runner.Runner());
  TrevalinHelper::SetInst(service.get());
  runner.Hold(L"/v/a.mts", ScriptedRunner::Until::Cancelled);
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/a.mts", TREVALIN_TASK_CONVERSION));
  ASSERT_TRUE(TrevalinHelper::AddTask(L"/v/b.mts", TREVALIN_TASK_CONVERSION));
  runner.WaitForStart(L"/v/a.mts");
  // Resetting uninstalls this service, which had replaced the fixture's one; a.mts is cancelled
  // and b.mts never starts.
  service.reset();
  EXPECT_EQ(runner.Cancelled(), std::vector<bool>{true});
  EXPECT_EQ(runner.Started().size(), 1u);
  // The services fall back to the idle one, which runs nothing.
  EXPECT_FALSE(TrevalinHelper::AddTask(L"/v/c.ts", TREVALIN_TASK_STREAM_PARSE));
}

}  // namespace
