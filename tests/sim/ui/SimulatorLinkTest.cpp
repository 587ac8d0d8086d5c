// The windows' line to the daemon, over the real socket protocol: a press
// from the remote window does what "q311-sim press" does, the line survives
// the daemon's restarts and never waits long on a stuck one; "q311-sim
// remote" and "q311-sim tv" become the window programs.

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock/SimulatedClock.h"
#include "platform/files/UniqueFd.h"
#include "sim/SimCli.h"
#include "sim/StatusWire.h"
#include "sim/ui/SimulatorLink.h"
#include "tests/sim/ui/SimulatorThread.h"
#include "tests/support/TempDir.h"

namespace quorvane::sim::ui {
namespace {

using namespace std::chrono_literals;
using quorvane::testing::SimulatorThread;

int Cli(const std::vector<std::string>& args, std::string* out = nullptr) {
  std::vector<const char*> argv = {"q311-sim"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream o, e;
  const int status = RunSimCli(static_cast<int>(argv.size()), argv.data(), o, e);
  if (out != nullptr) *out = o.str();
  return status;
}

// Two daemons alike on one clock: "q311-sim press" drives one, the remote
// window's line the other; after every press both hold the same state.
TEST(SimulatorLink, APressDoesWhatTheCommandLinePressDoes) {
  testing::TempDir dir;
  platform::SimulatedClock clock;
  SimulatorThread byCli(dir.File("cli.sock"), clock, 42);
  SimulatorThread byWindow(dir.File("window.sock"), clock, 42);
  SimulatorLink link(byWindow.socket());

  struct Step {
    std::vector<std::string> cli;  // after "press"
    RemoteKey key;
    Aim aim;
    bool learn;  // the sensor is armed first
  };
  const Step steps[] = {
      {{"POWER"}, RemoteKey::kPower, AimChoices().front().aim, false},
      {{"--at", "box", "1"}, RemoteKey::k1, Aim::kBox, false},
      {{"--at", "sensor", "2"}, RemoteKey::k2, Aim::kSensor, true},
      {{"--at=both", "3"}, RemoteKey::k3, Aim::kBoth, true},
      {{"ENTER"}, RemoteKey::kOk, Aim::kBoth, true},
      {{"--at", "box", "+100"}, RemoteKey::kPlus100, Aim::kBox, true},
      {{"--at", "sensor", "."}, RemoteKey::kDot, Aim::kSensor, false},
      {{"9"}, RemoteKey::k9, Aim::kBoth, false},
      {{"9"}, RemoteKey::k9, Aim::kBoth, false},  // too soon after the previous key: missed
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.cli.back());
    if (step.learn) {
      ASSERT_TRUE(byCli.hardware().StartLearning().ok());
      ASSERT_TRUE(byWindow.hardware().StartLearning().ok());
    }
    std::vector<std::string> args = {"--socket", byCli.socket(), "press"};
    args.insert(args.end(), step.cli.begin(), step.cli.end());
    std::string printed;
    ASSERT_EQ(Cli(args, &printed), 0);
    auto outcome = link.Press(step.key, step.aim);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message;
    EXPECT_EQ(outcome->key, KeyName(step.key));
    EXPECT_EQ(outcome->caught, printed.find("the sensor took the code") != std::string::npos) << printed;
    EXPECT_EQ(StatusFields(byWindow.hardware().Status()), StatusFields(byCli.hardware().Status()));
    if (step.cli.back() != "9") clock.Advance(400ms);
  }
  // The sequence did reach the box: on, and 3 then OK tuned it.
  const HardwareStatus status = byWindow.hardware().Status();
  EXPECT_TRUE(status.power);
  EXPECT_EQ(status.channel, "13");
  EXPECT_EQ(status.received.back().effect.rfind("missed", 0), 0u) << status.received.back().effect;
}

TEST(SimulatorLink, ReachesWhicheverDaemonListensNowAndSaysWhenNoneDoes) {
  testing::TempDir dir;
  platform::SimulatedClock clock;
  const std::string socket = dir.File("sim.sock");
  SimulatorLink link(socket);

  auto none = link.Status();
  ASSERT_FALSE(none.ok());
  EXPECT_NE(none.error().message.find(socket), std::string::npos) << none.error().message;
  EXPECT_NE(none.error().message.find("q311-sim serve"), std::string::npos) << none.error().message;

  for (const char* channel : {"5", "7", "11"}) {
    SCOPED_TRACE(channel);
    // A new daemon each round, while the line still holds the last one's connection.
    SimulatorThread daemon(socket, clock);
    ASSERT_TRUE(daemon.hardware().Configure({{"channel", channel}}).ok());
    auto status = link.Status();
    ASSERT_TRUE(status.ok()) << status.error().message;
    EXPECT_EQ(status->channel, channel);
    auto again = link.Press(RemoteKey::kPower, Aim::kBoth);
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_TRUE(daemon.hardware().Status().power);
  }
  EXPECT_FALSE(link.Status().ok());
}

TEST(SimulatorLink, PassesOnARefusalAndStaysUsable) {
  testing::TempDir dir;
  platform::SimulatedClock clock;
  SimulatorThread daemon(dir.File("sim.sock"), clock);
  SimulatorLink link(daemon.socket());
  auto refused = link.Ask("CONFIGURE digits=9");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("digits"), std::string::npos) << refused.error().message;
  EXPECT_EQ(refused.error().message.find("no simulator"), std::string::npos);
  EXPECT_TRUE(link.Status().ok());
}

// A daemon that takes the connection and never answers (stopped in a
// debugger, say) costs a window no more than the link's timeout.
TEST(SimulatorLink, GivesUpOnADaemonThatDoesNotAnswer) {
  testing::TempDir dir;
  const std::string path = dir.File("mute.sock");
  platform::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(listener.Valid());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listener.Get(), 4), 0);

  SimulatorLink link(path, 200ms);
  const auto start = std::chrono::steady_clock::now();
  auto status = link.Status();
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("did not answer"), std::string::npos) << status.error().message;
  EXPECT_LT(took, 3s);
  auto press = link.Press(RemoteKey::k1, Aim::kBoth);
  EXPECT_FALSE(press.ok());
}

