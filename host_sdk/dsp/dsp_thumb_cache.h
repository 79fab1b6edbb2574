#pragma once
// What the host library tells the effect and transition rooms about their
// thumbnail cache (one PNG per DSP id) and about the machine's video
// accelerator.

#include "host_sdk/core/types.h"

// Cache kinds.
inline constexpr int DSP_THUMB_CACHE_EFFECTS = 0;
inline constexpr int DSP_THUMB_CACHE_TRANSITIONS = 1;

// The cache folder of the kind, under the application-data folder, ending
// without a separator. scope 1 is the user's cache (the only one kept).
CString GetDSPThumbCacheFolder(int scope, int kind);
// The file name of an id's thumbnail: the part after the last backslash or
// slash, with every character other than letters, digits, '_', '-' and '.'
// made '_', then ".png". Empty for an id with nothing left.
CString GetDSPThumbCacheFileName(const char* id);
// path = the id's file in the kind's folder; TRUE when that file exists.
// FALSE with an empty path for an id that gives no file name.
BOOL GetDSPThumbCacheFilePath(CString& path, const char* id, int kind);

// Writes a picture (width x height x 4 bytes, DIB byte order) as the PNG
// file at path: to a temporary name in the same folder, then renamed. Not
// flushed to the disk: a cache file torn by a crash reads as a miss and is
// rendered again, while a flush per thumbnail would cost more than the
// render. FALSE when it cannot be written.
BOOL SaveDSPThumbCacheFile(const BYTE* pixels, int width, int height, const CString& path);

// Accelerator bits of the machine (GPUCapability); the effect room derives an
// effect's accelerator class from them and the effect's capability bits.
enum GPUCapability : DWORD {
  GPU_CAP_NONE = 0,
  GPU_CAP_VENDOR_A = 0x1,
  GPU_CAP_VENDOR_B = 0x2,
  GPU_CAP_SHARED_A = 0x4,
  GPU_CAP_VENDOR_C = 0x8,
  GPU_CAP_SHARED_B = 0x10,
  GPU_CAP_GENERIC = 0x40,
};
// This stand-in has no accelerator: 0 unless a host or test set bits.
DWORD GetHardWareSupportEffectType();
void SetHardWareSupportEffectType(DWORD bits);
