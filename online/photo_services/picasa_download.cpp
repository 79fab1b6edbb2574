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

DownloadItem PicasaDlg::MakePhotoItem(const CString& address, const CString* title, const CString& owner,
                                    const CString& folder) const {
  // Titles arrive decoded; only the name is ever decoded, never the folder.
  DownloadItem item = PictureItem(
      address, title ? SanitiseFileName(StripJpgExtension(title->Left(255))) : CString(), owner, folder);
  item.names.push_back(FallbackPhotoName());
  return item;
}
