/*
 * Runs the iEPG handler application end to end: the command-line helpers, switch handling in
 * InitInstance, record-number reservation, the exchange-folder checks, and handing a record
 * request to a scheduler window. Every run builds a fresh CTeskIEPGApp from the simulated
 * machine's settings, the simulated clock, and recording message and launcher doubles, then copies
 * out the record number and hand-off result the app exposes. AppOptions supplies the executable
 * path, the starting point for numbering and the desktop data folder, so a test can replace just
 * one of them. SchedulerStartTest runs the handler on a ClockThread and advances the clock one
 * poll at a time to control when the scheduler window appears.
 */
#include "iepg/TeskIEPGApp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "iepg/CommandLine.h"
#include "platform/clock/ClockThread.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/debug/DebugOutput.h"
#include "tests/iepg/IepgTestSupport.h"
#include "tests/iepg/SchedulerWindow.h"
#include "tests/support/PrivateBus.h"

namespace quorvane::iepg {
namespace {

using testing::IepgMachine;
using testing::TitanFile;

// A minimal analog programme, used as the content of most downloads below.
const testing::ProgramFields kShow{{"program-title", "Show"},   {"tv-mode", "analog"},     {"rf-channel", "5"},
                                   {"start-date", "20260131"}, {"start-time", "14:00"}, {"duration", "00:30"}};

class TeskIEPGAppTest : public ::testing::Test {
 protected:
  // Every test talks over the private bus, so a bus that failed to come up stops the test here and
  // reports its error.
  void SetUp() override { ASSERT_TRUE(bus_.ok()) << bus_.error(); }

  // The tests show numbering starting just after randomStart: Options(100) gives 101 when that
  // number is free, and Options(7) gives 8.
  AppOptions Options(std::uint32_t randomStart = 100) {
    AppOptions options;
    options.executablePath = [] { return platform::Result<std::string>(testing::kHandlerPath); };
    options.randomStart = [randomStart] { return randomStart; };
    options.desktopDataFolder = machine_.dir().File("share");
    return options;
  }

  // Each call builds a new app, so one run reaches the next only through the machine's settings
  // and files and the recording doubles. recordNumber_ and handOff_ are overwritten on every run,
  // including with empty values.
  int Run(const std::string& commandLine, AppOptions options) {
    CTeskIEPGApp app(machine_.settings(), clock_, messages_, launcher_, std::move(options));
    const int status = app.InitInstance(commandLine);
    recordNumber_ = app.recordNumber();
    handOff_ = app.handOff();
    return status;
  }
  int Run(const std::string& commandLine) { return Run(commandLine, Options()); }

