#pragma once
// One DSP object of the engine: a catalogue entry, its parameter values and
// keys, its source pictures and the filter graph it renders through.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_sdk/dsp/dsp_catalogue.h"
#include "host_sdk/dsp/dsp_interfaces.h"

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;

namespace host_sdk {

class DspObject final : public IDspObject {
 public:
  // Frames of the span a position counts in when no keys are set: the rooms'
  // 15-frame transition thumbnails and previews.
  static constexpr LONGLONG kUnkeyedLastFrame = 14;

  explicit DspObject(const DspSpec& spec);
  ~DspObject();
  DspObject(const DspObject&) = delete;
  DspObject& operator=(const DspObject&) = delete;

  void Prepare() override;
  BOOL Open(int width, int height, int format, int reserved1, int reserved2, int reserved3) override;
  void Close() override;
  BOOL SetInput(LONGLONG position, const BYTE* picture, int input, int reserved) override;
  BOOL RenderAt(LONGLONG position, BYTE* picture) override;
  BOOL Render(float progress, BYTE* picture) override;
  int GetParamCount() override;
  int GetParamSize(int index) override;
  BOOL GetParamDefault(int index, void* buffer) override;
  BOOL GetParamBegin(int index, void* buffer) override;
  BOOL GetParamEnd(int index, void* buffer) override;
  BOOL SetParam(int index, const void* buffer) override;
  BOOL HasKeys() override;
  void SetKeyPosition(LONGLONG frame) override;
  BYTE Is3D() override;
  const char* GetLastError() override;

 private:
  struct Graph;

  std::vector<double> ValuesAtFrame(double frame) const;
  BOOL RenderFrame(double progress, double frame, BYTE* picture);
  bool BuildGraph(const std::string& text);
  bool Push(int input, long long pts);
  BOOL Fail(std::string text);

  const DspSpec& spec_;
  bool transition_;
  // xfade reads progress from time stamps; other chains get it in {t} alone.
  bool timed_;
  int width_ = 0;
  int height_ = 0;
  bool open_ = false;
  std::vector<BYTE> inputs_[2];
  bool hasInput_[2] = {false, false};
  std::vector<double> values_;
  std::map<LONGLONG, std::vector<double>> keys_;
  std::unique_ptr<Graph> graph_;
  std::string builtText_;
  bool graphFed_ = false;
  long long nextPts_ = 0;
  std::string lastError_;
};

}  // namespace host_sdk
