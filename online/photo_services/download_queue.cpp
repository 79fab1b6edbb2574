/*
 * Fetches files over HTTP one item at a time and reports how each one ended. FetchDownloadItem
 * handles one item on the calling thread. It checks the scheme and the network, reserves a file
 * name from the item's naming rules, downloads with retries, and drops bodies that are not the
 * content asked for. Run submits each item as a background job owned by the queue and shares a
 * Slot with it: the job writes progress and the outcome there under its mutex, and the GUI thread
 * polls the Slot from its message loop. A lost network asks the user and may repeat the same item,
 * and DownloadRunSummary turns the failed outcomes into the closing text.
 */
#include "online/photo_services/download_queue.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "host_sdk/core/background_work.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/core/window.h"
#include "host_sdk/net/http_client.h"
#include "host_sdk/net/network_state.h"
#include "online/photo_services/flickr_dlg.h"
#include "online/photo_services/flickr_html_ctrl.h"

namespace {

// Paths reach std::filesystem as UTF-8 converted from the wide CString.
std::filesystem::path PathOf(const CString& text) { return std::filesystem::path(WideToUtf8(text.View())); }

// Case-insensitive prefix test. Text shorter than the prefix never matches, so Left is never asked
// for more characters than exist.
bool StartsWithNoCase(const CString& text, const wchar_t* prefix) {
  const int n = static_cast<int>(std::wcslen(prefix));
  return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

// A transfer that broke off may work the next time; a refusal or a wrong status will not.
bool WorthRetrying(host_sdk::HttpError error) {
  // Every other error, File included, ends the attempts after the first try.
  return error == host_sdk::HttpError::Transfer || error == host_sdk::HttpError::TimedOut ||
         error == host_sdk::HttpError::Connect;
}

// No reply, or one too slow to count: the service is out of reach.
bool Unreachable(host_sdk::HttpError error) {
  // Connect and TimedOut count both as worth retrying and as unreachable. Transfer is retried but
  // is not reported as unreachable.
  return error == host_sdk::HttpError::TimedOut || error == host_sdk::HttpError::Connect;
}

bool Begins(const std::string& head, std::size_t at, const char* magic) {
  // False when head is too short to hold magic at offset at, so a short or empty read never
  // matches.
  const std::size_t n = std::strlen(magic);
  return head.size() >= at + n && head.compare(at, n, magic) == 0;
}

bool IsPicture(const std::string& h) {
  // Only the start of the header is compared with fixed signatures. FileHoldsContent supplies at
  // most 16 bytes, which covers each of them.
  return Begins(h, 0, "\xFF\xD8\xFF") || Begins(h, 0, "\x89PNG\r\n\x1A\n") || Begins(h, 0, "GIF87a") ||
         Begins(h, 0, "GIF89a");
}

bool IsSound(const std::string& h) {
  // The frame test needs two bytes: the first has every bit set and the second has its top three
  // bits set.
  const bool mpegFrame = h.size() >= 2 && static_cast<unsigned char>(h[0]) == 0xFF &&
                         (static_cast<unsigned char>(h[1]) & 0xE0) == 0xE0;
  // RIFF and FORM containers are told apart by the tag at offset 8, so they need at least 12
  // bytes. The ftyp tag sits at offset 4, so it needs 8.
  return (Begins(h, 0, "RIFF") && Begins(h, 8, "WAVE")) ||
         (Begins(h, 0, "FORM") && (Begins(h, 8, "AIFF") || Begins(h, 8, "AIFC"))) || Begins(h, 0, "fLaC") ||
         Begins(h, 0, "OggS") || Begins(h, 0, "ID3") || mpegFrame || Begins(h, 4, "ftyp");
}

void Remove(const CString& path) {
  // Errors land in ec and are dropped, so removing a file that is gone or was never made does not
  // throw.
  std::error_code ec;
  std::filesystem::remove(PathOf(path), ec);
}

// What a job hands back to the GUI thread.
struct Slot {
  // Guards every field below. The worker job, the completion callback and the GUI thread all take
  // it.
  std::mutex lock;
  DownloadOutcome outcome;
  // Latest counts from the progress callback, overwritten on each call and read by the GUI
  // thread's poll.
  std::uint64_t received = 0;
  std::uint64_t expected = 0;
  // Set only by the completion callback, after the outcome is final, and used by Run as the end of
  // its wait.
  bool done = false;
};

}  // namespace

// Reads at most 16 bytes. A file that cannot be opened or is shorter yields fewer; gcount trims
// head to what arrived, and an empty head matches neither kind.
bool FileHoldsContent(const CString& path, DownloadContent content) {
  if (content == DownloadContent::Any) return true;
  std::ifstream in(PathOf(path), std::ios::binary);
  std::string head(16, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return content == DownloadContent::Picture ? IsPicture(head) : IsSound(head);
}

CString DownloadRunSummary(const std::vector<DownloadOutcome>& failed, int total) {
  // Example: 3 failed of 10, two of them NotContent as a.jpg and b.jpg and one Unreachable, give
  // the count line, a line with "a.jpg, b.jpg" and the unreachable line. Failures of kind Other
  // only add to the first count.
  if (failed.empty()) return CString();
  CString text = FormatResString(IDS_ONLINE_DOWNLOADS_FAILED, static_cast<int>(failed.size()), total);
  CString names;
  bool unreachable = false;
  for (const DownloadOutcome& outcome : failed) {
    // The separator goes only between names, never before the first.
    if (outcome.failure == DownloadFailure::NotContent) names += (names.IsEmpty() ? L"" : L", ") + outcome.name;
    // One unreachable item is enough, and the line is added once however many there are.
    unreachable = unreachable || outcome.failure == DownloadFailure::Unreachable;
  }
  if (!names.IsEmpty()) text += L"\n" + FormatResString(IDS_ONLINE_DOWNLOADS_NOT_CONTENT, names);
  if (unreachable) text += L"\n" + LoadResString(IDS_ONLINE_SERVICE_UNREACHABLE);
  return text;
}

DownloadOutcome FetchDownloadItem(const DownloadItem& item, const std::atomic<bool>& cancel,
                                  const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  // The end stays at its default Failed and the failure at Other for every early return below that
  // reserved no file.
  DownloadOutcome outcome;
  outcome.failure = DownloadFailure::Other;
  if (!StartsWithNoCase(item.address, L"http://") && !StartsWithNoCase(item.address, L"https://")) {
    ddumpf(L"DownloadQueue: an address that is not http or https was skipped");
    return outcome;
  }
  // Cancel and network are checked before any name is reserved, so these returns leave nothing on
  // disk and no name.
  if (cancel) return {DownloadEnd::Cancelled, {}, DownloadFailure::None, {}};
  if (!IsNetworkAlive()) return {DownloadEnd::NetworkLost, {}, DownloadFailure::None, {}};

  // One flag stops the transfer, for a cancel as for a lost network.
  std::atomic<bool> stop{false};
  // Tells a network loss apart from a cancel, since both only set stop.
  bool networkLost = false;
  host_sdk::HttpRequest request;
  request.url = WideToUtf8(item.address.View());
  request.cancel = &stop;
  // The HTTP client calls this during the transfer. Cancel and the network are looked at only
  // here, so a stop takes effect at the client's next call.
  request.progress = [&](std::uint64_t received, std::uint64_t expected) {
    if (cancel) stop = true;
    // The network is checked only while not yet stopped, so a cancel is never recorded as a
    // network loss.
    if (!stop && !IsNetworkAlive()) {
      networkLost = true;
      stop = true;
    }
    if (progress) progress(received, expected);
  };

  CString target;
  host_sdk::HttpResult result;
  // Starts as File so that when no name is usable the loop leaves target empty.
  result.error = host_sdk::HttpError::File;
  // Tries each naming rule in turn. An empty name or one that cannot be made unique is skipped,
  // and a File error on the reserved path removes it and moves on. Any other result ends the
  // search.
  for (const CString& name : item.names) {
    if (name.IsEmpty() || !MakeUniqueDownloadPath(item.folder + name, target)) {
      target.Empty();
      continue;
    }
    // Attempts below 1 still give one try. With attempts 3 and two Transfer errors before success,
    // HttpDownload runs three times.
    for (int attempt = 0; attempt < std::max(item.attempts, 1); ++attempt) {
      result = host_sdk::HttpDownload(request, PathOf(target));
      if (result.Ok() || stop || !WorthRetrying(result.error)) break;
      ddumpf(L"DownloadQueue: transfer broke off (%S), trying again", result.errorText);
    }
    if (result.error != host_sdk::HttpError::File) break;
    Remove(target);
    target.Empty();
  }
  // Every name was skipped or refused by the file system, so the failure stays Other.
  if (target.IsEmpty()) return outcome;
  // Keeps what follows the last '/', which relies on the folder ending with '/'.
  outcome.name = target.Mid(target.ReverseFind(L'/') + 1);
  if (!result.Ok() || stop) {
    // Only complete files are listed; the reserved name is given back.
    Remove(target);
    // A lost network wins over a cancel when both happened. A stop that still got a complete body
    // also counts as not saved.
    outcome.end = networkLost ? DownloadEnd::NetworkLost : cancel ? DownloadEnd::Cancelled : DownloadEnd::Failed;
    outcome.failure = Unreachable(result.error) ? DownloadFailure::Unreachable : DownloadFailure::Other;
    return outcome;
  }
  // A 2xx reply may still be an error page: only what the service delivers is kept.
  if (!FileHoldsContent(target, item.content)) {
    ddumpf(L"DownloadQueue: the reply was not the content asked for; not kept");
    Remove(target);
    // The end stays Failed, and the name is kept for the summary's list.
    outcome.failure = DownloadFailure::NotContent;
    return outcome;
  }
  // The caption is drawn only on a file that passed the content check.
  if (!item.owner.IsEmpty()) StampOwnerCaption(target, item.owner);
  outcome.end = DownloadEnd::Saved;
  outcome.path = target;
  outcome.failure = DownloadFailure::None;
  return outcome;
}

// Cancelling here means no job or completion owned by this queue runs once it is gone.
DownloadQueue::~DownloadQueue() { Cancel(); }

// Cancels every job submitted with this queue as owner.
void DownloadQueue::Cancel() { host_sdk::BackgroundWork::Shared().CancelOwner(this, true); }

bool DownloadQueue::Run(const std::vector<DownloadItem>& items, const Hooks& hooks) {
  // Without a cancelRequested hook the user can never stop the run.
  auto cancelRequested = [&] { return hooks.cancelRequested && hooks.cancelRequested(); };
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Checked before each item, so a cancel between items starts nothing more.
    if (cancelRequested()) return false;
    if (hooks.starting) hooks.starting(i);
    // Repeats one item only after a network loss that the user chose to retry.
    for (;;) {
      // A fresh Slot on each attempt, shared by the job, its completion and this frame, so a
      // restarted item never sees the last attempt's state.
      auto slot = std::make_shared<Slot>();
      const DownloadItem item = items[i];
      host_sdk::BackgroundWork::Shared().Submit(
          this,
          [slot, item](host_sdk::JobContext& job) {
            // Progress goes back as a value; a post wakes the GUI thread now and then to show it.
            auto lastPost = std::chrono::steady_clock::now();
            // Posts at most once every 100 ms. The empty task only wakes the GUI loop so that its
            // predicate runs and shows the counts.
            const DownloadOutcome outcome =
                FetchDownloadItem(item, job.CancelFlag(), [&](std::uint64_t received, std::uint64_t expected) {
                  {
                    std::lock_guard lock(slot->lock);
                    slot->received = received;
                    slot->expected = expected;
                  }
                  const auto now = std::chrono::steady_clock::now();
                  if (now - lastPost >= std::chrono::milliseconds(100)) {
                    lastPost = now;
                    job.PostToOwner([] {});
                  }
                });
            std::lock_guard lock(slot->lock);
            // Written before the completion callback runs, which reads it to decide on Cancelled.
            slot->outcome = outcome;
          },
          [slot](bool cancelled) {
            std::lock_guard lock(slot->lock);
            // A cancelled job keeps Saved only when its file was already complete. Any other end,
            // including the default of a job that never ran, becomes Cancelled.
            if (cancelled && slot->outcome.end != DownloadEnd::Saved) slot->outcome.end = DownloadEnd::Cancelled;
            slot->done = true;
          });
      auto done = [&] {
        std::lock_guard lock(slot->lock);
        return slot->done;
      };
      // All ones at the start, so the first reading, zero included, is always reported.
      std::uint64_t shown = ~std::uint64_t{0};
      auto showProgress = [&] {
        std::uint64_t received = 0;
        std::uint64_t expected = 0;
        {
          std::lock_guard lock(slot->lock);
          received = slot->received;
          expected = slot->expected;
        }
        // Reports only when received changed since the last call; a change in expected alone is
        // not shown.
        if (hooks.progress && received != shown) hooks.progress(i, received, expected);
        shown = received;
      };
      // Uses the current message loop when there is one, else pumps messages one at a time. Both
      // stop on completion or a user cancel.
      if (host_sdk::MessageLoop* loop = host_sdk::MessageLoop::Current()) {
        loop->RunUntil([&] {
          showProgress();
          return done() || cancelRequested();
        });
      } else {
        while (!done() && !cancelRequested()) GetWndHelper()->PumpMessage(L"DownloadQueue::Run");
      }
      // Not done here means cancelRequested ended the wait.
      if (!done()) {
        // The user stopped the run: the transfer ends within a poll step, its file unlisted.
        Cancel();
        return false;
      }
      DownloadOutcome outcome;
      {
        std::lock_guard lock(slot->lock);
        outcome = slot->outcome;
      }
      // A cancel ends the run without calling finished for this item.
      if (outcome.end == DownloadEnd::Cancelled) return false;
      if (outcome.end == DownloadEnd::NetworkLost) {
        // A reply of 1 ends the run with false, and any other reply fetches the same item again.
        if (PromptNetworkRetry() == 1) return false;
        continue;  // the item that broke off starts again
      }
      // Saved and Failed items both reach finished, and the run moves on to the next item.
      if (hooks.finished) hooks.finished(i, outcome);
      break;
    }
  }
  return true;
}
