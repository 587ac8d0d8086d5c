// wakeward-ctl against the service on a private bus: what people and
// scripts see, and the failure line with the error word, nErr and text.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdlib.h>

#include "interface/client/ScheduleProgramClient.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "tools/wakeward-ctl/CtlParse.h"

namespace quorvane::testing {
namespace {

// The channel cases show that a bare major is accepted and a minor follows one dot; an empty text,
// a trailing dot, a letter, a third part, six major digits ("123456") or four minor digits
// ("1.1234") are refused.
TEST(CtlParseTest, ChannelsStartsDaysAndActions) {
  EXPECT_EQ(ctl::ParseChannel("12")->major, "12");
  EXPECT_EQ(ctl::ParseChannel("12.1")->minor, "1");
  for (const char* bad : {"", "12.", "a", "123456", "1.1234", "1.2.3"}) EXPECT_FALSE(ctl::ParseChannel(bad)) << bad;

  // A start takes a space or a T between date and time, and the seconds default to 0 when left
  // out; a bare date, trailing text or a month of 13 fails.
  EXPECT_EQ(*ctl::ParseStart("2030-01-02 20:15"), (wire::Date_Time{2030, 1, 2, 20, 15, 0}));
  EXPECT_EQ(*ctl::ParseStart("2030-01-02T20:15:30"), (wire::Date_Time{2030, 1, 2, 20, 15, 30}));
  for (const char* bad : {"2030-13-02 20:15", "2030-01-02", "2030-01-02 20:15x", "tomorrow"}) {
    EXPECT_FALSE(ctl::ParseStart(bad)) << bad;
  }

  // Days mix names in any case with numbers, and the array runs Monday first, so "mon,Wed,7" sets
  // slots 0, 2 and 6; "all" sets every slot.
  EXPECT_EQ(*ctl::ParseDays("mon,Wed,7"), (std::array<std::int32_t, 7>{1, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(*ctl::ParseDays("all"), (std::array<std::int32_t, 7>{1, 1, 1, 1, 1, 1, 1}));
  EXPECT_FALSE(ctl::ParseDays("mon,funday"));

  // An action is a name or a digit: "shutdown" maps to 3, "4" stays 4, and "6" lies outside the
  // accepted range.
  EXPECT_EQ(*ctl::ParseAction("shutdown"), 3);
  EXPECT_EQ(*ctl::ParseAction("4"), 4);
  EXPECT_FALSE(ctl::ParseAction("6"));
}

// The table walks the leap-year rules: 2028 is divisible by 4 so February has 29 days, 2100 is a
// century not divisible by 400 so it has 28, and 2000 is divisible by 400 so it has 29. April 31,
// day 00 and hour 24 are refused too.
TEST(CtlParseTest, OnlyDaysTheMonthHasAreDates) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"2030-02-30 10:00", false}, {"2030-02-29 10:00", false}, {"2028-02-29 10:00", true},
      {"2100-02-29 10:00", false}, {"2000-02-29 10:00", true},  {"2030-04-31 10:00", false},
      {"2030-12-31 23:59:59", true}, {"2030-01-31 10:00", true}, {"2030-06-00 10:00", false},
      {"2030-01-01 24:00", false},
  };
  for (const auto& c : cases) {
    const auto start = ctl::ParseStart(c.text);
    EXPECT_EQ(start.ok(), c.valid) << c.text;
    // A refusal quotes the text exactly as given, so the user sees which input failed.
    if (!start.ok()) {
      EXPECT_NE(start.error().message.find(c.text), std::string::npos) << c.text;
    }
  }
  // The message also gives the month's length; February 2030 is not a leap month, so it reads "has
  // 28 days".
  EXPECT_NE(ctl::ParseStart("2030-02-30 10:00").error().message.find("has 28 days"), std::string::npos);
}

TEST(CtlParseTest, OptionValuesAreNeverTakenForOptions) {
  // An option that takes a value consumes the next word whatever it looks like. That makes
  // "--help" the description and "-x" the id, and it leaves the help flag false.
  const auto described = ctl::ParseScheduleOptions({"--description", "--help", "--id", "-x"});
  ASSERT_TRUE(described) << described.error().message;
  EXPECT_FALSE(described->help);
  EXPECT_EQ(described->description, "--help");
  EXPECT_EQ(described->id, "-x");

  // After a complete "--minutes 5" pair, "--help" sets the flag, and the unknown "--bogus" after
  // it does not turn the result into an error.
  const auto help = ctl::ParseScheduleOptions({"--minutes", "5", "--help", "--bogus"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);

  const struct {
    std::vector<std::string> words;
    const char* message;
  } refused[] = {
      {{"--bogus", "1"}, "unknown option --bogus"},
      {{"stray"}, "\"stray\" is not an option"},
      {{"--minutes"}, "--minutes: a value is missing"},
      {{"--start", "2030-02-30 10:00"}, "is not a date"},
  };
  // Only a distinctive part of each message is matched. The last case shows that the start's date
  // check already runs while the options are parsed.
  for (const auto& c : refused) {
    const auto options = ctl::ParseScheduleOptions(c.words);
    ASSERT_FALSE(options) << c.words[0];
    EXPECT_NE(options.error().message.find(c.message), std::string::npos) << options.error().message;
  }
}

// The conventions every tool of the suite keeps: --help and --version,
// each command's help, a usage error as one line with the hint (exit 2),
// and with --json a failure as one JSON object on stdout. None of these
// needs the service: the bus addresses lead nowhere.
TEST(WakewardCtlConventionsTest, HelpVersionAndUsageErrors) {
  const std::string tool = std::getenv("QUORVANE_WAKEWARD_CTL");
  // Both bus addresses point at a path that does not exist, so any command that gets past the
  // usage checks fails at the connection.
  const std::vector<std::string> noBus = {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus",
                                          "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/bus"};
  // The arguments holding a newline show that a control character is printed as "?" and the error
  // stays on one line. The invalid 0xff byte comes back in JSON as U+FFFD.
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // contained in stdout
    std::string err;  // stderr exactly
  } cases[] = {
      {{"--help"}, 0, "usage: wakeward-ctl [--json] [--system|--session] COMMAND", ""},
      {{"-h"}, 0, "Exit status: 0 on success, 1 on failure, 2 on a usage error.", ""},
      {{"--json", "--help"}, 0, "  sleep-time get | set CATEGORY SECONDS | cancel\n", ""},
      {{"--version"}, 0, "wakeward-ctl 0.", ""},
      {{"add", "--help"}, 0, "usage: wakeward-ctl [--json] [--system|--session] add OPTIONS\n", ""},
      {{"add", "--description", "News", "--help"}, 0, "--after ACTION", ""},
      {{"update", "--help"}, 0, "update ID OPTIONS", ""},
      {{"update", "SI_X", "-h"}, 0, "update ID OPTIONS", ""},
      {{"show", "--help"}, 0, "usage: wakeward-ctl [--json] [--system|--session] show ID\n", ""},
      {{"sleep-time", "--help"}, 0, "shutdown, close-ap, none or 0..5", ""},
      {{}, 2, "", "wakeward-ctl: no command given (see 'wakeward-ctl --help')\n"},
      {{"frobnicate"}, 2, "", "wakeward-ctl: unknown command \"frobnicate\" (see 'wakeward-ctl --help')\n"},
      {{"--bogus", "list"}, 2, "", "wakeward-ctl: unknown option --bogus (see 'wakeward-ctl --help')\n"},
      {{"list", "--json"},
       2,
       "",
       "wakeward-ctl: unknown option --json (it goes before the command) (see 'wakeward-ctl list --help')\n"},
      {{"list", "extra"}, 2, "", "wakeward-ctl: list takes no arguments (see 'wakeward-ctl list --help')\n"},
      {{"show"}, 2, "", "wakeward-ctl: show takes one ID (see 'wakeward-ctl show --help')\n"},
      {{"delete", "A", "B"}, 2, "", "wakeward-ctl: delete takes one ID (see 'wakeward-ctl delete --help')\n"},
      {{"update"}, 2, "", "wakeward-ctl: update needs an ID (see 'wakeward-ctl update --help')\n"},
      {{"add", "--description"},
       2,
       "",
       "wakeward-ctl: --description: a value is missing (see 'wakeward-ctl add --help')\n"},
      {{"add", "--start", "2030-02-30 20:00"},
       2,
       "",
       "wakeward-ctl: start: \"2030-02-30 20:00\" is not a date (2030-02 has 28 days) "
       "(see 'wakeward-ctl add --help')\n"},
      {{"add", "--minutes", "30"},
       2,
       "",
       "wakeward-ctl: a start (--start) is needed (see 'wakeward-ctl add --help')\n"},
      {{"wakeup", "soon"}, 2, "", "wakeward-ctl: seconds: \"soon\" is not a number (see 'wakeward-ctl wakeup --help')\n"},
      {{"sleep-time", "nap"},
       2,
       "",
       "wakeward-ctl: sleep-time takes get, set CATEGORY SECONDS or cancel (see 'wakeward-ctl sleep-time --help')\n"},
      {{"show", "bad\nid", "x"}, 2, "", "wakeward-ctl: show takes one ID (see 'wakeward-ctl show --help')\n"},
      {{"add", "--bo\ngus"}, 2, "", "wakeward-ctl: unknown option --bo?gus (see 'wakeward-ctl add --help')\n"},
      {{"--json", "frobnicate"},
       2,
       "{\"ok\":false,\"error\":\"usage\",\"message\":\"unknown command \\\"frobnicate\\\"\","
       "\"hint\":\"see 'wakeward-ctl --help'\"}\n",
       ""},
      {{"--json", "add", "--after", "nap\xff"},
       2,
       "{\"ok\":false,\"error\":\"usage\",\"message\":\"action: \\\"nap\\ufffd\\\" is not standby, hibernate, "
       "logoff, shutdown, close-ap, none or 0 .. 5\",\"hint\":\"see 'wakeward-ctl add --help'\"}\n",
       ""},
      // Past the usage checks, the missing bus is a failure (1).
      {{"--session", "list"}, 1, "", ""},
      {{"--json", "--session", "list"}, 1, "{\"ok\":false,\"error\":\"unavailable\",\"message\":", ""},
  };
  // The tool path is put in front as argv[0], and only the bus variables are overridden.
  for (const auto& c : cases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), tool);
    const RunResult run = RunProgram(argv, std::nullopt, noBus);
    std::string what;
    // This rebuilds the argument list, so a failing expectation names its case.
    for (const auto& arg : c.args) what += " " + arg;
    EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << what << "\n" << run.out;
    // A --session case that ends in a failure has stderr written by the bus transport, so only its
    // line count and an empty stdout are checked. Every other case must match stderr exactly,
    // which is empty where the table gives "".
    if (c.exitCode == 0 || c.args.empty() || c.args[0] != "--session") {
      EXPECT_EQ(run.err, c.err) << what;
    } else {
      // The transport's own words; one line either way.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << "\n" << run.err;
      EXPECT_EQ(run.out, "") << what;
    }
    // A plain usage error, with nothing on stdout, must be exactly one line. JSON usage errors go
    // to stdout and leave stderr empty.
    if (c.exitCode == 2 && run.out.empty()) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what;
    }
  }
}

