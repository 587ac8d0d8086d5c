// q311-sim as a process: the daemon on a temporary socket, its command-line
// front end, and the capture backend talking to it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/capture/CaptureApi.h"
#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/capture/ComPtr.h"
#include "sim/SimulatedHardware.h"

// Declared so posix_spawn can hand each child the test's current environment, including variables
// set with setenv later in a test.
extern char** environ;

namespace quorvane::sim {
namespace {

using platform::S_OK;

// posix_spawn does not search PATH, so without Q311_SIM_BINARY the bare name "q311-sim" is
// resolved against the current working directory.
std::string Binary() {
  const char* path = std::getenv("Q311_SIM_BINARY");
  return path ? path : "q311-sim";
}

// status stays -1 when the spawn fails or the child ends without a normal exit; out and err hold
// everything the child wrote to stdout and stderr.
struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Starts the binary with the arguments; stdout and stderr go to pipes.
pid_t Spawn(const std::vector<std::string>& args, int* out_fd, int* err_fd) {
  // Both pipes are close-on-exec, so only the descriptors duplicated onto 1 and 2 stay open in the
  // child. dup2 clears that flag on the new descriptor.
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> argv;
  std::string binary = Binary();
  // argv[0] is the same path that is spawned.
  argv.push_back(binary.data());
  // posix_spawn wants non-const char*, so the arguments are copied. The copies and binary must
  // live until posix_spawn returns.
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn reports failure through its return value, not through pid, so any nonzero result
  // is mapped to -1 here.
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its write ends. Once the child exits, no writer remains and the reads in
  // Drain reach end-of-file instead of waiting out the poll timeout.
  close(out[1]);
  close(err[1]);
  *out_fd = out[0];
  *err_fd = err[0];
  return pid;
}

// Reads both pipes to their end.
void Drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  // Both pipes are watched at once, so a child that fills one pipe while the other is being read
  // cannot stall.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    // Thirty seconds without any data, or a poll error, ends reading with whatever has arrived so
    // far.
    if (poll(fds, 2, 30000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe has fd -1, which poll ignores. POLLHUP is accepted as well as POLLIN because
      // a pipe whose writer has gone may report only the hang-up; the read then returns 0.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
      // End-of-file or a read error retires that pipe. The loop ends once both are retired.
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
}

// Each test gets a fresh temporary directory and its own daemon spawned with a fixed seed. daemon_
// and daemon_out_ are reset to -1 whenever a test reaps the daemon itself, so TearDown skips them.
class SimDaemon : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorvane-sim-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so pattern then names the created directory.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    socket_ = dir_ + "/run/q311-sim.sock";  // the folder does not exist yet
    // Setup only passes if the daemon creates the missing run directory itself before it binds.
    ASSERT_TRUE(StartDaemon());
  }

  void TearDown() override {
    // Only a daemon this fixture still owns is signalled and reaped here. StopDaemon and the
    // capture test reap theirs and clear daemon_.
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
    if (daemon_out_ >= 0) close(daemon_out_);
    std::filesystem::remove_all(dir_);
  }

  // Waits for the daemon's "serving" line: it is listening from then on.
  bool StartDaemon() {
    int err_fd = -1;
    // The fixed seed 11 keeps the remote's timing jitter the same on every run.
    daemon_ = Spawn({"--socket", socket_, "serve", "--seed", "11"}, &daemon_out_, &err_fd);
    // The daemon's stderr is not read. Its stdout stays open in daemon_out_ for the serving line
    // and is closed in StopDaemon or TearDown.
    close(err_fd);
    if (daemon_ <= 0) return false;
    std::string line;
    pollfd p{daemon_out_, POLLIN, 0};
    // Reads until the first newline arrives, or until ten seconds pass with no data.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
      char buffer[256];
      const ssize_t n = read(daemon_out_, buffer, sizeof(buffer));
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    // Exact comparison: anything else on the line, or a second line already read, counts as a
    // failed start.
    return line == "q311-sim: serving on " + socket_ + "\n";
  }

