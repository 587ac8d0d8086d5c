// Installs the build tree into a DESTDIR under two prefixes and checks the
// layout, the filled-in paths, and that the shipped system files pass the
// tools that read them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "iepg/DesktopRegistration.h"
#include "service/host/SystemFiles.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/TempDir.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

// Installs the build tree with cmake --install three times into temporary folders and checks the
// result: where each file lands and with which mode bits, that path placeholders were filled in,
// that the shipped unit, bus and desktop files equal what the registration text functions return,
// and that system tools accept them. SetUpTestSuite makes the three installations once:
// /opt/quorvane suite and /usr go into a DESTDIR, and a relative prefix is installed without one.
// SetUp stops every test if any install failed. Tests reach the files through
// Installation::InPrefix or Path, which put the temporary folder in front.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The checkers are run by their full path, as the package installs them.
std::string Tool(const std::string& name) { return "/usr/bin/" + name; }
// True when the tool sits at its /usr/bin path and this process may execute it; tests that need a
// missing tool skip.
bool ToolInstalled(const std::string& name) { return ::access(Tool(name).c_str(), X_OK) == 0; }

// One installation, made once for every test of a prefix.
struct Installation {
  // Owns the temporary folder, so the installed tree goes away with the Installation.
  std::unique_ptr<TempDir> destdir;
  // The prefix as the installed files name it; in the relative case Install cuts the temporary
  // folder off its front.
  std::string prefix;
  // Exit code and output of the install run, checked by InstallTreeTest::SetUp.
  RunResult result;

  // String concatenation rather than operator/, which would discard the DESTDIR when the right
  // side is absolute: destdir /tmp/x and /usr/bin/a give /tmp/x/usr/bin/a.
  fs::path Path(const std::string& absolute) const { return fs::path(destdir->path() + absolute); }
  // A path below the prefix: prefix /usr and bin/Keywise give <destdir>/usr/bin/Keywise.
  fs::path InPrefix(const std::string& relative) const { return Path(prefix + "/" + relative); }
};

// Into a DESTDIR; or, with `prefix` relative, without one into that folder
// of the temporary folder, so that the files name programs that exist.
Installation Install(const std::string& prefix) {
  Installation installed;
  installed.destdir = std::make_unique<TempDir>();
  std::vector<std::string> environment;
  // `prefix` must not be empty, since its first character picks the case.
  if (prefix.front() == '/') {
    installed.prefix = prefix;
    environment.push_back("DESTDIR=" + installed.destdir->path());
  } else {
    // The real install location inside the temporary folder; DESTDIR is passed empty so the files
    // are written at the prefix itself.
    installed.prefix = installed.destdir->File(prefix);
    environment.push_back("DESTDIR=");
  }
  // Runs the cmake named by QUORVANE_CMAKE on the build folder from QUORVANE_BINARY_DIR; an unset
  // variable becomes an empty argument, the install fails, and SetUp reports it.
  installed.result = RunProgram(
      {Env("QUORVANE_CMAKE"), "--install", Env("QUORVANE_BINARY_DIR"), "--prefix", installed.prefix}, std::nullopt,
      environment);
  // Removes the temporary folder's path from the front so that Path and InPrefix, which put it
  // back, reach the same files as for a DESTDIR install.
  if (prefix.front() != '/') installed.prefix.erase(0, installed.destdir->path().size());
  return installed;
}

class InstallTreeTest : public ::testing::Test {
 protected:
  // Runs once per suite, and the objects live until TearDownTestSuite. The prefix with a space
  // checks that quoting survives in the filled-in files.
  static void SetUpTestSuite() {
    opt_ = new Installation(Install("/opt/quorvane suite"));
    usr_ = new Installation(Install("/usr"));
    real_ = new Installation(Install("real prefix"));
  }
  static void TearDownTestSuite() {
    delete opt_;
    delete usr_;
    delete real_;
  }
  // Checked in each test rather than in SetUpTestSuite, so a failed install stops every test and
  // prints the install's output.
  void SetUp() override {
    ASSERT_EQ(opt_->result.exitCode, 0) << opt_->result.out << opt_->result.err;
    ASSERT_EQ(usr_->result.exitCode, 0) << usr_->result.out << usr_->result.err;
    ASSERT_EQ(real_->result.exitCode, 0) << real_->result.out << real_->result.err;
  }