// Each test gets its own temporary folder, private bus, running service and connected client.
class WakewardCtlTest : public ::testing::Test {
 protected:
  // Any failed assertion here stops the test. The locations point into the temp folder before the
  // service starts, and the client connects only once the service is running.
  void SetUp() override {
    ASSERT_TRUE(bus_.ok()) << bus_.error();
    UseLocationsIn(folder_.path());
    ASSERT_TRUE(service_.Start()) << service_.Output();
    // Holds an instance, so that the service outlives each command's own.
    auto holder = automation::ScheduleProgramClient::Connect();
    ASSERT_TRUE(holder) << holder.error().message;
    holder_ = std::move(*holder);
  }

  // Unlike the conventions test, this passes no environment overrides, so the tool runs with the
  // default environment of RunProgram.
  RunResult Ctl(std::vector<std::string> words) {
    words.insert(words.begin(), std::getenv("QUORVANE_WAKEWARD_CTL"));
    return RunProgram(words);
  }

  // Members are built in declaration order and destroyed in reverse. The held client therefore
  // goes away before the service, and the service before the bus and the folder.
  TempDir folder_;
  PrivateBus bus_;
  ServiceProcess service_;
  std::unique_ptr<automation::ScheduleProgramClient> holder_;
};

TEST_F(WakewardCtlTest, AddListShowUpdateDelete) {
  // Given --id, the service returns that same id, and a success reports nErr 0.
  const RunResult added = Ctl({"--json", "add", "--id", "SI_NEWS", "--description", "Late news", "--channel", "12.1",
                               "--start", "2030-01-02 20:00", "--minutes", "45", "--weekly", "mon,fri", "--device",
                               "Box1", "--folder", "/tmp/rec", "--after", "hibernate"});
  ASSERT_EQ(added.exitCode, 0) << added.err;
  EXPECT_EQ(added.out, "{\"ok\":true,\"id\":\"SI_NEWS\",\"nErr\":0}\n");

  const RunResult listed = Ctl({"list"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  // The list line shows id, start with seconds, length, recurrence, channel and description,
  // separated by two spaces.
  EXPECT_NE(listed.out.find("SI_NEWS  2030-01-02 20:00:00  45 min  weekly mon,fri  ch 12.1  Late news"),
            std::string::npos)
      << listed.out;

  const RunResult shown = Ctl({"--json", "show", "SI_NEWS"});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  // Weekly mon,fri is stored Monday first, as slots 0 and 4: [1,0,0,0,1,0,0].
  for (const char* field : {"\"description\":\"Late news\"", "\"after\":\"hibernate\"", "\"days\":[1,0,0,0,1,0,0]",
                            "\"folder\":\"/tmp/rec\"", "\"device\":\"Box1\""}) {
    EXPECT_NE(shown.out.find(field), std::string::npos) << field << "\n" << shown.out;
  }

  // The update passes only --minutes, and the show that follows confirms the new length of 90.
  ASSERT_EQ(Ctl({"update", "SI_NEWS", "--minutes", "90"}).exitCode, 0);
  EXPECT_NE(Ctl({"--json", "show", "SI_NEWS"}).out.find("\"minutes\":90"), std::string::npos);

  ASSERT_EQ(Ctl({"delete", "SI_NEWS"}).exitCode, 0);
  // With no schedules left, the JSON list is an empty array.
  EXPECT_EQ(Ctl({"--json", "list"}).out, "[]\n");
}

// The service program answers --help and --version before anything else
// (no log, no bus); its Windows-style switches stay as they are.
TEST(WakewardServiceCommandLineTest, HelpAndVersion) {
  // The temp folder serves as the machine directory and must still be empty after all three runs.
  // This shows that help and version return before anything is written there.
  TempDir folder;
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"--help"}, "usage: TeskIrWakeward [-RegServer | -UnregServer | -Service]\n"},
      {{"-h"}, "Exit status: 0 on success, 1 on failure.\n"},
      {{"-Service", "--version"}, "TeskIrWakeward 0."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), std::getenv("QUORVANE_WAKEWARD"));
    const RunResult run = RunProgram(argv, std::nullopt, {"QUORVANE_MACHINE_DIR=" + folder.path() + "/machine"});
    EXPECT_EQ(run.exitCode, 0) << c.args[0] << run.err;
    // Each expectation is matched as a substring; the version check pins only the name and a
    // leading "0.".
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// An unknown ID fails (1) for every command that takes one, without an
// error number the service never gave, and update stores nothing.
TEST_F(WakewardCtlTest, UnknownIdsFailForShowUpdateAndDelete) {
  const struct {
    std::vector<std::string> args;
    std::string err;
    std::string json;
  } cases[] = {
      {{"show", "SI_NONE"}, "wakeward-ctl: E_FAIL (hr 0x80004005): no schedule SI_NONE\n",
       "{\"ok\":false,\"error\":\"E_FAIL\",\"hr\":\"0x80004005\",\"message\":\"no schedule SI_NONE\"}\n"},
      {{"update", "SI_NONE", "--minutes", "90"}, "wakeward-ctl: E_FAIL (hr 0x80004005): no schedule SI_NONE\n",
       "{\"ok\":false,\"error\":\"E_FAIL\",\"hr\":\"0x80004005\",\"message\":\"no schedule SI_NONE\"}\n"},
      {{"delete", "SI_NONE"}, "wakeward-ctl: E_FAIL (hr 0x80004005): no schedule SI_NONE\n",
       "{\"ok\":false,\"error\":\"E_FAIL\",\"hr\":\"0x80004005\",\"message\":\"no schedule SI_NONE\"}\n"},
  };
  // Each case runs twice. The plain form puts one line on stderr and leaves stdout empty, while
  // the JSON form puts the object on stdout and leaves stderr empty. Neither form carries an nErr
  // field.
  for (const auto& c : cases) {
    const RunResult plain = Ctl(c.args);
    EXPECT_EQ(plain.exitCode, 1) << c.args[0];
    EXPECT_EQ(plain.out, "") << c.args[0];
    EXPECT_EQ(plain.err, c.err) << c.args[0];

    std::vector<std::string> jsonArgs = c.args;
    jsonArgs.insert(jsonArgs.begin(), "--json");
    const RunResult json = Ctl(jsonArgs);
    EXPECT_EQ(json.exitCode, 1) << c.args[0];
    EXPECT_EQ(json.out, c.json) << c.args[0];
    EXPECT_EQ(json.err, "") << c.args[0];
  }
  // The failed update left no schedule behind.
  EXPECT_EQ(Ctl({"--json", "list"}).out, "[]\n");
}