  ::quorvane::testing::PrivateBus bus_;
  IepgMachine machine_;
  platform::SimulatedClock clock_;
  testing::RecordingMessages messages_;
  testing::RecordingLauncher launcher_;
  // Empty when the run reserved no number or released it again.
  std::optional<std::int32_t> recordNumber_;
  // Empty when the run stopped before the hand-off.
  std::optional<HandOffResult> handOff_;
};

// The remainder joins argv[1] onward with single spaces, so a path the shell split at its spaces
// comes back whole. With argc 1 it is empty. Only the exact strings "/?" and "/R" are switches;
// case, spaces, an empty line or a suffix make the line a file to convert.
TEST(CommandLineTest, RemainderIsOneArgumentAndOnlyExactSwitchesAreSwitches) {
  const char* split[] = {"TeskIEPG", "/home/ann/My", "Shows/Late", "Show.tvpi"};
  EXPECT_EQ(CommandLineRemainder(4, split), "/home/ann/My Shows/Late Show.tvpi");
  const char* whole[] = {"TeskIEPG", "/home/ann/My Shows/Late Show.tvpi"};
  EXPECT_EQ(CommandLineRemainder(2, whole), "/home/ann/My Shows/Late Show.tvpi");
  const char* none[] = {"TeskIEPG"};
  EXPECT_EQ(CommandLineRemainder(1, none), "");

  EXPECT_EQ(ClassifyCommandLine("/?"), Command::kUsage);
  EXPECT_EQ(ClassifyCommandLine("/R"), Command::kRegister);
  for (const char* path : {"/r", "/R ", " /R", "/?x", "", "/R.tvpi"}) {
    EXPECT_EQ(ClassifyCommandLine(path), Command::kConvertFile) << path;
  }
}

// With no machine DataPath (and none written for the user), every kind of command line exits OK
// and does nothing: no message, no exchange folder, no file-type registration.
TEST_F(TeskIEPGAppTest, WithoutADataPathNothingHappensAtAll) {
  ASSERT_TRUE(machine_.settings().DeleteValue(Hive::LocalMachine, kIepgKey, kDataPathValue));
  const std::string input = machine_.Download("show.tvpi", TitanFile("tv-program-info", {kShow}));
  for (const std::string& line : {std::string("/?"), std::string("/R"), input}) {
    EXPECT_EQ(Run(line), CTeskIEPGApp::kExitOk) << line;
  }
  EXPECT_TRUE(messages_.texts.empty());
  EXPECT_FALSE(std::filesystem::exists(machine_.dir().File("exchange")));
  EXPECT_FALSE(machine_.settings().KeyExists(Hive::ClassesRoot, ".tvpi"));
}

// A DataPath under CurrentUser takes precedence. The record (start 100, so number 101) is written
// there, and the machine-wide path is never created.
TEST_F(TeskIEPGAppTest, UserDataPathComesBeforeTheMachineOne) {
  const std::string own = machine_.dir().File("own exchange") + "/";
  ASSERT_TRUE(machine_.settings().WriteString(Hive::CurrentUser, kIepgKey, kDataPathValue, own));
  testing::SchedulerWindow scheduler;
  ASSERT_EQ(Run(machine_.Download("show.tvpi", TitanFile("tv-program-info", {kShow}))), CTeskIEPGApp::kExitOk);
  EXPECT_TRUE(std::filesystem::exists(own + "101.iepg"));
  EXPECT_FALSE(std::filesystem::exists(machine_.dataPath()));
}

// The usage text is shown through the message double. When the executable path cannot be found, /R
// fails with the second message.
TEST_F(TeskIEPGAppTest, UsageAndMissingExecutablePathAreShown) {
  EXPECT_EQ(Run("/?"), CTeskIEPGApp::kExitOk);
  AppOptions noPath = Options();
  noPath.executablePath = [] { return platform::Result<std::string>(platform::MakeError("no /proc")); };
  EXPECT_EQ(Run("/R", std::move(noPath)), CTeskIEPGApp::kExitFailed);
  EXPECT_EQ(messages_.texts, (std::vector<std::string>{"/R: Register TeskiEPG.", "Can't get local directory"}));
  // The exchange folder is made before anything else.
  struct stat info {};
  ASSERT_EQ(::stat(machine_.dir().File("exchange/records").c_str(), &info), 0);
  // 01777 makes the folder writable by every account, and the sticky bit keeps each account from
  // removing files it does not own.
  EXPECT_EQ(info.st_mode & 07777, 01777u);
}

// "/r" is taken as a path, and conversion turns it down as not a TitanTV file. No number is
// reserved and nothing is shown. The upper-case switch in the same fixture then does register.
TEST_F(TeskIEPGAppTest, LowerCaseSwitchIsAFilePathAndRegistersNothing) {
  platform::DebugCapture debug;
  EXPECT_EQ(Run("/r"), CTeskIEPGApp::kExitOk);
  EXPECT_FALSE(machine_.settings().KeyExists(Hive::ClassesRoot, ".tvpi"));
  EXPECT_FALSE(debug.Contains("[Entry]CTeskIEPGApp::RegExtensionFileType"));
  EXPECT_TRUE(debug.Contains("not a TitanTV file: /r"));
  EXPECT_TRUE(messages_.texts.empty());
  EXPECT_FALSE(recordNumber_.has_value());
  EXPECT_TRUE(machine_.RecordFiles().empty());

  EXPECT_EQ(Run("/R"), CTeskIEPGApp::kExitOk);
  EXPECT_TRUE(debug.Contains("[Entry]CTeskIEPGApp::RegExtensionFileType"));
  EXPECT_TRUE(machine_.settings().KeyExists(Hive::ClassesRoot, ".tvpi"));
}

// With start 100, numbers 101 and 102 are already in use, so 103 is taken. The window already
// exists, so the message is posted at once: zero polls and nothing launched.
TEST_F(TeskIEPGAppTest, RecordRequestIsHandedToTheSchedulerUnderTheNextFreeNumber) {
  testing::SchedulerWindow scheduler;
  std::filesystem::create_directories(machine_.dataPath());
  testing::WriteText(machine_.RecordPath(101), "older");
  testing::WriteText(machine_.RecordPath(102), "older");
  // A path with spaces arrives whole.
  const std::string input = machine_.Download("Late Night Show.tvpi", TitanFile("tv-program-info", {kShow}));
  ASSERT_NE(input.find(' '), std::string::npos);

  ASSERT_EQ(Run(input, Options(100)), CTeskIEPGApp::kExitOk);
  EXPECT_EQ(recordNumber_, 103);
  ASSERT_TRUE(handOff_.has_value());
  EXPECT_EQ(handOff_->outcome, HandOffOutcome::kPosted);
  EXPECT_EQ(handOff_->polls, 0);
  EXPECT_TRUE(launcher_.started.empty());

  const auto& received = scheduler.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  // The record number travels in lParam and wParam is 0.
  EXPECT_EQ(received[0].message, WM_IEPG_RECORD);
  EXPECT_EQ(received[0].wParam, 0u);
  EXPECT_EQ(received[0].lParam, 103);
  const auto record = testing::ReadRecord(machine_.RecordPath(103));
  EXPECT_EQ(record.at("Title"), "Show");
  EXPECT_EQ(record.at("StartTime/Hour"), "14");
  // The files that already held the skipped numbers are left as they were.
  EXPECT_EQ(testing::ReadText(machine_.RecordPath(101)), "older");
  // What a user means to watch is nobody else's business.
  struct stat info {};
  ASSERT_EQ(::stat(machine_.RecordPath(103).c_str(), &info), 0);
  // The record is readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A .tvvi watch request is converted into record 8 but posts nothing. Record 8 still exists, so
// the next run takes 9. Because the window's first message carries 9, the watch run cannot have
// posted anything.
TEST_F(TeskIEPGAppTest, WatchRequestIsConvertedButNotHandedOff) {
  testing::SchedulerWindow scheduler;
  ASSERT_EQ(Run(machine_.Download("watch.tvvi", TitanFile("tv-viewer-info", {kShow})), Options(7)),
            CTeskIEPGApp::kExitOk);
  EXPECT_EQ(recordNumber_, 8);
  EXPECT_EQ(handOff_->outcome, HandOffOutcome::kWatchRequest);
  EXPECT_EQ(testing::ReadRecord(machine_.RecordPath(8)).at("Title"), "Show");

  // The next record request's message is the first the window gets.
  ASSERT_EQ(Run(machine_.Download("record.tvpi", TitanFile("tv-program-info", {kShow})), Options(7)),
            CTeskIEPGApp::kExitOk);
  const auto& received = scheduler.WaitFor(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].lParam, 9);
}

// The executable path points into an empty folder, so the decoder cannot be loaded and conversion
// fails. The reserved number is given back: no number is reported, no record file remains, and
// nothing is shown or posted.
TEST_F(TeskIEPGAppTest, FailedConversionGivesBackItsNumberAndTellsNobody) {
  testing::SchedulerWindow scheduler;
  const std::string input = machine_.Download("show.tvpi", TitanFile("tv-program-info", {kShow}));
  const std::string bin = machine_.dir().File("bin");
  std::filesystem::create_directories(bin);
  AppOptions options = Options();
  options.executablePath = [bin] { return platform::Result<std::string>(bin + "/TeskIEPG"); };
  EXPECT_EQ(Run(input, std::move(options)), CTeskIEPGApp::kExitFailed);
  EXPECT_FALSE(recordNumber_.has_value());
  EXPECT_FALSE(handOff_.has_value());
  EXPECT_TRUE(machine_.RecordFiles().empty());
  EXPECT_TRUE(messages_.texts.empty());
}

// A cut-off document still gets number 101. Its record stays zero bytes long and is posted all the
// same.
TEST_F(TeskIEPGAppTest, UnreadableDownloadIsStillHandedOffWithAnEmptyRecord) {
  testing::SchedulerWindow scheduler;
  ASSERT_EQ(Run(machine_.Download("broken.tvpi", "<tv-program-info><program>")), CTeskIEPGApp::kExitOk);
  ASSERT_EQ(recordNumber_, 101);
  EXPECT_EQ(std::filesystem::file_size(machine_.RecordPath(101)), 0u);
  EXPECT_EQ(scheduler.WaitFor(1).size(), 1u);
}

// A FIFO named like a download used to stall the handler for good, with a
// record number taken; a folder by that name is no download either.
TEST_F(TeskIEPGAppTest, DownloadThatIsNoRegularFileIsRefusedAtOnce) {
  // Found at once, so that a handler that gets as far as the hand-off
  // does not wait on the simulated clock.
  testing::SchedulerWindow scheduler;
  const std::string downloads = machine_.dir().File("Downloads");
  const std::string fifo = downloads + "/x.tvpi";
  // A FIFO with no writer would block a plain open for reading.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(downloads + "/y.tvpi");

  for (const std::string& input : {fifo, downloads + "/y.tvpi"}) {
    messages_.texts.clear();
    const auto started = std::chrono::steady_clock::now();
    // The run is asynchronous, so a handler that blocks cannot hang the test. The one-second wait
    // decides whether the refusal was immediate.
    auto run = std::async(std::launch::async, [&] { return Run(input); });
    const bool returned = run.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    const auto took = std::chrono::steady_clock::now() - started;
    if (!returned) {
      // Lets a handler that waits for a writer go on, so the test ends.
      const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    // This is called only after any blocked run has been released, so get returns.
    const int status = run.get();
    EXPECT_TRUE(returned) << input << " took "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(status, CTeskIEPGApp::kExitFailed) << input;
    ASSERT_EQ(messages_.texts.size(), 1u) << input;
    // Each run shows exactly this one message, names the input, and reserves no record.
    EXPECT_EQ(messages_.texts[0], input + " is not a regular file; only downloaded programme files are converted");
    EXPECT_TRUE(machine_.RecordFiles().empty()) << input;
    EXPECT_FALSE(handOff_.has_value()) << input;
  }
}

// An exchange folder that another account could swap is not written to,
// and the user is told why.
TEST_F(TeskIEPGAppTest, ExchangeFolderAnotherAccountControlsIsRefused) {
  // Each case gives the mode and owner to put on the folder, and the reason expected in the
  // message.
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;  // 0: this account
    const char* reason;
  } cases[] = {
      {"another account's", 01777, 54321, "belongs to another account (uid 54321)"},
      {"writable by all without the sticky bit", 0777, 0,
       "may be changed by other accounts (writable by them, without the sticky bit)"},
  };
  // dataPath ends in a slash. Dropping the slash gives the folder name exactly as the message
  // prints it.
  const std::string folder = machine_.dataPath().substr(0, machine_.dataPath().size() - 1);
  for (const auto& c : cases) {
    if (c.owner != 0 && ::geteuid() != 0) continue;  // only root can hand the folder to another account
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Set explicitly, because create_directories applies the umask.
    ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
    if (c.owner != 0) {
      ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
    }
    messages_.texts.clear();

    EXPECT_EQ(Run(machine_.Download("show.tvpi", TitanFile("tv-program-info", {kShow}))), CTeskIEPGApp::kExitFailed)
        << c.name;
    ASSERT_EQ(messages_.texts.size(), 1u) << c.name;
    // The folder name appears twice: once as the exchange folder and once as the subject of the
    // reason.
    EXPECT_EQ(messages_.texts[0], "the exchange folder " + folder + " is not used: " + folder + " " + c.reason);
    EXPECT_TRUE(machine_.RecordFiles().empty()) << c.name;
    EXPECT_FALSE(handOff_.has_value()) << c.name;
  }
}

// The scheduler is started when its window is missing, and the handler
// looks for the window every 100 ms, 20 times, on the simulated clock.
class SchedulerStartTest : public TeskIEPGAppTest {
 protected:
  // The hand-off result plus the number of messages the window received, if it was created.
  struct Outcome {
    std::optional<HandOffResult> handOff;
    std::size_t messages = 0;
  };

