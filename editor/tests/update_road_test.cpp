/*
 * Drives the whole update process from the main form against a local HTTPS peer. That means the
 * check, the offer dialog, the download, the checksum verification and the launch of the
 * installer. SetUp routes the UpdateRoad settings to the test authority, a temporary folder and
 * recording hooks for launching and ending the program, so nothing real is started or stopped.
 * OfferAnswer answers the offer dialog automatically. RunRoad spins an event loop until the road
 * emits Finished, and the checks then read the recorded prompts, the peer's request counts and the
 * state of the progress bar.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <fstream>

#include "editor/update_form.h"
#include "editor/update_road.h"
#include "support/editor_fixture.h"
#include "support/https_peer.h"

namespace qv::test {
namespace {

// Answers the offer dialog as soon as it shows, and remembers what it said.
class OfferAnswer : public QObject {
 public:
  // An application-wide filter sees the Show event of every dialog, including ones created inside
  // the road. The destructor removes it, so each instance lives only as long as its test.
  explicit OfferAnswer(bool accept) : FAccept(accept) { qApp->installEventFilter(this); }
  ~OfferAnswer() override { qApp->removeEventFilter(this); }

  int shown = 0;
  QString label;
  QString announcement;
  QString caption;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* form = qobject_cast<TUpdateForm*>(watched);
    if (form && event->type() == QEvent::Show) {
      ++shown;
      label = form->lblVersionv->text();
      announcement = form->memAnnouncement->toPlainText();
      caption = form->windowTitle();
      QPushButton* button = FAccept ? form->btnUpdate : form->btnLater;
      // The click is queued, so it runs from the event loop after the Show event has been handled,
      // not in the middle of it.
      QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    }
    // Returning false lets the Show event go on to the dialog.
    return false;
  }

 private:
  bool FAccept;
};

// Builds a complete update document with six members. User, password and a two-line announcement
// are fixed, so tests can check what reaches the login and the dialog.
std::string Document(const std::string& version, const std::string& url, const std::string& checksum) {
  return R"({"version":")" + version + R"(","download_url":")" + url + R"(","checksum":")" + checksum +
         R"(","user":"agent","password":"5f933566e6a228758725650790720349","announcement":"Faster\nSafer"})";
}

class UpdateRoadTest : public EditorTest {
 protected:
  void SetUp() override {
    Start();
    temp = folder.root() / "tmp";
    std::filesystem::create_directories(temp);
    UpdateSettings& s = main().Updates().settings;
    s.caFile = TestCertificates::Get().caFile.string();
    s.checkTimeout = std::chrono::milliseconds(5000);
    s.downloadTimeout = std::chrono::milliseconds(5000);
    s.tempRoot = temp;
    // The launch hook reads the installer's bytes at launch time and records the program and its
    // arguments. It returns true as if the start succeeded.
    s.launch = [this](const std::filesystem::path& program, const std::vector<std::string>& args) {
      launched.push_back(program);
      launchArgs = args;
      std::ifstream in(program, std::ios::binary);
      launchedBytes.assign(std::istreambuf_iterator<char>(in), {});
      return true;
    };
    s.endProgram = [this] { ++ended; };
    installer.assign(200000, '\0');
    // The byte pattern `i * 7 % 251` makes a 200000-byte installer that is not uniform, so a
    // truncated or shuffled download changes the digest.
    for (std::size_t i = 0; i < installer.size(); ++i) installer[i] = static_cast<char>(i * 7 % 251);
    installerDigest = Digest(installer);
    peer.Serve("/setup.exe", PeerResponse::Ok(installer));
    main().VersionURL = peer.Url("/version.json");
  }

  // The digest is computed with the form's own SHA-256 routine, through a file, so the document
  // announces exactly what verification will compute.
  std::string Digest(const std::string& bytes) {
    const auto f = folder.root() / "digest.bin";
    std::ofstream(f, std::ios::binary) << bytes;
    return TForm1::ComputeSHA256(f.string());
  }

  // Runs the road from `start` until it comes to rest.
  void RunRoad(const std::function<void()>& start) {
    QEventLoop loop;
    // The connection is made before start(), and the loop then runs until the road reports that it
    // has finished.
    QObject::connect(&main().Updates(), &UpdateRoad::Finished, &loop, &QEventLoop::quit);
    start();
    loop.exec();
  }

  bool TempIsEmpty() const { return std::filesystem::is_empty(temp); }

  HttpsPeer peer;
  std::filesystem::path temp;
  std::string installer;
  std::string installerDigest;
  std::vector<std::filesystem::path> launched;
  std::vector<std::string> launchArgs;
  std::string launchedBytes;
  int ended = 0;
};

TEST_F(UpdateRoadTest, AcceptedOfferDownloadsVerifiesAndStartsTheInstaller) {
  // "3.0.30" is newer than the current "3.0.3", so the offer is shown and then accepted.
  peer.Serve("/version.json", PeerResponse::Ok(Document("3.0.30", peer.Url("/setup.exe"), installerDigest)));
  OfferAnswer answer(true);
  RunRoad([&] { main().CheckAndUpdate(); });

  EXPECT_TRUE(prompts.messages.empty()) << prompts.AllMessages().toStdString();
  EXPECT_EQ(answer.shown, 1);
  EXPECT_EQ(answer.label, QStringLiteral("发现新版本 3.0.30"));
  EXPECT_EQ(answer.announcement, QStringLiteral("Faster\nSafer"));
  EXPECT_EQ(answer.caption, QStringLiteral("有新的更新..."));
  // Accepting the offer hands the document's user and password to the main form.
  EXPECT_EQ(main().user, "agent");
  EXPECT_EQ(main().passwords, "5f933566e6a228758725650790720349");

  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0].filename(), "Quorvel_INSTALL.exe");
  // The installer lies in a subfolder of the temporary root, which is checked below to have mode
  // 0700.
  EXPECT_EQ(launched[0].parent_path().parent_path(), temp);
  EXPECT_EQ(launchedBytes, installer);
  // The installer receives the running program's path as its only argument.
  EXPECT_EQ(launchArgs, std::vector<std::string>{QCoreApplication::applicationFilePath().toStdString()});
  struct stat st {};
  ASSERT_EQ(::stat(launched[0].parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(main().ProgressBar1->maximum(), 100);
  EXPECT_EQ(main().ProgressBar1->value(), 100);
  EXPECT_FALSE(main().Updates().Busy());
}

// Each case must end without a launch, without ending the program, with an empty temporary folder
// and with a hidden progress bar. Checksum failures download once and then refuse. A redirect or
// plain http never reaches /setup.exe.
TEST_F(UpdateRoadTest, NothingRunsUnlessTheInstallerIsTheOneAnnounced) {
  struct Case {
    const char* name;
    std::string url;
    std::string checksum;
    std::vector<const char*> messages;
    int setupRequests;
  };
  peer.Serve("/moved.exe", PeerResponse::Status(302, "Found", "", {{"Location", "/setup.exe"}}));
  const std::string wrong(64, '0');
  const Case cases[] = {
      {"checksum mismatch", peer.Url("/setup.exe"), wrong, {"Update package verification failed！"}, 1},
      {"no checksum", peer.Url("/setup.exe"), "", {"Update package verification failed！"}, 1},
      {"redirect", peer.Url("/moved.exe"), installerDigest, {"下载更新失败: HTTP 302", "下载更新包失败！"}, 0},
      {"plain http",
       "http://127.0.0.1:1/setup.exe",
       installerDigest,
       {"下载更新失败: 只接受 https 地址", "下载更新包失败！"},
       0},
  };
  // The peer's counts add up across cases, so the expected total is accumulated alongside them.
  int setupRequests = 0;
  for (const Case& c : cases) {
    prompts.messages.clear();
    peer.Serve("/version.json", PeerResponse::Ok(Document("3.1", c.url, c.checksum)));
    OfferAnswer answer(true);
    RunRoad([&] { main().CheckAndUpdate(); });
    ASSERT_EQ(prompts.messages.size(), c.messages.size()) << c.name << ": " << prompts.AllMessages().toStdString();
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(prompts.messages[i].toStdString(), c.messages[i]) << c.name;
    }
    setupRequests += c.setupRequests;
    EXPECT_EQ(peer.Requests("/setup.exe"), setupRequests) << c.name;
    EXPECT_TRUE(launched.empty()) << c.name;
    EXPECT_EQ(ended, 0) << c.name;
    EXPECT_TRUE(TempIsEmpty()) << c.name;
    EXPECT_TRUE(main().ProgressBar1->isHidden()) << c.name;
  }
}

TEST_F(UpdateRoadTest, ADownloadThatStopsHalfwayLeavesNothingBehind) {
  // The peer sends half the installer and then stalls. The 300 ms timeout turns that stall into a
  // read timeout.
  peer.Serve("/stuck.exe", PeerResponse::Cut(installer, installer.size() / 2));
  main().Updates().settings.downloadTimeout = std::chrono::milliseconds(300);
  peer.Serve("/version.json", PeerResponse::Ok(Document("3.1", peer.Url("/stuck.exe"), installerDigest)));
  OfferAnswer answer(true);
  RunRoad([&] { main().CheckAndUpdate(); });
  ASSERT_EQ(prompts.messages.size(), 2u) << prompts.AllMessages().toStdString();
  EXPECT_EQ(prompts.messages[0], QStringLiteral("下载更新失败: 读取超时"));
  EXPECT_EQ(prompts.messages[1], QStringLiteral("下载更新包失败！"));
  // Half the installer had arrived; none of it stays.
  EXPECT_GE(main().ProgressBar1->value(), 40);
  EXPECT_LT(main().ProgressBar1->value(), 100);
  EXPECT_TRUE(main().ProgressBar1->isHidden());
  EXPECT_TRUE(TempIsEmpty());
  EXPECT_TRUE(launched.empty());
}

// Neither the same version, one that is older as text, a partial or malformed document, nor a
// server error shows the offer or any message.
TEST_F(UpdateRoadTest, ChecksThatOfferNothingStayQuiet) {
  struct Case {
    const char* name;
    PeerResponse response;
    // A document that stops at a missing announcement still passes its user on. The later failures
    // leave that value untouched, so "bea" remains.
    const char* user;  // what the login then knows
  };
  const Case cases[] = {
      {"same version", PeerResponse::Ok(Document("3.0.3", "https://x/i.exe", "c")), "agent"},
      {"older by text order", PeerResponse::Ok(Document("3.0.10", "https://x/i.exe", "c")), "agent"},
      {"no announcement",
       PeerResponse::Ok(R"({"version":"9","download_url":"d","checksum":"c","user":"bea","password":"p"})"), "bea"},
      {"array", PeerResponse::Ok(R"([{"version":"9"}])"), "bea"},
      {"not JSON", PeerResponse::Ok("<html></html>"), "bea"},
      {"server error", PeerResponse::Status(500, "Internal Server Error"), "bea"},
  };
  OfferAnswer answer(true);
  for (const Case& c : cases) {
    peer.Serve("/version.json", c.response);
    RunRoad([&] { main().CheckAndUpdate(); });
    EXPECT_TRUE(prompts.messages.empty()) << c.name << ": " << prompts.AllMessages().toStdString();
    EXPECT_EQ(main().user, c.user) << c.name;
  }
  EXPECT_EQ(answer.shown, 0);
  EXPECT_EQ(peer.Requests("/setup.exe"), 0);
}

// A declined offer is reported once. When the timer fires, the timer is stopped and the full check
// runs again, offering a second time.
TEST_F(UpdateRoadTest, ADeclinedOfferComesBackWithTheTimer) {
  peer.Serve("/version.json", PeerResponse::Ok(Document("3.1", peer.Url("/setup.exe"), installerDigest)));
  OfferAnswer answer(false);
  RunRoad([&] { main().CheckAndUpdate(); });
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("更新已被用户取消。"));

  main().Timer2->start();
  RunRoad([&] { main().Timer2Timer(); });
  EXPECT_FALSE(main().Timer2->isActive());
  EXPECT_EQ(answer.shown, 2);
  EXPECT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(peer.Requests("/version.json"), 2);
  EXPECT_EQ(peer.Requests("/setup.exe"), 0);
  EXPECT_TRUE(launched.empty());
}

// A second request while the first check is busy must not start another check. The silent peer
// times out after 200 ms and ends quietly.
TEST_F(UpdateRoadTest, ASecondCheckWaitsForTheFirstToEnd) {
  peer.Serve("/version.json", PeerResponse::Silent());
  main().Updates().settings.checkTimeout = std::chrono::milliseconds(200);
  RunRoad([&] {
    main().CheckAndUpdate();
    EXPECT_TRUE(main().Updates().Busy());
    main().CheckAndUpdate();
  });
  EXPECT_EQ(peer.Requests("/version.json"), 1);
  EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(UpdateRoadTest, ClosingDuringACheckCancelsIt) {
  peer.Serve("/version.json", PeerResponse::Silent());
  // Long enough that a close which waits for the check is told from one that
  // cancels it, short enough that such a fault fails instead of hanging.
  main().Updates().settings.checkTimeout = std::chrono::seconds(60);
  main().CheckAndUpdate();
  peer.WaitForRequests("/version.json", 1);
  const auto closing = std::chrono::steady_clock::now();
  // Destroying the forms has to cancel the pending check quickly and drop its connection. It must
  // not wait out the 60-second timeout.
  FForms.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(20));
  EXPECT_TRUE(peer.WaitForHangups("/version.json", 1, std::chrono::seconds(20)))
      << "the check's connection is dropped when the window closes";
}

TEST_F(UpdateRoadTest, VerifyChecksumComparesTheFileDigest) {
  const auto file = folder.root() / "setup.exe";
  std::ofstream(file, std::ios::binary) << installer;
  EXPECT_TRUE(main().VerifyChecksum(file.string(), installerDigest));
  EXPECT_TRUE(prompts.messages.empty());
  // A wrong digest and a missing file each fail and show one message, which makes two messages in
  // total.
  EXPECT_FALSE(main().VerifyChecksum(file.string(), std::string(64, 'f')));
  EXPECT_FALSE(main().VerifyChecksum((folder.root() / "none").string(), ""));
  ASSERT_EQ(prompts.messages.size(), 2u);
  EXPECT_EQ(prompts.messages[0], QStringLiteral("Update package verification failed！"));
  // "3.0.3" is the baseline against which the other tests compare offered versions.
  EXPECT_EQ(TForm1::GetCurrentVersion(), "3.0.3");
}

}  // namespace
}  // namespace qv::test
