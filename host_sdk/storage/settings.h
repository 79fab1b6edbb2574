#pragma once
// The registry and the host's settings objects.
//
// Registry values live in a SettingsStore: typed values under (root, key path,
// value name), key paths and names compared without regard to case as in the
// registry. A store given a folder keeps one file per root there
// ("HKEY_CURRENT_USER.xml", ...) and rewrites it atomically on every change;
// without a folder it keeps values in memory. The holders DwordReg, BoolReg,
// DoubleReg, StringReg and StringRegEx address one value in the process's
// current store (SetSettingsStore / UseSettingsFolder).

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host_sdk/core/types.h"

// --- root keys
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;

// --- the host's key paths
CString QNV_REG_PATH();             // the host's own values (current user)
CString QNV_REG_PATH_FREESOUND();   // sound-library account values (current user)
CString QNV_PLAVENTA_PATH();        // community tools (local machine)
CString KEY_AUTOTESTINGROOT();      // automatic-test results (current user)
CString REG_PATH();                 // installation values (local machine)

namespace host_sdk {

class SettingsStore {
 public:
  enum class Type { Dword, String, Double, Secret };

  // An empty folder keeps the values in memory only.
  explicit SettingsStore(std::filesystem::path folder = {});
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }

  // Each getter answers nothing when the value is missing or of another type.
  std::optional<DWORD> GetDword(HKEY root, const CString& key, const CString& name);
  std::optional<double> GetDouble(HKEY root, const CString& key, const CString& name);
  std::optional<CString> GetString(HKEY root, const CString& key, const CString& name);
  // Kept encrypted at rest; nothing when it cannot be decrypted.
  std::optional<CString> GetSecret(HKEY root, const CString& key, const CString& name);
  bool Exists(HKEY root, const CString& key, const CString& name);

  // Setters store at once; false when the file could not be written (the
  // value is kept in memory for this run all the same). A string, like a
  // key path or value name, is taken up to its first NUL, as the registry
  // takes it, and reads back byte for byte, in this run and the next.
  bool SetDword(HKEY root, const CString& key, const CString& name, DWORD value);
  bool SetDouble(HKEY root, const CString& key, const CString& name, double value);
  bool SetString(HKEY root, const CString& key, const CString& name, const CString& value);
  bool SetSecret(HKEY root, const CString& key, const CString& name, const CString& value);
  bool Delete(HKEY root, const CString& key, const CString& name);

 private:
  struct Value {
    CString key;   // spelling as first written
    CString name;
    Type type = Type::Dword;
    std::string text;  // UTF-8; secrets as base64 of nonce, ciphertext and tag
  };
  struct Root {
    bool loaded = false;
    bool unsaved = false;  // the last write of the file failed
    std::map<std::wstring, Value> values;  // by folded "key\nname"
  };

  Root& LoadedRoot(HKEY root);
  std::optional<Value> Find(HKEY root, const CString& key, const CString& name);
  bool Put(HKEY root, const CString& key, const CString& name, Type type, std::string text);
  bool Persist(HKEY root, const Root& r);
  const std::string& SecretKey();

  std::filesystem::path folder_;
  std::mutex mutex_;
  std::map<HKEY, Root> roots_;
  std::string secretKey_;
};

// The store every holder uses. The process starts with an in-memory store.
std::shared_ptr<SettingsStore> CurrentSettingsStore();
void SetSettingsStore(std::shared_ptr<SettingsStore> store);
// Shorthand: a new store persisting in folder (created when missing).
void UseSettingsFolder(const std::filesystem::path& folder);

// Shared part of the holders: where the value is and its default.
class RegValueBase {
 public:
  RegValueBase(HKEY root, const CString& keyPath, const CString& valueName)
      : root_(root), key_(keyPath), name_(valueName) {}
  HKEY Root() const { return root_; }
  const CString& KeyPath() const { return key_; }
  const CString& ValueName() const { return name_; }
  // Removes the value; TRUE when it is gone afterwards.
  BOOL Delete();

