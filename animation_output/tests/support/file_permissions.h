#pragma once

#include <linux/capability.h>

namespace qv::test {

// Makes file permissions apply to the calling thread, and to the threads it
// starts meanwhile, even when the tests run as root: the capabilities that
// override them leave its effective set until the object goes.
class FilePermissionsApply {
 public:
  FilePermissionsApply();
  ~FilePermissionsApply();
  FilePermissionsApply(const FilePermissionsApply&) = delete;
  FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

  // False when they cannot be made to apply here; the test is then skipped.
  bool active() const { return active_; }

 private:
  bool active_ = false;
  bool dropped_ = false;
  __user_cap_data_struct saved_[2]{};
};

}  // namespace qv::test
