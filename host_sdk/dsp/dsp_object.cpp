/*
 * Renders one catalogue entry through libavfilter. Open checks the size, sizes the input buffers
 * and builds a graph from the chain expanded at frame 0, and SetInput copies the source pictures.
 * Each render expands the chain again with the values at its frame and its progress, pushes frames
 * into one buffer source per input and drains a BGRA-only sink into the caller's picture.
 * Parameter values and keys survive Open and Close; only Prepare resets them.
 */
#include "host_sdk/dsp/dsp_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
}

namespace host_sdk {
namespace {

// DIB pixels: blue, green, red, alpha in memory.
constexpr AVPixelFormat kPixelFormat = AV_PIX_FMT_BGRA;
// Transition chains run xfade with duration 1 s; progress travels as the
// time stamp of the second frame pair in this time base.
constexpr int kTimeBase = 1000;
// Pictures up to 2^30 bytes, as the rooms allocate them.
constexpr long long kMaxPictureBytes = 1LL << 30;

std::string AvError(int rc) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(rc, text, sizeof(text));
  return text;
}

struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

}  // namespace

// The source and sink contexts belong to the graph and are freed with it.
struct DspObject::Graph {
  AVFilterGraph* graph = nullptr;
  AVFilterContext* sources[2] = {nullptr, nullptr};
  AVFilterContext* sink = nullptr;
  ~Graph() { avfilter_graph_free(&graph); }
};

// timed_ comes from a plain substring search, so a transition whose chain mentions xfade anywhere
// counts; Prepare seeds values_ with the defaults.
DspObject::DspObject(const DspSpec& spec)
    : spec_(spec),
      transition_(spec.kind == DSP_KIND_TRANSITION),
      timed_(transition_ && spec.chain.find("xfade") != std::string::npos) {
  Prepare();
}

DspObject::~DspObject() = default;

// The bool helpers return this too, where FALSE converts to false.
BOOL DspObject::Fail(std::string text) {
  lastError_ = spec_.id + ": " + std::move(text);
  return FALSE;
}

void DspObject::Prepare() {
  values_.clear();
  for (const DspParamSpec& p : spec_.params) values_.push_back(p.defaultValue);
  keys_.clear();
}

BOOL DspObject::Open(int width, int height, int format, int, int, int) {
  // Closing first leaves a failed Open closed, with no graph.
  Close();
  if (format != DSP_FORMAT_DIB32) return Fail("picture format " + std::to_string(format) + " is not supported");
  // Both sides must be at least 2 and the picture under 2^30 bytes: 16384x16384 is exactly 2^30
  // bytes and is refused.
  if (width < 2 || height < 2 || (long long)width * height * 4 >= kMaxPictureBytes)
    return Fail("picture size " + std::to_string(width) + "x" + std::to_string(height) + " is not supported");
  width_ = width;
  height_ = height;
  const std::size_t bytes = std::size_t(width) * height * 4;
  // Inputs start as zero bytes; SetInput copies exactly this many bytes.
  for (auto& input : inputs_) input.assign(bytes, 0);
  hasInput_[0] = hasInput_[1] = false;
  // Building once here reports a chain that cannot work at this size now, not
  // at the first render.
  std::string text;
  try {
    text = ExpandDspChain(spec_, ValuesAtFrame(0), 0.0, width_, height_);
  } catch (const DspCatalogueError& e) {
    return Fail(e.what());
  }
  if (!BuildGraph(text)) return FALSE;
  open_ = true;
  lastError_.clear();
  return TRUE;
}

// Frees the graph and input buffers but keeps values and keys; resetting nextPts_ restarts an
// effect's time stamps at 0.
void DspObject::Close() {
  graph_.reset();
  builtText_.clear();
  for (auto& input : inputs_) std::vector<BYTE>().swap(input);
  hasInput_[0] = hasInput_[1] = false;
  open_ = false;
  nextPts_ = 0;
}

BOOL DspObject::SetInput(LONGLONG, const BYTE* picture, int input, int) {
  if (!open_) return Fail("SetInput before Open");
  if (!picture) return Fail("SetInput without a picture");
  // An effect takes only input 0, a transition inputs 0 and 1; the position is not used.
  if (input < 0 || input > (transition_ ? 1 : 0)) return Fail("no input " + std::to_string(input));
  std::memcpy(inputs_[input].data(), picture, inputs_[input].size());
  hasInput_[input] = true;
  return TRUE;
}

