// quorvane-reg run as a program, the way scripts and the installer use it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/HiveNames.h"
#include "platform/registry/KeyPath.h"
#include "platform/registry/Registry.h"
#include "tests/platform/registry/RegistryTestSupport.h"
#include "tools/quorvane-reg/RegFile.h"

namespace quorvane::tools {
namespace {

using platform::Hive;
using platform::Registry;
using platform::RegistryValue;

// The default of -1 stays when no tool path is set, and marks a child that ended without an exit
// status.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as empty, which the checks then report as a mismatch.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class RegToolTest : public ::testing::Test {
 protected:
  testing::TempHives hives;
  // The registry reads and writes the same temp hives that the tool runs change, so tests set up
  // and check state directly.
  Registry registry{hives.locations};

  void SetUp() override { hives.Export(); }

  std::string File(const std::string& name, const std::string& content) const {
    // Input files live in the hive folder and disappear with it.
    const std::string path = hives.folder.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  ToolRun Tool(const std::vector<std::string>& args) const {
    // The tool is a separate program named by this variable. Without it the test fails and the run
    // keeps status -1.
    const char* tool = std::getenv("QUORVANE_REG_TOOL");
    EXPECT_NE(tool, nullptr);
    ToolRun run;
    if (!tool) return run;
    const std::string outFile = hives.folder.path() + "/stdout";
    const std::string errFile = hives.folder.path() + "/stderr";
    const pid_t pid = fork();
    if (pid == 0) {
      // Standard input is /dev/null, so a tool that reads stdin sees end of file at once. Each run
      // truncates the stdout and stderr files.
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      // A tool that blocks (on a FIFO, say) fails the test instead of hanging it.
      alarm(120);
      std::vector<char*> argv{const_cast<char*>(tool)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      // execv returns only on failure. _exit(127) then leaves the child without running the test
      // process's exit handlers.
      execv(tool, argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal, such as the alarm after 120 s, has no exit status and reports
    // -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(outFile);
    run.err = ReadFile(errFile);
    return run;
  }

  // A failure: status 1 and exactly one "ERROR: ..." line.
  static void ExpectRefused(const ToolRun& run, const std::string& what) {
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.err.rfind("ERROR: ", 0), 0u) << what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
  }
};

// The exact stdout of a successful import.
constexpr const char* kDone = "The operation completed successfully.\n";

// 120 bytes: wraps over several lines with '\' continuations.
std::vector<std::uint8_t> LongBytes() {
  std::vector<std::uint8_t> bytes;
  // i * 7 is cut to one byte, giving 0, 7, 14, 21, … which are written 00,07,0e,15 at the start.
  for (int i = 0; i < 120; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
  return bytes;
}

TEST_F(RegToolTest, ImportedValuesComeBackExactlyThroughQueryAndExport) {
  // 259 characters. 260 is refused in later cases, so this is the longest accepted text.
  const std::string longText(259, 'x');
  std::string binaryLine = "\"Long\"=hex:";
  const auto bytes = LongBytes();
  // Bytes are written as lower-case hex. After every 20th byte comes a backslash, a line break and
  // four blanks, so the 120 bytes span six lines.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    static constexpr char kDigits[] = "0123456789abcdef";
    binaryLine += kDigits[bytes[i] >> 4];
    binaryLine += kDigits[bytes[i] & 0xF];
    if (i + 1 < bytes.size()) binaryLine += (i % 20 == 19) ? ",\\\n    " : ",";
  }
  // Mixes a byte order mark, CRLF line ends and a lower-case hive name. It also has backslash and
  // quote escapes, @ for the default value, dword:00002710 (10000), hex(1) as UTF-16LE "a\nb" with
  // a terminator, and hex(4) as little-endian 2.
  const std::string file = File("in.reg",
                                "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                                "\r\n"
                                "[hkey_local_machine\\SOFTWARE\\Quorvane]\r\n"
                                "\"AppPath\"=\"/opt/quorvane/bin\"\r\n"
                                "\"Quoted\"=\"C:\\\\TeskTV \\\"x\\\"\"\r\n"
                                "\"Umlaut\"=\"Grüße €\"\r\n"
                                "\"Max\"=\"" +
                                    longText +
                                    "\"\r\n"
                                    "@=\"default\"\r\n"
                                    "\"PowerWaitTime\"=dword:00002710\r\n"
                                    "\"All\"=dword:ffffffff\r\n"
                                    "\"Small\"=hex:01,02,ab\r\n"
                                    "\"Empty\"=hex:\r\n" +
                                    binaryLine +
                                    "\r\n"
                                    "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\r\n"
                                    "\r\n"
                                    "[HKEY_CURRENT_USER\\Software\\Quorvane\\Device\\Cable]\r\n"
                                    "\"Digital\"=hex(4):02,00,00,00\r\n");
  ToolRun run = Tool({"import", file});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kDone);

  // A failed read is reported and yields an empty value, so the comparison that follows fails
  // instead of dereferencing an error.
  const auto value = [&](Hive hive, const char* path, const char* name) {
    auto read = registry.GetValue(hive, path, name);
    EXPECT_TRUE(read.ok()) << name;
    return read.ok() ? *read : RegistryValue();
  };
  // "\\\\" in the file becomes one backslash and "\\\"" becomes a quote.
  EXPECT_EQ(value(Hive::LocalMachine, "SOFTWARE\\Quorvane", "Quoted").text, "C:\\TeskTV \"x\"");
  EXPECT_EQ(value(Hive::LocalMachine, "SOFTWARE\\Quorvane", "Umlaut").text, "Grüße €");
  EXPECT_EQ(value(Hive::LocalMachine, "SOFTWARE\\Quorvane", "Max").text, longText);
  EXPECT_EQ(value(Hive::LocalMachine, "SOFTWARE\\Quorvane", "All").dword, 0xFFFFFFFFu);
  EXPECT_EQ(value(Hive::LocalMachine, "SOFTWARE\\Quorvane", "Long").bytes, bytes);
  // "hex:" with no bytes is an empty binary value, not a missing one.
  EXPECT_EQ(value(Hive::LocalMachine, "SOFTWARE\\Quorvane", "Empty"), RegistryValue::Binary({}));
  EXPECT_EQ(value(Hive::LocalMachine, "SOFTWARE\\Quorvane", "Lines").text, "a\nb");
  EXPECT_EQ(value(Hive::CurrentUser, "Software\\Quorvane\\Device\\Cable", "Digital"), RegistryValue::Dword(2));

  // Key path and value name match regardless of letter case, and the output shows the stored
  // spelling. 0x2710 is 10000, printed without leading zeros.
  run = Tool({"query", "HKLM\\software\\quorvane", "/v", "powerwaittime"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\n    PowerWaitTime    REG_DWORD    0x2710\n\n");
  run = Tool({"query", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane", "/v", "Small"});
  // Binary is printed as upper-case hex digits run together.
  EXPECT_EQ(run.out, "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\n    Small    REG_BINARY    0102AB\n\n");
  run = Tool({"query", "HKLM\\SOFTWARE\\Quorvane", "/ve"});
  EXPECT_EQ(run.out, "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\n    (Default)    REG_SZ    default\n\n");

  // Export, import into a second machine, export again: the same file.
  const std::string exported = hives.folder.path() + "/out.reg";
  // The export has LF line ends and no byte order mark. It lists SOFTWARE itself before its subkey
  // and keeps values in import order.
  run = Tool({"export", "hklm\\SOFTWARE", exported});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = ReadFile(exported);
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane]\n\"AppPath\"=\"/opt/quorvane/bin\"\n"
                       "\"Quoted\"=\"C:\\\\TeskTV \\\"x\\\"\"\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("\"PowerWaitTime\"=dword:00002710\n"), std::string::npos);
  EXPECT_NE(text.find("@=\"default\"\n"), std::string::npos);
  std::istringstream lines(text);
  // Hex data wraps as regedit wraps it; text is never wrapped.
  for (std::string line; std::getline(lines, line);) {
    // Only hex lines and their two-blank continuations are limited to 80 characters. The
    // 259-character Max line is exempt.
    if (line.find("=hex") != std::string::npos || line.rfind("  ", 0) == 0) {
      EXPECT_LE(line.size(), 80u) << line;
    }
  }

  // After second.Export() the tool runs below use the second set of hives, so the import lands on
  // an empty machine, as the later read of second.locations confirms.
  testing::TempHives second;
  second.Export();
  run = Tool({"import", exported});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string again = second.folder.path() + "/again.reg";
  run = Tool({"export", "HKLM\\SOFTWARE", again});
  ASSERT_EQ(run.status, 0) << run.err;
  // The re-export must match the first export byte for byte.
  EXPECT_EQ(ReadFile(again), text);
  auto copied = Registry(second.locations).OpenKey(Hive::LocalMachine, "SOFTWARE\\Quorvane");
  auto original = registry.OpenKey(Hive::LocalMachine, "SOFTWARE\\Quorvane");
  ASSERT_TRUE(copied.ok() && original.ok());
  const auto copiedValues = copied->Values();
  const auto originalValues = original->Values();
  // Values are compared by position, so their order must survive the round trip too.
  ASSERT_EQ(copiedValues->size(), originalValues->size());
  for (std::size_t i = 0; i < originalValues->size(); ++i) {
    EXPECT_EQ((*copiedValues)[i].name, (*originalValues)[i].name);
    EXPECT_EQ((*copiedValues)[i].value, (*originalValues)[i].value) << (*originalValues)[i].name;
  }
}

TEST_F(RegToolTest, QueryPrintsValuesThenSubkeysAndRecursesWithS) {
  ASSERT_TRUE(
      registry.SetValue(Hive::CurrentUser, "Software\\Quorvane", "MsgBox", RegistryValue::String("false")).ok());
  ASSERT_TRUE(
      registry.SetValue(Hive::CurrentUser, "Software\\Quorvane\\Device", "Count", RegistryValue::Dword(10)).ok());
  ASSERT_TRUE(registry.CreateKey(Hive::CurrentUser, "Software\\Quorvane\\Velmora Scheduler").ok());

  // Without /s, query prints the key's values, a blank line, and then the full names of its direct
  // subkeys. The empty Velmora Scheduler key is listed too.
  ToolRun run = Tool({"query", "hkcu\\SOFTWARE\\QUORVANE"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "\nHKEY_CURRENT_USER\\Software\\Quorvane\n"
            "    MsgBox    REG_SZ    false\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Quorvane\\Device\n"
            "HKEY_CURRENT_USER\\Software\\Quorvane\\Velmora Scheduler\n");

  // With /s, every key prints with its values and a trailing blank line, recursing into subkeys. A
  // DWORD of 10 shows as 0xa.
  run = Tool({"query", "HKEY_CURRENT_USER\\Software\\Quorvane", "/s"});
  EXPECT_EQ(run.out,
            "\nHKEY_CURRENT_USER\\Software\\Quorvane\n"
            "    MsgBox    REG_SZ    false\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Quorvane\\Device\n"
            "    Count    REG_DWORD    0xa\n"
            "\n"
            "HKEY_CURRENT_USER\\Software\\Quorvane\\Velmora Scheduler\n"
            "\n");

  // HKU plus the current user's SID reaches the same hive as HKCU, and the output uses the
  // HKEY_USERS form.
  run = Tool({"query", "HKU\\" + platform::UserSid(geteuid()) + "\\software\\quorvane\\device", "/v", "COUNT"});
  EXPECT_EQ(run.out, "\nHKEY_USERS\\" + platform::UserSid(geteuid()) +
                         "\\Software\\Quorvane\\Device\n    Count    REG_DWORD    0xa\n\n");

  ExpectRefused(Tool({"query", "HKCU\\Software\\Missing"}), "missing key");
  ExpectRefused(Tool({"query", "HKCU\\Software\\Quorvane", "/v", "Missing"}), "missing value");
}

TEST_F(RegToolTest, AddAndDeleteWorkInAnyLetterCase) {
  // Type names match in any case. DWORD data is read as 0x hex or as decimal up to 4294967295.
  EXPECT_EQ(Tool({"add", "hkcu\\Software\\MiXeD", "/v", "Speed", "/t", "reg_dword", "/d", "0x1F"}).status, 0);
  EXPECT_EQ(Tool({"add", "HKCU\\SOFTWARE\\mixed", "/v", "Dec", "/t", "REG_DWORD", "/d", "4294967295"}).status, 0);
  EXPECT_EQ(Tool({"add", "HKCU\\software\\MIXED", "/v", "Bytes", "/t", "REG_BINARY", "/d", "00ff10"}).status, 0);
  // /ve with /d sets the default value. "/a/path" is read as data because it follows /d, even
  // though it starts with a slash.
  EXPECT_EQ(Tool({"add", "HKEY_CURRENT_USER\\Software\\Mixed", "/ve", "/d", "/a/path", "/f"}).status, 0);
  EXPECT_EQ(Tool({"add", "HKCU\\Software\\Mixed\\Sub"}).status, 0);
  // The first add fixed the stored spelling "MiXeD", and later adds in other cases reached the
  // same key.
  EXPECT_EQ(registry.GetValue(Hive::CurrentUser, "Software\\MiXeD", "speed")->dword, 0x1Fu);
  EXPECT_EQ(registry.GetValue(Hive::CurrentUser, "Software\\MiXeD", "dec")->dword, 0xFFFFFFFFu);
  EXPECT_EQ(*registry.GetValue(Hive::CurrentUser, "Software\\MiXeD", "bytes"), RegistryValue::Binary({0, 0xFF, 0x10}));
  EXPECT_EQ(registry.GetValue(Hive::CurrentUser, "Software\\MiXeD", "")->text, "/a/path");
  EXPECT_EQ(registry.OpenKey(Hive::CurrentUser, "software\\mixed\\sub")->path(),
            "HKEY_CURRENT_USER\\Software\\MiXeD\\Sub");

  // /v removes one value and /va removes all values but keeps the key. A bare delete removes the
  // key with its subkey Sub, while its parent stays.
  EXPECT_EQ(Tool({"delete", "HKCU\\Software\\mixed", "/v", "SPEED", "/f"}).status, 0);
  EXPECT_FALSE(registry.GetValue(Hive::CurrentUser, "Software\\MiXeD", "Speed").ok());
  EXPECT_EQ(Tool({"delete", "HKCU\\Software\\mixed", "/va"}).status, 0);
  EXPECT_TRUE(registry.OpenKey(Hive::CurrentUser, "Software\\MiXeD")->Values()->empty());
  EXPECT_EQ(Tool({"delete", "hkcu\\SOFTWARE\\MIXED"}).status, 0);
  EXPECT_FALSE(registry.OpenKey(Hive::CurrentUser, "Software\\MiXeD").ok());
  EXPECT_TRUE(registry.OpenKey(Hive::CurrentUser, "Software").ok());

  // Refusals: 4294967296 is one past the DWORD range, "12abc" has trailing letters, "0g" is not
  // hex, REG_MULTI_SZ is not accepted, 260 characters exceed the text limit, HKXX is no root, a
  // missing key cannot be deleted, and neither can a hive root.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"add", "HKCU\\X", "/v", "n", "/t", "REG_DWORD", "/d", "4294967296"},
           {"add", "HKCU\\X", "/v", "n", "/t", "REG_DWORD", "/d", "12abc"},
           {"add", "HKCU\\X", "/v", "n", "/t", "REG_BINARY", "/d", "0g"},
           {"add", "HKCU\\X", "/v", "n", "/t", "REG_MULTI_SZ", "/d", "a"},
           {"add", "HKCU\\X", "/v", "n", "/d", std::string(260, 'a')},
           {"add", "HKXX\\X"},
           {"delete", "HKCU\\Missing"},
           {"delete", "HKLM"},
       }) {
    ExpectRefused(Tool(args), args.back());
  }
  // None of the refused adds left HKCU\X behind.
  EXPECT_FALSE(registry.OpenKey(Hive::CurrentUser, "X").ok());
}

TEST_F(RegToolTest, BadFilesAreRefusedWithNothingChanged) {
  // AppPath starts as /old while the good part sets /new, so an unchanged /old shows a refused
  // file applied nothing to the machine hive.
  ASSERT_TRUE(
      registry.SetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", RegistryValue::String("/old")).ok());
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  // Each file begins with good changes to both hives; the fault comes later.
  const std::string good =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane]\n\"AppPath\"=\"/new\"\n"
      "[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane]\n\"MsgBox\"=\"false\"\n"
      "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane]\n";
  struct Case {
    const char* what;
    std::string content;
  };
  // A nine-digit dword, 260-character text, a 256-character key name, a \t escape, hex(7) and a
  // trailing continuation each break one rule. "value outside a key" puts its bad line before the
  // good part.
  const Case cases[] = {
      {"no header", good},
      {"unknown hive", header + good + "[HKEY_CURRENT_CONFIG\\X]\n"},
      {"unknown user", header + good + "[HKEY_USERS\\S-1-5-18\\X]\n\"a\"=\"b\"\n"},
      {"bad dword", header + good + "[HKCU\\X]\n\"a\"=dword:12345678z\n"},
      {"dword too long", header + good + "[HKCU\\X]\n\"a\"=dword:123456789\n"},
      {"text too long", header + good + "[HKCU\\X]\n\"a\"=\"" + std::string(260, 'a') + "\"\n"},
      {"unfinished text", header + good + "[HKCU\\X]\n\"a\"=\"abc\n"},
      {"unknown escape", header + good + "[HKCU\\X]\n\"a\"=\"a\\tb\"\n"},
      {"bad hex", header + good + "[HKCU\\X]\n\"a\"=hex:01,2g\n"},
      {"unsupported type", header + good + "[HKCU\\X]\n\"a\"=hex(7):61,00,00,00\n"},
      {"continuation past the end", header + good + "[HKCU\\X]\n\"a\"=hex:01,\\\n"},
      {"value outside a key", header + "\"a\"=\"b\"\n" + good},
      {"missing bracket", header + good + "[HKCU\\X\n"},
      {"no equals sign", header + good + "[HKCU\\X]\n\"a\" \"b\"\n"},
      {"root deletion", header + good + "[-HKEY_CURRENT_USER]\n"},
      {"key name too long", header + good + "[HKCU\\" + std::string(256, 'k') + "]\n"},
      {"not UTF-8", header + good + "[HKCU\\X]\n\"a\"=\"\xC3\x28\"\n"},
      {"garbage line", header + good + "garbage\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool({"import", File("bad.reg", c.content)});
    ExpectRefused(run, c.what);
    EXPECT_EQ(registry.GetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath")->text, "/old") << c.what;
    // No user hive file appears either, although the good part writes to HKCU before the faulty
    // line.
    EXPECT_FALSE(std::filesystem::exists(hives.locations.UserHivePath())) << c.what;
  }
  ExpectRefused(Tool({"import", hives.folder.path() + "/missing.reg"}), "missing file");

  // The good part alone goes through, [-KEY] and "name"=- included.
  const std::string goodFile = File("good.reg", header + good + "[HKCU\\SOFTWARE\\Quorvane]\n\"MsgBox\"=-\n");
  ASSERT_EQ(Tool({"import", goodFile}).status, 0);
  // The machine key is gone because its [-KEY] line follows the AppPath change. The user key
  // remains, and MsgBox was set and then removed by "MsgBox"=-.
  EXPECT_FALSE(registry.OpenKey(Hive::LocalMachine, "SOFTWARE\\Quorvane").ok());
  EXPECT_TRUE(registry.OpenKey(Hive::CurrentUser, "SOFTWARE\\Quorvane").ok());
  EXPECT_FALSE(registry.GetValue(Hive::CurrentUser, "SOFTWARE\\Quorvane", "MsgBox").ok());
}

TEST_F(RegToolTest, AnImportNeedingAReadOnlyHiveChangesNoHive) {
  ASSERT_TRUE(
      registry.SetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", RegistryValue::String("/old")).ok());
  // The user change comes first and the machine change second. With a REGEDIT4 header the file is
  // valid, so only the missing write rights make the import fail.
  const std::string file = File("both.reg",
                                "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Quorvane]\n\"MsgBox\"=\"false\"\n"
                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane]\n\"AppPath\"=\"/new\"\n");
  const char* tool = std::getenv("QUORVANE_REG_TOOL");
  ASSERT_NE(tool, nullptr);
  const std::string toolPath = tool;
  chmod(file.c_str(), 0644);
  // execl replaces the process, so what comes back is the tool's own exit status. 127 is returned
  // only if exec fails.
  const int result = testing::RunWithoutMachineWriteRights(hives, [&] {
    // The tool's stdout and stderr are discarded, since only the exit status and the hives are
    // checked.
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    dup2(devnull, 2);
    execl(toolPath.c_str(), toolPath.c_str(), "import", file.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
  EXPECT_EQ(result, 1);
  // Neither hive changed: the user value that comes first in the file is absent as well.
  EXPECT_EQ(registry.GetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath")->text, "/old");
  EXPECT_FALSE(registry.GetValue(Hive::CurrentUser, "SOFTWARE\\Quorvane", "MsgBox").ok());
}

TEST_F(RegToolTest, TheInstalledMachineDefaultsImport) {
  const char* source = std::getenv("QUORVANE_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::string text = ReadFile(std::string(source) + "/data/machine-defaults.reg");
  ASSERT_FALSE(text.empty());
  // As the install step does: the prefix replaces its token.
  for (std::size_t at; (at = text.find("@PREFIX@")) != std::string::npos;) text.replace(at, 8, "/opt/q");
  const ToolRun run = Tool({"import", File("defaults.reg", text)});
  ASSERT_EQ(run.status, 0) << run.err;

  // An absent value or one of another type gives "<missing>" here and 0xDEAD below, so a wrong
  // value shows in the failure message instead of crashing.
  const auto textOf = [&](const char* path, const char* name) {
    auto value = registry.GetValue(Hive::LocalMachine, path, name);
    return value && value->type == platform::ValueType::String ? value->text : std::string("<missing>");
  };
  const auto numberOf = [&](const char* name) {
    auto value = registry.GetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", name);
    return value && value->type == platform::ValueType::Dword ? value->dword : 0xDEADu;
  };
  EXPECT_EQ(textOf("SOFTWARE\\Quorvane", "AppPath"), "/opt/q/bin");
  EXPECT_EQ(textOf("SOFTWARE\\Quorvane", "DBPath"), "/opt/q/share/quorvane/db");
  EXPECT_EQ(textOf("SOFTWARE\\Quorvane", "LearningFile"), "Keywise");
  EXPECT_EQ(numberOf("PowerWaitTime"), 10000u);
  EXPECT_EQ(numberOf("DetectSignalLoop"), 3u);
  EXPECT_EQ(numberOf("StartRecSec"), 60u);
  EXPECT_EQ(numberOf("CountDownSec"), 60u);
  EXPECT_EQ(textOf("SOFTWARE\\Quorvane\\Velmora Scheduler", "AppPath"), "/opt/q/bin");
  // Only the start of LangPath is fixed, and SystemIni only has to exist.
  EXPECT_EQ(textOf("SOFTWARE\\Quorvane\\Velmora Scheduler", "LangPath").rfind("/opt/q/share/quorvane/lang", 0), 0u);
  EXPECT_NE(textOf("SOFTWARE\\Quorvane\\Velmora Scheduler", "SystemIni"), "<missing>");
  EXPECT_EQ(textOf("SOFTWARE\\Velmora Plug-in", "DBPath"), "/opt/q/share/quorvane/db");
  // The IEPG data path must end in a slash.
  EXPECT_EQ(textOf("SOFTWARE\\Quorvane\\Common\\IEPG", "Data Path").back(), '/');
  EXPECT_TRUE(registry.GetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane\\Common\\IEPG", "T_ID").ok());

  const std::pair<const char*, const char*> countries[] = {
      {"0409", "rcenu"}, {"0809", "rceng"}, {"040c", "rcfre"},    {"0C0C", "rcfrc"}, {"0c0a", "rcspa"},
      {"0407", "rcger"}, {"0410", "rcita"}, {"0416", "rcpor"},    {"0419", "rcrus"}, {"0408", "rcgre"},
      {"0404", "rctrd"}, {"0804", "rcsim"}, {"Default", "rcenu"},
  };
  // The ids are written in mixed case, which works because value names are looked up regardless of
  // letter case, as the add and delete test shows.
  for (const auto& [id, code] : countries) EXPECT_EQ(textOf("SOFTWARE\\Quorvane\\Common\\Country", id), code) << id;
}

// The suite's command-line conventions: help (the tool's and each
// operation's), the version, and wrong usage as one line with exit status 2
// (a refusal of valid usage is 1) with nothing changed.
TEST_F(RegToolTest, HelpVersionAndUsageErrors) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // contained in stdout
    std::string err;  // stderr exactly
  } cases[] = {
      {{"/?"}, 0, "quorvane-reg query KEY", ""},
      {{"--help"}, 0, "Exit status: 0 on success, 1 on failure, 2 on a usage error.", ""},
      {{"-h"}, 0, "quorvane-reg import FILE", ""},
      {{"--version"}, 0, "quorvane-reg 0.", ""},
      {{"import", "/?"}, 0, "Usage: quorvane-reg import FILE\n", ""},
      {{"QUERY", "--help"}, 0, "Usage: quorvane-reg query KEY [/v NAME | /ve] [/s]\n", ""},
      {{"delete", "-?"}, 0, "Usage: quorvane-reg delete KEY [/v NAME | /ve | /va] [/f]\n", ""},
      {{}, 2, "", "ERROR: Invalid syntax. Type \"quorvane-reg /?\" for usage.\n"},
      {{"frobnicate"}, 2, "", "ERROR: Invalid operation \"frobnicate\". Type \"quorvane-reg /?\" for usage.\n"},
      {{"frobnicate", "/?"}, 2, "", "ERROR: Invalid operation \"frobnicate\". Type \"quorvane-reg /?\" for usage.\n"},
      {{"query"}, 2, "", "ERROR: Invalid syntax. Type \"quorvane-reg query /?\" for usage.\n"},
      {{"add", "HKCU\\X", "/bogus"}, 2, "", "ERROR: Invalid syntax. Type \"quorvane-reg add /?\" for usage.\n"},
      {{"add", "HKCU\\X", "/v", "n", "/ve"}, 2, "", "ERROR: Invalid syntax. Type \"quorvane-reg add /?\" for usage.\n"},
      {{"add", "HKCU\\X", "/v"}, 2, "", "ERROR: Invalid syntax. Type \"quorvane-reg add /?\" for usage.\n"},
      {{"export", "HKCU\\X"}, 2, "", "ERROR: Invalid syntax. Type \"quorvane-reg export /?\" for usage.\n"},
      {{"import", "a.reg", "/f"}, 2, "", "ERROR: Invalid syntax. Type \"quorvane-reg import /?\" for usage.\n"},
      {{"fro\nb"}, 2, "", "ERROR: Invalid operation \"fro?b\". Type \"quorvane-reg /?\" for usage.\n"},
      // Valid usage that fails is 1, not 2.
      {{"query", "HKCU\\Software\\Missing"},
       1,
       "",
       "ERROR: The system was unable to find the specified registry key or value"},
  };
  // "/?", "-h", "--help" and "-?" all give help, and operation names match in any case. An unknown
  // operation stays an error even with "/?". A line break in a name prints as '?'.
  for (const auto& c : cases) {
    std::string what;
    for (const auto& arg : c.args) what += " " + arg;
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status) << what << "\n" << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << what << "\n" << run.out;
    // A failure fixes only the start of stderr, since the message may carry detail.
    if (c.status == 1) {
      EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << what << "\n" << run.err;
    } else {
      EXPECT_EQ(run.err, c.err) << what;
    }
    // Any non-zero exit leaves stdout empty.
    if (c.status != 0) {
      EXPECT_EQ(run.out, "") << what;
    }
  }
  // One operation's help is not the whole text.
  EXPECT_EQ(Tool({"import", "/?"}).out.find("quorvane-reg query"), std::string::npos);
  // None of the add usage errors created HKCU\X.
  EXPECT_FALSE(registry.OpenKey(Hive::CurrentUser, "X").ok());
}

TEST_F(RegToolTest, HostileInputIsRefusedInOneLineWithNothingChanged) {
  ASSERT_TRUE(
      registry.SetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", RegistryValue::String("/old")).ok());
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  const std::string good = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane]\n\"AppPath\"=\"/new\"\n";
  // deepKey(n) gives HKCU followed by n levels, each named k.
  const auto deepKey = [](std::size_t levels) {
    std::string path = "HKCU";
    for (std::size_t i = 0; i < levels; ++i) path += "\\k";
    return path;
  };
  const std::string fifo = hives.folder.path() + "/fifo.reg";
  // A FIFO with no writer. The case requires the tool to refuse it instead of reading from it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = File("huge.reg", header + good);
  // truncate grows the file with zero bytes to one byte over kMaxRegFileBytes.
  ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(kMaxRegFileBytes) + 1), 0);

  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  // Refused inputs: a device, a FIFO, a folder and an oversized file. Keys 513 and 100000 levels
  // deep, and type numbers wider than 32 bits, are refused too. "lone surrogate" holds unit 0xD800
  // followed only by the terminator. The 260-unit hex(1) text is one unit over 259.
  const Case cases[] = {
      {"a device", {"import", "/dev/zero"}},
      {"a FIFO without writer", {"import", fifo}},
      {"a folder", {"import", hives.folder.path()}},
      {"a file over the size bound", {"import", huge}},
      {"100000 levels", {"import", File("deep.reg", header + good + "[" + deepKey(100000) + "]\n")}},
      {"513 levels", {"import", File("513.reg", header + good + "[" + deepKey(513) + "]\n\"a\"=\"b\"\n")}},
      {"type ffffffff", {"import", File("type.reg", header + good + "[HKCU\\X]\n\"a\"=hex(ffffffff):00\n")}},
      {"type of nine digits", {"import", File("type9.reg", header + good + "[HKCU\\X]\n\"a\"=hex(100000000):00\n")}},
      {"lone surrogate", {"import", File("surrogate.reg", header + good + "[HKCU\\X]\n\"a\"=hex(1):00,d8,00,00\n")}},
      {"text of 260 units in hex(1)",
       {"import", File(
                      "long.reg", header + good + "[HKCU\\X]\n\"a\"=hex(1):" +
                                      [] {
                                        std::string bytes;
                                        for (int i = 0; i < 260; ++i) bytes += "61,00,";
                                        return bytes + "00,00";
                                      }() +
                                      "\n")}},
      {"add 513 levels", {"add", deepKey(513), "/v", "a", "/d", "b"}},
      {"add a key name with a line break", {"add", "HKCU\\a\nb"}},
      {"add a value name with a line break", {"add", "HKCU\\X", "/v", "a\nb", "/d", "c"}},
      {"add text that is not UTF-8", {"add", "HKCU\\X", "/v", "a", "/d", "\xC3"}},
      {"a root name with a line break in the message", {"query", "HK\nXX\\X"}},
  };
  // After every case AppPath is still /old and no user hive file exists, so even input with a
  // valid start changes nothing.
  for (const auto& c : cases) {
    ExpectRefused(Tool(c.args), c.what);
    EXPECT_EQ(registry.GetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath")->text, "/old") << c.what;
    EXPECT_FALSE(std::filesystem::exists(hives.locations.UserHivePath())) << c.what;
  }
}

// Every name and text the registry stores comes back unchanged from an
// export imported elsewhere: what a quoted line cannot hold travels as
// hex(1), blanks stay inside brackets and quotes, the deepest key is kept.
TEST_F(RegToolTest, AwkwardNamesAndTextsRoundTripThroughExportAndImport) {
  std::string pairs;
  // 129 four-byte UTF-8 characters. Each is a surrogate pair in UTF-16, giving 258 units, and the
  // "x" added below brings the text to 259.
  for (int i = 0; i < 129; ++i) pairs += "\xF0\x9F\x93\xBA";
  // Names and texts a plain quoted line cannot carry as they are: blanks and tabs at either end,
  // quotes, backslashes, LF, CRLF, embedded NULs (the length 11 keeps them), an empty name and
  // text, "@" as a real name, and brackets, equals signs and semicolons.
  const std::vector<std::pair<std::string, std::string>> texts{
      {"trail  ", "blanks at the end  "},
      {" lead", "\ttab and trailing tab\t"},
      {"quote\"back\\", "\"quoted\" C:\\path\\"},
      {"@", "line\nbreak"},
      {"semi;colon", "crlf\r\n"},
      {"nul", std::string("nul\0inside\0", 11)},
      {"", ""},
      {"longest", pairs + "x"},
      {"[bracket]", "=equals= ;semicolon"},
  };
  // Key names with trailing or leading blanks, a tab, brackets inside, a leading dash that could
  // read as a deletion line, and non-ASCII letters.
  const std::vector<std::string> keys{"SOFTWARE\\Odd\\Trailing  ",  "SOFTWARE\\Odd\\ lead", "SOFTWARE\\Odd\\tab\t",
                                      "SOFTWARE\\Odd\\[br]ackets]", "SOFTWARE\\Odd\\-dash", "SOFTWARE\\Odd\\Ünï ©"};
  for (const auto& key : keys) {
    for (const auto& [name, text] : texts) {
      ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, key, name, RegistryValue::String(text)).ok()) << key << name;
    }
  }
  std::string deep = "SOFTWARE\\Deep";
  // SOFTWARE\Deep is two levels and the loop adds kMaxKeyDepth - 2 more, so the value sits exactly
  // kMaxKeyDepth levels below the hive.
  for (std::size_t level = 2; level < platform::kMaxKeyDepth; ++level) deep += "\\d";
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, deep, "bottom", RegistryValue::Dword(512)).ok());

  const std::string first = hives.folder.path() + "/first.reg";
  ToolRun run = Tool({"export", "HKLM\\SOFTWARE", first});
  ASSERT_EQ(run.status, 0) << run.err;
  // query /s must walk the same tree, including the deepest key.
  run = Tool({"query", "HKLM\\SOFTWARE", "/s"});
  EXPECT_EQ(run.status, 0) << run.err;

  testing::TempHives second;
  second.Export();
  run = Tool({"import", first});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string again = second.folder.path() + "/again.reg";
  run = Tool({"export", "HKLM\\SOFTWARE", again});
  ASSERT_EQ(run.status, 0) << run.err;
  // The export from the copy must match the first export byte for byte.
  EXPECT_EQ(ReadFile(again), ReadFile(first));

  const Registry copy(second.locations);
  for (const auto& key : keys) {
    auto opened = copy.OpenKey(Hive::LocalMachine, key);
    ASSERT_TRUE(opened.ok()) << key;
    // name() is the last part of the path, so trailing blanks and brackets must survive in it.
    EXPECT_EQ(opened->name(), key.substr(key.find_last_of('\\') + 1));
    for (const auto& [name, text] : texts) {
      // The empty name finds the default value, which must still be the empty string.
      auto value = opened->FindValue(name);
      ASSERT_TRUE(value.ok()) << key << " " << name;
      EXPECT_EQ(value->name, name);
      EXPECT_EQ(value->value, RegistryValue::String(text)) << key << " " << name;
    }
  }
  EXPECT_EQ(copy.GetValue(Hive::LocalMachine, deep, "bottom")->dword, 512u);
}

// A hive file written by something else than the registry may hold keys
// deeper than it stores: export and query refuse them, without recursing.
TEST_F(RegToolTest, AHiveDeeperThanTheRegistryStoresIsRefusedNotCrashed) {
  // The registry creates SOFTWARE\Deep so the SQL can find it by its folded name.
  ASSERT_TRUE(registry.CreateKey(Hive::LocalMachine, "SOFTWARE\\Deep").ok());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(hives.locations.MachineHivePath().c_str(), &db), SQLITE_OK);
  // A recursive count runs to 100000. Each new key gets id top + n and hangs below the previous
  // one, and the first hangs below Deep. The result is a chain of 100000 keys named k under
  // SOFTWARE\Deep.
  const char* plant = R"sql(
    WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < 100000),
      base(top, deep) AS (SELECT (SELECT max(id) FROM keys), (SELECT id FROM keys WHERE folded = 'deep'))
    INSERT INTO keys(id, parent, name, folded)
      SELECT top + n, CASE WHEN n = 1 THEN deep ELSE top + n - 1 END, 'k', 'k' FROM chain, base;
  )sql";
  char* message = nullptr;
  const int planted = sqlite3_exec(db, plant, nullptr, nullptr, &message);
  // The database is closed before the result is checked, so a failing ASSERT does not leave it
  // open.
  sqlite3_close(db);
  ASSERT_EQ(planted, SQLITE_OK) << (message ? message : "");

