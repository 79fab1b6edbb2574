/*
 * Tests ShadowMgr, which queues media files, runs one producer conversion at a time on its own
 * worker thread and reports each file's shadow state to the observers registered for it.
 * FakeProducer is scripted to finish, fail, wait for Release or wait for cancellation, and records
 * each call with its thread, source and program index. Reports are posted to the MessageLoop of
 * the thread that registered them and delivered only when the test pumps that loop, which lets
 * tests act between posting and delivery; with no loop they are delivered on the worker.
 * AppDataFolder turns the media cache into a temporary folder so tests can count what is left in
 * it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "host_sdk/core/clock.h"
#include "host_sdk/core/message_loop.h"
#include "host_sdk/media/conversion_policy.h"
#include "host_sdk/media/media_name.h"
#include "host_sdk/media/shadow_mgr.h"
#include "host_sdk/media/tests/support/app_data_folder.h"
#include "host_sdk/media/tests/support/shadow_fakes.h"

namespace {

using host_sdk::MessageLoop;
using host_sdk_media_test::AppDataFolder;
using host_sdk_media_test::FakeProducer;
using host_sdk_media_test::FilesUnder;
using host_sdk_media_test::RecordingObserver;
using Mode = FakeProducer::Mode;

// The GUI thread: this test's thread with its loop. The manager is declared
// after the loop, so it is gone (worker joined) before the loop is.
class ShadowMgrTest : public testing::Test {
 protected:
  // Returns once a report has been posted to the loop, without handling it.
  void WaitForPost() {
    // The wake count is read before the posted count is checked, so a post landing between the
    // check and the wait has already moved the count the wait is given.
    for (;;) {
      const auto seen = loop_.WakeCount();
      if (loop_.PostedCount() > 0) return;
      loop_.WaitForWake(seen, false);
    }
  }
  void RunUntilHeard(RecordingObserver& observer, std::size_t n) {
    // Handles posted reports, and only them, until the observer has heard at least n; delivery
    // happens on this thread.
    loop_.RunUntil([&] { return observer.Count() >= n; });
  }

  // The loop's timing runs on this clock rather than on wall time.
  host_sdk::VirtualClock clock_;
  MessageLoop loop_{clock_};
  AppDataFolder folder_;
  // Shared with the manager, so the test can keep inspecting calls after the manager is gone.
  std::shared_ptr<FakeProducer> producer_ = std::make_shared<FakeProducer>();
  std::unique_ptr<ShadowMgr> mgr_ = std::make_unique<ShadowMgr>(producer_);
};

TEST_F(ShadowMgrTest, AShadowIsMadeOnTheWorkerAndReportedThroughTheGuiLoop) {
  const CString video = folder_.File("wedding.mts");
  RecordingObserver observer;
  // The first conversion blocks until Release, which keeps the entry counted while the test checks
  // it.
  producer_->Script({Mode::UntilReleased});

  ASSERT_TRUE(mgr_->AddEntry(video, 0, &observer));
  producer_->WaitForStarted(1);
  EXPECT_EQ(mgr_->GetEntryCount(), 1);
  producer_->Release();
  WaitForPost();
  // Posting and delivering are separate steps: the report waits in the loop until it is pumped.
  EXPECT_EQ(observer.Count(), 0u);  // finished, but the loop has not run yet

  RunUntilHeard(observer, 1);
  const auto heard = observer.All();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].name, video);
  EXPECT_EQ(heard[0].state, SHADOW_STATE_READY);
  EXPECT_EQ(heard[0].thread, std::this_thread::get_id());

  const auto calls = producer_->Calls();
  ASSERT_EQ(calls.size(), 1u);
  // The producer runs off the test thread while the observer, above, is called on it.
  EXPECT_NE(calls[0].thread, std::this_thread::get_id());
  EXPECT_EQ(calls[0].source, video);
  // A plain file is produced with index -1; a stream program carries its own index (see the next
  // test).
  EXPECT_EQ(calls[0].index, -1);
  EXPECT_TRUE(ConversionPolicy::IsShadowFileReady(video));
  // Exactly one file: the finished shadow, with no temporary left beside it.
  EXPECT_EQ(FilesUnder(folder_.Cache()).size(), 1u);  // nothing half-written beside it
  // Finished files leave the queue.
  EXPECT_EQ(mgr_->GetEntryCount(), 0);
}

TEST_F(ShadowMgrTest, AProgramOfAStreamIsProducedForThatProgram) {
  const CString name = EncryptMediaName(folder_.File("broadcast.m2ts"), 3);
  RecordingObserver observer;
  ASSERT_TRUE(mgr_->AddEntry(name, 0, &observer));
  RunUntilHeard(observer, 1);
  EXPECT_EQ(producer_->Calls().at(0).index, 3);
  EXPECT_EQ(observer.All()[0].name, name);
  EXPECT_TRUE(ConversionPolicy::IsShadowFileReady(name));
  // Shadows are kept per program: program 3's shadow says nothing about program 0 of the same
  // file.
  EXPECT_FALSE(ConversionPolicy::IsShadowFileReady(EncryptMediaName(DecryptMediaName(name), 0)));
}

TEST_F(ShadowMgrTest, AFailedConversionIsReportedAndLeavesNoFile) {
  const CString video = folder_.File("broken.mts");
  RecordingObserver observer;
  producer_->Script({Mode::Fail});
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &observer));
  RunUntilHeard(observer, 1);
  EXPECT_EQ(observer.All()[0].state, SHADOW_STATE_FAILED);
  EXPECT_FALSE(ConversionPolicy::IsShadowFileReady(video));
  // A failed conversion leaves nothing in the cache.
  EXPECT_TRUE(FilesUnder(folder_.Cache()).empty());
}

TEST_F(ShadowMgrTest, OneConversionPerFileHoweverOftenItIsRegistered) {
  const CString video = folder_.File("party.mts");
  RecordingObserver first, second;
  producer_->Script({Mode::UntilReleased});
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &first));
  producer_->WaitForStarted(1);
  // The same file is added again while its conversion runs, once with a new observer and once with
  // one already waiting.
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &second));
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &first));
  producer_->Release();
  RunUntilHeard(second, 1);
  RunUntilHeard(first, 1);
  // Drains any further reports, so an extra delivery would show in the counts below.
  loop_.PumpPending();
  // One producer call for three registrations, and each observer hears once even though the first
  // one was added twice.
  EXPECT_EQ(producer_->Calls().size(), 1u);
  EXPECT_EQ(first.Count(), 1u);
  EXPECT_EQ(second.Count(), 1u);
}

TEST_F(ShadowMgrTest, AFileWhoseShadowIsReadyIsReportedWithoutConverting) {
  const CString video = folder_.File("done.mts");
  // A shadow already in the place the policy looks for makes the file ready before anything runs.
  qv::test::TempFolder::Write(ToPath(ConversionPolicy::GetShadowFilePath(video)), "shadow");
  RecordingObserver observer;
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &observer));
  EXPECT_EQ(observer.Count(), 0u);  // through the loop, not inside AddEntry
  RunUntilHeard(observer, 1);
  EXPECT_EQ(observer.All()[0].state, SHADOW_STATE_READY);
  // A ready shadow is reported without calling the producer.
  EXPECT_TRUE(producer_->Calls().empty());
}

TEST_F(ShadowMgrTest, ADetachedObserverHearsNothingEvenWhenTheNewsIsOnItsWay) {
  const CString video = folder_.File("trip.mts");
  RecordingObserver leaving, staying;
  producer_->Script({Mode::UntilReleased});
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &staying));
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &leaving));
  producer_->Release();
  // The report is already queued when the observer is detached, so detaching must also stop
  // deliveries in flight.
  WaitForPost();
  mgr_->DetachObserver(&leaving);
  RunUntilHeard(staying, 1);
  loop_.PumpPending();
  EXPECT_EQ(leaving.Count(), 0u);
}

TEST_F(ShadowMgrTest, AnObserverMayDetachAnotherFromItsCallback) {
  const CString video = folder_.File("trip.mts");
  RecordingObserver first, second;
  // The first observer's callback detaches the second while the same conversion's reports are
  // being delivered.
  first.onHeard = [&] { mgr_->DetachObserver(&second); };
  // Held until both wait for the same conversion.
  producer_->Script({Mode::UntilReleased});
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &first));
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &second));
  producer_->Release();
  RunUntilHeard(first, 1);
  loop_.PumpPending();
  EXPECT_EQ(second.Count(), 0u);
}

TEST_F(ShadowMgrTest, SkippingStopsTheConversionUnderWayBeforeItReturns) {
  const CString video = folder_.File("long.mts");
  RecordingObserver observer;
  producer_->Script({Mode::UntilCancelled});
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &observer));
  producer_->WaitForStarted(1);

  EXPECT_TRUE(mgr_->SkipConversion(video));
  // The running conversion has already returned when SkipConversion comes back: skipping cancels
  // it and waits for it.
  EXPECT_EQ(producer_->Returned(), 1u);
  EXPECT_EQ(mgr_->GetEntryCount(), 0);
  loop_.PumpPending();
  EXPECT_EQ(observer.Count(), 0u);
  EXPECT_FALSE(ConversionPolicy::IsShadowFileReady(video));
  EXPECT_TRUE(FilesUnder(folder_.Cache()).empty());
  // Nothing is left to skip, so the second call reports false.
  EXPECT_FALSE(mgr_->SkipConversion(video));
}

TEST_F(ShadowMgrTest, SkippingAQueuedFileDropsIt) {
  const CString first = folder_.File("first.mts");
  const CString second = folder_.File("second.mts");
  const CString third = folder_.File("third.mts");
  RecordingObserver observer;
  producer_->Script({Mode::UntilReleased});
  ASSERT_TRUE(mgr_->AddEntry(first, 0, &observer));
  producer_->WaitForStarted(1);
  ASSERT_TRUE(mgr_->AddEntry(second, 0, &observer));
  ASSERT_TRUE(mgr_->AddEntry(third, 0, &observer));
  // The second file is still queued behind the held first one, so skipping drops it before it
  // starts.
  EXPECT_TRUE(mgr_->SkipConversion(second));
  producer_->Release();
  RunUntilHeard(observer, 2);
  const auto calls = producer_->Calls();
  ASSERT_EQ(calls.size(), 2u);
  // Only two producer calls: the first file and then the third.
  EXPECT_EQ(calls[1].source, third);
  EXPECT_EQ(observer.All()[0].name, first);
  EXPECT_EQ(observer.All()[1].name, third);
}

TEST_F(ShadowMgrTest, SuppressedEditingStopsAndHoldsConversionsUntilLifted) {
  const CString first = folder_.File("first.mts");
  const CString second = folder_.File("second.mts");
  RecordingObserver observer;
  producer_->Script({Mode::UntilCancelled});
  ASSERT_TRUE(mgr_->AddEntry(first, 0, &observer));
  producer_->WaitForStarted(1);

  // Suppressing cancels the conversion under way; the wait below confirms it returned.
  mgr_->SuppressShadowEdit(TRUE);
  EXPECT_TRUE(mgr_->IsShadowEditSuppressed());
  producer_->WaitForReturned(1);
  ASSERT_TRUE(mgr_->AddEntry(second, 0, &observer));
  // Files can still be added while suppressed; they wait, together with the interrupted one,
  // without being reported.
  EXPECT_EQ(mgr_->GetEntryCount(), 2);
  loop_.PumpPending();
  EXPECT_EQ(observer.Count(), 0u);

  mgr_->SuppressShadowEdit(FALSE);
  EXPECT_FALSE(mgr_->IsShadowEditSuppressed());
  RunUntilHeard(observer, 2);
  // The interrupted file goes first again.
  const auto calls = producer_->Calls();
  // Three calls: the cancelled first run, the first file again, then the second.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].source, first);
  EXPECT_EQ(calls[2].source, second);
  EXPECT_EQ(observer.All()[0].state, SHADOW_STATE_READY);
  EXPECT_EQ(observer.All()[1].state, SHADOW_STATE_READY);
}

TEST_F(ShadowMgrTest, DestroyingTheManagerStopsItsWorkerFirst) {
  const CString video = folder_.File("long.mts");
  RecordingObserver observer;
  producer_->Script({Mode::UntilCancelled});
  ASSERT_TRUE(mgr_->AddEntry(video, 0, &observer));
  ASSERT_TRUE(mgr_->AddEntry(folder_.File("next.mts"), 0, &observer));
  producer_->WaitForStarted(1);
  // Destruction cancels the running conversion and joins the worker before returning, so the
  // counts below are final.
  mgr_.reset();
  EXPECT_EQ(producer_->Returned(), 1u);
  // The queued "next.mts" is never started.
  EXPECT_EQ(producer_->Calls().size(), 1u);
  loop_.PumpPending();
  EXPECT_EQ(observer.Count(), 0u);
  EXPECT_TRUE(FilesUnder(folder_.Cache()).empty());
}

TEST_F(ShadowMgrTest, TheInstalledManagerIsTheOneTheServicesUse) {
  // With no manager installed, Inst() gives an idle instance that refuses every entry.
  EXPECT_FALSE(ShadowMgr::Inst()->AddEntry(folder_.File("a.mts"), 0, nullptr));  // idle: no producer
  ShadowMgr::SetInst(mgr_.get());
  EXPECT_EQ(ShadowMgr::Inst(), mgr_.get());
  mgr_.reset();
  // After the installed manager is destroyed, Inst() falls back to an idle instance rather than
  // null.
  EXPECT_NE(ShadowMgr::Inst(), nullptr);
  EXPECT_FALSE(ShadowMgr::Inst()->AddEntry(folder_.File("a.mts"), 0, nullptr));
}

TEST_F(ShadowMgrTest, EmptyNamesAreRefused) {
  RecordingObserver observer;
  // An empty name is refused and nothing is queued.
  EXPECT_FALSE(mgr_->AddEntry(CString(), 0, &observer));
  EXPECT_EQ(mgr_->GetEntryCount(), 0);
}

TEST(ShadowMgrWithoutLoopTest, ObserversAreToldOnTheWorkerWhenNoLoopIsThere) {
  AppDataFolder folder;
  auto producer = std::make_shared<FakeProducer>();
  ShadowMgr mgr(producer);
  RecordingObserver observer;
  ASSERT_TRUE(mgr.AddEntry(folder.File("a.mts"), 0, &observer));
  // Blocks on the observer itself, since no loop exists to pump.
  observer.WaitFor(1);
  EXPECT_EQ(observer.All()[0].state, SHADOW_STATE_READY);
  // With no loop the report arrives on the same thread that called the producer.
  EXPECT_EQ(observer.All()[0].thread, producer->Calls().at(0).thread);
}

// The GUI loop ends while a conversion runs: the news finds no window and is
// dropped; nothing touches the loop that is gone.
TEST(ShadowMgrWithoutLoopTest, ALoopThatEndedFirstIsLeftAlone) {
  AppDataFolder folder;
  auto producer = std::make_shared<FakeProducer>();
  auto mgr = std::make_unique<ShadowMgr>(producer);
  RecordingObserver observer;
  producer->Script({Mode::UntilReleased});
  {
    host_sdk::VirtualClock clock;
    MessageLoop loop(clock);
    ASSERT_TRUE(mgr->AddEntry(folder.File("a.mts"), 0, &observer));
    producer->WaitForStarted(1);
  }
  producer->Release();
  producer->WaitForReturned(1);
  // Joins the worker; whatever it reported found no window.
  mgr.reset();  // joins the worker; whatever it reported found no window
  EXPECT_EQ(observer.Count(), 0u);
}

}  // namespace
