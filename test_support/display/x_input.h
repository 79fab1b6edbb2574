#pragma once
// Real input on the X display, as a user gives it to another program: the
// pointer moved and clicked and keys pressed through the XTEST extension,
// and a window raised so that the click lands on it. libX11 and libXtst are
// loaded at run time (the tests need no headers of the extension).

#include <dlfcn.h>

namespace test_display {

class XInput {
 public:
  XInput() {
    x11_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    xtst_ = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11_ || !xtst_) return;
    Load(x11_, "XOpenDisplay", open_);
    Load(x11_, "XCloseDisplay", close_);
    Load(x11_, "XSync", sync_);
    Load(x11_, "XRaiseWindow", raise_);
    Load(x11_, "XStringToKeysym", keysym_);
    Load(x11_, "XKeysymToKeycode", keycode_);
    Load(xtst_, "XTestFakeMotionEvent", motion_);
    Load(xtst_, "XTestFakeButtonEvent", button_);
    Load(xtst_, "XTestFakeKeyEvent", key_);
    if (open_ && close_ && sync_ && raise_ && keysym_ && keycode_ && motion_ && button_ && key_)
      display_ = open_(nullptr);
  }
  ~XInput() {
    if (display_) close_(display_);
    if (xtst_) ::dlclose(xtst_);
    if (x11_) ::dlclose(x11_);
  }
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;

  // False when the display or the extension's library cannot be had.
  bool Ready() const { return display_ != nullptr; }
  // A top-level window (its id as xwininfo gives it) above the others.
  void Raise(unsigned long window) {
    raise_(display_, window);
    sync_(display_, 0);
  }
  // The left button pressed and let go at (x, y) of the screen.
  void Click(int x, int y) { Press(1, x, y); }
  // The right button, as for a context menu.
  void RightClick(int x, int y) { Press(3, x, y); }
  // A key ("Down", "Return") pressed and let go.
  void Key(const char* name) {
    const unsigned char code = keycode_(display_, keysym_(name));
    key_(display_, code, 1, 0);
    key_(display_, code, 0, 0);
    sync_(display_, 0);
  }

 private:
  void Press(unsigned int button, int x, int y) {
    motion_(display_, -1, x, y, 0);
    button_(display_, button, 1, 0);
    button_(display_, button, 0, 0);
    sync_(display_, 0);
  }

  template <class F>
  static void Load(void* library, const char* name, F& fn) {
    fn = reinterpret_cast<F>(::dlsym(library, name));
  }

  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  int (*sync_)(void*, int) = nullptr;
  int (*raise_)(void*, unsigned long) = nullptr;
  unsigned long (*keysym_)(const char*) = nullptr;
  unsigned char (*keycode_)(void*, unsigned long) = nullptr;
  int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
  int (*button_)(void*, unsigned int, int, unsigned long) = nullptr;
  int (*key_)(void*, unsigned int, int, unsigned long) = nullptr;
};

}  // namespace test_display
