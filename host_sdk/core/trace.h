#pragma once
// Diagnostic trace output (the host's ddumpf and CAutoSectionDump). Lines go to
// a debug log: the file named by QV_DEBUG_LOG, or wherever SetTraceSink points.
// Nothing here may change behaviour: a bad trace format is logged, not thrown.

#include <functional>
#include <string>
#include <string_view>

#include "host_sdk/core/types.h"

using TraceSink = std::function<void(std::wstring_view line)>;

// Replaces the sink for the whole process; an empty sink restores the default.
void SetTraceSink(TraceSink sink);
void TraceLine(std::wstring_view line);

template <class... Args>
void ddumpf(const wchar_t* format, const Args&... args) {
  try {
    TraceLine(FormatWide(format ? format : L"", args...));
  } catch (const FormatError& e) {
    TraceLine(L"trace format error: " + Utf8ToWide(e.what()));
  }
}

template <class... Args>
void ddumpf(const char* format, const Args&... args) {
  ddumpf(AnsiToWide(format ? format : "").c_str(), args...);
}

// Traces entering a section now and leaving it when the object goes out of scope.
class CAutoSectionDump {
 public:
  template <class... Args>
  explicit CAutoSectionDump(const wchar_t* format, const Args&... args) {
    try {
      name_ = FormatWide(format ? format : L"", args...);
    } catch (const FormatError& e) {
      name_ = L"trace format error: " + Utf8ToWide(e.what());
    }
    TraceLine(L"enter " + name_);
  }
  template <class... Args>
  explicit CAutoSectionDump(const char* format, const Args&... args)
      : CAutoSectionDump(AnsiToWide(format ? format : "").c_str(), args...) {}
  ~CAutoSectionDump() { TraceLine(L"leave " + name_); }
  CAutoSectionDump(const CAutoSectionDump&) = delete;
  CAutoSectionDump& operator=(const CAutoSectionDump&) = delete;

 private:
  std::wstring name_;
};
