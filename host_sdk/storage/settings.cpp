/*
 * Keeps registry-style typed values (number, text, double, encrypted text) in per-root maps keyed
 * by a case-folded "key\nname" string. A store with a folder reads a root's XML file on first use
 * and rewrites that whole file after each change; a store without one keeps values in memory only.
 * Every public store method takes the store's mutex and then goes through LoadedRoot, Find or Put.
 * The holder classes fetch the process's current store on each call, so replacing that store takes
 * effect on the holder's next read or write. The host settings getters return the injected object,
 * or a static default when none is set.
 */
#include "host_sdk/storage/settings.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "host_sdk/core/files.h"
#include "host_sdk/storage/settings_secret.h"
#include "host_sdk/core/trace.h"

// Root handles are compared by identity only; RootName turns them into file names.
const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

CString QNV_REG_PATH() { return L"Software\\QNV\\Host"; }
CString QNV_REG_PATH_FREESOUND() { return L"Software\\QNV\\Host\\FreeSound"; }
CString QNV_PLAVENTA_PATH() { return L"Software\\QNV\\Plaventa"; }
CString KEY_AUTOTESTINGROOT() { return L"Software\\QNV\\AutoTesting"; }
CString REG_PATH() { return L"Software\\QNV"; }

namespace host_sdk {

namespace {

// 64u << 20 is 67,108,864 bytes, the limit passed to ReadFileBytes for one root file.
constexpr std::uintmax_t kMaxSettingsFile = 64u << 20;
// Stored strings read back byte for byte: line ends are not normalised and a
// value of blanks is kept (the save escapes what attributes need).
constexpr unsigned kSettingsParse = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

// Other handles get their hex value, so a handle of 0x1234 is stored in "HKEY_1234.xml".
std::string RootName(HKEY root) {
  if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  char buf[32];
  std::snprintf(buf, sizeof buf, "HKEY_%llX", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(root)));
  return buf;
}

// A registry string is a C string: it ends at its first NUL, here as when
// the host hands a CString to the registry.
std::wstring_view RegistryString(const CString& value) {
  const std::wstring_view v = value.View();
  // With no NUL, find gives npos and the whole string is kept; L"ab\0c" becomes L"ab".
  return v.substr(0, v.find(L'\0'));
}

// Registry key paths ignore case and stray separators at either end.
std::wstring LookupKey(const CString& key, const CString& name) {
  // Slashes become backslashes before trimming, so "/Software/Host/" and "software\host" both fold
  // to "software\host". The key and name are lowercased and joined with a newline.
  CString k(RegistryString(key));
  k.Replace(L'/', L'\\');
  k.Trim(L'\\');
  CString n(RegistryString(name));
  return k.MakeLower().Str() + L'\n' + n.MakeLower().Str();
}

// The names must match TypeFromName, or a saved value would be skipped when the file is read back.
const char* TypeName(SettingsStore::Type t) {
  switch (t) {
    case SettingsStore::Type::Dword: return "dword";
    case SettingsStore::Type::String: return "string";
    case SettingsStore::Type::Double: return "double";
    case SettingsStore::Type::Secret: return "secret";
  }
  return "string";
}

// An unknown name yields nullopt, and LoadedRoot drops that entry.
std::optional<SettingsStore::Type> TypeFromName(std::string_view n) {
  if (n == "dword") return SettingsStore::Type::Dword;
  if (n == "string") return SettingsStore::Type::String;
  if (n == "double") return SettingsStore::Type::Double;
  if (n == "secret") return SettingsStore::Type::Secret;
  return std::nullopt;
}

// %.17g prints enough digits for the double to read back exactly; 0.1 is written as
// "0.10000000000000001".
std::string DoubleText(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// g_storeMutex guards only the slot. The slot starts as an in-memory store, created on first use.
std::mutex g_storeMutex;
std::shared_ptr<SettingsStore>& StoreSlot() {
  static std::shared_ptr<SettingsStore> store = std::make_shared<SettingsStore>();
  return store;
}

}  // namespace

// Creation errors are ignored here; Persist creates the folder again before each write.
SettingsStore::SettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
  }
}

SettingsStore::~SettingsStore() = default;

