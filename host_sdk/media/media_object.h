#pragma once
// The media engine's object as the rooms see it: one file open at a time,
// its information items, its programs and stereo layout, and frames exported
// into bitmaps. MediaObjWrapper answers it over libav*; room tests use a
// table-driven fake with the same face.
//
// One object per thread: the thread that creates an object owns it, and a
// call from any other thread is refused with MO_E_WRONG_THREAD (and traced)
// instead of racing on the decoder. A thread may take an object over with
// AdoptByCurrentThread once the previous owner is done with it (joined).
// Destroying an object is allowed from any thread after its owner stopped
// using it.

#include <atomic>
#include <cstdint>
#include <thread>

#include "host_sdk/core/types.h"
#include "host_sdk/gdi/gdi_objects.h"
#include "host_sdk/media/media_probe.h"
#include "host_sdk/media/program_stream_scan.h"

// Results: 0 or above succeeds, below 0 fails.
inline constexpr int MO_S_OK = 0;
inline constexpr int MO_S_FALLBACK = 1;  // done, but with a substitute (see the call)
inline constexpr int MO_E_FAIL = -1;
inline constexpr int MO_E_NOT_LOADED = -2;
inline constexpr int MO_E_OPEN = -3;          // not a file the engine can read
inline constexpr int MO_E_NO_ITEM = -4;       // the item does not exist for this file
inline constexpr int MO_E_ITEM_TYPE = -5;     // the item exists in another type
inline constexpr int MO_E_NO_FRAME = -6;      // no picture could be decoded
inline constexpr int MO_E_ARGUMENT = -7;
inline constexpr int MO_E_ABORTED = -8;       // ClipStop during a load
inline constexpr int MO_E_WRONG_THREAD = -9;  // called from a thread other than the owner

// Media information items (GetMediaInfo).
enum MO_INFOTYPE : int {
  MO_INFOTYPE_MEDIATYPE = 0,        // int: MO_MEDIA_VIDEO, _PHOTO, _AUDIO
  MO_INFOTYPE_MEDIASUBTYPE = 1,     // int: MEDIA_FORMAT_... (the container or picture format)
  MO_INFOTYPE_VIDEOSUBTYPE = 2,     // int: VIDEO_SUBTYPE_... (video only)
  MO_INFOTYPE_AUDIOSUBTYPE = 3,     // int: AUDIO_SUBTYPE_... (video and audio; NONE without sound)
  MO_INFOTYPE_WIDTH = 4,            // int: coded pixels of the whole picture (photo, video)
  MO_INFOTYPE_HEIGHT = 5,
  MO_INFOTYPE_FILESIZE = 6,         // 64-bit bytes
  MO_INFOTYPE_LENGTH = 7,           // 64-bit frames at the project's rate (video, audio)
  MO_INFOTYPE_AUDIO_SAMPLES = 9,    // 64-bit audio samples per channel (audio)
  MO_INFOTYPE_BITRATE = 10,         // int: whole file, kbit/s (video, audio)
  MO_INFOTYPE_PHOTO_DEPTH = 15,     // int: bits per pixel (photo)
  MO_INFOTYPE_FRAMERATE_NUM = 16,   // int: the video's own rate as num/den
  MO_INFOTYPE_FRAMERATE_DEN = 17,
  MO_INFOTYPE_FRAMERATE = 18,       // float: the same rate
  MO_INFOTYPE_SCAN = 19,            // int: 1 progressive, 2 interlaced, 0 unknown
  MO_INFOTYPE_VIDEO_BITRATE = 20,   // int: kbit/s, 0 unknown
  MO_INFOTYPE_ASPECT_X = 21,        // int: display aspect of the whole picture, reduced (16:9, 4:3)
  MO_INFOTYPE_ASPECT_Y = 22,
  MO_INFOTYPE_HAS_AUDIO = 24,       // int: 1 when the video has sound
  MO_INFOTYPE_AUDIO_CHANNELS = 0x1000,     // int (video, audio; NO_ITEM without sound)
  MO_INFOTYPE_AUDIO_SAMPLERATE = 0x1001,   // int: Hz
  MO_INFOTYPE_AUDIO_BITS = 0x1002,         // int: bits per sample, 0 for compressed sound
  MO_INFOTYPE_AUDIO_BITRATE = 0x1003,      // int: kbit/s, 0 unknown
  MO_INFOTYPE_AUDIO_STREAMS = 0x1004,      // int: sound streams (of the program)
  MO_INFOTYPE_VIDEO_STREAMS = 0x4004,      // int: picture streams (of the program; video only)
};

