// Work an import worker hands to the media room's own thread.

#include "rooms/media/media_room.h"

bool CMediaRoom::RunOnRoomThread(const std::function<void()>& fn) {
  if (!fn) return true;
  if (!m_hWnd || IsOnOwnerThread()) {
    fn();
    return true;
  }
  // The send waits until the room's thread has run the call, so the flag is
  // read after it was written; a window gone meanwhile runs nothing.
  bool ran = false;
  const std::function<void()> call = [&fn, &ran] {
    fn();
    ran = true;
  };
  ::SendMessage(m_hWnd, kMsgRunOnRoomThread, 0, reinterpret_cast<LPARAM>(&call));
  return ran;
}