// The caller holds mutex_. loaded is set before reading, so a missing or unreadable file is not
// retried and the root starts empty. An in-memory store is marked loaded at once.
SettingsStore::Root& SettingsStore::LoadedRoot(HKEY root) {
  Root& r = roots_[root];
  if (r.loaded || folder_.empty()) {
    r.loaded = true;
    return r;
  }
  r.loaded = true;
  const std::filesystem::path file = folder_ / (RootName(root) + ".xml");
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return r;
  auto bytes = ReadFileBytes(file, kMaxSettingsFile);
  pugi::xml_document doc;
  // After the rename, the next Persist writes a new file that holds only values set in this run.
  if (!bytes || !doc.load_buffer(bytes->data(), bytes->size(), kSettingsParse, pugi::encoding_utf8)) {
    // Keep the unreadable file aside rather than overwrite it with the next change.
    std::filesystem::path aside = file;
    aside += ".unreadable";
    std::filesystem::rename(file, aside, ec);
    ddumpf(L"settings: %S could not be read, moved aside", file.string());
    return r;
  }
  // If two entries fold to the same lookup key, the later one wins.
  for (pugi::xml_node v : doc.child("registry").children("value")) {
    auto type = TypeFromName(v.attribute("type").value());
    if (!type) continue;
    Value value;
    value.key = CString(Utf8ToWide(v.attribute("key").value()));
    value.name = CString(Utf8ToWide(v.attribute("name").value()));
    value.type = *type;
    value.text = v.text().get();
    r.values[LookupKey(value.key, value.name)] = std::move(value);
  }
  return r;
}

