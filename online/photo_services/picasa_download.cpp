// The album dialog's naming rules for the photos its download run saves.

#include <atomic>
#include <ctime>

#include "online/photo_services/picasa_dlg.h"

namespace {

// A name of our own when neither the title nor the address gives one.
CString FallbackPhotoName() {
  static std::atomic<unsigned> counter{0};
  CString name;
  name.Format(L"photo_%lld_%u.jpg", static_cast<long long>(std::time(nullptr)), counter++);
  return name;
}

}  // namespace

CString PicasaDlg::StripJpgExtension(const CString& text) {
  if (text.GetLength() >= 4 && text.Right(4).CompareNoCase(L".jpg") == 0)
    return text.Left(text.GetLength() - 4);
  return text;
}

DownloadItem PicasaDlg::PhotoItem(const CString& address, const CString* title, const CString& owner,
                                  const CString& folder) {
  DownloadItem item;
  item.address = address;
  item.content = DownloadContent::Picture;
  item.folder = folder;
  item.owner = owner;
  CString path = address.Mid(address.Find(L"://") + 3);
  const int slash = path.Find(L'/');
  path = slash < 0 ? CString() : path.Mid(slash);
  const int query = path.FindOneOf(L"?#");
  if (query >= 0) path = path.Left(query);
  // Titles arrive decoded; only the name is ever decoded, never the folder.
  // Naming rules in order; a name the file system refuses gives way to the next.
  if (title) {
    const CString name = SanitiseFileName(StripJpgExtension(title->Left(255)));
    if (!name.IsEmpty()) item.names.push_back(name + L".jpg");
  }
  const CString urlName = SanitiseFileName(UrlDecodePercent(path.Mid(path.ReverseFind(L'/') + 1)));
  if (!urlName.IsEmpty()) item.names.push_back(urlName);
  item.names.push_back(FallbackPhotoName());
  return item;
}
