// Remuxes a recorded television file into an MPEG transport stream beside it
// (or in the temporary folder when its folder cannot be written), copying the
// picture, sound and subtitle streams without re-encoding.

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "host_sdk/media/tv_converter_api.h"

namespace {

namespace fs = std::filesystem;

// Convert, GetOutput and GetOutputCount cast the host's TvConverter* back to this struct, which
// works only while base sits at offset zero. outputs is emptied at each Convert and gets the one
// target path on success.
struct Converter {
  TvConverter base;  // first: the host sees only this
  int setting = 0;
  std::vector<std::string> outputs;
};

struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputCloser {
  void operator()(AVFormatContext* c) const {
    // pb is set only once avio_open in Remux has succeeded, so an output abandoned before that has
    // no file to close.
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct BsfFreer {
  void operator()(AVBSFContext* b) const { av_bsf_free(&b); }
};
using Bsf = std::unique_ptr<AVBSFContext, BsfFreer>;

// A transport stream carries no global headers: the decoder set-up that the
// recording keeps once must travel in the stream itself.
const char* InBandFilter(const AVCodecParameters* par) {
  // Audio and subtitle streams, and video without decoder set-up data, get no filter and are
  // copied as they are.
  if (par->codec_type != AVMEDIA_TYPE_VIDEO || par->extradata_size <= 0) return nullptr;
  // A first extradata byte of 1 marks the length-prefixed configuration record of H.264/HEVC;
  // Annex B set-up data begins with a start code instead.
  const bool lengthPrefixed = par->extradata[0] == 1;
  // Length-prefixed packets must be rewritten to start codes; otherwise dump_extra only repeats
  // the set-up data in the stream.
  if (par->codec_id == AV_CODEC_ID_H264) return lengthPrefixed ? "h264_mp4toannexb" : "dump_extra";
  if (par->codec_id == AV_CODEC_ID_HEVC) return lengthPrefixed ? "hevc_mp4toannexb" : "dump_extra";
  return "dump_extra";
}

Bsf MakeFilter(const AVStream* in) {
  const char* name = InBandFilter(in->codecpar);
  if (!name) return nullptr;
  const AVBitStreamFilter* filter = av_bsf_get_by_name(name);
  AVBSFContext* raw = nullptr;
  if (!filter || av_bsf_alloc(filter, &raw) < 0) return nullptr;
  Bsf bsf(raw);
  // Every failure returns null, and the Bsf deleter frees the context; Remux then copies that
  // stream unfiltered.
  if (avcodec_parameters_copy(bsf->par_in, in->codecpar) < 0) return nullptr;
  bsf->time_base_in = in->time_base;
  if (av_bsf_init(bsf.get()) < 0) return nullptr;
  return bsf;
}

// The folder's write permission is checked before any file is made there.
bool Writable(const fs::path& folder) { return ::access(folder.c_str(), W_OK) == 0; }

// "<stem>.ts", or "<stem> (n).ts" when taken: never over an existing file.
fs::path OutputName(const fs::path& source) {
  fs::path folder = source.parent_path();
  if (!Writable(folder)) folder = fs::temp_directory_path();
  const std::string stem = source.stem().string();
  fs::path candidate = folder / (stem + ".ts");
  // Numbering starts at 2: with "show.ts" and "show (2).ts" present, "show.wtv" gives "show
  // (3).ts".
  for (int n = 2; fs::exists(candidate); ++n) candidate = folder / (stem + " (" + std::to_string(n) + ").ts");
  return candidate;
}

bool Write(AVFormatContext* out, AVPacket* packet, int to, AVRational inBase) {
  packet->stream_index = to;
  // The muxer may replace the time base set when the stream was made, so timestamps are converted
  // to the one it finally uses.
  av_packet_rescale_ts(packet, inBase, out->streams[to]->time_base);
  // The input's byte position means nothing in the output file.
  packet->pos = -1;
  return av_interleaved_write_frame(out, packet) >= 0;
}

bool Remux(const std::string& source, const fs::path& target, TvConverterProgress progress, void* context) {
  AVFormatContext* rawIn = nullptr;
  if (avformat_open_input(&rawIn, source.c_str(), nullptr, nullptr) < 0) return false;
  std::unique_ptr<AVFormatContext, InputCloser> in(rawIn);
  if (avformat_find_stream_info(in.get(), nullptr) < 0) return false;

  AVFormatContext* rawOut = nullptr;
  if (avformat_alloc_output_context2(&rawOut, nullptr, "mpegts", target.c_str()) < 0) return false;
  std::unique_ptr<AVFormatContext, OutputCloser> out(rawOut);
  // map goes from input stream index to output index, -1 for a dropped stream; filters is indexed
  // the same way.
  std::vector<int> map(in->nb_streams, -1);
  std::vector<Bsf> filters(in->nb_streams);
  bool picture = false;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVCodecParameters* par = in->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO &&
        par->codec_type != AVMEDIA_TYPE_SUBTITLE) {
      continue;
    }
    // Embedded cover pictures are skipped.
    if (in->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
    AVStream* s = avformat_new_stream(out.get(), nullptr);
    filters[i] = MakeFilter(in->streams[i]);
    // A filtered stream takes the filter's output parameters, which carry the converted set-up
    // data.
    const AVCodecParameters* outPar = filters[i] ? filters[i]->par_out : par;
    if (!s || avcodec_parameters_copy(s->codecpar, outPar) < 0) return false;
    // A tag from the source container may not suit the transport stream, so the muxer picks its
    // own.
    s->codecpar->codec_tag = 0;
    s->time_base = in->streams[i]->time_base;
    map[i] = s->index;
    picture = picture || par->codec_type == AVMEDIA_TYPE_VIDEO;
  }
  // A file without any video stream fails the conversion.
  if (!picture) return false;
  if (avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(out.get(), nullptr) < 0) return false;

  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  const std::int64_t duration = in->duration;
  int lastPercent = -1;
  while (av_read_frame(in.get(), packet.get()) >= 0) {
    const int from = packet->stream_index;
    // Packets of streams not seen while reading stream info, or of dropped streams, are discarded.
    if (from < 0 || static_cast<unsigned>(from) >= map.size() || map[from] < 0) {
      av_packet_unref(packet.get());
      continue;
    }
    const AVRational inBase = in->streams[from]->time_base;
    if (duration > 0 && packet->pts != AV_NOPTS_VALUE) {
      const std::int64_t at = av_rescale_q(packet->pts, inBase, AV_TIME_BASE_Q);
      // Example: duration 3600 s and a packet at 900 s give 25. The clamp keeps 100 for the end,
      // and progress is called only when the percent changes; a true return cancels.
      const int percent = static_cast<int>(std::clamp<std::int64_t>(at * 100 / duration, 0, 99));
      if (percent != lastPercent && progress && progress(context, percent)) return false;
      lastPercent = percent;
    }
    if (AVBSFContext* bsf = filters[from].get()) {
      if (av_bsf_send_packet(bsf, packet.get()) < 0) return false;
      // One packet sent may yield none or several; each is received into the same packet and
      // written.
      while (av_bsf_receive_packet(bsf, packet.get()) >= 0) {
        if (!Write(out.get(), packet.get(), map[from], inBase)) return false;
      }
    } else if (!Write(out.get(), packet.get(), map[from], inBase)) {
      return false;
    }
  }
  if (av_write_trailer(out.get()) < 0) return false;
  // A true return here still cancels, and Convert then deletes the finished partial file.
  if (progress && progress(context, 100)) return false;
  return true;
}

int Convert(TvConverter* self, const char* sourcePath, TvConverterProgress progress, void* context) {
  auto* converter = reinterpret_cast<Converter*>(self);
  converter->outputs.clear();
  if (!sourcePath) return 0;
  const fs::path target = OutputName(fs::path(sourcePath));
  fs::path partial = target;
  // The remux goes to "<target>.part" and is renamed only on success, so a failed or cancelled run
  // leaves nothing under the final name.
  partial += ".part";
  std::error_code ec;
  if (!Remux(sourcePath, partial, progress, context)) {
    fs::remove(partial, ec);
    return 0;
  }
  // If the rename fails, the partial file is removed and 0 is returned.
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    return 0;
  }
  converter->outputs.push_back(target.string());
  return 1;
}

const char* GetOutput(TvConverter* self, unsigned index) {
  auto* converter = reinterpret_cast<Converter*>(self);
  // An index past the list gives null.
  return index < converter->outputs.size() ? converter->outputs[index].c_str() : nullptr;
}

unsigned GetOutputCount(TvConverter* self) {
  return static_cast<unsigned>(reinterpret_cast<Converter*>(self)->outputs.size());
}

const TvConverterOps kOps = {Convert, GetOutput, GetOutputCount};

}  // namespace

extern "C" __attribute__((visibility("default"))) TvConverter* CreateWTVConverterExport(int, int setting, int) {
  // A nothrow allocation lets a failure return null to the C caller instead of throwing across the
  // C boundary.
  auto* converter = new (std::nothrow) Converter;
  if (!converter) return nullptr;
  converter->base.ops = &kOps;
  converter->setting = setting;
  return &converter->base;
}

extern "C" __attribute__((visibility("default"))) void ReleaseWTVConverterExport(TvConverter* converter) {
  // Deleting through the Converter type destroys the outputs vector too; pass only pointers from
  // CreateWTVConverterExport.
  delete reinterpret_cast<Converter*>(converter);
}
