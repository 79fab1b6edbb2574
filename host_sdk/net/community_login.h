#pragma once
// The current user's community sign-in: account name, session token and
// whether the user is signed in. Kept in the settings store under the current
// user, so it outlives the run; the account and the token are encrypted at
// rest and never traced. Any thread may read it (the query worker reads the
// token while the GUI thread may sign the user out).

#include "host_sdk/core/types.h"

class PVLoginData {
 public:
  static BOOL IsLoggedIn();
  static void SetLoggedIn(BOOL loggedIn);
  static CString GetToken();
  static void SetToken(const CString& token);
  static CString GetAccount();
  static void SetAccount(const CString& account);
};
