// The demo host at rest: once the start's work is done (the catalogues, the
// start media and their thumbnails), nothing is queued on the host's loop and
// no timer of it runs, so the GUI thread sleeps until the user or a job does
// something. A timer that ticks while nothing happens (a poll) keeps the
// loop from ever reaching that state.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>

#include "host/library_host_samples.h"
#include "test_support/display/demo_host_fixture.h"
#include "test_support/display/qt_waits.h"

namespace {

class HostIdleTest : public test_display::DemoHostFixture {
 protected:
  // Nothing queued for the host's loop and no timer of it running.
  bool AtRest() { return loop.PostedCount() == 0 && !loop.NextDeadline().has_value(); }
};

TEST_F(HostIdleTest, NoTimerRunsOnceTheStartsWorkIsDone) {
  const std::filesystem::path samples = library_host::EnsureSampleMedia(appData.path());
  ASSERT_FALSE(samples.empty());
  StartInWindow();
  main->HandStartMedia(appData.path(), samples, false);
  ASSERT_GT(Panel()->GetMediaClipCount(), 0);

  EXPECT_TRUE(test_display::WaitFor([&] { return AtRest(); }, 30000))
      << "the host's loop still has a timer running or work queued: something wakes it while nothing happens";
  // Everything Qt has waiting now runs, and nothing starts again.
  QCoreApplication::processEvents();
  driver.Pump();
  EXPECT_TRUE(AtRest());
}

}  // namespace
