// The windows' command line: the socket to use, help, and nothing else.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/ui/WindowOptions.h"

namespace quorvane::sim::ui {
namespace {

// Prepends a program name so the test words start at argv[1], as on a real command line.
std::vector<const char*> Argv(const std::vector<const char*>& words) {
  std::vector<const char*> argv = {"q311-sim-tv"};
  argv.insert(argv.end(), words.begin(), words.end());
  return argv;
}

TEST(WindowOptions, TakesTheSocketAndHelpAndRefusesAnythingElse) {
  ::setenv("QUORVANE_SIM_SOCKET", "/run/test/default.sock", 1);
  struct Case {
    std::vector<const char*> words;
    bool ok;
    const char* socket;
    bool help;
  };
  // With no --socket the environment variable set above gives the socket, and a later --socket
  // overrides an earlier one; an empty or missing path, or any other word, is refused.
  const Case cases[] = {
      {{}, true, "/run/test/default.sock", false},
      {{"--socket", "/tmp/a.sock"}, true, "/tmp/a.sock", false},
      {{"--socket=/tmp/b.sock"}, true, "/tmp/b.sock", false},
      {{"--socket", "/tmp/a.sock", "--socket", "/tmp/c.sock"}, true, "/tmp/c.sock", false},
      {{"--help"}, true, "/run/test/default.sock", true},
      {{"--socket", "/tmp/a.sock", "-h"}, true, "/tmp/a.sock", true},
      {{"--socket"}, false, "", false},
      {{"--socket", ""}, false, "", false},
      {{"--socket="}, false, "", false},
      {{"status"}, false, "", false},
      {{"--seed", "4"}, false, "", false},
  };
  for (const Case& c : cases) {
    const auto argv = Argv(c.words);
    auto options = ParseWindowOptions(static_cast<int>(argv.size()), argv.data());
    ASSERT_EQ(options.ok(), c.ok) << (c.words.empty() ? "(none)" : c.words.front());
    // A refused parse has no options to compare, so socket and help are checked only for accepted
    // cases.
    if (!c.ok) continue;
    EXPECT_EQ(options->socket, c.socket);
    EXPECT_EQ(options->help, c.help);
  }
  ::unsetenv("QUORVANE_SIM_SOCKET");
}

// Help is decided before Qt opens a display, so it must not mistake a
// socket path for a request of help.
TEST(WindowOptions, HelpIsSeenWithoutMistakingASocketPathForIt) {
  struct Case {
    std::vector<const char*> words;
    bool help;
  };
  // --socket takes the next word as its path, so "--socket --help" asks no help, and words such as
  // -platform do not count as help.
  const Case cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"--socket", "/s", "--help"}, true},
      {{"--socket", "--help"}, false},
      {{"-platform", "offscreen"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    const auto argv = Argv(c.words);
    EXPECT_EQ(WantsHelp(static_cast<int>(argv.size()), argv.data()), c.help)
        << (c.words.empty() ? "(none)" : c.words.back());
  }
}

// Before Qt: help and the version answer (0), a socket without a path is
// a usage error (2) in one line; anything else leaves it to the window.
TEST(WindowOptions, AnswersHelpVersionAndUsageErrorsWithoutAWindow) {
  struct Case {
    std::vector<const char*> words;
    std::optional<int> status;
    const char* out;  // contained in stdout
    const char* err;  // stderr exactly
  };
  // nullopt means nothing was answered and the window should open. The out column is matched as a
  // substring and err exactly. The bare word help answers like --help, and in "--socket --version"
  // the --version is the path.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: q311-sim [--socket PATH] tv\n", ""},
      {{"help"}, 0, "Exit status: 0 on success, 1 on failure, 2 on a usage error.\n", ""},
      {{"--version"}, 0, "q311-sim tv 0.", ""},
      {{"--socket", "/s", "--version"}, 0, "q311-sim tv 0.", ""},
      {{"--socket"}, 2, "", "q311-sim: --socket needs a path (see 'q311-sim tv --help')\n"},
      {{"--socket", ""}, 2, "", "q311-sim: --socket needs a path (see 'q311-sim tv --help')\n"},
      {{"--socket", "--version"}, std::nullopt, "", ""},
      {{"-platform", "offscreen"}, std::nullopt, "", ""},
      {{}, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    const auto argv = Argv(c.words);
    std::ostringstream out, err;
    // The command name and description passed here are what the usage text and the error hint are
    // built from.
    const auto status = AnswerWithoutWindow(static_cast<int>(argv.size()), argv.data(), "tv", "Opens a TV.", out, err);
    const std::string what = c.words.empty() ? "(none)" : c.words.front();
    EXPECT_EQ(status, c.status) << what;
    EXPECT_NE(out.str().find(c.out), std::string::npos) << what << "\n" << out.str();
    EXPECT_EQ(err.str(), c.err) << what;
  }
  const auto argv = Argv({"--version"});
  // Besides the early answer, ParseWindowOptions records --version as a flag of its own.
  EXPECT_TRUE(ParseWindowOptions(static_cast<int>(argv.size()), argv.data())->version);
}

TEST(WindowOptions, UsageNamesTheCommandAndWhereTheSimulatorIsLookedFor) {
  const std::string text = WindowUsage("tv", "Opens a TV.");
  // The usage must open with the exact header and description, and must name the environment
  // variable that supplies the socket when --socket is absent.
  EXPECT_EQ(text.rfind("Usage: q311-sim [--socket PATH] tv\n\nOpens a TV.\n", 0), 0u) << text;
  EXPECT_NE(text.find("$QUORVANE_SIM_SOCKET"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::sim::ui
