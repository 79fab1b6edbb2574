#pragma once
// Media names: the name under which the host, the panel and the rooms know a
// media file. It is the file's path, followed, for one program of a
// multi-program stream or one segment of a recording, by that index.
//
// Form: "<path>|<index>" with the index in decimal without leading zeros.
// EncryptMediaName(path, -1) is the path itself unless the path holds a '|';
// then a bare '|' is appended, so every path survives the round trip and a
// plain path that ends in "|<digits>" is never read as carrying an index.
// A name that does not fit the form decodes to itself with no index.

#include "host_sdk/core/types.h"

// The media name of path with a program or segment index (-1 or below: none).
CString EncryptMediaName(const CString& path, int index);
// The path of a media name; index (when given) receives its program or
// segment index, -1 when the name carries none.
CString DecryptMediaName(const CString& mediaName, int* index = nullptr);