  // Returns the raw wait status for WIFEXITED and WEXITSTATUS checks, and clears the fixture's
  // handles so TearDown does not signal a reaped process.
  int StopDaemon(int signal) {
    kill(daemon_, signal);
    int status = -1;
    waitpid(daemon_, &status, 0);
    daemon_ = -1;
    close(daemon_out_);
    daemon_out_ = -1;
    return status;
  }

  // args is taken by value so --socket can be prepended. Pass with_socket false when the arguments
  // carry their own --socket or need no simulator.
  CliRun Cli(std::vector<std::string> args, bool with_socket = true) {
    if (with_socket) args.insert(args.begin(), {"--socket", socket_});
    CliRun run;
    int out_fd = -1, err_fd = -1;
    const pid_t pid = Spawn(args, &out_fd, &err_fd);
    // A failed spawn yields status -1 with empty output.
    if (pid <= 0) return run;
    Drain(out_fd, err_fd, run.out, run.err);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal is reported as -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::string dir_;
  std::string socket_;
  pid_t daemon_ = -1;
  int daemon_out_ = -1;
};

TEST_F(SimDaemon, FrontEndDrivesTheSimulator) {
  // The reply echoes every setting, changed or not, on one line.
  CliRun run = Cli({"configure", "digits=2", "ok=0", "min-gap-ms=0"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "settings: digits=2 ok=0 hundred=0 decimal=0 commit-ms=2000 min-gap-ms=0 boot-ms=0 input=1\n");

  // POWER aimed only at the box switches it on at channel 1. Then 4 and 2 with digits=2 and ok=0
  // tune 42 without an OK press.
  run = Cli({"press", "--at", "box", "POWER"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "pressed POWER\n");
  // The --at=box form is accepted after the key as well as before it.
  EXPECT_EQ(Cli({"press", "4", "--at=box"}).status, 0);
  EXPECT_EQ(Cli({"press", "--at", "both", "2"}).status, 0);
  EXPECT_EQ(Cli({"press", "--at", "sensor", "MENU"}).status, 0);  // the box does not see it

  run = Cli({"status"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("box:       on, channel 42\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("capture:   input 1 selected, box on input 1, signal locked\n"), std::string::npos);
  EXPECT_NE(run.out.find("occupied:  no\n"), std::string::npos);
  // The received log lists each key the box saw, in order, with its effect.
  EXPECT_NE(run.out.find("POWER    power on, channel 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("2        tuned to 42\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("MENU"), std::string::npos) << run.out;

  run = Cli({"occupy", "on"});
  EXPECT_EQ(run.out, "device occupied\n");
  EXPECT_NE(Cli({"status"}).out.find("occupied:  yes\n"), std::string::npos);

  // reset returns the box to off with an empty received log.
  EXPECT_EQ(Cli({"reset"}).status, 0);
  run = Cli({"status"});
  EXPECT_NE(run.out.find("box:       off (channel 1 when switched on)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("received:\n  (nothing)\n"), std::string::npos) << run.out;
}

// What the simulator refuses is a failure (1); a command line that is
// wrong before it is asked is a usage error (2). Either is one line.
TEST_F(SimDaemon, BadInputIsRefusedClearly) {
  // message is a substring expected in stderr. Some entries are a whole line, to pin the exact
  // wording and the help hint.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"press", "FOO"}, 1, "q311-sim: unknown key \"FOO\""},
      {{"press"}, 2, "q311-sim: press takes one key (see 'q311-sim press --help')\n"},
      {{"press", "--at", "tv", "1"}, 1, "expected sensor, box or both"},
      {{"press", "1", "--at"}, 2, "q311-sim: --at needs sensor, box or both (see 'q311-sim press --help')\n"},
      {{"configure", "digits=5"}, 1, "q311-sim: digits=5: expected a whole number 2..4\n"},
      {{"configure", "digits=3", "bogus"}, 2, "\"bogus\" is not SETTING=VALUE (see 'q311-sim configure --help')\n"},
      {{"configure", "colour=red"}, 1, "unknown setting \"colour\""},
      {{"configure", "power=maybe"}, 1, "power=maybe: expected on or off"},
      {{"occupy", "maybe"}, 2, "occupy takes on or off"},
      {{"status", "now"}, 2, "q311-sim: status takes no arguments (see 'q311-sim status --help')\n"},
      {{"stop", "now"}, 2, "stop takes no arguments"},
      {{"teach"}, 2, "q311-sim: teach takes the key file to write (see 'q311-sim teach --help')\n"},
      {{"serve", "--seed", "x"}, 2, "q311-sim: --seed x: expected a whole number (see 'q311-sim serve --help')\n"},
      {{"serve", "now"}, 2, "q311-sim: unexpected argument \"now\" (see 'q311-sim serve --help')\n"},
      {{"frobnicate"}, 2, "q311-sim: unknown command \"frobnicate\" (see 'q311-sim --help')\n"},
      {{"--bogus", "status"}, 2, "q311-sim: unknown option --bogus (see 'q311-sim --help')\n"},
      {{"fro\nb"}, 2, "q311-sim: unknown command \"fro?b\" (see 'q311-sim --help')\n"},
      {{}, 2, "q311-sim: no command given (see 'q311-sim --help')\n"},
  };
  // Every refusal must use exit code 1 or 2 as listed, write exactly one stderr line and leave
  // stdout empty.
  for (const Case& c : cases) {
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
  // Nothing of the refused configuration was applied.
  EXPECT_NE(Cli({"status"}).out.find("digits=3 ok=0"), std::string::npos);
}

// Help, each command's help and the version, without a simulator.
TEST_F(SimDaemon, HelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    const char* says;  // the start of stdout, or a line of it
  };
  const std::vector<Case> cases = {
      {{"--help"}, "Usage: q311-sim [--socket PATH] COMMAND [ARGUMENTS]\n"},
      {{"-h"}, "  configure SETTING=VALUE...\n"},
      {{"help"}, "                            min-gap-ms=N    keys closer than this to the\n"},
      {{"--socket", "/nowhere.sock", "--help"}, "Exit status: 0 on success, 1 on failure, 2 on a usage error.\n"},
      {{"--version"}, "q311-sim 0."},
      {{"press", "--help"}, "Usage: q311-sim [--socket PATH] press [--at WHERE] KEY\n"},
      {{"configure", "-h"}, "Usage: q311-sim [--socket PATH] configure SETTING=VALUE...\n"},
      {{"serve", "--help"}, "N seeds the remote's timing jitter.\n"},
      {{"status", "--help"}, "Exit status: 0 on success, 1 on failure, 2 on a usage error.\n"},
  };
  for (const Case& c : cases) {
    // with_socket is false: help and version must succeed even though no socket is named, and with
    // --socket placed before --help.
    const CliRun run = Cli(c.args, false);
    EXPECT_EQ(run.status, 0) << c.says << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // One command's help is not the whole text.
  EXPECT_EQ(Cli({"press", "--help"}, false).out.find("configure"), std::string::npos);
}

TEST_F(SimDaemon, WithoutADaemon) {
  // The socket path lies in the test's own directory, where nothing listens, so status fails with
  // exit code 1.
  const CliRun run = Cli({"--socket", dir_ + "/none.sock", "status"}, false);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "q311-sim: no simulator is running on " + dir_ +
                         "/none.sock (start one with \"q311-sim serve\")\n");

  // A second daemon on a live socket is refused.
  const CliRun second = Cli({"serve"});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("already serving"), std::string::npos) << second.err;
}

// The environment points the capture backend at this daemon. A nonexistent sysfs root is set, and
// Enumerate is expected to list the simulated device alone.
TEST_F(SimDaemon, CaptureBackendThroughTheSocket) {
  ::setenv("QUORVANE_SIM_SOCKET", socket_.c_str(), 1);
  ::setenv("QUORVANE_SYSFS_ROOT", (dir_ + "/no-sysfs").c_str(), 1);
  platform::CaptureDeviceFinder finder;
  ASSERT_EQ(finder.Enumerate(), std::vector<std::string>{kSimulatedFriendlyName});
  ASSERT_EQ(finder.Select(1), S_OK);
  const platform::CaptureFilter* filter = finder.Filter();

  platform::ComPtr<platform::IRemoteLearning> learning;
  ASSERT_EQ(platform::CreateRemoteLearning(filter, learning.Put()), S_OK);
  ASSERT_EQ(learning->IRInit(filter), S_OK);
  // Arms the sensor, presses the key at the sensor only through the command line, then reads the
  // learned code into a 512-byte buffer.
  auto learn = [&](const char* key) {
    EXPECT_EQ(learning->StartLearning(), S_OK);
    const CliRun run = Cli({"press", "--at", "sensor", key});
    EXPECT_EQ(run.out, std::string("pressed ") + key + " (the sensor took the code)\n");
    platform::IrCodeBytes code{};
    EXPECT_EQ(learning->GetLearnedCode(code.data(), 512), S_OK);
    return code;
  };
  const platform::IrCodeBytes power = learn("POWER");
  const platform::IrCodeBytes power_again = learn("POWER");
  std::int32_t same = 0;
  // Two captures of the same key must compare as the same code, despite the seeded timing jitter.
  ASSERT_EQ(learning->CompareCode(power.data(), 512, power_again.data(), 512, &same), S_OK);
  EXPECT_NE(same, 0);

  platform::ComPtr<platform::ITeskUSBHDAPI> api;
  // As obtains the other interface from the same backend object.
  ASSERT_EQ(learning.As(&api), S_OK);
  ASSERT_EQ(api->Init(filter), S_OK);
  ASSERT_EQ(api->SetInputSource(1), S_OK);
  EXPECT_EQ(api->SetInputSource(5), platform::E_INVALIDARG);
  // Sending the learned POWER code switches the box on, so the selected input 1 reports a locked
  // signal.
  ASSERT_EQ(learning->SendIRCode(power.data(), 512), S_OK);
  std::int32_t locked = 0, format = 0;
  ASSERT_EQ(api->DetectInputVideoFmt(&locked, &format), S_OK);
  EXPECT_EQ(locked, 1);
  EXPECT_NE(Cli({"status"}).out.find("signal locked"), std::string::npos);

  ASSERT_EQ(Cli({"occupy", "on"}).status, 0);
  std::int32_t occupied = 0;
  ASSERT_EQ(api->IsDeviceOccupied(&occupied), S_OK);
  EXPECT_EQ(occupied, 1);
  // While the device is occupied, learning cannot start.
  EXPECT_EQ(learning->StartLearning(), platform::E_FAIL);

  // The backend's connection survives a restart of the daemon.
  EXPECT_EQ(Cli({"stop"}).out, "simulator stopped\n");
  // The daemon exits on stop, so it is reaped here and daemon_ is cleared to keep TearDown from
  // signalling it.
  int status = -1;
  waitpid(daemon_, &status, 0);
  daemon_ = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(std::filesystem::exists(socket_));
  // With the socket gone, backend calls fail and enumeration finds nothing.
  EXPECT_EQ(api->IsDeviceOccupied(&occupied), platform::E_FAIL);
  EXPECT_TRUE(finder.Enumerate().empty());

  // The old stdout pipe is closed before StartDaemon replaces daemon_out_.
  close(daemon_out_);
  ASSERT_TRUE(StartDaemon());
  // The same api object reaches the new daemon on the same path, which starts with occupied reset
  // to 0.
  ASSERT_EQ(api->IsDeviceOccupied(&occupied), S_OK);
  EXPECT_EQ(occupied, 0);
}

// SIGTERM must end the daemon with exit code 0 and remove the socket file.
TEST_F(SimDaemon, EndsOnSigtermAndRemovesItsSocket) {
  ASSERT_TRUE(std::filesystem::exists(socket_));
  const int status = StopDaemon(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(std::filesystem::exists(socket_));
}

}  // namespace
}  // namespace quorvane::sim