  const std::string file = hives.folder.path() + "/deep.reg";
  ExpectRefused(Tool({"export", "HKLM\\SOFTWARE", file}), "export");
  // The refused export leaves no partial file.
  EXPECT_FALSE(std::filesystem::exists(file));
  ExpectRefused(Tool({"query", "HKLM\\SOFTWARE", "/s"}), "query /s");
  // The tree can still be removed.
  EXPECT_EQ(Tool({"delete", "HKLM\\SOFTWARE\\Deep", "/f"}).status, 0);
  // After deleting the chain, the same export succeeds.
  EXPECT_EQ(Tool({"export", "HKLM\\SOFTWARE", file}).status, 0);
}

TEST_F(RegToolTest, ExportReplacesALinkNeverFollowsItAndNeverReplacesAFifo) {
  ASSERT_TRUE(
      registry.SetValue(Hive::CurrentUser, "Software\\Quorvane", "MsgBox", RegistryValue::String("false")).ok());
  ASSERT_TRUE(registry.SetValue(Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", RegistryValue::String("/x")).ok());
  const std::string kept = File("kept.txt", "kept");
  const std::string link = hives.folder.path() + "/link.reg";
  // link.reg is a symbolic link to kept.txt.
  ASSERT_EQ(symlink(kept.c_str(), link.c_str()), 0);
  const std::string fifo = hives.folder.path() + "/fifo.reg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  // The export replaces the link itself with a new regular file, and the file it pointed to keeps
  // its content.
  ASSERT_EQ(Tool({"export", "HKCU\\Software", link}).status, 0);
  EXPECT_EQ(ReadFile(kept), "kept");
  struct stat info {};
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // An HKCU export gets mode 0600, and an HKLM export gets 0644 below.
  EXPECT_EQ(info.st_mode & 07777, 0600u) << "a user's settings";
  EXPECT_NE(ReadFile(link).find("\"MsgBox\"=\"false\""), std::string::npos);

  const std::string machine = hives.folder.path() + "/machine.reg";
  ASSERT_EQ(Tool({"export", "HKLM\\SOFTWARE", machine}).status, 0);
  ASSERT_EQ(stat(machine.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u) << "machine settings";

  // The FIFO is refused and left as a FIFO.
  ExpectRefused(Tool({"export", "HKLM\\SOFTWARE", fifo}), "FIFO");
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(RegFileTest, ExportWrapsLongHexAndReadsItBack) {
  const platform::NamedValue value{"Codes", RegistryValue::Binary(LongBytes())};
  const std::string text = FormatRegValue(value);
  // The first bytes of LongBytes are 00, 07, 0e and 15.
  EXPECT_EQ(text.rfind("\"Codes\"=hex:00,07,0e,15,", 0), 0u) << text;
  std::istringstream lines(text);
  int count = 0;
  // Every line fits in 80 characters, each continuation line starts with two blanks, and there are
  // at least four lines.
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_LE(line.size(), 80u);
    if (count > 0) {
      EXPECT_EQ(line.rfind("  ", 0), 0u);
    }
  }
  EXPECT_GT(count, 3);
  // Parsing gives two entries, the key and then its value, so index 1 holds the value.
  auto parsed = ParseRegFile("REGEDIT4\n[HKLM\\X]\n" + text + "\n");
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[1].value, value.value);

  // Text with a line break travels as hex(1), UTF-16LE with a terminator.
  EXPECT_EQ(FormatRegValue({"", RegistryValue::String("a\nb")}), "@=hex(1):61,00,0a,00,62,00,00,00");
  // UTF-16LE input after the bytes FF FE: "REGEDIT4\n" is 18 bytes (nine units) and "[HKCU\X]" is
  // 16 bytes (eight units). "\0004" is an octal NUL followed by '4'. The parsed path is relative
  // to the hive.
  auto utf16 = ParseRegFile(std::string("\xFF\xFE", 2) + std::string("R\0E\0G\0E\0D\0I\0T\0004\0\n\0", 18) +
                            std::string("[\0H\0K\0C\0U\0\\\0X\0]\0", 16));
  ASSERT_TRUE(utf16.ok()) << utf16.error().message;
  EXPECT_EQ((*utf16)[0].path, "X");
}

}  // namespace
}  // namespace quorvane::tools