TEST_F(WakewardCtlTest, AddsWithinOneSecondGetIdsOfTheirOwn) {
  std::set<std::string> ids;
  // The three adds come in quick succession without --id, so the service picks every id.
  for (const char* start : {"2030-01-02 18:00", "2030-01-02 19:00", "2030-01-02 20:00"}) {
    const RunResult added = Ctl({"--json", "add", "--description", "Show", "--start", start, "--minutes", "30",
                                 "--weekly", "mon"});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const auto at = added.out.find("\"id\":\"");
    ASSERT_NE(at, std::string::npos) << added.out;
    // The id sits after the six characters of "id":" and runs to the next quote. For
    // {"ok":true,"id":"X",...} the cut yields X.
    ids.insert(added.out.substr(at + 6, added.out.find('"', at + 6) - at - 6));
  }
  // Three distinct entries in the set prove that no two adds got the same id.
  EXPECT_EQ(ids.size(), 3u);
}

TEST_F(WakewardCtlTest, FailuresNameTheWordTheNumberAndTheText) {
  // SI_A records daily from 20:00 to 21:00.
  ASSERT_EQ(Ctl({"add", "--id", "SI_A", "--start", "2030-01-02 20:00", "--minutes", "60", "--daily"}).exitCode, 0);
  // SI_B at 20:30 overlaps SI_A, so the service refuses it with word ERROR_ID_6, nErr 7 and its
  // text.
  const RunResult conflict = Ctl({"add", "--id", "SI_B", "--start", "2030-01-02 20:30", "--minutes", "60", "--daily"});
  EXPECT_EQ(conflict.exitCode, 1);
  EXPECT_EQ(conflict.out, "");
  EXPECT_EQ(conflict.err, "wakeward-ctl: ERROR_ID_6 nErr 7 (hr 0x80004005): "
                          "This schedule setting conflicts with another existing schedule.\n");
  const RunResult jsonConflict =
      Ctl({"--json", "add", "--id", "SI_B", "--start", "2030-01-02 20:30", "--minutes", "60", "--daily"});
  EXPECT_EQ(jsonConflict.exitCode, 1);
  EXPECT_EQ(jsonConflict.err, "");
  // The JSON form carries the same four facts as fields, with nErr as a number and hr as a string.
  EXPECT_EQ(jsonConflict.out, "{\"ok\":false,\"error\":\"ERROR_ID_6\",\"nErr\":7,\"hr\":\"0x80004005\","
                              "\"message\":\"This schedule setting conflicts with another existing schedule.\"}\n");

  // A length of 0 minutes is refused by the service as a recording time error, with nErr 2.
  const RunResult noDays = Ctl({"add", "--start", "2030-01-02 08:00", "--weekly", "mon", "--minutes", "0"});
  EXPECT_EQ(noDays.exitCode, 1);
  EXPECT_NE(noDays.err.find("ERROR_ID_2 nErr 2 (hr 0x80004005): Recording time error."), std::string::npos)
      << noDays.err;

  // A 30-second wake-up is refused, and since the service gave no error number, the line has only
  // E_FAIL and the tool's own text.
  const RunResult wakeUp = Ctl({"wakeup", "30"});
  EXPECT_EQ(wakeUp.exitCode, 1);
  EXPECT_EQ(wakeUp.err, "wakeward-ctl: E_FAIL (hr 0x80004005): no wake-up was set (less than a minute?)\n");

  // Usage errors still exit with 2 while a service is running.
  EXPECT_EQ(Ctl({"add", "--start", "yesterday"}).exitCode, 2);
  EXPECT_EQ(Ctl({"frobnicate"}).exitCode, 2);
  // A fresh service reports sleep-time category 0, named standby, with time 0.
  EXPECT_EQ(Ctl({"--json", "sleep-time", "get"}).out, "{\"lCategory\":0,\"category\":\"standby\",\"lTime\":0}\n");
}

TEST_F(WakewardCtlTest, WithoutTheServiceItSaysSoAndFails) {
  // Releasing the held client lets the service exit, and the test waits up to 20 seconds for it.
  holder_.reset();
  ASSERT_TRUE(service_.WaitForExit(std::chrono::seconds(20)));
  const RunResult result = Ctl({"list"});
  EXPECT_EQ(result.exitCode, 1);
  // With no service running, list fails with exit code 1, and the error text names CreateInstance.
  EXPECT_NE(result.err.find("CreateInstance"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace quorvane::testing
