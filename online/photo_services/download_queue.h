#pragma once
// The one download queue of the photo, album and sound dialogs. Files are
// fetched one after the other on the shared background pool; the dialog's
// GUI thread keeps its messages flowing, shows the progress, asks the user
// when the network is lost, and a cancel stops the running transfer within
// one poll step of the HTTP client.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "host_sdk/core/types.h"

// What a body must be to be kept: the formats the services deliver.
enum class DownloadContent { Any, Picture, Sound };

struct DownloadItem {
  CString address;              // http or https; anything else is not fetched
  DownloadContent content = DownloadContent::Any;
  CString folder;               // ends with '/'
  std::vector<CString> names;   // naming rules in order; a name the file system refuses gives way to the next
  CString owner;                // drawn along the bottom of a photo when not empty
  int attempts = 1;             // tries in all for a transfer that broke off
};

enum class DownloadEnd { Saved, Failed, NetworkLost, Cancelled };

// Why an item failed, for the run's summary.
enum class DownloadFailure { None, Unreachable, NotContent, Other };

struct DownloadOutcome {
  DownloadEnd end = DownloadEnd::Failed;
  CString path;  // the file, when saved
  DownloadFailure failure = DownloadFailure::None;
  CString name;  // the file name it was fetched under, when one was reserved
};

// True when the file begins like a picture (JPEG, PNG, GIF) or a sound
// (WAVE, AIFF, FLAC, Ogg, MP3, MPEG-4 audio), as content asks; Any takes all.
bool FileHoldsContent(const CString& path, DownloadContent content);

// What a run says at its end about the items that were not saved (empty
// when every one was): how many of total failed, the names of bodies that
// were not what was asked for, and whether the service could not be reached.
CString DownloadRunSummary(const std::vector<DownloadOutcome>& failed, int total);

class DownloadQueue {
 public:
  struct Hooks {
    // All run on the GUI thread.
    std::function<void(std::size_t index)> starting;
    std::function<void(std::size_t index, std::uint64_t received, std::uint64_t expected)> progress;
    std::function<void(std::size_t index, const DownloadOutcome& outcome)> finished;
    // The user asked to stop (cancel button, cancel message).
    std::function<bool()> cancelRequested;
  };

  DownloadQueue() = default;
  // Stops whatever still runs; nothing of the queue's runs afterwards.
  ~DownloadQueue();
  DownloadQueue(const DownloadQueue&) = delete;
  DownloadQueue& operator=(const DownloadQueue&) = delete;

  // Fetches the items in order and returns once each was tried (true), or
  // the user cancelled or gave up after a network loss (false). After a lost
  // network the user is asked; on Retry the item that broke off starts again.
  bool Run(const std::vector<DownloadItem>& items, const Hooks& hooks);
  // Stops the running transfer and waits for it; Run then returns false.
  void Cancel();
};

// One item, on the calling thread: the transfer stops when cancel turns true
// or the network is lost; progress gets the bytes so far and the announced size.
DownloadOutcome FetchDownloadItem(const DownloadItem& item, const std::atomic<bool>& cancel,
                                  const std::function<void(std::uint64_t, std::uint64_t)>& progress = {});