// Without keys the current values apply; outside the keyed span the nearest end key holds; inside,
// values are interpolated linearly. Keys 0 holding 0 and 10 holding 100, frame 2.5: upper_bound(2)
// finds key 10, before is key 0, f = 0.25, value 25.
std::vector<double> DspObject::ValuesAtFrame(double frame) const {
  if (keys_.empty()) return values_;
  if (frame <= keys_.begin()->first) return keys_.begin()->second;
  if (frame >= keys_.rbegin()->first) return keys_.rbegin()->second;
  // Frame lies strictly between the end keys here, so a key after the floored frame and one at or
  // below it both exist.
  const auto after = keys_.upper_bound(static_cast<LONGLONG>(std::floor(frame)));
  const auto before = std::prev(after);
  const double f = (frame - before->first) / double(after->first - before->first);
  std::vector<double> values(before->second.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = before->second[i] + (after->second[i] - before->second[i]) * f;
  return values;
}

// Non-finite progress counts as 0. With no keys or one, both span ends are the same frame, so
// every progress reads the values there.
BOOL DspObject::Render(float progress, BYTE* picture) {
  const double p = std::clamp(std::isfinite(progress) ? double(progress) : 0.0, 0.0, 1.0);
  const double first = keys_.empty() ? 0.0 : double(keys_.begin()->first);
  const double last = keys_.empty() ? 0.0 : double(keys_.rbegin()->first);
  return RenderFrame(p, first + (last - first) * p, picture);
}

// Fewer than two keys use frames 0 to 14: position 7 gives 7 / 14 = 0.5. Outside the span progress
// clamps, while values still come from the given frame.
BOOL DspObject::RenderAt(LONGLONG position, BYTE* picture) {
  LONGLONG first = 0, last = kUnkeyedLastFrame;
  if (keys_.size() > 1) {
    first = keys_.begin()->first;
    last = keys_.rbegin()->first;
  }
  const double p = std::clamp(double(position - first) / double(last - first), 0.0, 1.0);
  return RenderFrame(p, double(position), picture);
}

BOOL DspObject::RenderFrame(double progress, double frame, BYTE* picture) {
  if (!open_) return Fail("Render before Open");
  if (!picture) return Fail("Render without a picture");
  if (!hasInput_[0] || (transition_ && !hasInput_[1])) return Fail("Render before every input was set");
  std::string text;
  try {
    text = ExpandDspChain(spec_, ValuesAtFrame(frame), progress, width_, height_);
  } catch (const DspCatalogueError& e) {
    return Fail(e.what());
  }
  // A transition's graph starts afresh for every picture: xfade measures
  // progress from the first time stamp it saw.
  if ((transition_ && graphFed_) || text != builtText_ || !graph_) {
    if (!BuildGraph(text)) return FALSE;
  }
  graphFed_ = true;

  if (transition_) {
    // xfade takes the first pair's time stamp as its start and the second
    // pair's distance from it as the progress.
    const long long at = timed_ ? std::llround(progress * kTimeBase) : 0;
    if (!Push(0, 0) || !Push(1, 0)) return FALSE;
    if (at > 0 && (!Push(0, at) || !Push(1, at))) return FALSE;
  } else if (!Push(0, nextPts_++)) {
    return FALSE;
  }

  FramePtr result;
  // Drains every frame the sink holds and keeps only the last; EAGAIN or end of stream ends the
  // loop.
  for (;;) {
    FramePtr frameOut(av_frame_alloc());
    if (!frameOut) return Fail("out of memory");
    const int rc = av_buffersink_get_frame(graph_->sink, frameOut.get());
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    if (rc < 0) return Fail("filter graph failed: " + AvError(rc));
    result = std::move(frameOut);
  }
  if (!result) return Fail("the filter graph gave no picture");
  // Filters may change the size, so a picture that differs from the open size is refused rather
  // than copied.
  if (result->width != width_ || result->height != height_ || result->format != kPixelFormat)
    return Fail("the filter graph gave a " + std::to_string(result->width) + "x" + std::to_string(result->height) +
                " picture for " + std::to_string(width_) + "x" + std::to_string(height_));
  const std::size_t row = std::size_t(width_) * 4;
  // Copied row by row because linesize may exceed width x 4.
  for (int y = 0; y < height_; ++y) std::memcpy(picture + row * y, result->data[0] + std::ptrdiff_t(result->linesize[0]) * y, row);
  lastError_.clear();
  return TRUE;
}

bool DspObject::Push(int input, long long pts) {
  FramePtr frame(av_frame_alloc());
  if (!frame) return Fail("out of memory");
  frame->format = kPixelFormat;
  frame->width = width_;
  frame->height = height_;
  if (const int rc = av_frame_get_buffer(frame.get(), 0); rc < 0) return Fail("no frame: " + AvError(rc));
  const std::size_t row = std::size_t(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(frame->data[0] + std::ptrdiff_t(frame->linesize[0]) * y, inputs_[input].data() + row * y, row);
  frame->pts = pts;
  // Without AV_BUFFERSRC_FLAG_KEEP_REF the source takes the frame's buffers; FramePtr frees the
  // emptied frame.
  if (const int rc = av_buffersrc_add_frame_flags(graph_->sources[input], frame.get(), 0); rc < 0)
    return Fail("cannot feed the filter graph: " + AvError(rc));
  return true;
}

// Dropping the old graph first means a failure leaves graph_ null, so the next render builds
// again.
bool DspObject::BuildGraph(const std::string& text) {
  graph_.reset();
  builtText_.clear();
  nextPts_ = 0;
  auto g = std::make_unique<Graph>();
  g->graph = avfilter_graph_alloc();
  if (!g->graph) return Fail("out of memory");
  // Thumbnail-sized pictures gain nothing from a thread pool per graph.
  g->graph->nb_threads = 1;

  const char* sourceNames[2] = {"a", "b"};
  const int sourceCount = transition_ ? 2 : 1;
  const std::string args = "video_size=" + std::to_string(width_) + "x" + std::to_string(height_) +
                           ":pix_fmt=" + std::to_string(int(kPixelFormat)) + ":time_base=1/" +
                           std::to_string(kTimeBase) + ":pixel_aspect=1/1:frame_rate=25/1";
  for (int i = 0; i < sourceCount; ++i) {
    const int rc = avfilter_graph_create_filter(&g->sources[i], avfilter_get_by_name("buffer"), sourceNames[i],
                                                args.c_str(), nullptr, g->graph);
    if (rc < 0) return Fail("no picture source: " + AvError(rc));
  }
  g->sink = avfilter_graph_alloc_filter(g->graph, avfilter_get_by_name("buffersink"), "out");
  if (!g->sink) return Fail("no picture sink");
  // Limiting the sink to BGRA makes the graph convert its last filter's output back to the DIB
  // byte order.
  const AVPixelFormat formats[] = {kPixelFormat, AV_PIX_FMT_NONE};
  if (av_opt_set_int_list(g->sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0 ||
      avfilter_init_str(g->sink, nullptr) < 0)
    return Fail("no picture sink");

  AVFilterInOut* outputs = nullptr;
  // Built back to front so the list runs a, b; a transition's chain reaches the sources as [a] and
  // [b], an effect's single source is offered as in and the sink as out.
  for (int i = sourceCount - 1; i >= 0; --i) {
    AVFilterInOut* node = avfilter_inout_alloc();
    if (!node) {
      avfilter_inout_free(&outputs);
      return Fail("out of memory");
    }
    node->name = av_strdup(transition_ ? sourceNames[i] : "in");
    node->filter_ctx = g->sources[i];
    node->pad_idx = 0;
    node->next = outputs;
    outputs = node;
  }
  AVFilterInOut* inputs = avfilter_inout_alloc();
  if (!inputs) {
    avfilter_inout_free(&outputs);
    return Fail("out of memory");
  }
  inputs->name = av_strdup("out");
  inputs->filter_ctx = g->sink;
  inputs->pad_idx = 0;
  inputs->next = nullptr;

  // Parsing leaves the unlinked entries in both lists, which are freed whether it succeeds or not.
  int rc = avfilter_graph_parse_ptr(g->graph, text.c_str(), &inputs, &outputs, nullptr);
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  if (rc < 0) return Fail("filter graph \"" + text + "\" does not build: " + AvError(rc));
  rc = avfilter_graph_config(g->graph, nullptr);
  if (rc < 0) return Fail("filter graph \"" + text + "\" does not configure: " + AvError(rc));
  graph_ = std::move(g);
  builtText_ = text;
  // A transition may use this graph once before RenderFrame builds it again.
  graphFed_ = false;
  return true;
}

int DspObject::GetParamCount() { return int(spec_.params.size()); }

int DspObject::GetParamSize(int index) {
  return index >= 0 && index < GetParamCount() ? int(sizeof(double)) : 0;
}

BOOL DspObject::GetParamDefault(int index, void* buffer) {
  if (!buffer || index < 0 || index >= GetParamCount()) return Fail("no parameter " + std::to_string(index));
  std::memcpy(buffer, &spec_.params[index].defaultValue, sizeof(double));
  return TRUE;
}

BOOL DspObject::GetParamBegin(int index, void* buffer) {
  if (!buffer || index < 0 || index >= GetParamCount()) return Fail("no parameter " + std::to_string(index));
  std::memcpy(buffer, &spec_.params[index].begin, sizeof(double));
  return TRUE;
}

BOOL DspObject::GetParamEnd(int index, void* buffer) {
  if (!buffer || index < 0 || index >= GetParamCount()) return Fail("no parameter " + std::to_string(index));
  std::memcpy(buffer, &spec_.params[index].end, sizeof(double));
  return TRUE;
}

// Only current values change; stored keys keep their snapshots.
BOOL DspObject::SetParam(int index, const void* buffer) {
  if (!buffer || index < 0 || index >= GetParamCount()) return Fail("no parameter " + std::to_string(index));
  double value = 0;
  std::memcpy(&value, buffer, sizeof(double));
  if (!std::isfinite(value)) return Fail("parameter " + spec_.params[index].name + " is not a number");
  values_[index] = value;
  return TRUE;
}

// Reports whether any parameter is keyed, not whether keys are stored.
BOOL DspObject::HasKeys() {
  return std::any_of(spec_.params.begin(), spec_.params.end(), [](const DspParamSpec& p) { return p.keyed; });
}

// A second call at the same frame replaces that key.
void DspObject::SetKeyPosition(LONGLONG frame) { keys_[frame] = values_; }

BYTE DspObject::Is3D() { return spec_.is3D ? 1 : 0; }

const char* DspObject::GetLastError() { return lastError_.c_str(); }

}  // namespace host_sdk
