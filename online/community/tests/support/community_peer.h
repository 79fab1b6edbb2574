#pragma once
// The community service on 127.0.0.1 for the online tests, answering the
// requests of the community client the way the service does: the item list
// (GET servlet/queryPIP, per type, aspect and category), the category list
// (POST servlet/getCategory), a template's facts (GET
// servlet/GetEffectByGUIDForQNV, per key) and files below /files/. Every
// request is recorded (peer.Requests()).
//
// Constructing it points the host at the peer and at fresh folders: the
// settings (scheme http, the peer as service host, an identifier), the
// signed-in token, the application-data folder, a program folder with an
// English language installed, and a network that is up. All of it is undone
// when it goes.

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "host_sdk/core/files.h"
#include "test_support/files/temp_folder.h"
#include "host_sdk/net/community_addresses.h"
#include "host_sdk/net/community_login.h"
#include "host_sdk/net/network_state.h"
#include "test_support/net/loopback_peer.h"
#include "host_sdk/storage/settings.h"

namespace community_test {

using host_sdk::test::LoopbackPeer;
using host_sdk::test::PeerReply;
using host_sdk::test::ReceivedRequest;
using qv::test::TempFolder;

inline constexpr char kToken[] = "tok-7Qz19";
inline constexpr char kInstallationId[] = "5b1e0c2a-77d4-4c1f-9a0e-2f4e8d6c3b10";

// One "pip" element of a list reply, with its thumbnail and preview
// addresses on the peer.
struct PeerItem {
  std::string id;
  std::string title;
  int previews = 0;
  std::string more = "";  // further children, as XML
};

class CommunityPeer {
 public:
  CommunityPeer() {
    host_sdk::UseSettingsFolder(settings_.path());
    SetApplicationDataPath(Wide(appData_.path()));
    InstallLanguage(true);
    Setting(L"Scheme", L"http");
    Setting(L"ServerHost", CString(Utf8ToWide(peer.HostPort())));
    Setting(L"UUID", CString(Utf8ToWide(kInstallationId)));
    PVLoginData::SetToken(CString(Utf8ToWide(kToken)));
    PVLoginData::SetLoggedIn(TRUE);
    SetNetwork(true);

    peer.Route("GET", "/servlet/queryPIP", [this](const ReceivedRequest& r) {
      return Lookup(lists_, ListKey(r.Param("PIPtype"), r.Param("aspectRatio"), r.Param("cateId")),
                    PeerReply{200, "<PIPs/>", "text/xml"});
    });
    peer.Route("POST", "/servlet/getCategory", [this](const ReceivedRequest&) {
      std::lock_guard lock(mutex_);
      return categories_;
    });
    peer.Route("GET", "/servlet/GetEffectByGUIDForQNV", [this](const ReceivedRequest& r) {
      return Lookup(templates_, r.Param("guid"), PeerReply{200, "<result/>", "text/xml"});
    });
    peer.Route("GET", "/files/*", [this](const ReceivedRequest& r) {
      return Lookup(files_, r.path, PeerReply{404, "no such file"});
    });
  }

  ~CommunityPeer() {
    host_sdk::SetNetworkProbe({});
    SetApplicationDataPath(CString());
    SetModulePath(CString());
    host_sdk::SetSettingsStore(nullptr);
  }

  CommunityPeer(const CommunityPeer&) = delete;
  CommunityPeer& operator=(const CommunityPeer&) = delete;

  // aspect as the client sends it ("16:9", "4:3", or "" for none).
  void SetList(const std::string& type, const std::string& aspect, int category, PeerReply reply) {
    std::lock_guard lock(mutex_);
    lists_[ListKey(type, aspect, std::to_string(category))] = std::move(reply);
  }
  void SetCategories(PeerReply reply) {
    std::lock_guard lock(mutex_);
    categories_ = std::move(reply);
  }
  void SetTemplate(const std::string& key, PeerReply reply) {
    std::lock_guard lock(mutex_);
    templates_[key] = std::move(reply);
  }
  // path below the peer's root, starting with "/files/".
  void SetFile(const std::string& path, PeerReply reply) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(reply);
  }
  void SetFile(const std::string& path, std::string bytes) {
    SetFile(path, PeerReply{200, std::move(bytes), "image/png"});
  }