  static Installation* opt_;
  static Installation* usr_;
  static Installation* real_;  // no DESTDIR: its paths exist as named
};
Installation* InstallTreeTest::opt_ = nullptr;
Installation* InstallTreeTest::usr_ = nullptr;
Installation* InstallTreeTest::real_ = nullptr;

// One expected file: its path below the prefix and whether any execute bit must be set.
struct Expected {
  const char* path;  // below the prefix
  bool executable;
};

TEST_F(InstallTreeTest, EveryFileLandsInItsPlaceUnderThePrefix) {
  const Expected files[] = {
      {"bin/TeskIrWakeward", true},
      {"bin/TeskIEPG", true},
      {"bin/Velmora Scheduler", true},
      {"bin/Keywise", true},
      {"bin/Kitroster", true},
      {"bin/wakeward-ctl", true},
      {"bin/quorvane-reg", true},
      {"bin/quorvane-ir", true},
      {"bin/TestCmd", true},
      {"share/quorvane/machine-defaults.reg", false},
      {"share/quorvane/db/BoxInfo.xml", false},
      {"share/quorvane/lang/rcenu.lng", false},
      {"share/quorvane/xsl/Titan.xsl", false},
      {"lib/systemd/system/TeskIrWakeward.service", false},
      {"share/dbus-1/services/Wakeward.ScheduleProgram.service", false},
      {"share/dbus-1/system-services/Wakeward.ScheduleProgram.service", false},
      {"share/dbus-1/system.d/Wakeward.ScheduleProgram.conf", false},
      {"share/applications/quorvane-scheduler.desktop", false},
      {"share/applications/quorvane-keywise.desktop", false},
      {"share/applications/quorvane-kitroster.desktop", false},
      {"share/applications/quorvane-teskiepg.desktop", false},
      {"share/mime/packages/quorvane-teskiepg.xml", false},
      {"share/icons/hicolor/48x48/apps/quorvane-scheduler.png", false},
      {"share/man/man1/wakeward-ctl.1.gz", false},
      {"share/man/man1/quorvane-reg.1.gz", false},
      {"share/man/man1/quorvane-ir.1.gz", false},
      {"share/man/man1/TeskIEPG.1.gz", false},
      {"share/man/man8/TeskIrWakeward.8.gz", false},
      {"share/doc/quorvane/copyright", false},
  };
  // Only the two DESTDIR installs are checked here; real_ serves the tools that need the named
  // paths to exist.
  for (const Installation* installed : {opt_, usr_}) {
    for (const Expected& file : files) {
      const fs::path path = installed->InPrefix(file.path);
      // lstat does not follow links, so a symlink in place of a file fails S_ISREG.
      struct stat info {};
      ASSERT_EQ(::lstat(path.c_str(), &info), 0) << installed->prefix << " lacks " << file.path;
      EXPECT_TRUE(S_ISREG(info.st_mode)) << path;
      // Any one of the owner, group or other execute bits counts as executable. Data files must
      // have none.
      EXPECT_EQ((info.st_mode & 0111) != 0, file.executable) << path;
      // Group and other write bits must both be clear; for example, mode 0664 fails.
      EXPECT_EQ(info.st_mode & 0022, 0u) << "writable by others: " << path;
    }
  }
  // The tray's autostart entry is configuration: /etc for /usr, the prefix's own etc otherwise.
  EXPECT_TRUE(fs::is_regular_file(usr_->Path("/etc/xdg/autostart/quorvane-keywise-tray.desktop")));
  // Outside /usr, the autostart entry stays under the prefix's own etc rather than the DESTDIR's
  // /etc.
  EXPECT_TRUE(fs::is_regular_file(opt_->InPrefix("etc/xdg/autostart/quorvane-keywise-tray.desktop")));
}

