#include "animation_output/controller_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "animation_output/output_folder.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderBytes = 512;

bool InList(std::int32_t id, std::initializer_list<std::int32_t> list) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

bool IsVqmor(OutputModel m) { return m != OutputModel::TRX1 && m != OutputModel::None; }
bool IsPlanar(OutputModel m) {
  return m == OutputModel::VqMorC || m == OutputModel::VqMorE || m == OutputModel::VqMorEW;
}

UserText ControllerLabel(int index, const OutputController& c) {
  return {"msg_out_controller", "Controller %1 (%2)",
          {UserText::Value(std::to_string(index + 1)), UserText::Value(c.t_name)}};
}

// "%1: %2", for a controller or file and what is wrong with it.
UserText FaultOf(UserText what, UserText fault) {
  return {"msg_out_fault_of", "%1: %2", {std::move(what), std::move(fault)}};
}

// One pixel of the block that a chain's lamp feeds.
struct Slot {
  std::uint64_t src;  // byte offset of the lamp in every frame
  std::uint32_t dst;  // block offset of output channel 1
};

// The same, packed for the common case of frames under 4 GiB.
struct CompactSlot {
  std::uint32_t src;
  std::uint32_t dst;
};

// Everything about one controller that does not change from frame to frame.
struct ControllerPlan {
  OutputModel model = OutputModel::None;
  std::uint32_t stride = 1;          // distance between a pixel's channels in the block
  std::vector<std::uint8_t> blank;   // the block with every pixel missing
  std::vector<Slot> slots;           // present pixels, in block order
  std::vector<CompactSlot> compact;  // the slots again when every offset fits 32 bits
  // Frame byte ranges the slots read, one per chain, to fetch the next frame early.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::uint64_t src_end = 0;  // frame bytes needed to cover every slot
  // Output byte of channel k for source byte value v: order, gamma, PWM and map in one.
  std::array<std::array<std::uint8_t, 256>, 3> table{};
  std::array<int, 3> source_byte{};     // which of the lamp's 4 bytes feeds channel k
  std::array<std::uint8_t, 3> black{};  // a present lamp that its frame does not cover
  bool adjust = false;                  // brightness is not the identity
};

std::uint8_t Pwm(const OutputSettings& s, std::uint8_t v) {
  return s.pwm ? static_cast<std::uint8_t>(255 - v) : v;
}

std::uint8_t PresentValue(const OutputJob& job, const ControllerPlan& plan, std::int32_t controllerID, int k,
                          std::uint8_t v) {
  const OutputSettings& s = job.settings;
  const bool skip_gamma = plan.model == OutputModel::VqMorE && controllerID == 156;
  std::uint8_t out = Pwm(s, skip_gamma ? v : s.gamma_table[k][v]);
  if (IsVqmor(plan.model)) out = job.firmware.byte_map[out];
  return out;
}

std::uint8_t MissingValue(const OutputJob& job, OutputModel model, int k) {
  const OutputSettings& s = job.settings;
  const auto& map = job.firmware.byte_map;
  switch (model) {
    case OutputModel::TRX1:
      return s.pwm ? 255 : 0;
    case OutputModel::VqMorB:
      return s.pwm ? map[255] : map[0];
    case OutputModel::VqMorC:
      return s.pwm ? map[s.gamma_table[0][255]] : map[0];
    case OutputModel::VqMorE:
    case OutputModel::VqMorEW:
      return s.pwm ? map[255 - s.gamma_table[k][255]] : map[0];
    case OutputModel::None:
      break;
  }
  return 0;
}

TRGB Adjusted(const OutputSettings& s, TRGB c) {
  return AdjustBrightnessPerceptual(c, s.brightness_pct, s.brightness_mode);
}

std::uint8_t Component(TRGB c, std::int32_t id) {
  switch (id) {
    case 0:
      return c.R;
    case 1:
      return c.G;
    case 2:
      return c.B;
  }
  return 0;  // the white channel of the output is always 0
}