  // Runs a record request with the window appearing after `appearAfterPoll` polls.
  Outcome RunWithWindowAfter(int appearAfterPoll) {
    const std::string input = machine_.Download("show.tvpi", TitanFile("tv-program-info", {kShow}));
    std::optional<testing::SchedulerWindow> scheduler;
    std::optional<HandOffResult> result;
    {
      // The handler runs inside the clock thread, so its waits on clock_ move forward only as the
      // loop below advances the clock.
      platform::ClockThread handler(clock_, [&] {
        CTeskIEPGApp app(machine_.settings(), clock_, messages_, launcher_, Options());
        (void)app.InitInstance(input);
        result = app.handOff();
      });
      // Five steps beyond the poll limit let the handler finish. The window is created right
      // before step appearAfterPoll + 1 advances the clock, so the handler finds it on that poll.
      for (int poll = 1; poll <= kSchedulerPolls + 5; ++poll) {
        if (poll - 1 == appearAfterPoll) scheduler.emplace();
        clock_.Advance(kSchedulerPollInterval);
      }
    }
    Outcome outcome;
    // result is read only once the block above has closed and the handler object is gone.
    outcome.handOff = result;
    const bool posted = result && result->outcome == HandOffOutcome::kPosted;
    // Nothing is waited for when nothing was posted. A window that was never created counts as
    // zero messages.
    outcome.messages = scheduler ? scheduler->WaitFor(posted ? 1 : 0).size() : 0;
    return outcome;
  }
};

// The scheduler's program name is appended to AppPath after a slash. A window that appears after
// poll 19 is found on poll 20, the last one, so the message is still posted.
TEST_F(SchedulerStartTest, IsStartedFromAppPathAndFoundWhileStillPolling) {
  ASSERT_TRUE(machine_.settings().WriteString(Hive::LocalMachine, kSchedulerKey, kAppPathValue, "/opt/quorvane/bin"));
  const Outcome outcome = RunWithWindowAfter(19);
  EXPECT_EQ(launcher_.started, (std::vector<std::string>{"/opt/quorvane/bin/Velmora Scheduler"}));
  ASSERT_TRUE(outcome.handOff.has_value());
  EXPECT_TRUE(outcome.handOff->schedulerStarted);
  EXPECT_EQ(outcome.handOff->outcome, HandOffOutcome::kPosted);
  EXPECT_EQ(outcome.handOff->polls, 20);
  EXPECT_EQ(outcome.messages, 1u);
}

// A trailing slash on AppPath gives the same launch path, with no doubled slash. A window that
// appears only after all 20 polls is missed: kNoWindow, and no message.
TEST_F(SchedulerStartTest, WindowAppearingAfterTheTwentiethPollGetsNoMessage) {
  ASSERT_TRUE(machine_.settings().WriteString(Hive::LocalMachine, kSchedulerKey, kAppPathValue, "/opt/quorvane/bin/"));
  const Outcome outcome = RunWithWindowAfter(kSchedulerPolls);
  EXPECT_EQ(launcher_.started, (std::vector<std::string>{"/opt/quorvane/bin/Velmora Scheduler"}));
  ASSERT_TRUE(outcome.handOff.has_value());
  EXPECT_EQ(outcome.handOff->outcome, HandOffOutcome::kNoWindow);
  EXPECT_EQ(outcome.handOff->polls, 20);
  EXPECT_EQ(outcome.messages, 0u);
}

// Without AppPath nothing is launched, but polling still runs. A window that appears after 3 polls
// is found on the 4th.
TEST_F(SchedulerStartTest, WithoutAppPathNothingIsStartedButTheWindowIsStillAwaited) {
  const Outcome outcome = RunWithWindowAfter(3);
  EXPECT_TRUE(launcher_.started.empty());
  ASSERT_TRUE(outcome.handOff.has_value());
  EXPECT_FALSE(outcome.handOff->schedulerStarted);
  EXPECT_EQ(outcome.handOff->polls, 4);
  EXPECT_EQ(outcome.handOff->outcome, HandOffOutcome::kPosted);
  EXPECT_EQ(outcome.messages, 1u);
}

}  // namespace
}  // namespace quorvane::iepg