inline constexpr int MO_MEDIA_VIDEO = 1;
inline constexpr int MO_MEDIA_PHOTO = 2;
inline constexpr int MO_MEDIA_AUDIO = 3;

// Formats (item 1). Videos and photos use the numbering of the room's format
// tables (its names of the codes); a code those tables lack reads "unknown".
// Audio files give their container here and are named by their audio subtype.
inline constexpr int MEDIA_FORMAT_UNKNOWN = 0;
inline constexpr int MEDIA_FORMAT_PROGRAM_STREAM_MPEG1 = 1;  // program stream of MPEG-1 video
inline constexpr int MEDIA_FORMAT_PROGRAM_STREAM = 2;        // program stream of MPEG-2 video
inline constexpr int MEDIA_FORMAT_MP4 = 5;
// A DVD-VR recording: a program stream named ".VRO" whose recordings are
// read as segments (GetVROSegmentNum); by its video, MPEG-2 or MPEG-1.
inline constexpr int MEDIA_FORMAT_DVD_VR = 6;
inline constexpr int MEDIA_FORMAT_DVD_VR_MPEG1 = 7;
// MEDIA_FORMAT_TRANSPORT_STREAM = 8 (media_probe.h)
inline constexpr int MEDIA_FORMAT_AVI = 9;
inline constexpr int MEDIA_FORMAT_ASF = 10;
inline constexpr int MEDIA_FORMAT_QUICKTIME = 11;
inline constexpr int MEDIA_FORMAT_FLV = 12;
inline constexpr int MEDIA_FORMAT_DV = 13;
inline constexpr int MEDIA_FORMAT_MATROSKA = 18;
inline constexpr int MEDIA_FORMAT_3GP = 19;
inline constexpr int MEDIA_FORMAT_WEBM = 20;
inline constexpr int MEDIA_FORMAT_MJPEG = 22;
inline constexpr int MEDIA_FORMAT_OTHER_VIDEO = 30;
// Photos. Code 13 (stereo photo) is kept for that kind; this engine produces none.
inline constexpr int MEDIA_FORMAT_BMP = 1;
inline constexpr int MEDIA_FORMAT_JPEG = 2;
inline constexpr int MEDIA_FORMAT_GIF = 3;
inline constexpr int MEDIA_FORMAT_PNG = 4;
inline constexpr int MEDIA_FORMAT_TIFF = 5;
inline constexpr int MEDIA_FORMAT_TGA = 6;
inline constexpr int MEDIA_FORMAT_PCX = 7;
inline constexpr int MEDIA_FORMAT_ICO = 8;
inline constexpr int MEDIA_FORMAT_JPEG2000 = 11;
inline constexpr int MEDIA_FORMAT_WEBP = 15;
inline constexpr int MEDIA_FORMAT_OTHER_PHOTO = 16;
// Audio files.
inline constexpr int MEDIA_FORMAT_MP3 = 40;
inline constexpr int MEDIA_FORMAT_WAV = 41;
inline constexpr int MEDIA_FORMAT_M4A = 42;
inline constexpr int MEDIA_FORMAT_FLAC = 43;
inline constexpr int MEDIA_FORMAT_OGG = 44;
inline constexpr int MEDIA_FORMAT_OTHER_AUDIO = 45;

