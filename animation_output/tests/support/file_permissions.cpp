/*
 * As root, clears the capabilities that bypass file permission checks from the thread's effective
 * set and restores the saved sets on destruction; a non-root user needs no change.
 */
#include "animation_output/tests/support/file_permissions.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace qv::test {

namespace {

__user_cap_header_struct Header() { return {_LINUX_CAPABILITY_VERSION_3, 0}; }

}  // namespace

FilePermissionsApply::FilePermissionsApply() {
  if (::geteuid() != 0) {
    active_ = true;
    return;
  }
  __user_cap_header_struct header = Header();
  // A failed capget leaves both flags false, so the test is skipped.
  if (::syscall(SYS_capget, &header, saved_) != 0) return;
  __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
  // Only the first 32-bit word changes, since all three capabilities lie below 32.
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) reduced[0].effective &= ~(1u << cap);
  header = Header();
  dropped_ = ::syscall(SYS_capset, &header, reduced) == 0;
  active_ = dropped_;
}

FilePermissionsApply::~FilePermissionsApply() {
  if (!dropped_) return;
  __user_cap_header_struct header = Header();
  ::syscall(SYS_capset, &header, saved_);
}

}  // namespace qv::test
