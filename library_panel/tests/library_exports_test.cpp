#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct Library {
  void* handle = dlopen(QV_LIBRARY_SO, RTLD_NOW | RTLD_LOCAL);
  ~Library() {
    if (handle) dlclose(handle);
  }
};

// The host finds the mixer interface's special members and its table of
// virtual operations by their names.
TEST(LibraryExportsTest, MixerInterfaceIsExportedByName) {
  Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  const char* names[] = {
      "_ZN13CQXAuMixerAPIC2Ev",     // default constructor
      "_ZN13CQXAuMixerAPIC2ERKS_",  // copy constructor
      "_ZN13CQXAuMixerAPID2Ev",     // destructor
      "_ZN13CQXAuMixerAPIaSERKS_",  // assignment
      "_ZTV13CQXAuMixerAPI",        // table of virtual operations
  };
  for (const char* name : names) EXPECT_NE(dlsym(library.handle, name), nullptr) << name;
  // Nothing of the frame's inner workings leaves the shared object.
  EXPECT_EQ(dlsym(library.handle, "_ZN6ENTITY12AddFolderKeyE7CStringTIwE"), nullptr);
}

}  // namespace