// Video subtypes (item 2): the picture codec.
inline constexpr int VIDEO_SUBTYPE_NONE = 0;
inline constexpr int VIDEO_SUBTYPE_MPEG1 = 1;
inline constexpr int VIDEO_SUBTYPE_MPEG2 = 2;
inline constexpr int VIDEO_SUBTYPE_MPEG4 = 3;  // part 2
inline constexpr int VIDEO_SUBTYPE_AVCHD = 4;  // H.264 in a transport stream
inline constexpr int VIDEO_SUBTYPE_H264 = 5;   // H.264 in any other file
inline constexpr int VIDEO_SUBTYPE_VC1 = 7;    // VC-1 and the WMV family
inline constexpr int VIDEO_SUBTYPE_HEVC = 8;
inline constexpr int VIDEO_SUBTYPE_QUICKTIME = 9;  // the QuickTime family's own codecs
inline constexpr int VIDEO_SUBTYPE_FLV = 10;
inline constexpr int VIDEO_SUBTYPE_DV = 11;
inline constexpr int VIDEO_SUBTYPE_MJPEG = 12;
inline constexpr int VIDEO_SUBTYPE_VP8 = 13;
inline constexpr int VIDEO_SUBTYPE_VP9 = 14;
inline constexpr int VIDEO_SUBTYPE_OTHER = 15;
inline constexpr int VIDEO_SUBTYPE_AV1 = 16;

// Audio subtypes (item 3): the sound codec; also what names an audio file.
inline constexpr int AUDIO_SUBTYPE_NONE = 0;
inline constexpr int AUDIO_SUBTYPE_MP2 = 2;  // MPEG-1 layers 1 and 2
inline constexpr int AUDIO_SUBTYPE_WAV = 3;  // PCM in a WAV file
inline constexpr int AUDIO_SUBTYPE_AC3 = 4;  // AC-3, E-AC-3
inline constexpr int AUDIO_SUBTYPE_MP3 = 5;
inline constexpr int AUDIO_SUBTYPE_WMA = 6;
inline constexpr int AUDIO_SUBTYPE_AAC = 7;
inline constexpr int AUDIO_SUBTYPE_VORBIS = 9;
inline constexpr int AUDIO_SUBTYPE_FLAC = 10;
inline constexpr int AUDIO_SUBTYPE_AIFF = 11;  // PCM in an AIFF file
inline constexpr int AUDIO_SUBTYPE_AMR = 13;
inline constexpr int AUDIO_SUBTYPE_LPCM = 14;  // PCM in any other file
inline constexpr int AUDIO_SUBTYPE_DTS = 32;
inline constexpr int AUDIO_SUBTYPE_OPUS = 33;
inline constexpr int AUDIO_SUBTYPE_OTHER = 255;  // a codec without a name: no audio track either

// Stereo modes (source and display): 0 none given, 1 two-dimensional;
// 2 side by side, left view first, 3 right view first; 4 top and bottom,
// left view on top, 5 right view on top.
inline constexpr int MO_STEREO_NONE = 0;
inline constexpr int MO_STEREO_2D = 1;
inline constexpr int MO_STEREO_SIDE_BY_SIDE = 2;
inline constexpr int MO_STEREO_SIDE_BY_SIDE_RL = 3;
inline constexpr int MO_STEREO_TOP_BOTTOM = 4;
inline constexpr int MO_STEREO_TOP_BOTTOM_RL = 5;

// Load events (SetEventCB): the callback gets (event, value, user) on the
// loading thread; value is 0 to 100 for MO_EVENT_PROGRESS.
inline constexpr int MO_EVENT_PROGRESS = 1;
inline constexpr int MO_EVENT_OPEN = 2;          // opening the file
inline constexpr int MO_EVENT_ANALYSE = 4;       // reading the streams
inline constexpr int MO_EVENT_STREAM_PARSE = 16; // scanning a transport stream's programs
using MediaEventCallback = BOOL (*)(int event, int value, void* user);

// Refuses calls from threads other than the owner (see above).
class MediaThreadOwner {
 public:
  MediaThreadOwner() : owner_(std::this_thread::get_id()) {}
  bool IsOwner() const { return owner_.load() == std::this_thread::get_id(); }
  void Adopt() { owner_.store(std::this_thread::get_id()); }

