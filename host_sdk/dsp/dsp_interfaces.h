#pragma once
// The host's editing-engine interfaces as the effect and transition rooms call
// them. Pictures are width x height x 4 bytes, rows top to bottom, in the byte
// order of the rooms' 32-bit DIBs (blue, green, red, alpha).

#include "host_sdk/core/types.h"

constexpr int DSP_KIND_VIDEO_EFFECT = 10;
constexpr int DSP_KIND_TRANSITION = 20;
// The only picture format the engine exchanges: 32-bit DIB pixels.
constexpr int DSP_FORMAT_DIB32 = 2;

class IDspDescriptor {
 public:
  virtual const char* GetId() = 0;
  virtual const wchar_t* GetName() = 0;
  virtual int GetKind() = 0;
  virtual int GetCategory() = 0;
  virtual DWORD GetCapabilities() = 0;

 protected:
  ~IDspDescriptor() = default;
};

class IDspObject {
 public:
  // Back to the catalogue's defaults, without keys.
  virtual void Prepare() = 0;
  // FALSE for a size or format the object cannot render, or a graph that does
  // not build for the size; GetLastError says why.
  virtual BOOL Open(int width, int height, int format, int reserved1, int reserved2, int reserved3) = 0;
  virtual void Close() = 0;
  // input 0 is the source (the first clip of a transition), input 1 the second clip.
  virtual BOOL SetInput(LONGLONG position, const BYTE* picture, int input, int reserved) = 0;
  // The output picture at a frame position of the keyed span (15 frames when unkeyed).
  virtual BOOL RenderAt(LONGLONG position, BYTE* picture) = 0;
  // The output picture at a progress from 0.0 (start) to 1.0 (end).
  virtual BOOL Render(float progress, BYTE* picture) = 0;
  virtual int GetParamCount() = 0;
  virtual int GetParamSize(int index) = 0;
  virtual BOOL GetParamDefault(int index, void* buffer) = 0;
  virtual BOOL GetParamBegin(int index, void* buffer) = 0;
  virtual BOOL GetParamEnd(int index, void* buffer) = 0;
  virtual BOOL SetParam(int index, const void* buffer) = 0;
  virtual BOOL HasKeys() = 0;
  // Stores the parameter values set so far as the key at the frame.
  virtual void SetKeyPosition(LONGLONG frame) = 0;
  virtual BYTE Is3D() = 0;
  // Why the last failing call failed; empty after success.
  virtual const char* GetLastError() = 0;

 protected:
  ~IDspObject() = default;
};

using DspEnumCallback = void (*)(IDspDescriptor* descriptor);

class IDspEngine {
 public:
  virtual void Enumerate(DspEnumCallback callback) = 0;
  // *out is a new object, or null (and FALSE) for an id the engine does not know.
  virtual BOOL CreateDsp(const char* id, IDspObject** out) = 0;
  virtual void ReleaseDsp(IDspObject* object) = 0;

 protected:
  ~IDspEngine() = default;
};