// Rewrites the root's whole file from the map, so the file lists values in folded-key order. A
// store without a folder reports success.
bool SettingsStore::Persist(HKEY root, const Root& r) {
  if (folder_.empty()) return true;
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node reg = doc.append_child("registry");
  reg.append_attribute("root") = RootName(root).c_str();
  // Key paths and names are written in the spelling they were first stored with.
  for (const auto& [lookup, value] : r.values) {
    pugi::xml_node v = reg.append_child("value");
    v.append_attribute("key") = WideToUtf8(value.key.View()).c_str();
    v.append_attribute("name") = WideToUtf8(value.name.View()).c_str();
    v.append_attribute("type") = TypeName(value.type);
    v.text().set(value.text.c_str());
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // On failure, Persist traces and returns false; callers record that in r.unsaved.
  if (!WriteFileAtomically(folder_ / (RootName(root) + ".xml"), out.str(), ec)) {
    ddumpf(L"settings: writing %S failed: %S", RootName(root), ec.message());
    return false;
  }
  return true;
}

// Returns a copy, so the caller never holds a reference into the map.
std::optional<SettingsStore::Value> SettingsStore::Find(HKEY root, const CString& key, const CString& name) {
  Root& r = LoadedRoot(root);
  auto it = r.values.find(LookupKey(key, name));
  if (it == r.values.end()) return std::nullopt;
  return it->second;
}

// operator[] inserts an empty Value for a new lookup key; empty key and name mark it as fresh.
// Setting the same type and text again skips the write, unless the last write failed, in which
// case any Put retries the whole file. If Persist fails, the value stays in memory.
bool SettingsStore::Put(HKEY root, const CString& key, const CString& name, Type type, std::string text) {
  Root& r = LoadedRoot(root);
  Value& v = r.values[LookupKey(key, name)];
  const bool fresh = v.key.IsEmpty() && v.name.IsEmpty();
  if (fresh) {
    v.key = CString(RegistryString(key));
    v.name = CString(RegistryString(name));
  }
  // A value set to what it holds is not written again: rooms set their
  // switches on every start, and each write syncs the file to disk.
  if (!fresh && !r.unsaved && v.type == type && v.text == text) return true;
  v.type = type;
  v.text = std::move(text);
  r.unsaved = !Persist(root, r);
  return !r.unsaved;
}

// Rejects empty text, trailing characters, range errors and anything above 32 bits. "4294967296"
// answers nothing, and "-1" wraps to the largest unsigned long long and is rejected by the range
// check.
std::optional<DWORD> SettingsStore::GetDword(HKEY root, const CString& key, const CString& name) {
  std::lock_guard lock(mutex_);
  auto v = Find(root, key, name);
  if (!v || v->type != Type::Dword) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(v->text.c_str(), &end, 10);
  if (end == v->text.c_str() || *end != '\0' || errno != 0 || n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<DWORD>(n);
}

std::optional<double> SettingsStore::GetDouble(HKEY root, const CString& key, const CString& name) {
  std::lock_guard lock(mutex_);
  auto v = Find(root, key, name);
  if (!v || v->type != Type::Double) return std::nullopt;
  // from_chars, unlike a stream, reads back what DoubleText writes for NaN,
  // infinities and subnormals.
  const std::string& t = v->text;
  double d = 0;
  // The whole text must be consumed, so "1.5x" answers nothing.
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return d;
}

std::optional<CString> SettingsStore::GetString(HKEY root, const CString& key, const CString& name) {
  std::lock_guard lock(mutex_);
  auto v = Find(root, key, name);
  if (!v || v->type != Type::String) return std::nullopt;
  return CString(Utf8ToWide(v->text));
}

std::optional<CString> SettingsStore::GetSecret(HKEY root, const CString& key, const CString& name) {
  std::lock_guard lock(mutex_);
  auto v = Find(root, key, name);
  if (!v || v->type != Type::Secret) return std::nullopt;
  // Without a key, or when the tag fails to check (another key or altered text), the value reads
  // as missing.
  const std::string& k = SecretKey();
  if (k.empty()) return std::nullopt;
  auto plain = DecryptSecret(k, v->text);
  if (!plain) return std::nullopt;
  return CString(Utf8ToWide(*plain));
}

bool SettingsStore::Exists(HKEY root, const CString& key, const CString& name) {
  std::lock_guard lock(mutex_);
  return Find(root, key, name).has_value();
}

bool SettingsStore::SetDword(HKEY root, const CString& key, const CString& name, DWORD value) {
  std::lock_guard lock(mutex_);
  // Decimal text, which GetDword parses back.
  return Put(root, key, name, Type::Dword, std::to_string(value));
}

bool SettingsStore::SetDouble(HKEY root, const CString& key, const CString& name, double value) {
  std::lock_guard lock(mutex_);
  return Put(root, key, name, Type::Double, DoubleText(value));
}

bool SettingsStore::SetString(HKEY root, const CString& key, const CString& name, const CString& value) {
  std::lock_guard lock(mutex_);
  // Cut at the first NUL before conversion to UTF-8.
  return Put(root, key, name, Type::String, WideToUtf8(RegistryString(value)));
}

bool SettingsStore::SetSecret(HKEY root, const CString& key, const CString& name, const CString& value) {
  std::lock_guard lock(mutex_);
  // An empty key means the key file could not be loaded or created. The value is then refused
  // rather than stored unencrypted.
  const std::string& k = SecretKey();
  if (k.empty()) {
    ddumpf(L"settings: no key for secret values; %s not stored", name);
    return false;
  }
  // EncryptSecret draws a new nonce on every call, so setting the same secret again always yields
  // new text and rewrites the file.
  return Put(root, key, name, Type::Secret, EncryptSecret(k, WideToUtf8(RegistryString(value))));
}

bool SettingsStore::Delete(HKEY root, const CString& key, const CString& name) {
  std::lock_guard lock(mutex_);
  Root& r = LoadedRoot(root);
  // Nothing erased means the value is already gone: report success without a write.
  if (r.values.erase(LookupKey(key, name)) == 0) return true;
  r.unsaved = !Persist(root, r);
  return !r.unsaved;
}

// The caller holds mutex_. An in-memory store gets a random key of its own, so its secrets can be
// read only through that store object. A folder store uses "secrets.key" in its folder. If that
// fails, the key stays empty and is tried again on the next call.
const std::string& SettingsStore::SecretKey() {
  if (secretKey_.empty()) {
    if (folder_.empty()) {
      secretKey_ = RandomBytes(kSecretKeyBytes);
    } else if (auto key = LoadOrCreateSecretKey(folder_ / "secrets.key")) {
      secretKey_ = *key;
    }
  }
  return secretKey_;
}

// Hands out a shared owner, so a store replaced by another thread stays alive for the caller's
// call.
std::shared_ptr<SettingsStore> CurrentSettingsStore() {
  std::lock_guard lock(g_storeMutex);
  return StoreSlot();
}

void SetSettingsStore(std::shared_ptr<SettingsStore> store) {
  std::lock_guard lock(g_storeMutex);
  // A null store installs a new in-memory store.
  StoreSlot() = store ? std::move(store) : std::make_shared<SettingsStore>();
}

void UseSettingsFolder(const std::filesystem::path& folder) { SetSettingsStore(std::make_shared<SettingsStore>(folder)); }

BOOL RegValueBase::Delete() { return CurrentSettingsStore()->Delete(root_, key_, name_) ? TRUE : FALSE; }

}  // namespace host_sdk

using host_sdk::CurrentSettingsStore;

// TRUE only when the value exists, has the holder's type and parses.
BOOL DwordReg::Load() { return CurrentSettingsStore()->GetDword(root_, key_, name_) ? TRUE : FALSE; }
DwordReg::operator DWORD() const { return CurrentSettingsStore()->GetDword(root_, key_, name_).value_or(default_); }
DwordReg& DwordReg::operator=(DWORD value) {
  // The setter's result is discarded; a failed write leaves the value in memory only.
  CurrentSettingsStore()->SetDword(root_, key_, name_, value);
  return *this;
}

BOOL BoolReg::Load() { return CurrentSettingsStore()->GetDword(root_, key_, name_) ? TRUE : FALSE; }
BoolReg::operator BOOL() const {
  auto v = CurrentSettingsStore()->GetDword(root_, key_, name_);
  // Returns the stored number unchanged: a stored 2 reads as 2, not TRUE.
  return v ? static_cast<BOOL>(*v) : default_;
}
BoolReg& BoolReg::operator=(BOOL value) {
  CurrentSettingsStore()->SetDword(root_, key_, name_, static_cast<DWORD>(value));
  return *this;
}

BOOL DoubleReg::Load() { return CurrentSettingsStore()->GetDouble(root_, key_, name_) ? TRUE : FALSE; }
DoubleReg::operator double() const { return CurrentSettingsStore()->GetDouble(root_, key_, name_).value_or(default_); }
DoubleReg& DoubleReg::operator=(double value) {
  CurrentSettingsStore()->SetDouble(root_, key_, name_, value);
  return *this;
}

BOOL StringReg::Load() { return CurrentSettingsStore()->GetString(root_, key_, name_) ? TRUE : FALSE; }
StringReg::operator CString() const { return CurrentSettingsStore()->GetString(root_, key_, name_).value_or(default_); }
StringReg& StringReg::operator=(const CString& value) {
  CurrentSettingsStore()->SetString(root_, key_, name_, value);
  return *this;
}

BOOL StringRegEx::Load() { return CurrentSettingsStore()->GetSecret(root_, key_, name_) ? TRUE : FALSE; }
// A value that fails to decrypt also reads as the default.
StringRegEx::operator CString() const { return CurrentSettingsStore()->GetSecret(root_, key_, name_).value_or(default_); }
StringRegEx& StringRegEx::operator=(const CString& value) {
  CurrentSettingsStore()->SetSecret(root_, key_, name_, value);
  return *this;
}

// ---------------------------------------------------------------------------

CString CDefaultSetting::GetDefaultFolder() const {
  // mutex_ guards only the default folder and the HD confirm result; the public fields are read
  // directly.
  std::lock_guard lock(mutex_);
  return defaultFolder_;
}

void CDefaultSetting::SetDefaultFolder(const CString& folder) {
  std::lock_guard lock(mutex_);
  defaultFolder_ = folder;
}

BOOL CDefaultSetting::GetHDVideoConfirmResult() const {
  std::lock_guard lock(mutex_);
  return hdVideoConfirmResult_;
}

void CDefaultSetting::SetHDVideoConfirmResult(BOOL result) {
  std::lock_guard lock(mutex_);
  hdVideoConfirmResult_ = result;
}

// Duplicates are kept, and each one is counted.
void CQuaspireAgent::AddSubCategory(int categoryId, const CString& name, BOOL available) {
  std::lock_guard lock(mutex_);
  subCategories_.push_back({categoryId, name, available});
}

void CQuaspireAgent::RemoveAll() {
  std::lock_guard lock(mutex_);
  subCategories_.clear();
}

// With entries (1,"Packs",TRUE) and (1,"packs",FALSE), asking for (1,"PACKS") gives 2 with
// availableOnly FALSE and 1 with TRUE.
int CQuaspireAgent::GetSubCategoryCount(int categoryId, const CString& name, BOOL availableOnly) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(subCategories_.begin(), subCategories_.end(), [&](const SubCategory& s) {
    return s.categoryId == categoryId && s.name.CompareNoCase(name) == 0 && (s.available || !availableOnly);
  }));
}

namespace {

// The injected objects are not owned here; their owner must keep them alive while they are
// installed.
std::mutex g_hostSettingsMutex;
IBasicSetting* g_basic = nullptr;
CDefaultSetting* g_default = nullptr;

}  // namespace

// The fallback is built on first call and lasts for the process.
IBasicSetting* GetIBasicSetting() {
  static IBasicSetting fallback;
  std::lock_guard lock(g_hostSettingsMutex);
  return g_basic ? g_basic : &fallback;
}

CDefaultSetting* GetDefaultSetting() {
  static CDefaultSetting fallback;
  std::lock_guard lock(g_hostSettingsMutex);
  return g_default ? g_default : &fallback;
}

void SetIBasicSetting(IBasicSetting* setting) {
  std::lock_guard lock(g_hostSettingsMutex);
  g_basic = setting;
}

void SetDefaultSetting(CDefaultSetting* setting) {
  std::lock_guard lock(g_hostSettingsMutex);
  g_default = setting;
}