// Every text file names installed paths: no placeholder is left, and every
// program named by an Exec line or the machine defaults is in the tree.
TEST_F(InstallTreeTest, PathsAreFilledInWithTheInstalledPrograms) {
  struct Case {
    const char* file;
    const char* expectedLine;
  };
  // The expected lines are for the /opt/quorvane suite install. Its paths hold a space, so the
  // Exec lines quote them.
  const Case cases[] = {
      {"lib/systemd/system/TeskIrWakeward.service", "ExecStart=\"/opt/quorvane suite/bin/TeskIrWakeward\""},
      {"share/dbus-1/services/Wakeward.ScheduleProgram.service", "Exec=\"/opt/quorvane suite/bin/TeskIrWakeward\""},
      {"share/dbus-1/system-services/Wakeward.ScheduleProgram.service",
       "Exec=\"/opt/quorvane suite/bin/TeskIrWakeward\""},
      {"share/applications/quorvane-scheduler.desktop", "Exec=\"/opt/quorvane suite/bin/Velmora Scheduler\""},
      {"share/applications/quorvane-keywise.desktop", "Exec=\"/opt/quorvane suite/bin/Keywise\""},
      {"share/applications/quorvane-kitroster.desktop", "Exec=\"/opt/quorvane suite/bin/Kitroster\""},
      {"share/applications/quorvane-teskiepg.desktop", "Exec=\"/opt/quorvane suite/bin/TeskIEPG\" %f"},
      {"etc/xdg/autostart/quorvane-keywise-tray.desktop", "Exec=\"/opt/quorvane suite/bin/Keywise\""},
      {"share/quorvane/machine-defaults.reg", "\"AppPath\"=\"/opt/quorvane suite/bin\""},
      {"share/quorvane/machine-defaults.reg", "\"LangPath\"=\"/opt/quorvane suite/share/quorvane/lang/\""},
      {"share/quorvane/machine-defaults.reg", "\"DBPath\"=\"/opt/quorvane suite/share/quorvane/db\""},
  };
  for (const Case& c : cases) {
    const std::string text = Contents(opt_->InPrefix(c.file));
    // The newlines on both sides make the expected text a whole line, so neither a longer line
    // containing it nor the file's first line matches.
    EXPECT_NE(text.find("\n" + std::string(c.expectedLine) + "\n"), std::string::npos) << c.file << ":\n" << text;
    // Any token of the form @NAME@ left in a checked file fails.
    EXPECT_FALSE(std::regex_search(text, std::regex("@[A-Z_]+@"))) << "placeholder left in " << c.file;
  }
  // The programs the Exec lines name must exist in the tree and be executable.
  for (const char* program : {"TeskIrWakeward", "TeskIEPG", "Velmora Scheduler", "Keywise", "Kitroster"}) {
    EXPECT_EQ(::access(opt_->InPrefix(std::string("bin/") + program).c_str(), X_OK), 0) << program;
  }
  // Under /usr the path has no space, so ExecStart carries it without quotes.
  EXPECT_NE(Contents(usr_->InPrefix("lib/systemd/system/TeskIrWakeward.service"))
                .find("\nExecStart=/usr/bin/TeskIrWakeward\n"),
            std::string::npos);
}

// The installed files and what the registration switches write come from
// the same files in data/: they differ only in the program's path.
TEST_F(InstallTreeTest, RegistrationSwitchesWriteTheInstalledText) {
  // Each installed file must equal, byte for byte, what its text function returns for the /opt
  // path. In ActivationFileText, true goes with system-services and false with services.
  const std::string wakeward = "/opt/quorvane suite/bin/TeskIrWakeward";
  EXPECT_EQ(Contents(opt_->InPrefix("lib/systemd/system/TeskIrWakeward.service")),
            TESKTV::SERVICE::UnitFileText(wakeward, "/var/lib/quorvane"));
  EXPECT_EQ(Contents(opt_->InPrefix("share/dbus-1/services/Wakeward.ScheduleProgram.service")),
            TESKTV::SERVICE::ActivationFileText(wakeward, false));
  EXPECT_EQ(Contents(opt_->InPrefix("share/dbus-1/system-services/Wakeward.ScheduleProgram.service")),
            TESKTV::SERVICE::ActivationFileText(wakeward, true));
  EXPECT_EQ(Contents(opt_->InPrefix("share/dbus-1/system.d/Wakeward.ScheduleProgram.conf")),
            TESKTV::SERVICE::PolicyFileText());
  EXPECT_EQ(Contents(opt_->InPrefix("share/mime/packages/quorvane-teskiepg.xml")), iepg::MimePackageText());
  EXPECT_EQ(Contents(opt_->InPrefix("share/applications/quorvane-teskiepg.desktop")),
            iepg::DesktopEntryText("/opt/quorvane suite/bin/TeskIEPG"));
}

