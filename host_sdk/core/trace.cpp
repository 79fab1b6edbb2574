/*
 * Sends each trace line to the sink set by SetTraceSink, or to a log file when none is set. One
 * mutex covers both replacing the sink and writing, so lines from different threads never
 * interleave.
 */
#include "host_sdk/core/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

TraceSink& Sink() {
  static TraceSink sink;
  return sink;
}

// Appends to $QV_DEBUG_LOG when set; without it trace output is dropped.
void DefaultSink(std::wstring_view line) {
  // Read once, on first use.
  static const char* path = std::getenv("QV_DEBUG_LOG");
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "ab")) {
    std::string bytes = WideToUtf8(line);
    bytes += '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

}  // namespace

void SetTraceSink(TraceSink sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

void TraceLine(std::wstring_view line) {
  std::lock_guard lock(SinkMutex());
  if (Sink())
    Sink()(line);
  else
    DefaultSink(line);
}
