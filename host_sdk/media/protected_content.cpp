/*
 * Tells whether a media file declares encryption, using a libavformat demuxer of its own
 * restricted to the file protocol. Checks run in order and stop at the first hit: the container's
 * metadata tags, then each stream's encryption init side data or tags, then the per-sample
 * encryption side data of at most kPacketsToCheck packets. An empty name, or a file the demuxer
 * cannot open, gives FALSE, so unreadable files count as unprotected.
 */
#include "host_sdk/media/protected_content.h"

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "host_sdk/core/files.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/media/media_name.h"

namespace {

// Encrypted samples carry their data from the first one on; a few packets of
// every stream are enough, and the check stays cheap for long files.
constexpr int kPacketsToCheck = 64;

// Deleter for unique_ptr: avformat_close_input takes the pointer's address, so it wraps the call.
struct InputCloser {
  void operator()(AVFormatContext* fmt) const { avformat_close_input(&fmt); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

bool TagsDeclareEncryption(const AVDictionary* tags) {
  // The ASF reader turns the content-encryption objects into these tags.
  return av_dict_get(tags, "ASF_Protection_Type", nullptr, 0) != nullptr ||
         av_dict_get(tags, "encryption", nullptr, 0) != nullptr;
}

// Newer libavformat keeps a stream's side data in the codec parameters' coded_side_data; older
// versions hand it out through av_stream_get_side_data.
bool StreamDeclaresEncryption(const AVStream* stream) {
#if LIBAVFORMAT_VERSION_INT >= AV_VERSION_INT(60, 15, 100)
  const AVCodecParameters* par = stream->codecpar;
  return av_packet_side_data_get(par->coded_side_data, par->nb_coded_side_data,
                                 AV_PKT_DATA_ENCRYPTION_INIT_INFO) != nullptr;
#else
  return av_stream_get_side_data(stream, AV_PKT_DATA_ENCRYPTION_INIT_INFO, nullptr) != nullptr;
#endif
}

}  // namespace

BOOL IsDRMFile(const CString& mediaName, IMediaObject*) {
  if (mediaName.IsEmpty()) return FALSE;
  // The "file:" prefix together with the whitelist below keeps the demuxer from following any
  // other protocol.
  const std::string url = "file:" + ToPath(DecryptMediaName(mediaName)).string();
  AVFormatContext* raw = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return FALSE;
  const std::unique_ptr<AVFormatContext, InputCloser> fmt(raw);

  bool declared = TagsDeclareEncryption(fmt->metadata);
  for (unsigned i = 0; !declared && i < fmt->nb_streams; ++i)
    declared = StreamDeclaresEncryption(fmt->streams[i]) || TagsDeclareEncryption(fmt->streams[i]->metadata);
  // The packet scan runs only when no header declares encryption. Each packet is unreferenced
  // before the next read, so the one allocation is reused.
  if (!declared) {
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    for (int n = 0; packet && n < kPacketsToCheck && av_read_frame(fmt.get(), packet.get()) >= 0; ++n) {
      declared = av_packet_get_side_data(packet.get(), AV_PKT_DATA_ENCRYPTION_INFO, nullptr) != nullptr;
      av_packet_unref(packet.get());
      if (declared) break;
    }
  }
  if (declared) ddumpf(L"IsDRMFile: %s is protected", mediaName.GetString());
  return declared ? TRUE : FALSE;
}