ControllerPlan MakePlan(const OutputJob& job, const OutputController& c, OutputModel model,
                        std::uint32_t rows, std::uint32_t ports, std::size_t block_bytes) {
  const OutputSettings& s = job.settings;
  ControllerPlan plan;
  plan.model = model;
  plan.stride = IsPlanar(model) ? 8 : 1;
  plan.adjust = !IsBrightnessIdentity(s.brightness_pct, s.brightness_mode);

  for (int k = 0; k < 3; ++k) {
    const std::int32_t id = s.rgb_ord[k];
    // Frame bytes are B, G, R, W; the white byte is read but never used.
    plan.source_byte[k] = id == 0 ? 2 : id == 1 ? 1 : id == 2 ? 0 : 3;
    for (int v = 0; v < 256; ++v)
      plan.table[k][v] =
          PresentValue(job, plan, c.controllerID, k, id == 3 ? 0 : static_cast<std::uint8_t>(v));
    plan.black[k] = PresentValue(job, plan, c.controllerID, k, Component(Adjusted(s, TRGB{}), id));
  }

  auto position = [&](std::uint32_t l, std::uint32_t m) -> std::uint32_t {
    switch (model) {
      case OutputModel::VqMorC:
        return l * 3 * ports + m;
      case OutputModel::VqMorE:
      case OutputModel::VqMorEW:
        return l * 3 * ports + (ports - 1 - m);
      default:
        return (l * ports + m) * 3;
    }
  };

  plan.blank.resize(block_bytes);
  std::array<std::uint8_t, 3> missing{};
  for (int k = 0; k < 3; ++k) missing[k] = MissingValue(job, model, k);
  for (std::uint32_t l = 0; l < rows; ++l) {
    for (std::uint32_t m = 0; m < ports; ++m) {
      const std::uint32_t dst = position(l, m);
      for (int k = 0; k < 3; ++k) plan.blank[dst + k * plan.stride] = missing[k];
      const std::optional<OutputChain>* chain = m < c.ports.size() ? &c.ports[m] : nullptr;
      if (chain == nullptr || !chain->has_value() || l >= (*chain)->lamp_count) continue;
      const std::uint64_t src = ((*chain)->first_lamp + l) * 4;
      plan.slots.push_back({src, dst});
      plan.src_end = std::max(plan.src_end, src + 4);
    }
  }
  for (std::uint32_t m = 0; m < ports && m < c.ports.size(); ++m) {
    if (!c.ports[m].has_value()) continue;
    const std::uint64_t lamps = std::min<std::uint64_t>(c.ports[m]->lamp_count, rows);
    if (lamps > 0) plan.ranges.emplace_back(c.ports[m]->first_lamp * 4, (c.ports[m]->first_lamp + lamps) * 4);
  }
  if (plan.src_end <= std::numeric_limits<std::uint32_t>::max()) {
    plan.compact.reserve(plan.slots.size());
    for (const Slot& slot : plan.slots)
      plan.compact.push_back({static_cast<std::uint32_t>(slot.src), slot.dst});
  }
  return plan;
}

// The hot loop: one 4-byte load per lamp and one table look-up per channel.
template <std::uint32_t Stride>
void FillCovered(const ControllerPlan& plan, const std::uint8_t* frame, std::uint8_t* block) {
  const unsigned s0 = plan.source_byte[0] * 8, s1 = plan.source_byte[1] * 8, s2 = plan.source_byte[2] * 8;
  const std::uint8_t* t0 = plan.table[0].data();
  const std::uint8_t* t1 = plan.table[1].data();
  const std::uint8_t* t2 = plan.table[2].data();
  for (const CompactSlot& slot : plan.compact) {
    std::uint32_t px;
    std::memcpy(&px, frame + slot.src, 4);
    if constexpr (std::endian::native == std::endian::big) px = __builtin_bswap32(px);
    std::uint8_t* o = block + slot.dst;
    o[0] = t0[(px >> s0) & 0xFF];
    o[Stride] = t1[(px >> s1) & 0xFF];
    o[2 * Stride] = t2[(px >> s2) & 0xFF];
  }
}

