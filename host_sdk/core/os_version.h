#pragma once
// The host library's operating-system version code (the major version, as
// the host reports it). Callers compare it with old-system limits; the host
// or a test may pretend another version.

// 10 unless set.
int GetOSVersion();
// A value of 0 or below restores the default.
void SetOSVersion(int version);
