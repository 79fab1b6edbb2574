#pragma once
// Copy-protected media: files whose container or streams declare encryption.
// Nothing here can decode them, so the library refuses them at import.
//
// What counts, as libavformat reports it: the content-encryption objects of
// an ASF header (their protection type, or the extended object), a stream's
// protection-system header (encryption init data, e.g. an MP4 "pssh"), and
// packets that carry per-sample encryption data (MP4 common encryption
// without a key given), looked for among the first packets of the file.

#include "host_sdk/core/types.h"

class IMediaObject;

// mediaName may carry a program or segment index (media_name.h). The file is
// read with a demuxer of its own: the engine object (the caller's, may be
// null) keeps the clip it has loaded. FALSE for a file that cannot be read.
BOOL IsDRMFile(const CString& mediaName, IMediaObject* mediaObject = nullptr);