// Frames are far larger than the cache and a controller reads a few of
// their pages; asking for the next frame's lines while this one is filled
// and written hides the memory latency.
void Prefetch(const ControllerPlan& plan, std::span<const std::uint8_t> frame) {
  for (const auto& [begin, end] : plan.ranges) {
    for (std::uint64_t at = begin; at < end && at < frame.size(); at += 64)
      __builtin_prefetch(frame.data() + at);
  }
}

void FillBlock(const OutputJob& job, const ControllerPlan& plan, std::span<const std::uint8_t> frame,
               std::uint8_t* block) {
  if (!plan.adjust && frame.size() >= plan.src_end && plan.compact.size() == plan.slots.size()) {
    if (plan.stride == 1)
      FillCovered<1>(plan, frame.data(), block);
    else
      FillCovered<8>(plan, frame.data(), block);
    return;
  }
  const std::uint32_t st = plan.stride;
  for (const Slot& slot : plan.slots) {
    std::uint8_t* o = block + slot.dst;
    if (slot.src + 4 > frame.size()) {
      for (int k = 0; k < 3; ++k) o[k * st] = plan.black[k];
      continue;
    }
    const std::uint8_t* p = frame.data() + slot.src;
    if (!plan.adjust) {
      for (int k = 0; k < 3; ++k) o[k * st] = plan.table[k][p[plan.source_byte[k]]];
      continue;
    }
    const TRGB c = Adjusted(job.settings, TRGB{p[2], p[1], p[0]});
    for (int k = 0; k < 3; ++k) o[k * st] = plan.table[k][Component(c, job.settings.rgb_ord[k])];
  }
}

void BuildHeader(const OutputJob& job, OutputRandom& random, int t, const OutputController& c,
                 OutputModel model, std::uint64_t frames, std::uint64_t block_bytes, std::uint64_t pixels,
                 std::uint8_t* h) {
  // r is never 0, so byte 0 always holds the offset and no field moves onto it.
  const std::uint32_t r = 1 + random.Below(63);
  h[0] = static_cast<std::uint8_t>(r);
  for (std::size_t i = 1; i < kHeaderBytes; ++i) h[i] = static_cast<std::uint8_t>(random.Below(255));

  const auto F = static_cast<std::uint32_t>(frames);
  const auto D = static_cast<std::uint32_t>(block_bytes);
  const auto C = static_cast<std::uint32_t>(pixels);
  auto byte = [](std::uint32_t v, int shift) { return static_cast<std::uint8_t>((v >> shift) & 0xFF); };

  if (model == OutputModel::TRX1) {
    h[0] = 0;
    h[1] = byte(F, 16);
    h[2] = byte(F, 8);
    h[3] = byte(F, 0);
    h[4] = byte(D, 8);
    h[5] = byte(D, 0);
    return;
  }

  std::uint8_t* z = h + r;
  z[0] = 0x5A;
  z[1] = 0x42;
  z[2] = static_cast<std::uint8_t>(c.controllerID & 0xFF);
  z[3] = 1;
  z[4] = t == 0 ? 2 : 3;
  z[5] = 1;
  z[6] = byte(F, 8);
  z[7] = byte(F, 0);
  z[8] = 0;
  z[9] = byte(D, 8);
  z[10] = byte(D, 0);
  z[11] = byte(D, 8);
  z[12] = byte(D, 0);
  z[13] = 0;
  z[14] = 0;
  z[16] = 0;
  z[19] = 1;
  z[21] = byte(C, 8);
  z[22] = byte(C, 0);
  z[23] = byte(F, 16);
  z[24] = 0;
  z[31] = static_cast<std::uint8_t>(c.cchip & 0xFF);
  for (int i = 0; i < 4; ++i)
    z[32 + i] = model == OutputModel::VqMorEW ? job.settings.color_max[i] : job.firmware.signature[i];
  z[48] = 0;
  h[511] = job.firmware.CheckByte(h);
}