 private:
  std::atomic<std::thread::id> owner_;
};

class IMediaObject : public IMediaProbe {
 public:
  ~IMediaObject() override = default;

  // Opens a video, photo or sound file, closing the one open before; the
  // three reserved values are not used. Below 0 when the file cannot be read
  // (MO_E_OPEN, MO_E_ABORTED).
  virtual int LoadClip(const CString& path, int reserved1 = 0, int reserved2 = 0, int reserved3 = 0) = 0;
  virtual void Unload() = 0;
  // The path of the open file; empty when none.
  virtual CString GetClipName() const = 0;

  // MO_E_NOT_LOADED without a file, MO_E_NO_ITEM for an item this file does
  // not have, MO_E_ITEM_TYPE when asked in a type that cannot hold it (an int
  // for a 64-bit value that does not fit, a float for an integer item).
  virtual int GetMediaInfo(int item, int* out) = 0;
  virtual int GetMediaInfo(int item, std::int64_t* out) = 0;
  virtual int GetMediaInfo(int item, float* out) = 0;
  // Duration in 100-ns units (of the chosen program); 0 for photos or no file.
  virtual std::int64_t GetCNSDuration() = 0;

  // Programs of a transport stream (1 for any other video); 0 for no file.
  virtual int GetProgramCount() = 0;
  // Chooses the program whose streams the items, the duration and the frames
  // come from.
  virtual int SetTransportStreamProgIdx(int index) = 0;
  virtual int GetCurrentProgramIndex() = 0;
  // Whether the open file (program) holds picture and sound streams.
  virtual int QueryRenderableStream(BOOL* hasVideo, BOOL* hasAudio) = 0;

  // The stereo layout: read from the file's stereo side data, or what
  // SetSourceStereoMode said since the load. MO_STEREO_NONE without a file.
  virtual int GetSourceStereoMode() = 0;
  virtual int SetSourceStereoMode(int mode) = 0;
  // How frames are exported: MO_STEREO_NONE or MO_STEREO_2D gives the left
  // view of a stereo source alone; the other modes give the stored picture.
  virtual int SetDisplayStereoMode(int mode) = 0;
  // Width / height shown of one view (the whole picture of a 2D source).
  virtual int GetDisplayAspectRatio(double* ratio) = 0;

  // The frame at a position (frames at the project's rate from the start),
  // scaled to fill the bitmap, which the caller owns. Past the end: the last
  // frame. Photos give their picture at any position.
  virtual int ExportEditFrame(HBITMAP bitmap, std::int64_t frame, int reserved1 = 0, int reserved2 = 0) = 0;
  // The first frame that is not of one shade (its luma deviates enough)
  // within the first seconds, into the bitmap; *frame (when given) receives
  // its position. MO_S_FALLBACK with the first frame when all are plain.
  virtual int GetNonMonochromicFrame(HBITMAP bitmap, std::int64_t* frame = nullptr) = 0;

  // Load events and stopping a load from its callback.
  virtual void SetEventCB(MediaEventCallback callback, void* user) = 0;
  virtual void ClipStop() = 0;
  virtual void SetStillStopping(BOOL stopping) = 0;
  // Pictures only (no sound decoding); the thumbnail worker's mode.
  virtual void EnableSnapShotGraphMode() = 0;
  // The preview window; this engine draws nowhere and only keeps it.
  virtual void SetDisplayWnd(HWND window, const CRect& rect) = 0;
  // The segments of a DVD-VR recording (format 6 or 7): their count, 0 for
  // any other file. Frame positions (ExportEditFrame, GetNonMonochromicFrame)
  // and the length and duration of such a file run over its segments laid
  // end to end; the other items are those of the first segment.
  virtual int GetVROSegmentNum() = 0;
  // One segment's information (MO_E_ARGUMENT for an index out of range).
  virtual int GetVROCacheInfo(int segment, VRO_CACHE_INFO* info) = 0;

  // Hands the object to the calling thread (see the top of this file).
  virtual void AdoptByCurrentThread() = 0;
};
