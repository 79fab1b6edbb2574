// The host's settings store (the registry stand-in, one XML file per root):
// whatever file it finds, a value set reads back at once, and every value
// reads back the same after a restart, strings byte for byte.
//
// Input: two bytes giving the length of a file planted as the current-user
// root's file, that file, then operations: an operation byte (set string,
// dword, double or secret, or delete; bit 7 picks the root), then key, name
// and value, each a length byte and that many bytes.
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "host_sdk/storage/settings.h"

namespace {

using host_sdk::SettingsStore;

class Reader {
 public:
  explicit Reader(std::string_view bytes) : FBytes(bytes) {}
  bool AtEnd() const { return FBytes.empty(); }
  unsigned char Byte() {
    if (FBytes.empty()) return 0;
    const unsigned char b = static_cast<unsigned char>(FBytes.front());
    FBytes.remove_prefix(1);
    return b;
  }
  std::string_view Piece() {
    const std::size_t length = Byte();
    const std::size_t n = std::min(length, FBytes.size());
    const std::string_view piece = FBytes.substr(0, n);
    FBytes.remove_prefix(n);
    return piece;
  }

 private:
  std::string_view FBytes;
};

struct Address {
  HKEY root;
  CString key;
  CString name;
};

// Everything the store answers for one value.
using Answer = std::tuple<bool, std::optional<DWORD>, std::optional<std::string>, std::optional<CString>,
                          std::optional<CString>>;

Answer Ask(SettingsStore& store, const Address& a) {
  std::optional<std::string> number;
  if (const auto d = store.GetDouble(a.root, a.key, a.name)) {
    char bits[sizeof(double)];
    std::memcpy(bits, &*d, sizeof bits);
    number = std::string(bits, sizeof bits);
  }
  return {store.Exists(a.root, a.key, a.name), store.GetDword(a.root, a.key, a.name), number,
          store.GetString(a.root, a.key, a.name), store.GetSecret(a.root, a.key, a.name)};
}

CString Wide(std::string_view utf8) { return CString(Utf8ToWide(utf8)); }

std::wstring UpToNul(const CString& s) { return s.Str().substr(0, s.Str().find(L'\0')); }

}  // namespace

QV_FUZZ_TARGET(settings_store) {
  if (input.size() < 2) return;
  const std::size_t n = (static_cast<unsigned char>(input[0]) | static_cast<unsigned char>(input[1]) << 8) %
                        (input.size() - 1);
  const std::filesystem::path folder = qv::fuzz::ScratchFile("settings");
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);
  qv::fuzz::WriteBytes(folder / "HKEY_CURRENT_USER.xml", input.substr(2, n));

  std::vector<Address> touched;
  {
    SettingsStore store(folder);
    Reader ops(input.substr(2 + n));
    while (!ops.AtEnd()) {
      const unsigned char op = ops.Byte();
      const Address a{(op & 0x80) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, Wide(ops.Piece()), Wide(ops.Piece())};
      const std::string_view value = ops.Piece();
      touched.push_back(a);
      switch (op % 5) {
        case 0: {
          const CString text = Wide(value);
          store.SetString(a.root, a.key, a.name, text);
          const auto back = store.GetString(a.root, a.key, a.name);
          QV_FUZZ_CHECK(back && back->Str() == UpToNul(text), "a string set does not read back");
          break;
        }
        case 1: {
          DWORD d = 0;
          std::memcpy(&d, value.data(), std::min(value.size(), sizeof d));
          store.SetDword(a.root, a.key, a.name, d);
          QV_FUZZ_CHECK(store.GetDword(a.root, a.key, a.name) == d, "a number set does not read back");
          break;
        }
        case 2: {
          double d = 0;
          std::memcpy(&d, value.data(), std::min(value.size(), sizeof d));
          store.SetDouble(a.root, a.key, a.name, d);
          const auto back = store.GetDouble(a.root, a.key, a.name);
          QV_FUZZ_CHECK(back && (*back == d || (d != d && *back != *back)), "a double set does not read back");
          break;
        }
        case 3: {
          const CString text = Wide(value);
          if (store.SetSecret(a.root, a.key, a.name, text)) {
            const auto back = store.GetSecret(a.root, a.key, a.name);
            QV_FUZZ_CHECK(back && back->Str() == UpToNul(text), "a secret set does not read back");
          }
          break;
        }
        default:
          store.Delete(a.root, a.key, a.name);
          QV_FUZZ_CHECK(!store.Exists(a.root, a.key, a.name), "a deleted value is still there");
          break;
      }
    }
    std::vector<Answer> before;
    for (const Address& a : touched) before.push_back(Ask(store, a));
    SettingsStore restarted(folder);
    for (std::size_t i = 0; i < touched.size(); ++i)
      QV_FUZZ_CHECK(Ask(restarted, touched[i]) == before[i],
                    "a value reads otherwise after a restart: " + WideToUtf8(touched[i].key.View()) + " / " +
                        WideToUtf8(touched[i].name.View()));
  }
}
