// What the photo dialogs' download runs name and write: decoded and safe file
// names, a new file of its own for each photo, the owner's caption; and the
// photo dialog's naming rules.

#include <fcntl.h>
#include <unistd.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "host_sdk/core/files.h"
#include "host_sdk/core/resource_ids.h"
#include "host_sdk/core/resources.h"
#include "host_sdk/core/trace.h"
#include "host_sdk/gdi/gdi_qt.h"
#include "host_sdk/net/http_client.h"
#include "host_sdk/net/network_state.h"
#include "host_sdk/storage/settings.h"
#include "host_sdk/ui/menus_dialogs.h"
#include "online/photo_services/flickr_dlg.h"

namespace {

int Hex(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

std::size_t Utf8Length(std::wstring_view text) {
  std::size_t bytes = 0;
  for (wchar_t c : text) {
    const auto u = static_cast<std::uint32_t>(c);
    bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
  }
  return bytes;
}

}  // namespace

CString UrlDecodePercent(const CString& text) {
  // Escapes are bytes of UTF-8; everything else is kept as it is.
  std::wstring out;
  std::string bytes;
  auto flush = [&] {
    if (!bytes.empty()) out += Utf8ToWide(bytes);
    bytes.clear();
  };
  const std::wstring_view in = text.View();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == L'%' && i + 2 < in.size() + 0 && Hex(in[i + 1]) >= 0 && Hex(in[i + 2]) >= 0) {
      bytes += static_cast<char>(Hex(in[i + 1]) * 16 + Hex(in[i + 2]));
      i += 2;
    } else {
      flush();
      out += in[i];
    }
  }
  flush();
  return CString(out);
}

CString SanitiseFileName(const CString& name) {
  std::wstring out;
  for (wchar_t c : name.View()) {
    if (c < 0x20 || c == 0x7F || c == L'/' || c == L'\\' || c == L':' || c == L'*' || c == L'?' || c == L'"' ||
        c == L'<' || c == L'>' || c == L'|')
      out += L'_';
    else
      out += c;
  }
  CString result(out);
  result.Trim();
  result.TrimLeft(L'.');
  if (result.GetLength() > 120) result = result.Left(120);
  // File names are limited in bytes, not characters: a long title in a
  // non-Latin script is cut here, keeping its extension, so that "(99)", an
  // added ".jpg" and the download's temporary name still fit.
  std::wstring text(result.View());
  if (Utf8Length(text) <= kFileNameBytes) return result;
  std::wstring extension;
  const std::size_t dot = text.rfind(L'.');
  if (dot != std::wstring::npos && dot > 0 && text.size() - dot <= 10) {
    extension = text.substr(dot);
    text.erase(dot);
  }
  const std::size_t budget = kFileNameBytes - Utf8Length(extension);
  std::size_t bytes = 0;
  std::size_t keep = 0;
  while (keep < text.size() && bytes + Utf8Length(std::wstring_view(&text[keep], 1)) <= budget)
    bytes += Utf8Length(std::wstring_view(&text[keep++], 1));
  text.erase(keep);
  while (!text.empty() && (text.back() == L' ' || text.back() == L'.')) text.pop_back();
  return CString(text + extension);
}

int MakeUniqueDownloadPath(const CString& wanted, CString& path) {
  auto create = [](const CString& candidate) {
    // Exclusive and never through a link: an existing name, link or not, is taken.
    const int fd = ::open(WideToUtf8(candidate.View()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  };
  if (create(wanted)) {
    path = wanted;
    return 1;
  }
  const int slash = wanted.ReverseFind(L'/');
  const CString folder = wanted.Left(slash + 1);
  CString name = wanted.Mid(slash + 1);
  CString extension;
  const int dot = name.ReverseFind(L'.');
  if (dot > 0) {
    extension = name.Mid(dot);
    name = name.Left(dot);
  }
  for (int i = 0; i < 100; ++i) {
    CString candidate;
    candidate.Format(L"%s%s(%d)%s", folder, name, i, extension);
    if (create(candidate)) {
      path = candidate;
      return 1;
    }
  }
  return 0;
}

void StampOwnerCaption(const CString& path, const CString& owner) {
  const QString file = QString::fromStdWString(std::wstring(path.View()));
  const QByteArray format = QImageReader::imageFormat(file);
  QImage image;
  if (format.isEmpty() || !image.load(file, format.constData())) return;
  image = image.convertToFormat(QImage::Format_RGB32);
  {
    QPainter painter(&image);
    const QRect band(0, image.height() - 30, image.width(), 30);
    const QString text = painter.fontMetrics().elidedText(QString::fromStdWString(std::wstring(owner.View())),
                                                          Qt::ElideRight, band.width());
    painter.setPen(Qt::black);
    painter.drawText(band, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  }
  // Written beside the file and put in its place, so a failed write loses nothing.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return;
  if (!image.save(&out, format.constData())) {
    out.cancelWriting();
    return;
  }
  out.commit();
}

// The own photos are named by their address whatever their title.
bool FlickrDlg::NamedByTitle(const _DownloadInfo& record) const {
  return PhotoServiceDlg::NamedByTitle(record) && record.m_nSourceView != 1;
}

DownloadItem PictureItem(const CString& address, const CString& titleName, const CString& owner,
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
  // Naming rules in order; a name the file system refuses gives way to the next.
  if (!titleName.IsEmpty()) item.names.push_back(titleName + L".jpg");
  const CString urlFileName = SanitiseFileName(UrlDecodePercent(path.Mid(path.ReverseFind(L'/') + 1)));
  if (!urlFileName.IsEmpty()) item.names.push_back(urlFileName);
  return item;
}

DownloadItem FlickrDlg::MakePhotoItem(const CString& address, const CString* title, const CString& owner,
                                    const CString& folder) const {
  return PictureItem(address, title ? SanitiseFileName(*title) : CString(), owner, folder);
}
