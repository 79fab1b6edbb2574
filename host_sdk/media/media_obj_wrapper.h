#pragma once
// The media engine object over libavformat, libavcodec and libswscale; photos
// are read with QImage. See media_object.h for what each call answers and for
// the one-object-per-thread rule.
//
// Only local files are opened (no other protocol, also not from inside a
// playlist). A transport stream's programs are those that hold at least one
// stream; the first is chosen at load. A ".VRO" program stream is scanned
// for its segments once (per object, until the file changes); each
// segment's frames are read through a demuxer of its own bytes.

#include <atomic>
#include <map>
#include <memory>
#include <cstdint>
#include <functional>
#include <vector>

#include "host_sdk/media/media_object.h"

class MediaObjWrapper : public IMediaObject {
 public:
  // A frame counts as of one shade while the standard deviation of its luma
  // (0 to 255) stays at or below this.
  static constexpr double kMonochromeDeviation = 6.0;
  // How far GetNonMonochromicFrame looks before it settles for the first frame.
  static constexpr int kNonMonochromeSearchSeconds = 10;

  // The engine seen from outside, for tests and diagnostics: how many files
  // ProbeVideo has opened in this process, and a call made on the calling
  // thread as a frame search begins (with the open file's path).
  static std::uint64_t ProbeCount();
  static void SetFrameSearchObserver(std::function<void(const CString& path)> observer);

  MediaObjWrapper();
  ~MediaObjWrapper() override;
  MediaObjWrapper(const MediaObjWrapper&) = delete;
  MediaObjWrapper& operator=(const MediaObjWrapper&) = delete;

  int LoadClip(const CString& path, int reserved1 = 0, int reserved2 = 0, int reserved3 = 0) override;
  void Unload() override;
  CString GetClipName() const override;

  int GetMediaInfo(int item, int* out) override;
  int GetMediaInfo(int item, std::int64_t* out) override;
  int GetMediaInfo(int item, float* out) override;
  std::int64_t GetCNSDuration() override;

  int GetProgramCount() override;
  int SetTransportStreamProgIdx(int index) override;
  int GetCurrentProgramIndex() override;
  int QueryRenderableStream(BOOL* hasVideo, BOOL* hasAudio) override;

  int GetSourceStereoMode() override;
  int SetSourceStereoMode(int mode) override;
  int SetDisplayStereoMode(int mode) override;
  int GetDisplayAspectRatio(double* ratio) override;

  int ExportEditFrame(HBITMAP bitmap, std::int64_t frame, int reserved1 = 0, int reserved2 = 0) override;
  int GetNonMonochromicFrame(HBITMAP bitmap, std::int64_t* frame = nullptr) override;

  void SetEventCB(MediaEventCallback callback, void* user) override;
  // Any thread may stop a load (it is an atomic flag the reader polls).
  void ClipStop() override;
  void SetStillStopping(BOOL stopping) override;
  void EnableSnapShotGraphMode() override;
  void SetDisplayWnd(HWND window, const CRect& rect) override;
  int GetVROSegmentNum() override;
  int GetVROCacheInfo(int segment, VRO_CACHE_INFO* info) override;
  void AdoptByCurrentThread() override;

  // Opens the file on its own, leaving the loaded clip alone.
  BOOL ProbeVideo(const CString& path, int programIndex, VIDEO_PROBE_INFO* info) override;

  struct Clip;

 private:
  bool CheckThread(const char* call) const;
  // Gives a ".VRO" program stream its DVD-VR format and segments.
  void MarkDvdVr(Clip& clip);

  // The segments of the DVD-VR file at path (scanned once while the file
  // keeps its size and time).
  std::shared_ptr<const std::vector<VRO_CACHE_INFO>> Segments(const CString& path);
  struct ScanEntry {
    std::int64_t size = -1;
    std::int64_t modified = 0;
    std::shared_ptr<const std::vector<VRO_CACHE_INFO>> segments;
  };

  MediaThreadOwner owner_;
  std::map<CString, ScanEntry> scans_;
  std::unique_ptr<Clip> clip_;
  std::atomic<bool> stopping_{false};
  MediaEventCallback callback_ = nullptr;
  void* callbackUser_ = nullptr;
  int displayStereoMode_ = MO_STEREO_NONE;
  bool snapshotMode_ = false;
  HWND displayWnd_ = nullptr;
  CRect displayRect_;
};
