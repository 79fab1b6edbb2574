#pragma once
// The one way to start a program or open an address. Programs get an
// argument vector, never a shell command line; addresses must be http or
// https. The actual start goes through a launcher that tests replace.

#include <string>
#include <vector>

#include "host_sdk/core/types.h"

class ILauncher {
 public:
  virtual ~ILauncher() = default;
  // Starts argv[0] (looked up in PATH when it has no '/') with the rest as
  // its arguments and does not wait for it. False when it cannot be started.
  virtual bool Launch(const std::vector<std::string>& argv) = 0;
  // Whether the desktop's opener for addresses and files is there.
  virtual bool HasDesktopOpener() = 0;
};

// The launcher stays the caller's; null restores the real one.
void SetLauncher(ILauncher* launcher);
ILauncher& GetLauncher();

// The address when it is an absolute http or https address with a host and
// no blanks or control characters, normalised; empty otherwise.
CString CheckedWebAddress(const CString& address);

// Opens an http or https address in the desktop's browser. FALSE (nothing
// started) for any other address.
BOOL OpenAddress(const CString& address);
// TRUE when addresses can be opened (the host asks before opening one).
BOOL IsDefaultBrowserExists(BOOL check = TRUE);
// Starts an existing program file with arguments, without waiting.
BOOL StartProgram(const CString& program, const std::vector<CString>& arguments);
// Shows an existing file or folder in the desktop's file browser (its folder).
BOOL ShowInFileBrowser(const CString& path);
