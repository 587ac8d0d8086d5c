// The road of a programme-guide record on a desktop (Xvfb): the service on
// a private bus, Velmora Scheduler running, TeskIEPG run on a downloaded
// .tvpi file; the editor appears with the imported values, Enter saves,
// and the service holds the schedule the list then shows.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "interface/client/ScheduleProgramClient.h"
#include "platform/winmsg/RemoteWindow.h"
#include "tests/iepg/IepgTestSupport.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;

// Generous: a loaded machine runs two Qt programs and the service here.
constexpr auto kDeadline = 60s;

// Polls `done` every 100 ms until it holds or the deadline passes.
template <class Done>
bool WaitUntil(Done done, std::chrono::steady_clock::duration deadline = kDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// The X window id of the first window titled `title`, as xdotool finds it.
std::string FindXWindow(const std::string& title) {
  const RunResult found = RunProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
  if (found.exitCode != 0) return "";
  return found.out.substr(0, found.out.find('\n'));
}

class SchedulerImportE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    UseLocationsIn(folder_.path());
    // The scheduler's one-instance lock: this test's own, not the machine's.
    ::setenv("QUORVANE_LOCK_DIR", folder_.File("locks").c_str(), 1);
    SettingsStore settings;
    const std::string exchange = folder_.File("exchange") + "/";
    ASSERT_TRUE(settings.WriteString(Hive::LocalMachine, iepg::kIepgKey, iepg::kDataPathValue, exchange));
    ASSERT_TRUE(settings.WriteString(Hive::LocalMachine, iepg::kIepgKey, iepg::kKeyTextValue,
                                     iepg::testing::ScrambleKeyText(iepg::testing::kKeyText)));
    ASSERT_TRUE(settings.WriteDword(Hive::LocalMachine, iepg::kIepgKey, iepg::kKeyIdValue,
                                    static_cast<std::uint32_t>(iepg::testing::kKeyId)));
    ASSERT_TRUE(service_.Start().ok()) << service_.Output();
    auto holder = automation::ScheduleProgramClient::Connect();
    ASSERT_TRUE(holder.ok()) << holder.error().message;
    holder_ = std::move(*holder);
  }

  TempDir folder_;
  PrivateBus bus_;
  ServiceProcess service_;
  ServiceProcess scheduler_;
  std::unique_ptr<automation::ScheduleProgramClient> holder_;
};

TEST_F(SchedulerImportE2eTest, AnImportedRecordIsConfirmedInTheEditorAndStored) {
  const std::string dataDir = std::string(std::getenv("QUORVANE_BINARY_DIR")) + "/share/quorvane";
  // The scheduler writes its debug lines to stderr: kept in a file.
  const std::string log = folder_.File("scheduler.log");
  ASSERT_TRUE(scheduler_
                  .StartProgram({"/bin/sh", "-c", "echo started; exec \"$0\" 2>\"$1\"", QUORVANE_SCHEDULER, log},
                                std::nullopt, {"QUORVANE_DATA_DIR=" + dataDir}, "started")
                  .ok());
  ASSERT_TRUE(WaitUntil([] { return platform::FindWindow("TeskIr_Scheduler").has_value(); }))
      << "the scheduler's main window did not appear; its output:\n"
      << iepg::testing::ReadText(log);

  // A record request for channel 5, 2030-01-31 14:00 UTC, 45 minutes.
  const std::string download = folder_.File("Late Show.tvpi");
  iepg::testing::WriteText(download, iepg::testing::TitanFile("tv-program-info",
                                                              {{{"program-title", "Late Show"},
                                                                {"tv-mode", "analog"},
                                                                {"rf-channel", "5"},
                                                                {"start-date", "20300131"},
                                                                {"start-time", "14:00"},
                                                                {"duration", "00:45"}}}));
  iepg::testing::EncryptWithStandInDecoder(download, iepg::testing::kKeyText, iepg::testing::kKeyId);
  const RunResult handler = RunProgram({QUORVANE_TESKIEPG, download});
  ASSERT_EQ(handler.exitCode, 0) << handler.err;

  std::string editor;
  ASSERT_TRUE(WaitUntil([&] { return !(editor = FindXWindow("Add New Schedule")).empty(); }))
      << "the editor did not open";
  if (const char* shots = std::getenv("QUORVANE_SCREENSHOT_DIR")) {
    std::this_thread::sleep_for(500ms);  // the editor draws itself
    RunProgram({QUORVANE_SCREEN_GRAB, std::string(shots) + "/scheduler-import-editor.png"});
  }
  ASSERT_EQ(RunProgram({"/usr/bin/xdotool", "windowfocus", "--sync", editor}).exitCode, 0);
  ASSERT_EQ(RunProgram({"/usr/bin/xdotool", "key", "--clearmodifiers", "Return"}).exitCode, 0);

  ASSERT_TRUE(WaitUntil([&] {
    auto count = holder_->GetScheduleProgramNum();
    return count.ok() && count->nNum == 1;
  })) << "the service holds no schedule";
  auto stored = holder_->GetScheduleProgramEx2(0);
  ASSERT_TRUE(stored.ok() && stored->box);
  EXPECT_EQ(wire::GetText(stored->box->description), "Late Show");
  EXPECT_EQ(wire::GetText(stored->box->szMajorCh).find('5') != std::string::npos, true);
  EXPECT_EQ(stored->box->timelen, 45);
  // 14:00 UTC is 15:00 in Berlin in January.
  const wire::Date_Time& start = stored->box->dtime;
  EXPECT_EQ(start.hh, 15) << start.yy << "-" << start.mm << "-" << start.dd << " " << start.hh << ":" << start.min;
  EXPECT_EQ(start.min, 0);
  EXPECT_EQ(start.yy, 2030);
  EXPECT_EQ(start.dd, 31);
  // The list was read again after the add.
  EXPECT_TRUE(WaitUntil([&] {
    const std::string text = iepg::testing::ReadText(log);
    std::size_t count = 0;
    for (std::size_t at = text.find("ShowDatas"); at != std::string::npos; at = text.find("ShowDatas", at + 1)) {
      ++count;
    }
    return count >= 2;
  }));
  if (const char* shots = std::getenv("QUORVANE_SCREENSHOT_DIR")) {
    RunProgram({QUORVANE_SCREEN_GRAB, std::string(shots) + "/scheduler-after-import.png", "0", "0", "700", "520"});
  }
}

}  // namespace
}  // namespace quorvane::testing