// A file written under a temporary name in its folder and renamed over the
// final name only once every byte is out.
class PendingFile {
 public:
  // `shown` names the file in messages: where the user will look for it.
  PendingFile(fs::path target, fs::path shown) : target_(std::move(target)), shown_(std::move(shown)) {
    temp_ = target_.parent_path() / ("." + target_.filename().string() + ".part");
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) Fail(true);
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) {
      std::error_code ec;
      fs::remove(temp_, ec);
    }
  }

  void Write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail(false);
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }

  void Commit() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(false);
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) throw UserError(FileFault("msg_out_file_not_written", "%1 cannot be written: %2", ec.message()));
    committed_ = true;
  }

 private:
  // `created`: the file could not even be made.
  [[noreturn]] void Fail(bool created) {
    const std::string cause = std::generic_category().message(errno);
    throw UserError(created ? FileFault("msg_out_file_not_made", "%1 cannot be created: %2", cause)
                            : FileFault("msg_out_file_not_written", "%1 cannot be written: %2", cause));
  }
  UserText FileFault(const char* key, const char* text, const std::string& cause) const {
    return {key, text, {UserText::Value(shown_.string()), UserText::Value(cause)}};
  }

  fs::path target_;
  fs::path shown_;
  fs::path temp_;
  int fd_ = -1;
  bool committed_ = false;
};

// One file to write: its header is drawn up front so that the random source
// is used in controller and effect order whatever the workers do.
struct FileTask {
  int effect = 0;
  fs::path file;  // where it ends up; it is written into the staging folder
  std::array<std::uint8_t, kHeaderBytes> header{};
};

// One controller's share of the run.
struct ControllerTask {
  int index = 0;
  fs::path folder;
  fs::path staging;
  bool staged = false;        // the staging folder exists
  bool swapped = false;       // the staging folder has taken the folder's place
  bool had_previous = false;  // ... and the old folder now has the staging name
  OutputModel model = OutputModel::None;
  std::uint32_t rows = 0;
  std::uint32_t ports = 0;
  std::size_t block_bytes = 0;
  bool with_data = false;
  std::vector<FileTask> files;
  std::vector<OutputError> errors;
  std::size_t written = 0;
};

// Checks and headers, on the calling thread in controller order; nothing on
// disk is touched.
ControllerTask PrepareController(const OutputJob& job, OutputRandom& random, int t, OutputReport& report) {
  const OutputController& c = job.controllers[t];
  const fs::path folder = job.out_path / std::to_string(t + 1);
  ControllerTask task;
  task.index = t;
  task.folder = folder;
  task.staging = StagingFolderFor(folder);
  auto error = [&](int effect, const fs::path& file, UserText text) {
    std::string message = text.Filled();
    task.errors.push_back({t, effect, file, std::move(message), std::move(text)});
  };

  const OutputModel model = OutputModelFromName(c.t_name);
  if (model == OutputModel::None) {
    report.without_files.push_back(t);
    return task;
  }

  if (model == OutputModel::TRX1 || model == OutputModel::VqMorB) {
    const char* notice = !job.effects_assigned ? "Not Assigned effect index file"
                         : job.effects.empty() ? "No effect index file"
                                               : nullptr;
    if (notice != nullptr) {
      // The notice's fixed wording, the same in every language.
      if (std::none_of(report.notices.begin(), report.notices.end(),
                       [&](const UserText& n) { return n.Fallback == notice; }))
        report.notices.push_back(UserText::Value(notice));
      return task;
    }
  }
  if (job.effects.empty()) return task;

  if (c.port_n < 0 || c.port_nmax_t < 0) {
    error(-1, folder, {"msg_out_negative_counts", "%1 has a negative port or row count.", {ControllerLabel(t, c)}});
    return task;
  }
  if (IsPlanar(model) && c.port_n != 8) {
    error(-1, folder,
          {"msg_out_not_8_ports",
           "%1 has %2 ports; the files of this model are laid out for 8 ports.",
           {ControllerLabel(t, c), UserText::Value(std::to_string(c.port_n))}});
    return task;
  }
  const auto rows = static_cast<std::uint64_t>(c.port_nmax_t);
  const auto ports = static_cast<std::uint64_t>(c.port_n);
  const std::uint64_t pixels = rows * ports;
  const std::uint64_t block_bytes = pixels * 3;
  if (auto fault = CheckHeaderSizes(model, 0, block_bytes, pixels)) {
    error(-1, folder, FaultOf(ControllerLabel(t, c), std::move(*fault)));
    return task;
  }

  task.model = model;
  task.rows = static_cast<std::uint32_t>(rows);
  task.ports = static_cast<std::uint32_t>(ports);
  task.block_bytes = static_cast<std::size_t>(block_bytes);
  task.with_data = OutputModelTakesData(model, c.controllerID);
  if (!task.with_data) report.headers_only.push_back(t);
  for (std::size_t e = 0; e < job.effects.size(); ++e) {
    const fs::path file = folder / (std::to_string(e) + ".bin");
    const std::uint64_t frames = job.effects[e].frames.size();
    if (auto fault = CheckHeaderSizes(model, frames, block_bytes, pixels)) {
      error(static_cast<int>(e), file, FaultOf(UserText::Value(file.string()), std::move(*fault)));
      continue;
    }
    FileTask f;
    f.effect = static_cast<int>(e);
    f.file = file;
    BuildHeader(job, random, t, c, model, frames, block_bytes, pixels, f.header.data());
    task.files.push_back(std::move(f));
  }
  return task;
}