 protected:
  HKEY root_;
  CString key_;
  CString name_;
};

}  // namespace host_sdk

// --- value holders. The host's holders take a last flag argument; here the
// last argument is the default that a missing value reads as. Load() tells
// whether the value exists with the holder's type; conversion reads the
// stored value (or the default); assignment stores at once. Storage failures
// are absorbed (traced), as the callers expect.

class DwordReg : public host_sdk::RegValueBase {
 public:
  DwordReg(HKEY root, const CString& keyPath, const CString& valueName, DWORD defaultValue = 0)
      : RegValueBase(root, keyPath, valueName), default_(defaultValue) {}
  BOOL Load();
  operator DWORD() const;
  DwordReg& operator=(DWORD value);

 private:
  DWORD default_;
};

class BoolReg : public host_sdk::RegValueBase {
 public:
  BoolReg(HKEY root, const CString& keyPath, const CString& valueName, BOOL defaultValue = FALSE)
      : RegValueBase(root, keyPath, valueName), default_(defaultValue) {}
  BOOL Load();
  // The stored number as it is (callers compare with 1).
  operator BOOL() const;
  BoolReg& operator=(BOOL value);

 private:
  BOOL default_;
};

class DoubleReg : public host_sdk::RegValueBase {
 public:
  DoubleReg(HKEY root, const CString& keyPath, const CString& valueName, double defaultValue = 0.0)
      : RegValueBase(root, keyPath, valueName), default_(defaultValue) {}
  BOOL Load();
  operator double() const;
  DoubleReg& operator=(double value);

 private:
  double default_;
};

class StringReg : public host_sdk::RegValueBase {
 public:
  StringReg(HKEY root, const CString& keyPath, const CString& valueName, const CString& defaultValue = CString())
      : RegValueBase(root, keyPath, valueName), default_(defaultValue) {}
  BOOL Load();
  operator CString() const;
  CString Get() const { return *this; }
  StringReg& operator=(const CString& value);
  StringReg& operator=(const wchar_t* value) { return *this = CString(value); }

 private:
  CString default_;
};

// A text kept encrypted in the store (account passwords).
class StringRegEx : public host_sdk::RegValueBase {
 public:
  StringRegEx(HKEY root, const CString& keyPath, const CString& valueName, const CString& defaultValue = CString())
      : RegValueBase(root, keyPath, valueName), default_(defaultValue) {}
  BOOL Load();
  operator CString() const;
  CString Get() const { return *this; }
  StringRegEx& operator=(const CString& value);
  StringRegEx& operator=(const wchar_t* value) { return *this = CString(value); }

 private:
  CString default_;
};

// ---------------------------------------------------------------------------
// Host settings objects. The host (demo host, test host) owns them and hands
// them in with SetIBasicSetting / SetDefaultSetting; without that, process-wide
// defaults answer. Every answer is virtual so a test can override one query.

class CWnd;
class CTessellor;

// The host's content agent: the sub-categories (template packs and the like)
// that the categories of the host's content catalogue offer, as the host
// learned them from its content service. The host fills it; the rooms ask.
// Any thread.
class CQuaspireAgent {
 public:
  // available: the content can be had now (not withdrawn from the catalogue).
  void AddSubCategory(int categoryId, const CString& name, BOOL available = TRUE);
  void RemoveAll();
  // Sub-categories of the category with this name (without regard to case);
  // with availableOnly, only those whose content can be had now.
  int GetSubCategoryCount(int categoryId, const CString& name, BOOL availableOnly) const;

 private:
  struct SubCategory {
    int categoryId;
    CString name;
    BOOL available;
  };
  mutable std::mutex mutex_;
  std::vector<SubCategory> subCategories_;
};

// The yes/no answers of the host's settings record.
struct BASIC_SETTING_RECORD {
  BOOL bTaggedStateFile = FALSE;      // library.cfg blocks carry their room tag
  BOOL bNoEffectRoom = FALSE;         // the video effect room is absent
  BOOL bHideRoomButton3771 = FALSE;   // room button 3771 is hidden
  BOOL bRoomButton3771Option = FALSE; // room button 3771 may be enabled for a non-empty production
  BOOL bAutoTest = FALSE;             // the host runs an automatic test
  BOOL bShadowFiles = FALSE;          // shadow files are offered for HD video
  BOOL bHardwareEffectIcon = FALSE;   // hardware-accelerated effects get their own icon
};

