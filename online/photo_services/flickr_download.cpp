// The download run of the photo dialog: the selected photos are collected
// from the pages, their address, title and owner resolved by request and
// reply, and a worker saves them one after the other.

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

std::filesystem::path PathOf(const CString& text) { return std::filesystem::path(WideToUtf8(text.View())); }

bool StartsWithNoCase(const CString& text, const wchar_t* prefix) {
  const int n = static_cast<int>(std::wcslen(prefix));
  return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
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

CString FlickrDlg::DownloadFolder() const {
  CString base = GetDefaultSetting() ? GetDefaultSetting()->GetDefaultFolder() : CString();
  if (!base.IsEmpty() && base[base.GetLength() - 1] != L'/' && base[base.GetLength() - 1] != L'\\') base += L"/";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  CString folder;
  folder.Format(L"%sTavrilon/Flickr Download/%4d%02d%02d/", base, utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
  return folder;
}

// ---------------------------------------------------------------------------
// GUI thread

void FlickrDlg::OnDownloadButton() {
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
  CollectSelectedPhotos();
  EndDialog(IDOK);
}

void FlickrDlg::CollectSelectedPhotos() {
  const std::pair<CFlickrHtmlCtrl*, int> pages[] = {{m_pViewUser, 1}, {m_pViewContacts, 2}, {m_pViewSearch, 3}};
  for (const auto& [view, source] : pages) {
    if (!view || !view->GetSafeHwnd()) continue;
    m_nCollectSource = source;
    CallPageScript(view, L"DownloadSelectedPhoto");
  }
  OnInsertPhotoURLFinish();
}

void FlickrDlg::SetProgress(const CString& title, int pos) {
  if (!m_pProgress) return;
  m_pProgress->SetTitleLabel(title);
  m_pProgress->SetPos(pos);
}

void FlickrDlg::WaitForReply(CFlickrHtmlCtrl* view, const CString& function, const CString& argument,
                             const std::atomic<int>& flag) {
  // A page that lacks the function (not loaded, or not ours) will never answer.
  if (!view || !view->CallScript(function, {argument})) return;
  while (!flag && !m_bCancel) {
    GetWndHelper()->PumpMessage(L"FlickrDlg::WaitForReply");
    if (flag || m_bCancel) break;
    if (!IsNetworkAlive()) {
      if (PromptNetworkRetry() == 1) {
        m_bCancel = true;
        break;
      }
      if (!view->CallScript(function, {argument})) break;
    }
  }
}

void FlickrDlg::OnInsertPhotoURLFinish() {
  std::size_t count = 0;
  {
    std::lock_guard lock(m_lockQueue);
    count = m_queue.size();
  }
  if (count == 0) return;
  m_pProgress = std::make_unique<CGProgressDlg>(GetLayoutManager(), L"skin_ProgressDlgEx_edit.xml", this,
                                                L"Progress");
  m_pProgress->SetRange(0, 100);
  m_pProgress->ShowWindow(SW_SHOW);

  int resolved = 0;
  for (_DownloadInfo& record : m_queue) {
    if (m_bCancel) break;
    m_current = record;
    SetProgress(LoadResString(IDS_FLICKR_DOWNLOADING), resolved * 10 / static_cast<int>(count));
    CFlickrHtmlCtrl* view = record.m_nSourceView == 1   ? m_pViewUser
                            : record.m_nSourceView == 2 ? m_pViewContacts
                            : record.m_nSourceView == 3 ? m_pViewSearch
                                                        : nullptr;
    if (!view) break;
    m_bGotURL = 0;
    m_bGotTitle = 0;
    m_bGotUser = 0;
    WaitForReply(view, L"GetPhotoUrl", record.m_strItemID, m_bGotURL);
    if (m_bGotURL && !m_bCancel) {
      WaitForReply(view, L"GetPhotoTitle", record.m_strItemID, m_bGotTitle);
      if (m_bGotTitle) {
        if (resolved == 0) m_pProgress->SetMessageText(m_current.m_strTitle);
        WaitForReply(view, L"GetPhotoUser", record.m_strItemID, m_bGotUser);
        if (m_bGotUser && !m_bCancel) {
          const int source = record.m_nSourceView;
          record = m_current;
          record.m_nSourceView = source;
        }
      }
    }
    ++resolved;
  }

  m_nTotal = static_cast<int>(count);
  // The pool draws owner names; fonts need the GUI application, made here on the GUI thread.
  host_sdk::EnsureGuiApplication();
  const CString folder = DownloadFolder();
  CreateDir(folder);
  std::vector<DownloadItem> items;
  std::vector<CString> labels;
  for (const _DownloadInfo& record : m_queue) {
    const bool plainName = record.m_strTitle.CompareNoCase(L"undefined") == 0 || record.m_strTitle.IsEmpty() ||
                           record.m_nSourceView == 1;
    items.push_back(PhotoItem(record.m_strURL, plainName ? nullptr : &record.m_strTitle, record.m_strUser, folder));
    labels.push_back(plainName ? record.m_strURL : record.m_strTitle);
  }
  int done = 0;
  DownloadQueue::Hooks hooks;
  hooks.starting = [&](std::size_t i) { m_pProgress->SetMessageText(labels[i]); };
  std::vector<DownloadOutcome> failed;
  hooks.finished = [&](std::size_t, const DownloadOutcome& outcome) {
    if (outcome.end == DownloadEnd::Saved)
      m_listDownloaded.push_back(outcome.path);
    else
      failed.push_back(outcome);
    ++done;
    m_pProgress->SetTitleLabel(LoadResString(IDS_FLICKR_DOWNLOADING));
    m_pProgress->SetPos(10 + done * 90 / std::max(m_nTotal, 1));
  };
  hooks.cancelRequested = [&] { return m_bCancel || m_pProgress->IsCanceled(); };
  const bool ran = !m_bCancel && m_download.Run(items, hooks);
  m_pProgress->ShowWindow(SW_HIDE);
  m_pProgress.reset();
  // Said once for the run; a run the user gave up needs no telling.
  if (ran && !failed.empty()) DumpMessageBox(DownloadRunSummary(failed, m_nTotal), MB_OK);
}

DownloadItem FlickrDlg::PhotoItem(const CString& address, const CString* title, const CString& owner,
                                  const CString& folder) {
  DownloadItem item;
  item.address = address;
  item.content = DownloadContent::Picture;
  item.folder = folder;
  item.owner = owner;
  const int hostStart = address.Find(L"://") + 3;
  CString path = address.Mid(hostStart);
  const int slash = path.Find(L'/');
  path = slash < 0 ? CString() : path.Mid(slash);
  const int query = path.FindOneOf(L"?#");
  if (query >= 0) path = path.Left(query);
  // Naming rules in order: the title, then the address's file name.
  if (title) {
    const CString name = SanitiseFileName(*title);
    if (!name.IsEmpty()) item.names.push_back(name + L".jpg");
  }
  const CString urlFileName = SanitiseFileName(UrlDecodePercent(path.Mid(path.ReverseFind(L'/') + 1)));
  if (!urlFileName.IsEmpty()) item.names.push_back(urlFileName);
  return item;
}