// The frame data; runs on a worker, touching only its own task.
void RunController(const OutputJob& job, ControllerTask& task) {
  if (task.files.empty()) return;
  const OutputController& c = job.controllers[task.index];
  ControllerPlan plan;
  std::vector<std::uint8_t> block;
  try {
    if (task.with_data) {
      plan = MakePlan(job, c, task.model, task.rows, task.ports, task.block_bytes);
      block = plan.blank;
    }
  } catch (const std::exception& ex) {
    UserText text = FaultOf(ControllerLabel(task.index, c), UserText::Value(ex.what()));
    std::string message = text.Filled();
    task.errors.push_back({task.index, -1, {}, std::move(message), std::move(text)});
    return;
  }
  for (const FileTask& f : task.files) {
    const OutputEffect& effect = job.effects[f.effect];
    try {
      PendingFile out(task.staging / f.file.filename(), f.file);
      out.Write(f.header.data(), f.header.size());
      if (task.with_data) {
        for (std::size_t k = 0; k < effect.frames.size(); ++k) {
          if (k + 1 < effect.frames.size()) Prefetch(plan, effect.frames[k + 1]);
          FillBlock(job, plan, effect.frames[k], block.data());
          out.Write(block.data(), block.size());
        }
      }
      out.Commit();
      ++task.written;
    } catch (const UserError& ex) {
      task.errors.push_back({task.index, f.effect, f.file, ex.what(), ex.Text});
    } catch (const std::exception& ex) {
      task.errors.push_back({task.index, f.effect, f.file, ex.what(), {}});
    }
  }
}


// Moves the tasks' errors into the report; true when there were any.
bool CollectErrors(std::vector<ControllerTask>& tasks, OutputReport& report) {
  bool any = false;
  for (ControllerTask& task : tasks) {
    for (OutputError& e : task.errors) report.errors.push_back(std::move(e));
    any = any || !task.errors.empty();
    task.errors.clear();
  }
  return any;
}

// A controller folder that cannot be handled: %1 the folder, %2 the cause,
// then `more`.
OutputError FolderFault(const ControllerTask& task, const char* key, const char* text, const fs::filesystem_error& e,
                        std::vector<UserText> more = {}) {
  std::vector<UserText> args{UserText::Value(task.folder.string()), UserText::Value(e.code().message())};
  for (UserText& m : more) args.push_back(std::move(m));
  UserText t{key, text, std::move(args)};
  std::string message = t.Filled();
  return {task.index, -1, task.folder, std::move(message), std::move(t)};
}