class IBasicSetting {
 public:
  virtual ~IBasicSetting() = default;

  // The host's main window (target of host events); may be null.
  virtual CWnd* GetMainWnd() const { return mainWnd; }
  // The host's standard (list) font; null until the host sets one.
  virtual HFONT GetStandardFont() const { return standardFont; }
  virtual CTessellor* GetLayoutManager() const { return layoutManager; }
  virtual const BASIC_SETTING_RECORD& GetSettingRecord() const { return record; }
  BOOL IsTaggedStateFile() const { return GetSettingRecord().bTaggedStateFile; }
  BOOL IsAutoTest() const { return GetSettingRecord().bAutoTest; }

  // Format support of the host's engine (all accepted unless overridden).
  virtual BOOL IsAudioSubTypeSupport(int /*audioSubType*/) const { return TRUE; }
  virtual BOOL IsVideoFormatSubTypeSupport(int /*format*/, int /*videoSubType*/) const { return TRUE; }
  virtual BOOL IsVideoSubTypeSupport(int /*videoSubType*/) const { return TRUE; }
  // Option handed to the recorded-TV converter.
  virtual int GetRecordedTvConverterOption() const { return recordedTvConverterOption; }
  // Never null; empty until the host fills it.
  virtual CQuaspireAgent* GetQuaspireAgent() { return &quaspireAgent; }

  CWnd* mainWnd = nullptr;
  HFONT standardFont = nullptr;
  CTessellor* layoutManager = nullptr;
  BASIC_SETTING_RECORD record;
  int recordedTvConverterOption = 0;
  CQuaspireAgent quaspireAgent;
};

class CDefaultSetting {
 public:
  virtual ~CDefaultSetting() = default;

  // The folder the file dialogs start in; ends with a separator when set by the host.
  virtual CString GetDefaultFolder() const;
  virtual void SetDefaultFolder(const CString& folder);
  // TRUE: the host's own file dialog is used for imports.
  virtual BOOL UseHostFileDialog() const { return useHostFileDialog; }
  virtual BOOL GetHDVideoConfirmResult() const;
  virtual void SetHDVideoConfirmResult(BOOL result);
  // The project's 16:9 flag (aspect setting).
  virtual BOOL IsProject16x9() const { return project16x9; }
  // Interface language code ("ENU").
  virtual CString GetLanguage() const { return language; }
  // Frames a template without its own duration lasts.
  virtual std::int64_t GetDefaultDurationFrames() const { return defaultDurationFrames; }
  virtual BOOL ShowShadowIndication() const { return showShadowIndication; }
  virtual BOOL AllowFileDeletion() const { return allowFileDeletion; }
  virtual BOOL EnableFadeOverlay() const { return enableFadeOverlay; }
  // Icon drawing option of the room lists.
  virtual int GetItemIconOption() const { return itemIconOption; }

  BOOL useHostFileDialog = FALSE;
  BOOL project16x9 = TRUE;
  CString language = L"ENU";
  std::int64_t defaultDurationFrames = 150;
  BOOL showShadowIndication = FALSE;
  BOOL allowFileDeletion = FALSE;
  BOOL enableFadeOverlay = FALSE;
  int itemIconOption = 0;

 private:
  mutable std::mutex mutex_;  // the import worker reads while the GUI writes
  CString defaultFolder_;
  BOOL hdVideoConfirmResult_ = TRUE;
};

// Never null: the injected object or the process default.
IBasicSetting* GetIBasicSetting();
CDefaultSetting* GetDefaultSetting();
// The object stays the caller's; null restores the default.
void SetIBasicSetting(IBasicSetting* setting);
void SetDefaultSetting(CDefaultSetting* setting);
