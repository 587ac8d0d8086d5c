// The Keywise program itself, started as the desktop starts it, on a
// private session bus with every location in a temporary folder: two
// starts with "tesk" give one wizard, and the tray's Exit ends the program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interface/windows/ProgramWindows.h"
#include "platform/winmsg/RemoteWindow.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "wizard/tray/CTrayWnd.h"
#include "wizard/tray/TrayMessages.h"

extern char** environ;

namespace quorvane::wizard {
namespace {

constexpr auto kDeadline = std::chrono::seconds(60);

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t Count(const std::string& text, const std::string& line) {
  std::size_t count = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

// One Keywise process; killed if the test leaves it running.
class KeywiseProcess {
 public:
  KeywiseProcess(const std::string& commandLine, std::string stderrPath) : stderrPath_(std::move(stderrPath)) {
    const char* program = std::getenv("QUORVANE_KEYWISE");
    std::vector<std::string> words{program != nullptr ? program : "Keywise"};
    if (!commandLine.empty()) words.push_back(commandLine);
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~KeywiseProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  KeywiseProcess(const KeywiseProcess&) = delete;
  KeywiseProcess& operator=(const KeywiseProcess&) = delete;

  bool started() const { return pid_ > 0; }
  std::string Stderr() const { return ReadText(stderrPath_); }

  // Waits until the program has written `line` on stderr.
  bool WaitForLine(const std::string& line, std::size_t times = 1) const {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (Count(Stderr(), line) < times) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }
  // The exit status once it ended; nothing when it still runs at the deadline.
  std::optional<int> WaitForExit() {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }
  bool Running() {
    int status = 0;
    if (exited_ || ::waitpid(pid_, &status, WNOHANG) != 0) {
      exited_ = true;
      return false;
    }
    return true;
  }

 private:
  std::string stderrPath_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

class KeywiseProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    const std::string runtime = folder_.File("runtime");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("QUORVANE_LOCK_DIR", folder_.File("locks").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* binary = std::getenv("QUORVANE_BINARY_DIR");
    if (binary != nullptr) ::setenv("QUORVANE_DATA_DIR", (std::string(binary) + "/share/quorvane").c_str(), 1);
  }
  void TearDown() override { ::unsetenv("QUORVANE_LOCK_DIR"); }

  // The tray's Exit, as the menu gives it.
  static bool PostExit() {
    const auto tray = platform::FindWindow(windows::kLearningTrayClass, windows::kLearningTrayTitle);
    return tray && platform::PostMessage(*tray, WM_COMMAND, kCommandExit).ok();
  }

  testing::TempDir folder_;
  bool located_ = (testing::UseLocationsIn(folder_.path()), true);
  testing::PrivateBus bus_;
};

TEST_F(KeywiseProcessTest, TwoStartsWithTeskShowOneWizard) {
  KeywiseProcess first("tesk", folder_.File("first.err"));
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.WaitForLine("[CTrayWnd] wizard started")) << first.Stderr();

  KeywiseProcess second("tesk", folder_.File("second.err"));
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.WaitForExit(), 0) << second.Stderr();
  // The second start handed its request over: the first only brought its
  // wizard to the front.
  ASSERT_TRUE(first.WaitForLine("[CTrayWnd] wizard already open: brought to the front")) << first.Stderr();
  EXPECT_EQ(Count(second.Stderr(), "[CTrayWnd]"), 0u) << second.Stderr();

  // A start without a request also ends at once and asks for nothing.
  KeywiseProcess third("", folder_.File("third.err"));
  EXPECT_EQ(third.WaitForExit(), 0) << third.Stderr();

  ASSERT_TRUE(first.Running());
  ASSERT_TRUE(PostExit());
  EXPECT_EQ(first.WaitForExit(), 0) << first.Stderr();
  const std::string log = first.Stderr();
  EXPECT_EQ(Count(log, "[CTrayWnd] wizard started"), 1u) << log;
  EXPECT_EQ(Count(log, "[CTrayWnd] wizard already open"), 1u) << log;
}

TEST_F(KeywiseProcessTest, AFirstStartWithMceRunsTheWizardInMediaCenterModeAndTheTrayOutlivesIt) {
  KeywiseProcess first("mce", folder_.File("first.err"));
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.WaitForLine("[CTrayWnd] wizard started (Media Center)")) << first.Stderr();
  // Without a notification area the program says so once, and runs on.
  EXPECT_EQ(Count(first.Stderr(), "There is no notification area on this desktop."), 1u) << first.Stderr();
  ASSERT_TRUE(PostExit());
  EXPECT_EQ(first.WaitForExit(), 0) << first.Stderr();
}

}  // namespace
}  // namespace quorvane::wizard
