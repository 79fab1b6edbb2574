#pragma once
// Writes the sound of a stretch of a media file to a 16-bit PCM wave file:
// libav decodes, libswresample converts to interleaved 16-bit at the source
// rate and channel count, and we write the RIFF header ourselves. The file is
// written under a temporary name beside the output and renamed over it only
// when complete, so a cancelled or failed run leaves the old file as it was.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "host_sdk/core/types.h"

namespace host_sdk {

struct WaveExtractRequest {
  CString source;
  CString output;
  int programIndex = -1;  // program of a multi-program stream; -1: the file's best audio stream
  // Stretch in 100 ns units; end <= start takes everything from start on.
  std::int64_t startCns = 0;
  std::int64_t endCns = 0;
};

enum class WaveExtractStatus { kDone, kCancelled, kNoSound, kFailed };

struct WaveExtractResult {
  WaveExtractStatus status = WaveExtractStatus::kFailed;
  std::int64_t samples = 0;  // per channel
  int channels = 0;
  int sampleRate = 0;
  CString error;
};

// Whether the file (its program, when one is given) has a sound stream.
bool HasSound(const CString& source, int programIndex = -1);

// Runs on the calling thread. progress receives the completed fraction (0 to 1).
WaveExtractResult ExtractWave(const WaveExtractRequest& request, const std::atomic<bool>& cancel,
                              const std::function<void(float)>& progress = {});

// The extraction on a worker of its own. When it ends (done, cancelled or
// failed) the message is posted to the window, if one is given.
class WaveExtractJob {
 public:
  // onProgress, when given, also sees each fraction, on the worker.
  WaveExtractJob(WaveExtractRequest request, HWND notify = nullptr, UINT message = 0,
                 std::function<void(float)> onProgress = {});
  // Cancels and joins.
  ~WaveExtractJob();
  WaveExtractJob(const WaveExtractJob&) = delete;
  WaveExtractJob& operator=(const WaveExtractJob&) = delete;

  const WaveExtractRequest& Request() const { return request_; }
  float Fraction() const { return fraction_.load(); }
  bool IsFinished() const { return finished_.load(); }
  // Asks the worker to stop; the decoder checks between packets.
  void Cancel() { cancel_ = true; }
  // Waits until the job has finished or the time is up; true when finished.
  bool WaitFor(std::chrono::milliseconds timeout);
  // Joins the worker and returns what it did.
  WaveExtractResult Wait();

 private:
  const WaveExtractRequest request_;
  std::atomic<bool> cancel_{false};
  std::atomic<float> fraction_{0.0f};
  std::atomic<bool> finished_{false};
  void Join();

  std::mutex mutex_;      // guards result_ and wakes WaitFor
  std::condition_variable done_;
  std::mutex joinMutex_;  // one joiner at a time (Wait and the destructor)
  WaveExtractResult result_;
  std::thread thread_;
};

}  // namespace host_sdk
