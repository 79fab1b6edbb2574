/*
 * Keeps one dialog pointer per known online command in a fixed three-entry table, guarded by a
 * mutex. Installing a dialog replaces the earlier one, and installing for an unknown command does
 * nothing. Finding a dialog returns nullptr for an unknown command or for one with no dialog
 * installed.
 */
#include "library_frame/online_download_dialogs.h"

#include <array>
#include <mutex>
#include <utility>

namespace {

struct Slot {
  UINT command;
  OnlineDownloadDialog dialog;
};

std::mutex g_lock;
std::array<Slot, 3> g_dialogs = {{{kOnlinePhotoDownloadCommand, nullptr},
                                  {kOnlineAlbumDownloadCommand, nullptr},
                                  {kOnlineSoundDownloadCommand, nullptr}}};

}  // namespace

void InstallOnlineDownloadDialog(UINT command, OnlineDownloadDialog dialog) {
  std::lock_guard lock(g_lock);
  for (Slot& slot : g_dialogs)
    if (slot.command == command) slot.dialog = dialog;
}

OnlineDownloadDialog FindOnlineDownloadDialog(UINT command) {
  std::lock_guard lock(g_lock);
  for (const Slot& slot : g_dialogs)
    if (slot.command == command) return slot.dialog;
  return nullptr;
}