// "q311-sim remote" and "q311-sim tv" as a person types them.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ProgramRun RunProgram(const std::string& command, const testing::TempDir& dir) {
  ProgramRun run;
  const int raw = std::system((command + " >" + dir.File("out") + " 2>" + dir.File("err") + " </dev/null").c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = Slurp(dir.File("out"));
  run.err = Slurp(dir.File("err"));
  return run;
}

TEST(SimCliWindows, StartTheWindowProgramsBesideIt) {
  const char* binary = std::getenv("Q311_SIM_BINARY");
  ASSERT_NE(binary, nullptr);
  testing::TempDir dir;
  struct Case {
    std::string arguments;
    int status;
    std::string out;  // expected in stdout
    std::string err;  // expected in stderr
  };
  const Case cases[] = {
      {"tv --help", 0, "Usage: q311-sim [--socket PATH] tv\n", ""},
      {"--socket /nowhere/s.sock remote --help", 0, "Usage: q311-sim [--socket PATH] remote\n", ""},
      {"remote -h", 0, "P for power", ""},
      // A usage error: one line with the hint, exit code 2.
      {"remote --bogus", 2, "", "q311-sim: unexpected argument \"--bogus\" (see 'q311-sim remote --help')"},
      {"tv channel 5", 2, "", "q311-sim: unexpected argument \"channel\" (see 'q311-sim tv --help')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = RunProgram("QT_QPA_PLATFORM=offscreen '" + std::string(binary) + "' " + c.arguments, dir);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }

  // Without the window programs beside it, it says which one is missing.
  const std::string lonely = dir.File("q311-sim");
  std::filesystem::copy_file(binary, lonely);
  std::filesystem::permissions(lonely, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  const ProgramRun run = RunProgram("'" + lonely + "' tv", dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot start the tv window " + dir.File("q311-sim-tv")), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace quorvane::sim::ui