// An empty staging folder for every controller, those that write nothing
// too. What an earlier run left under the staging name goes first.
void StageFolders(std::vector<ControllerTask>& tasks) {
  for (ControllerTask& task : tasks) {
    try {
      RemoveLeftover(task.staging);
    } catch (const fs::filesystem_error& e) {
      task.errors.push_back(FolderFault(task, "msg_out_leftover",
                                        "The folder %1 cannot be written: %3, left beside it by an earlier run, "
                                        "cannot be removed: %2",
                                        e, {UserText::Value(task.staging.filename().string())}));
      continue;
    }
    try {
      fs::create_directories(task.staging);
      task.staged = true;
    } catch (const fs::filesystem_error& e) {
      task.errors.push_back(FolderFault(task, "msg_out_folder_not_made", "The folder %1 cannot be made: %2", e));
    }
  }
}

// Every staging folder into its place; when one cannot go, those already
// swapped go back, so the old output stays whole.
bool SwapAll(std::vector<ControllerTask>& tasks, OutputReport& report) {
  for (ControllerTask& task : tasks) {
    try {
      task.had_previous = SwapInFolder(task.staging, task.folder);
      task.swapped = true;
      task.staged = task.had_previous;  // the old folder is what the staging name holds now
    } catch (const fs::filesystem_error& e) {
      report.errors.push_back(
          FolderFault(task, "msg_out_folder_not_replaced", "The folder %1 cannot be replaced: %2", e));
      for (ControllerTask& done : tasks) {
        if (!done.swapped) continue;
        try {
          SwapBackFolder(done.staging, done.folder, done.had_previous);
          done.staged = true;
        } catch (const fs::filesystem_error&) {
          // Already in place; it stays the new output.
        }
        done.swapped = false;
      }
      return false;
    }
  }
  return true;
}

// After a complete run that replaces the output folder: everything but the
// controller folders goes (links are removed, never followed).
void RemoveAllBut(const fs::path& out_path, const std::vector<ControllerTask>& tasks, OutputReport& report) {
  std::error_code ec;
  std::vector<fs::path> others;
  for (fs::directory_iterator it(out_path, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path entry = it->path();
    const bool ours = std::any_of(tasks.begin(), tasks.end(), [&](const ControllerTask& t) {
      return entry.filename() == t.folder.filename() || entry.filename() == t.staging.filename();
    });
    if (!ours) others.push_back(entry);
  }
  // %1 the path, %2 the system's cause.
  auto fault = [&](const fs::path& path, const char* key, const char* text) {
    UserText t{key, text, {UserText::Value(path.string()), UserText::Value(ec.message())}};
    std::string message = t.Filled();
    report.errors.push_back({-1, -1, path, std::move(message), std::move(t)});
  };
  if (ec) {
    fault(out_path, "msg_out_cannot_read", "%1 cannot be read: %2");
    return;
  }
  for (const fs::path& entry : others) {
    fs::remove_all(entry, ec);
    if (ec) fault(entry, "msg_out_cannot_remove", "%1 cannot be removed: %2");
  }
}

}  // namespace

OutputModel OutputModelFromName(const std::string& t_name) {
  if (t_name == "TRX-1") return OutputModel::TRX1;
  if (t_name == "VQ-MOR-B") return OutputModel::VqMorB;
  if (t_name == "VQ-MOR-C") return OutputModel::VqMorC;
  if (t_name == "VQ-MOR-E") return OutputModel::VqMorE;
  if (t_name == "VQ-MOR-EW") return OutputModel::VqMorEW;
  return OutputModel::None;
}

const char* OutputModelName(OutputModel model) {
  switch (model) {
    case OutputModel::TRX1:
      return "TRX-1";
    case OutputModel::VqMorB:
      return "VQ-MOR-B";
    case OutputModel::VqMorC:
      return "VQ-MOR-C";
    case OutputModel::VqMorE:
      return "VQ-MOR-E";
    case OutputModel::VqMorEW:
      return "VQ-MOR-EW";
    case OutputModel::None:
      break;
  }
  return "";
}

