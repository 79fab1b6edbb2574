/*
 * Reads and writes the signed-in flag, session token and account name as values under one per-user
 * registry key. Each call builds its own registry wrapper, so nothing is cached between calls.
 */
#include "host_sdk/net/community_login.h"

#include "host_sdk/storage/settings.h"

namespace {

CString LoginKey() { return QNV_REG_PATH() + L"\\Plaventa"; }

}  // namespace

BOOL PVLoginData::IsLoggedIn() {
  // Only a stored 1 counts as signed in; any other value gives FALSE.
  return static_cast<DWORD>(DwordReg(HKEY_CURRENT_USER, LoginKey(), L"LoggedIn", 0)) == 1 ? TRUE : FALSE;
}

void PVLoginData::SetLoggedIn(BOOL loggedIn) {
  DwordReg value(HKEY_CURRENT_USER, LoginKey(), L"LoggedIn", 0);
  value = loggedIn ? 1u : 0u;
}

CString PVLoginData::GetToken() { return StringRegEx(HKEY_CURRENT_USER, LoginKey(), L"Token").Get(); }

void PVLoginData::SetToken(const CString& token) {
  StringRegEx value(HKEY_CURRENT_USER, LoginKey(), L"Token");
  value = token;
}

CString PVLoginData::GetAccount() { return StringRegEx(HKEY_CURRENT_USER, LoginKey(), L"Account").Get(); }

void PVLoginData::SetAccount(const CString& account) {
  StringRegEx value(HKEY_CURRENT_USER, LoginKey(), L"Account");
  value = account;
}
