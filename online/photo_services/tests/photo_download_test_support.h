#pragma once
// The download run of a photo dialog under test: photos selected on scripted
// pages, which answer the dialog's requests about them, fetched from a
// loopback peer into the dated folder.

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support/net/loopback_peer.h"
#include "online/photo_services/tests/photo_test_support.h"

namespace photo_test {

struct Photo {
  std::string id;
  std::string url;
  std::string title;  // as the page sends it (escaped)
  std::string owner;  // as the page sends it (escaped)
  const wchar_t* page = nullptr;  // where it was selected; null: the search page
};

inline CString Wide(const std::string& s) { return CString(Utf8ToWide(s)); }

// Fixture is the dialog's test (a DownloadDialogTest with ToSearchWithoutAccount).
template <class Fixture>
class PhotoDownloadTest : public Fixture {
 protected:
  PhotoDownloadTest(const wchar_t* searchPage, const char* folderName, UINT downloadId)
      : searchPage_(searchPage), folderName_(folderName), downloadId_(downloadId) {
    peer.Route("GET", "/missing/*", host_sdk::test::PeerReply(404, "not here"));
    // Each page answers the dialog's requests about the photos selected on it.
    this->pages.On(L"", L"DownloadSelectedPhoto", [this](host_sdk::ScriptedPage& p, const auto&) {
      for (const Photo& photo : photos) {
        if (p.FileName() == (photo.page ? photo.page : searchPage_)) p.Send(CString(L"add:") + Wide(photo.id));
      }
    });
    auto reply = [this](const wchar_t* command, std::string Photo::*field) {
      return [this, command, field](host_sdk::ScriptedPage& p, const std::vector<CString>& args) {
        for (const Photo& photo : photos) {
          if (Wide(photo.id) == args.at(0)) p.Send(CString(command) + Wide(photo.*field));
        }
      };
    };
    this->pages.On(L"", L"GetPhotoUrl", reply(L"GetPhotoURL:", &Photo::url));
    this->pages.On(L"", L"GetPhotoTitle", reply(L"GetTitle:", &Photo::title));
    this->pages.On(L"", L"GetPhotoUser", reply(L"GetPhotoUser:", &Photo::owner));
  }

  // Today's folder of the service's downloads.
  std::filesystem::path Folder() const {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[40];
    std::snprintf(day, sizeof day, "%04d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return this->temp.Path() / "Tavrilon" / folderName_ / day;
  }

  // Selects everything on the search page and presses Download.
  INT_PTR Download() {
    return this->Run([&](auto& dialog) {
      this->ToSearchWithoutAccount(dialog);
      this->pages.First(searchPage_)->Send(L"UpdateCurSelectCount:" + Wide(std::to_string(photos.size())));
      Click(dialog, downloadId_);
      this->ended = true;
    });
  }

  host_sdk::test::LoopbackPeer peer;
  std::vector<Photo> photos;

 private:
  const wchar_t* searchPage_;
  const char* folderName_;
  UINT downloadId_;
};

}  // namespace photo_test
