#pragma once
// The signing routine the photo service's page asks the host for: HMAC-SHA1
// of an OAuth 1.0a signature base string, in base64.

#include <string>
#include <string_view>

#include "host_sdk/core/types.h"

// SHA-1 of the data into out (20 bytes); 1 on success, 0 on failure.
int Sha1Digest(const unsigned char* data, std::size_t length, unsigned char out[20]);

// The base64 (with "=" fill) of HMAC-SHA1(key, message): always 28 characters.
std::string HmacSha1Base64(std::string_view message, std::string_view key);

// Splits a "Sign:" payload at its first "@" into key and message and signs
// the message; false (nothing to answer) without an "@".
bool SignPagePayload(const CString& payload, CString* signature);