  // The thumbnail and previews of an item are served at these paths; the
  // content names the file so a test sees which one landed where.
  static std::string ThumbPath(const std::string& id) { return "/files/" + id + "/thumb.png"; }
  static std::string PreviewPath(const std::string& id, int n) {
    return "/files/" + id + "/preview" + std::to_string(n) + ".png";
  }
  static std::string Content(const std::string& path) { return "png:" + path; }
  void ServeItemFiles(const PeerItem& item) {
    SetFile(ThumbPath(item.id), Content(ThumbPath(item.id)));
    for (int n = 1; n <= item.previews; ++n)
      SetFile(PreviewPath(item.id, n), Content(PreviewPath(item.id, n)));
  }
  std::string ItemXml(const PeerItem& item) const {
    std::string xml = "<pip id=\"" + item.id + "\"><title>" + item.title + "</title><thumbnail>" +
                      peer.Url(ThumbPath(item.id)) + "</thumbnail>";
    if (item.previews > 0) {
      xml += "<previewimages>";
      for (int n = 1; n <= item.previews; ++n)
        xml += "<image>" + peer.Url(PreviewPath(item.id, n)) + "</image>";
      xml += "</previewimages>";
    }
    return xml + item.more + "</pip>";
  }

  // Paths of the requests received so far, in order.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const ReceivedRequest& r : peer.Requests()) paths.push_back(r.path);
    return paths;
  }
  std::size_t CountRequests(const std::string& path) const {
    std::size_t n = 0;
    for (const ReceivedRequest& r : peer.Requests()) n += r.path == path ? 1 : 0;
    return n;
  }

  void SetNetwork(bool up) {
    host_sdk::SetNetworkProbe([up] { return up; });
  }
  // With the language installed the client names it ("ENU"); without, it
  // sends no language at all.
  void InstallLanguage(bool installed) {
    const std::filesystem::path program = program_.path() / (installed ? "with" : "without");
    if (installed) TempFolder::Write(program / "system/mui/ENU/resources.xml", "<resources/>");
    std::filesystem::create_directories(program);
    SetModulePath(Wide(program));
  }
  static void Setting(const wchar_t* name, const CString& value) {
    StringReg(HKEY_LOCAL_MACHINE, QNV_PLAVENTA_PATH(), name) = value;
  }

  const std::filesystem::path& AppData() const { return appData_.path(); }
  // The community download folder of a type and aspect tag.
  std::filesystem::path TagFolder(const std::string& type, const std::string& aspect) const {
    return appData_.path() / "Plaventa/Download" / type / aspect;
  }

  static CString Wide(const std::filesystem::path& folder) {
    return CString(Utf8ToWide(folder.string() + "/"));
  }

 private:
  static std::string ListKey(const std::string& type, const std::string& aspect,
                             const std::string& category) {
    return type + "|" + aspect + "|" + category;
  }
  PeerReply Lookup(const std::map<std::string, PeerReply>& table, const std::string& key,
                   PeerReply fallback) {
    std::lock_guard lock(mutex_);
    auto it = table.find(key);
    return it == table.end() ? fallback : it->second;
  }

  TempFolder settings_;
  TempFolder appData_;
  TempFolder program_;
  std::mutex mutex_;
  std::map<std::string, PeerReply> lists_;
  std::map<std::string, PeerReply> templates_;
  std::map<std::string, PeerReply> files_;
  PeerReply categories_{200, "<categories/>", "text/xml"};

 public:
  // Last, so it goes first: its handlers read the tables above.
  LoopbackPeer peer;
};

}  // namespace community_test
