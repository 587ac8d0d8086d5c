// Every program answers --help and --version on stdout with exit code 0,
// before it opens a window or reads a setting.

#include <gtest/gtest.h>

#include <string>

#include "tests/service/automation/ServiceProcess.h"

namespace quorvane::testing {
namespace {

TEST(ProgramSwitchesTest, HelpAndVersionOfEveryProgram) {
  const struct {
    const char* path;
    const char* name;
    const char* usage;
  } programs[] = {
      {QUORVANE_TESKIEPG, "TeskIEPG", "Usage: TeskIEPG FILE | /R | /?"},
      {QUORVANE_SCHEDULER, "Velmora Scheduler", "Usage: \"Velmora Scheduler\" [//restart]"},
      {QUORVANE_KEYWISE, "Keywise", "Usage: Keywise [tesk | mce]"},
      {QUORVANE_KITROSTER, "Kitroster", "Usage: Kitroster"},
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program.name);
    // No display and no bus: an answer that needed either would fail.
    const std::vector<std::string> empty{"DISPLAY=", "WAYLAND_DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nowhere"};
    const RunResult version = RunProgram({program.path, "--version"}, std::nullopt, empty);
    EXPECT_EQ(version.exitCode, 0) << version.err;
    EXPECT_EQ(version.out.rfind(std::string(program.name) + " ", 0), 0u) << version.out;
    for (const char* help : {"--help", "-h"}) {
      const RunResult answered = RunProgram({program.path, help}, std::nullopt, empty);
      EXPECT_EQ(answered.exitCode, 0) << answered.err;
      EXPECT_EQ(answered.out.rfind(program.usage, 0), 0u) << answered.out;
      EXPECT_NE(answered.out.find("Exit status: 0 on success"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quorvane::testing
