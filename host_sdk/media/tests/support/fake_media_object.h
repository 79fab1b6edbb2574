/*
 * Answers media-engine calls from a table of FakeMediaFile rows keyed by path, built with
 * FakeVideo, FakePhoto or FakeAudio and registered with Set. LoadClip selects a row and fires the
 * open and progress callbacks, and most queries read the loaded row, taking a program's own items
 * before the base items. Almost every engine call passes through Enter, which records it and
 * checks the owner thread; ClipStop, SetStillStopping and AdoptByCurrentThread record without that
 * check, so they work from any thread. Loading has to come first: row queries answer
 * MO_E_NOT_LOADED, 0 or an empty name until a load succeeds.
 */
#pragma once
// A media engine object answering from a table by path, for the tests of the
// rooms: each file is a row of information items, a duration, programs, a
// stereo layout and frame colours. It records the calls it gets and, like the
// real object, refuses (and counts) calls from a thread other than its owner.
// The table and the record are guarded, so a test may read them while a
// worker uses the object.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host_sdk/core/types.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/media/media_object.h"

namespace host_sdk_media_test {

struct FakeMediaFile {
  std::map<int, std::int64_t> items;  // integer items by number (see MO_INFOTYPE)
  // When set, the frame rate is answered by the float overload, and the integer overloads refuse
  // that item with MO_E_ITEM_TYPE.
  std::optional<float> rate;          // item 18
  std::int64_t duration = 0;          // 100 ns
  int stereoMode = MO_STEREO_2D;
  double aspect = 0.0;                // GetDisplayAspectRatio; 0 gives none
  // SetTransportStreamProgIdx accepts indices 0 to programCount - 1.
  int programCount = 1;
  // Items that differ by program (program index -> items), over `items`.
  std::map<int, std::map<int, std::int64_t>> programItems;
  // The colour of the frame at a position; photos ask for position 0.
  std::function<QColor(std::int64_t)> frameColour = [](std::int64_t frame) {
    // Red follows the frame number modulo 256, so neighbouring frames differ: frame 300 gives red
    // 44.
    return QColor(static_cast<int>(frame % 256), 100, 200);
  };
  // What GetNonMonochromicFrame finds; -1: every frame is plain.
  std::int64_t firstNonMonochrome = 0;
  // Makes both ExportEditFrame and GetNonMonochromicFrame answer MO_E_NO_FRAME.
  bool framesFail = false;  // no frame can be decoded
  std::vector<VRO_CACHE_INFO> vroSegments;  // a DVD-VR recording's segments
};

// 25 fps as integer items and as the float rate; durationCns is in 100 ns units, so 10 s is
// 100,000,000. A 1920x1080 video gets aspect 1.777...; a height of 0 leaves aspect 0, which
// GetDisplayAspectRatio reports as no item.
inline FakeMediaFile FakeVideo(int width, int height, std::int64_t durationCns, int format = MEDIA_FORMAT_MP4) {
  FakeMediaFile file;
  file.items = {{MO_INFOTYPE_MEDIATYPE, MO_MEDIA_VIDEO},
                {MO_INFOTYPE_MEDIASUBTYPE, format},
                {MO_INFOTYPE_VIDEOSUBTYPE, VIDEO_SUBTYPE_H264},
                {MO_INFOTYPE_AUDIOSUBTYPE, AUDIO_SUBTYPE_AAC},
                {MO_INFOTYPE_WIDTH, width},
                {MO_INFOTYPE_HEIGHT, height},
                {MO_INFOTYPE_FILESIZE, 1'000'000},
                {MO_INFOTYPE_FRAMERATE_NUM, 25},
                {MO_INFOTYPE_FRAMERATE_DEN, 1},
                {MO_INFOTYPE_SCAN, 1},
                {MO_INFOTYPE_ASPECT_X, width},
                {MO_INFOTYPE_ASPECT_Y, height},
                {MO_INFOTYPE_HAS_AUDIO, 1},
                {MO_INFOTYPE_AUDIO_STREAMS, 1},
                {MO_INFOTYPE_VIDEO_STREAMS, 1}};
  file.rate = 25.0f;
  file.duration = durationCns;
  file.aspect = height > 0 ? static_cast<double>(width) / height : 0.0;
  return file;
}

// No rate or duration and zero programs, so SetTransportStreamProgIdx refuses every index.
inline FakeMediaFile FakePhoto(int width, int height, int format = MEDIA_FORMAT_JPEG) {
  FakeMediaFile file;
  file.items = {{MO_INFOTYPE_MEDIATYPE, MO_MEDIA_PHOTO}, {MO_INFOTYPE_MEDIASUBTYPE, format},
                {MO_INFOTYPE_WIDTH, width},               {MO_INFOTYPE_HEIGHT, height},
                {MO_INFOTYPE_FILESIZE, 200'000},          {MO_INFOTYPE_PHOTO_DEPTH, 24}};
  file.aspect = height > 0 ? static_cast<double>(width) / height : 0.0;
  file.programCount = 0;
  return file;
}

// No width, height or aspect; QueryRenderableStream reports no video for this media type.
inline FakeMediaFile FakeAudio(std::int64_t durationCns, int format = MEDIA_FORMAT_MP3) {
  FakeMediaFile file;
  file.items = {{MO_INFOTYPE_MEDIATYPE, MO_MEDIA_AUDIO},  {MO_INFOTYPE_MEDIASUBTYPE, format},
                {MO_INFOTYPE_AUDIOSUBTYPE, AUDIO_SUBTYPE_MP3}, {MO_INFOTYPE_FILESIZE, 500'000},
                {MO_INFOTYPE_AUDIO_CHANNELS, 2},           {MO_INFOTYPE_AUDIO_SAMPLERATE, 44100},
                {MO_INFOTYPE_AUDIO_STREAMS, 1}};
  file.duration = durationCns;
  return file;
}

class FakeMediaObject : public IMediaObject {
 public:
  // Replaces any row for the path; not recorded and not thread-checked, so a test may change rows
  // while a worker uses the object.
  void Set(const CString& path, FakeMediaFile file) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(file);
  }

  // "LoadClip <path>", "Unload", "ExportEditFrame <frame>", ... in order.
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }
  int WrongThreadCalls() const { return wrongThread_.load(); }

  // The earlier clip and program are dropped before the path is checked, so a failed or aborted
  // load leaves nothing loaded. stopping_ is cleared before the callbacks so that a ClipStop made
  // from them aborts this load.
  int LoadClip(const CString& path, int = 0, int = 0, int = 0) override {
    if (!Enter("LoadClip " + WideToUtf8(path.GetString()))) return MO_E_WRONG_THREAD;
    MediaEventCallback callback = nullptr;
    void* user = nullptr;
    {
      std::lock_guard lock(mutex_);
      loaded_.reset();
      program_ = 0;
      // Unknown paths fail before any callback fires.
      if (!files_.count(path)) return MO_E_OPEN;
      callback = callback_;
      user = user_;
    }
    stopping_ = false;
    // Outside the lock: the callback may call back in (ClipStop).
    if (callback) {
      callback(MO_EVENT_OPEN, 0, user);
      callback(MO_EVENT_PROGRESS, 100, user);
    }
    // Aborted by ClipStop from a callback; loaded_ stays empty.
    if (stopping_) return MO_E_ABORTED;
    std::lock_guard lock(mutex_);
    // Looked up again because the lock was released while the callbacks ran.
    const auto it = files_.find(path);
    if (it == files_.end()) return MO_E_OPEN;
    loaded_ = path;
    // Each load resets the source stereo mode to the row's.
    sourceStereo_ = it->second.stereoMode;
    return MO_S_OK;
  }
  void Unload() override {
    if (!Enter("Unload")) return;
    std::lock_guard lock(mutex_);
    loaded_.reset();
  }
  CString GetClipName() const override {
    if (!Enter("GetClipName")) return CString();
    std::lock_guard lock(mutex_);
    return loaded_ ? *loaded_ : CString();
  }

  // A rate-bearing file refuses the frame-rate item here. The current program's overrides win over
  // the base items: program 1 with its own width answers that width, other items fall through.
  int GetMediaInfo(int item, std::int64_t* out) override {
    if (!Enter("GetMediaInfo " + std::to_string(item))) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    if (!file) return MO_E_NOT_LOADED;
    if (!out) return MO_E_ARGUMENT;
    if (item == MO_INFOTYPE_FRAMERATE && file->rate) return MO_E_ITEM_TYPE;
    const auto program = file->programItems.find(program_);
    if (program != file->programItems.end()) {
      const auto it = program->second.find(item);
      if (it != program->second.end()) {
        *out = it->second;
        return MO_S_OK;
      }
    }
    const auto it = file->items.find(item);
    if (it == file->items.end()) return MO_E_NO_ITEM;
    *out = it->second;
    return MO_S_OK;
  }
  // Goes through the 64-bit overload, so one call is recorded; any negative result passes through.
  // A value outside 32 bits, such as 4294967296, gives MO_E_ITEM_TYPE.
  int GetMediaInfo(int item, int* out) override {
    std::int64_t value = 0;
    const int result = GetMediaInfo(item, &value);
    if (result < 0) return result;
    if (!out) return MO_E_ARGUMENT;
    if (value < INT32_MIN || value > INT32_MAX) return MO_E_ITEM_TYPE;
    *out = static_cast<int>(value);
    return result;
  }
  // Only the frame rate of a rate-bearing file is a float; an item held as an integer answers
  // MO_E_ITEM_TYPE, an absent one MO_E_NO_ITEM.
  int GetMediaInfo(int item, float* out) override {
    if (!Enter("GetMediaInfo " + std::to_string(item))) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    if (!file) return MO_E_NOT_LOADED;
    if (!out) return MO_E_ARGUMENT;
    if (item == MO_INFOTYPE_FRAMERATE && file->rate) {
      *out = *file->rate;
      return MO_S_OK;
    }
    return file->items.count(item) ? MO_E_ITEM_TYPE : MO_E_NO_ITEM;
  }
  // 0 with nothing loaded.
  std::int64_t GetCNSDuration() override {
    if (!Enter("GetCNSDuration")) return 0;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    return file ? file->duration : 0;
  }

  int GetProgramCount() override {
    if (!Enter("GetProgramCount")) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    return file ? file->programCount : 0;
  }
  int SetTransportStreamProgIdx(int index) override {
    if (!Enter("SetTransportStreamProgIdx " + std::to_string(index))) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    if (!file) return MO_E_NOT_LOADED;
    // Program indices run from 0 to programCount - 1; a photo row with zero programs refuses them
    // all.
    if (index < 0 || index >= file->programCount) return MO_E_ARGUMENT;
    program_ = index;
    return MO_S_OK;
  }
  int GetCurrentProgramIndex() override {
    if (!Enter("GetCurrentProgramIndex")) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    // The program reset to 0 by each load, or MO_E_NOT_LOADED.
    return Loaded() ? program_ : MO_E_NOT_LOADED;
  }
  // Either out pointer may be null. Any media type other than audio counts as video, photos
  // included; audio needs a subtype other than AUDIO_SUBTYPE_NONE.
  int QueryRenderableStream(BOOL* hasVideo, BOOL* hasAudio) override {
    if (!Enter("QueryRenderableStream")) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    if (!file) return MO_E_NOT_LOADED;
    const auto kind = file->items.find(MO_INFOTYPE_MEDIATYPE);
    const auto sound = file->items.find(MO_INFOTYPE_AUDIOSUBTYPE);
    if (hasVideo) *hasVideo = kind != file->items.end() && kind->second != MO_MEDIA_AUDIO ? TRUE : FALSE;
    if (hasAudio) *hasAudio = sound != file->items.end() && sound->second != AUDIO_SUBTYPE_NONE ? TRUE : FALSE;
    return MO_S_OK;
  }

  int GetSourceStereoMode() override {
    if (!Enter("GetSourceStereoMode")) return MO_STEREO_NONE;
    std::lock_guard lock(mutex_);
    return Loaded() ? sourceStereo_ : MO_STEREO_NONE;
  }
  int SetSourceStereoMode(int mode) override {
    if (!Enter("SetSourceStereoMode " + std::to_string(mode))) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    if (!Loaded()) return MO_E_NOT_LOADED;
    if (mode < MO_STEREO_NONE || mode > MO_STEREO_TOP_BOTTOM_RL) return MO_E_ARGUMENT;
    // NONE is accepted but stored as 2D, so a later GetSourceStereoMode answers MO_STEREO_2D.
    sourceStereo_ = mode == MO_STEREO_NONE ? MO_STEREO_2D : mode;
    return MO_S_OK;
  }
  int SetDisplayStereoMode(int mode) override {
    if (!Enter("SetDisplayStereoMode " + std::to_string(mode))) return MO_E_WRONG_THREAD;
    // The range is checked, but the display mode is neither stored nor reported back.
    return mode < MO_STEREO_NONE || mode > MO_STEREO_TOP_BOTTOM_RL ? MO_E_ARGUMENT : MO_S_OK;
  }
  int GetDisplayAspectRatio(double* ratio) override {
    if (!Enter("GetDisplayAspectRatio")) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    if (!file) return MO_E_NOT_LOADED;
    if (!ratio) return MO_E_ARGUMENT;
    if (file->aspect <= 0.0) return MO_E_NO_ITEM;
    *ratio = file->aspect;
    return MO_S_OK;
  }

  // Negative frames are refused before framesFail is looked at.
  int ExportEditFrame(HBITMAP bitmap, std::int64_t frame, int = 0, int = 0) override {
    if (!Enter("ExportEditFrame " + std::to_string(frame))) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    if (!file) return MO_E_NOT_LOADED;
    if (frame < 0) return MO_E_ARGUMENT;
    if (file->framesFail) return MO_E_NO_FRAME;
    return Fill(bitmap, file->frameColour(frame));
  }
  // A firstNonMonochrome of -1 fills frame 0's colour, reports frame 0 and returns MO_S_FALLBACK;
  // a fill failure takes precedence over both success codes.
  int GetNonMonochromicFrame(HBITMAP bitmap, std::int64_t* frame = nullptr) override {
    if (!Enter("GetNonMonochromicFrame")) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    if (!file) return MO_E_NOT_LOADED;
    if (file->framesFail) return MO_E_NO_FRAME;
    const std::int64_t found = std::max<std::int64_t>(file->firstNonMonochrome, 0);
    if (frame) *frame = found;
    const int filled = Fill(bitmap, file->frameColour(found));
    if (filled < 0) return filled;
    return file->firstNonMonochrome < 0 ? MO_S_FALLBACK : MO_S_OK;
  }

  // The callback is fired from LoadClip with the user pointer given here.
  void SetEventCB(MediaEventCallback callback, void* user) override {
    if (!Enter("SetEventCB")) return;
    std::lock_guard lock(mutex_);
    callback_ = callback;
    user_ = user;
  }
  // No owner check: it is meant to be callable from other threads and from the load callbacks;
  // stopping_ is atomic for that reason.
  void ClipStop() override {
    stopping_ = true;
    Record("ClipStop");
  }
  void SetStillStopping(BOOL stopping) override {
    stopping_ = stopping != FALSE;
    // Records the raw BOOL, so TRUE appears as "1".
    Record("SetStillStopping " + std::to_string(stopping));
  }
  void EnableSnapShotGraphMode() override { Enter("EnableSnapShotGraphMode"); }
  void SetDisplayWnd(HWND, const CRect&) override { Enter("SetDisplayWnd"); }
  int GetVROSegmentNum() override {
    if (!Enter("GetVROSegmentNum")) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    return file ? static_cast<int>(file->vroSegments.size()) : MO_E_NOT_LOADED;
  }
  int GetVROCacheInfo(int segment, VRO_CACHE_INFO* info) override {
    if (!Enter("GetVROCacheInfo " + std::to_string(segment))) return MO_E_WRONG_THREAD;
    std::lock_guard lock(mutex_);
    const FakeMediaFile* file = Loaded();
    if (!file) return MO_E_NOT_LOADED;
    if (!info || segment < 0 || segment >= static_cast<int>(file->vroSegments.size())) return MO_E_ARGUMENT;
    *info = file->vroSegments[static_cast<std::size_t>(segment)];
    return MO_S_OK;
  }
  // Skips the owner check so that a new thread can take the object over; every call after this
  // from the old thread is refused and counted.
  void AdoptByCurrentThread() override {
    owner_.Adopt();
    Record("AdoptByCurrentThread");
  }

  // Reads the row by path without loading it and leaves the loaded clip alone; missing items read
  // as 0. A null info is recorded and then refused.
  BOOL ProbeVideo(const CString& path, int programIndex, VIDEO_PROBE_INFO* info) override {
    if (!Enter("ProbeVideo " + WideToUtf8(path.GetString()) + " " + std::to_string(programIndex)) || !info)
      return FALSE;
    std::lock_guard lock(mutex_);
    const auto it = files_.find(path);
    if (it == files_.end()) return FALSE;
    const auto& items = it->second.items;
    const auto item = [&](int number) {
      const auto found = items.find(number);
      return found == items.end() ? 0 : static_cast<int>(found->second);
    };
    *info = VIDEO_PROBE_INFO{};
    info->format = item(MO_INFOTYPE_MEDIASUBTYPE);
    info->hasVideo = item(MO_INFOTYPE_MEDIATYPE) == MO_MEDIA_VIDEO ? TRUE : FALSE;
    info->width = item(MO_INFOTYPE_WIDTH);
    info->height = item(MO_INFOTYPE_HEIGHT);
    info->aspectX = item(MO_INFOTYPE_ASPECT_X);
    info->aspectY = item(MO_INFOTYPE_ASPECT_Y);
    return TRUE;
  }

 private:
  // Const so that const methods can record; calls_ is mutable for that.
  void Record(std::string call) const {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // Records the call; false (counted) from a thread other than the owner.
  bool Enter(std::string call) const {
    if (!owner_.IsOwner()) {
      ++wrongThread_;
      Record("wrong thread: " + call);
      return false;
    }
    Record(std::move(call));
    return true;
  }
  // Caller must hold mutex_. Null when nothing is loaded.
  const FakeMediaFile* Loaded() const {
    if (!loaded_) return nullptr;
    const auto it = files_.find(*loaded_);
    return it == files_.end() ? nullptr : &it->second;
  }
  // Fills the whole bitmap with one colour. The negative height makes the rows top-down, and the
  // 32 bits match Format_RGB32's layout; SetDIBits returns the scan lines it copied, which must
  // equal the height.
  static int Fill(HBITMAP bitmap, const QColor& colour) {
    BITMAP bm;
    if (!bitmap || GetObject(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight <= 0)
      return MO_E_ARGUMENT;
    QImage image(bm.bmWidth, bm.bmHeight, QImage::Format_RGB32);
    image.fill(colour);
    BITMAPINFO info{};
    info.bmiHeader.biWidth = bm.bmWidth;
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biBitCount = 32;
    return SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), image.constBits(), &info,
                     DIB_RGB_COLORS) == bm.bmHeight
               ? MO_S_OK
               : MO_E_FAIL;
  }

  MediaThreadOwner owner_;
  // Mutable and atomic because the const Enter counts refusals from any thread.
  mutable std::atomic<int> wrongThread_{0};
  // Read and written outside mutex_, from the callbacks and from other threads.
  std::atomic<bool> stopping_{false};
  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::map<CString, FakeMediaFile> files_;
  mutable std::vector<std::string> calls_;
  // The key into files_ of the loaded row, empty when nothing is loaded.
  std::optional<CString> loaded_;
  // Reset to 0 by each load and changed only by SetTransportStreamProgIdx.
  int program_ = 0;
  int sourceStereo_ = MO_STEREO_2D;
  MediaEventCallback callback_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace host_sdk_media_test