bool OutputModelTakesData(OutputModel model, std::int32_t id) {
  switch (model) {
    case OutputModel::TRX1:
    case OutputModel::VqMorB:
      return InList(id, {4, 13, 16, 17, 32, 52, 63});
    case OutputModel::VqMorC:
      return id == 200;
    case OutputModel::VqMorE:
      return InList(id, {151, 152, 153, 154, 155, 156, 158});
    case OutputModel::VqMorEW:
      return id >= 151 && id <= 158;
    case OutputModel::None:
      break;
  }
  return false;
}

std::optional<UserText> CheckHeaderSizes(OutputModel model, std::uint64_t frames,
                                         std::uint64_t block_bytes, std::uint64_t pixels) {
  if (frames > 0xFFFFFF)
    return UserText{"msg_out_too_many_frames", "the effect has %1 frames; the header holds at most 16777215.",
                    {UserText::Value(std::to_string(frames))}};
  if (block_bytes > 0xFFFF)
    return UserText{"msg_out_frame_too_large", "a frame takes %1 bytes; the header holds at most 65535.",
                    {UserText::Value(std::to_string(block_bytes))}};
  if (IsVqmor(model) && pixels > 0xFFFF)
    return UserText{"msg_out_too_many_pixels", "a frame has %1 pixels; the header holds at most 65535.",
                    {UserText::Value(std::to_string(pixels))}};
  return std::nullopt;
}

ClockSeededRandom::ClockSeededRandom()
    : engine_(static_cast<std::mt19937::result_type>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count())) {}

std::uint32_t ClockSeededRandom::Below(std::uint32_t n) {
  return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(engine_);
}

OutputReport WriteControllerFiles(const OutputJob& job) {
  if (job.out_path.empty()) throw std::invalid_argument("No output folder.");
  for (std::int32_t id : job.settings.rgb_ord)
    if (id < 0 || id > 3) throw std::invalid_argument("Channel order entries must be 0 to 3.");

  ClockSeededRandom clock_random;
  OutputRandom& random = job.random != nullptr ? *job.random : clock_random;
  OutputReport report;
  std::vector<ControllerTask> tasks;
  tasks.reserve(job.controllers.size());
  for (std::size_t t = 0; t < job.controllers.size(); ++t)
    tasks.push_back(PrepareController(job, random, static_cast<int>(t), report));
  // A refused controller stops the run before the old output is touched.
  if (CollectErrors(tasks, report)) return report;

  StageFolders(tasks);
  if (!CollectErrors(tasks, report)) {
    // Controllers are independent files; workers take them in turn and are
    // joined before the report is read.
    std::size_t busy = 0;
    for (const ControllerTask& task : tasks) busy += task.files.empty() ? 0 : 1;
    unsigned threads = job.threads != 0 ? job.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, busy));
    if (threads <= 1) {
      for (ControllerTask& task : tasks) RunController(job, task);
    } else {
      std::atomic<std::size_t> next{0};
      auto work = [&] {
        for (std::size_t i = next++; i < tasks.size(); i = next++) RunController(job, tasks[i]);
      };
      std::vector<std::jthread> workers;
      for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
    }
    if (!CollectErrors(tasks, report) && SwapAll(tasks, report)) {
      for (const ControllerTask& task : tasks) report.files_written += task.written;
      if (job.replace_out_path)
        RemoveAllBut(job.out_path, tasks, report);
      else
        report.earlier_folders = EarlierRunFolders(job.out_path, job.controllers.size());
    }
  }
  // The new folders that did not go in, or the old ones that came out.
  for (ControllerTask& task : tasks) {
    if (!task.staged) continue;
    try {
      RemoveLeftover(task.staging);
    } catch (const fs::filesystem_error& e) {
      report.notices.push_back({"msg_out_leftover_stays", "%1 cannot be removed: %2. The next run tries again.",
                                {UserText::Value(task.staging.string()), UserText::Value(e.code().message())}});
    }
  }
  return report;
}

}  // namespace qv