TEST_F(InstallTreeTest, DesktopEntriesValidateAndNameInstalledIcons) {
  if (!ToolInstalled("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is missing (scripts/bootstrap)";
  std::vector<fs::path> entries;
  // Takes every entry in share/applications, whatever its name, plus the autostart entry.
  for (const auto& entry : fs::directory_iterator(opt_->InPrefix("share/applications"))) entries.push_back(entry);
  entries.push_back(opt_->InPrefix("etc/xdg/autostart/quorvane-keywise-tray.desktop"));
  // At least the four application entries plus the autostart entry.
  ASSERT_GE(entries.size(), 5u);
  for (const fs::path& entry : entries) {
    const RunResult validate = RunProgram({Tool("desktop-file-validate"), entry.string()});
    EXPECT_EQ(validate.exitCode, 0) << entry << "\n" << validate.out << validate.err;
    // Output that mentions an error fails even when the validator exits 0.
    EXPECT_EQ(validate.out.find("error"), std::string::npos) << validate.out;
    const std::string text = Contents(entry);
    const std::size_t icon = text.find("\nIcon=");
    ASSERT_NE(icon, std::string::npos) << entry;
    // `icon` points at the newline before Icon=, so the name starts 6 characters on and ends at
    // the next newline. For example, \nIcon=quorvane-scheduler\n gives quorvane-scheduler, which
    // is then looked for as a 48x48 PNG. With no newline after it, the name runs to the end of the
    // text.
    const std::string name = text.substr(icon + 6, text.find('\n', icon + 1) - icon - 6);
    EXPECT_TRUE(fs::is_regular_file(opt_->InPrefix("share/icons/hicolor/48x48/apps/" + name + ".png"))) << name;
  }
}

// Uses real_ because there the unit's ExecStart names a program that exists at that path.
TEST_F(InstallTreeTest, UnitVerifiesInTheInstalledTree) {
  if (!ToolInstalled("systemd-analyze")) GTEST_SKIP() << "systemd-analyze is missing (package systemd)";
  // On the real system's units, with ExecStart naming the installed program.
  const RunResult verify = RunProgram(
      {Tool("systemd-analyze"), "verify", real_->InPrefix("lib/systemd/system/TeskIrWakeward.service").string()});
  EXPECT_EQ(verify.exitCode, 0) << verify.out << verify.err;
  // A zero exit is not enough: any message containing Unknown also fails.
  EXPECT_EQ(verify.err.find("Unknown"), std::string::npos) << verify.err;
}

TEST_F(InstallTreeTest, BusPolicyAndMimePackageAreValidXml) {
  if (!ToolInstalled("xmllint")) GTEST_SKIP() << "xmllint is missing (libxml2-utils)";
  // The bus configuration DTD comes from the source tree, and --nonet keeps xmllint from fetching
  // anything over the network.
  const std::string dtd = Env("QUORVANE_SOURCE_DIR") + "/tests/install/busconfig.dtd";
  const RunResult policy = RunProgram({Tool("xmllint"), "--noout", "--nonet", "--dtdvalid", dtd,
                                       opt_->InPrefix("share/dbus-1/system.d/Wakeward.ScheduleProgram.conf")});
  EXPECT_EQ(policy.exitCode, 0) << policy.err;
  EXPECT_EQ(policy.err.find("validity error"), std::string::npos) << policy.err;
  // The MIME package is only checked for well-formed XML, against no DTD.
  const RunResult mime = RunProgram({Tool("xmllint"), "--noout", "--nonet", opt_->InPrefix("share/mime/packages/quorvane-teskiepg.xml")});
  EXPECT_EQ(mime.exitCode, 0) << mime.err;
}

// The shared-mime-info package, compiled as the desktop would, maps both
// extensions to their types.
TEST_F(InstallTreeTest, MimeDatabaseBuiltFromThePackageKnowsBothExtensions) {
  if (!ToolInstalled("update-mime-database")) GTEST_SKIP() << "update-mime-database is missing (shared-mime-info)";
  const fs::path mime = opt_->InPrefix("share/mime");
  // Compiles the database inside the installed tree, writing the generated files such as globs2
  // next to packages/.
  const RunResult update = RunProgram({Tool("update-mime-database"), mime.string()});
  ASSERT_EQ(update.exitCode, 0) << update.err;
  const std::string globs = Contents(mime / "globs2");
  // globs2 lines read weight:type:glob, so the leading colon anchors the type after the weight
  // field.
  EXPECT_NE(globs.find(":application/x-tv-program-info:*.tvpi"), std::string::npos) << globs;
  EXPECT_NE(globs.find(":application/x-tv-program-watch-info:*.tvvi"), std::string::npos) << globs;
}

}  // namespace
}  // namespace quorvane::testing
