/*
 * Tests how the two record file types are registered. RegisterTitanFileTypes writes a fixed series
 * of keys and values through a ClassesRootWriter. In these tests that writer is either
 * RegistryClassesRoot over an IepgMachine's own registry, or StepRecorder, which logs each step
 * and can fail a chosen one. The DesktopRegistration tests cover the quoting of the .desktop Exec
 * line, the choice of XDG data folder and the installed MIME package. Tests that need
 * update-mime-database, xdg-mime or gio skip when those tools are absent. The last test runs the
 * app's /R switch against a registry that cannot be written.
 */
#include "iepg/FileTypeRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "iepg/DesktopRegistration.h"
#include "iepg/TeskIEPGApp.h"
#include "iepg/TitanIEPG.h"
#include "platform/clock/SimulatedClock.h"
#include "tests/iepg/IepgTestSupport.h"

namespace quorvane::iepg {
namespace {

using platform::RegistryValue;
using testing::IepgMachine;

// A path with a space, so that the icon and command values show where quotes are and are not
// added.
const std::string kSpacedExecutable = "/opt/My Apps/TeskIEPG";

using Values = std::vector<std::pair<std::string, RegistryValue>>;

// A key's values in the order they were first written.
Values ValuesOf(const SettingsStore& settings, const std::string& path) {
  // A missing key or unreadable values give an empty list, so a comparison fails on the expected
  // values rather than stopping the test.
  Values values;
  auto key = settings.registry().OpenKey(Hive::ClassesRoot, path);
  if (!key) return values;
  auto named = key->Values();
  if (!named) return values;
  for (auto& value : *named) values.emplace_back(value.name, value.value);
  return values;
}

TEST(FileTypeRegistrationTest, WritesTheClassesRootEntriesOfBothTypes) {
  IepgMachine machine;
  RegistryClassesRoot classesRoot(machine.settings().registry());
  ASSERT_EQ(RegisterTitanFileTypes(classesRoot, kSpacedExecutable), platform::S_OK);
  const auto& settings = machine.settings();

  struct Expected {
    const char* extension;
    const char* id;
    const char* mime;
    const char* description;
  };
  for (const Expected& type : {Expected{".tvpi", "tvpi_auto_file", "application/x-tv-program-info", "TVPI FileType"},
                               Expected{".tvvi", "tvvi_auto_file", "application/x-tv-program-watch-info",
                                        "TVVI FileType"}}) {
    const std::string id = type.id;
    const std::string mimeKey = std::string("MIME\\Database\\Content Type\\") + type.mime;
    EXPECT_EQ(ValuesOf(settings, mimeKey), (Values{{"Extension", RegistryValue::String(type.extension)}}));
    // Both the extension key's default value and its Content Type hold the type id, not the MIME
    // string kept under the MIME database key.
    EXPECT_EQ(ValuesOf(settings, type.extension),
              (Values{{"", RegistryValue::String(id)}, {"Content Type", RegistryValue::String(id)}}));
    EXPECT_EQ(ValuesOf(settings, id), (Values{{"", RegistryValue::String(type.description)},
                                              {"EditFlags", RegistryValue::Binary({0x00, 0x00, 0x01, 0x00})}}));
    EXPECT_EQ(ValuesOf(settings, id + "\\DefaultIcon"),
              (Values{{"", RegistryValue::String("/opt/My Apps/TeskIEPG,0")}}));
    // The shell key must exist but carry no values; its only content is the open subkey.
    EXPECT_TRUE(settings.KeyExists(Hive::ClassesRoot, id + "\\shell"));
    EXPECT_TRUE(ValuesOf(settings, id + "\\shell").empty());
    EXPECT_EQ(ValuesOf(settings, id + "\\shell\\open"),
              (Values{{"EditFlags", RegistryValue::Binary({0x01, 0x00, 0x00, 0x00})}}));
    EXPECT_EQ(ValuesOf(settings, id + "\\shell\\open\\command"),
              (Values{{"", RegistryValue::String("\"/opt/My Apps/TeskIEPG\" %1")}}));
  }
}

TEST(FileTypeRegistrationTest, RunningTwiceLeavesTheSameEntries) {
  IepgMachine machine;
  RegistryClassesRoot classesRoot(machine.settings().registry());
  ASSERT_EQ(RegisterTitanFileTypes(classesRoot, "/usr/bin/TeskIEPG"), platform::S_OK);
  auto exported = [&] {
    std::vector<Values> all;
    for (const char* key : {"tvpi_auto_file", "tvpi_auto_file\\shell\\open\\command", ".tvvi", "tvvi_auto_file"}) {
      all.push_back(ValuesOf(machine.settings(), key));
    }
    return all;
  };
  const auto first = exported();
  ASSERT_EQ(RegisterTitanFileTypes(classesRoot, "/usr/bin/TeskIEPG"), platform::S_OK);
  EXPECT_EQ(exported(), first);
  // A second run must not add a duplicate verb: shell still has exactly one subkey.
  EXPECT_EQ(machine.settings().CountSubkeys(Hive::ClassesRoot, "tvpi_auto_file\\shell"), 1u);
}

// Records every step and fails the one numbered `failAt`.
class StepRecorder final : public ClassesRootWriter {
 public:
  // The default of -1 never equals a zero-based step index, so every step succeeds.
  explicit StepRecorder(int failAt = -1) : failAt_(failAt) {}
  platform::Status CreateKey(std::string_view path) override { return Step("create " + std::string(path)); }
  platform::Status SetValue(std::string_view path, std::string_view name, const RegistryValue&) override {
    return Step("set " + std::string(path) + " [" + std::string(name) + "]");
  }
  std::vector<std::string> steps;

 private:
  platform::Status Step(std::string step) {
    steps.push_back(std::move(step));
    // steps.size() - 1 is the index of the step just recorded. The failing step is therefore still
    // logged, so failing at index n leaves n + 1 entries.
    if (static_cast<int>(steps.size()) - 1 == failAt_) return platform::MakeError("refused");
    return platform::Status::Ok();
  }
  int failAt_;
};

// Fifteen steps per type, in the order the registration must write them. The shell key is created
// but never given a value.
std::vector<std::string> StepsOf(const std::string& ext, const std::string& id, const std::string& mime) {
  const std::string mimeKey = "MIME\\Database\\Content Type\\" + mime;
  return {"create " + mimeKey,
          "set " + mimeKey + " [Extension]",
          "create " + ext,
          "set " + ext + " []",
          "set " + ext + " [Content Type]",
          "create " + id,
          "set " + id + " []",
          "set " + id + " [EditFlags]",
          "create " + id + "\\DefaultIcon",
          "set " + id + "\\DefaultIcon []",
          "create " + id + "\\shell",
          "create " + id + "\\shell\\open",
          "set " + id + "\\shell\\open [EditFlags]",
          "create " + id + "\\shell\\open\\command",
          "set " + id + "\\shell\\open\\command []"};
}

TEST(FileTypeRegistrationTest, EntriesAreWrittenInOrderAndTheFirstFailureEndsIt) {
  const auto record = StepsOf(".tvpi", "tvpi_auto_file", "application/x-tv-program-info");
  const auto watch = StepsOf(".tvvi", "tvvi_auto_file", "application/x-tv-program-watch-info");
  StepRecorder all;
  ASSERT_EQ(RegisterTitanFileTypes(all, "/usr/bin/TeskIEPG"), platform::S_OK);
  std::vector<std::string> both = record;
  both.insert(both.end(), watch.begin(), watch.end());
  EXPECT_EQ(all.steps, both);

  // Fails at the first step, at a middle one, at the last step of the first type (index 14), and
  // at index 18, three steps into the second type.
  for (int failAt : {0, 7, static_cast<int>(record.size()) - 1, static_cast<int>(record.size()) + 3}) {
    StepRecorder failing(failAt);
    EXPECT_EQ(RegisterTitanFileTypes(failing, "/usr/bin/TeskIEPG"), platform::E_FAIL) << failAt;
    // Only the steps up to and including the failing one may appear: nothing after a failure is
    // attempted, and the result is E_FAIL.
    EXPECT_EQ(failing.steps, std::vector<std::string>(both.begin(), both.begin() + failAt + 1)) << failAt;
  }
}

// The path is wrapped in double quotes. A quote, $ or ` gets one backslash for the quoting, and
// that backslash is doubled for the string escapes, so a"b becomes a\\"b. A lone backslash becomes
// four, and % is doubled to %%.
TEST(DesktopRegistrationTest, ExecQuotesThePathOnceForTheQuotingAndOnceForTheStringEscapes) {
  EXPECT_EQ(DesktopExecArgument("/usr/bin/TeskIEPG"), "\"/usr/bin/TeskIEPG\"");
  EXPECT_EQ(DesktopExecArgument("/opt/My Apps/TeskIEPG"), "\"/opt/My Apps/TeskIEPG\"");
  EXPECT_EQ(DesktopExecArgument("/opt/a\"b$c`d/T"), "\"/opt/a\\\\\"b\\\\$c\\\\`d/T\"");
  EXPECT_EQ(DesktopExecArgument("/opt/100%/T"), "\"/opt/100%%/T\"");
  EXPECT_EQ(DesktopExecArgument("/opt/back\\slash/T"), "\"/opt/back\\\\\\\\slash/T\"");
  const std::string entry = DesktopEntryText("/opt/My Apps/TeskIEPG");
  // The file argument %f follows the quoted path, and MimeType lists both types, each ending in a
  // semicolon.
  EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/TeskIEPG\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-tv-program-info;application/x-tv-program-watch-info;\n"),
            std::string::npos)
      << entry;
}

TEST(DesktopRegistrationTest, DataFolderIsTheUsersOrForRootTheSystemsFirst) {
  struct SavedVariable {
    // Restores each variable on leaving the test, unsetting it when it was unset before, so later
    // tests see the original environment.
    explicit SavedVariable(const char* name) : name_(name) {
      if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~SavedVariable() {
      if (saved_) ::setenv(name_, saved_->c_str(), 1);
      else ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> saved_;
  };
  SavedVariable home("XDG_DATA_HOME");
  SavedVariable dirs("XDG_DATA_DIRS");
  ::setenv("XDG_DATA_HOME", "/tmp/user-share", 1);
  ::setenv("XDG_DATA_DIRS", "relative:/srv/share:/usr/share", 1);
  // For an ordinary user the folder is XDG_DATA_HOME as given.
  EXPECT_EQ(DesktopDataFolder(false).value(), "/tmp/user-share");
  // For root the first entry of XDG_DATA_DIRS is used, skipping "relative" because it is not
  // absolute, so the result is /srv/share.
  EXPECT_EQ(DesktopDataFolder(true).value(), "/srv/share");
  ::unsetenv("XDG_DATA_DIRS");
  // With XDG_DATA_DIRS unset, root falls back to /usr/local/share.
  EXPECT_EQ(DesktopDataFolder(true).value(), "/usr/local/share");
}

bool Installed(const char* tool) {
  // Asks the shell whether the tool is on PATH. It counts as installed only when the shell ran,
  // reported an exit code, and that code is 0.
  auto found = platform::RunInstalledTool({"sh", "-c", std::string("command -v ") + tool + " >/dev/null"});
  return found && found->has_value() && **found == 0;
}

TEST(DesktopRegistrationTest, InstalledPackageNamesTheTypesByExtension) {
  IepgMachine machine;
  const std::string share = machine.dir().File("share");
  ASSERT_TRUE(InstallDesktopRegistration(share, "/opt/My Apps/TeskIEPG").ok());
  EXPECT_EQ(testing::ReadText(share + "/mime/packages/quorvane-teskiepg.xml"), MimePackageText());
  EXPECT_EQ(testing::ReadText(share + "/applications/quorvane-teskiepg.desktop"),
            DesktopEntryText("/opt/My Apps/TeskIEPG"));
  // A well-formed package (the database tool skips broken ones silently).
  auto package = platform::xml::Document::ParseFile(share + "/mime/packages/quorvane-teskiepg.xml");
  ASSERT_TRUE(package.ok());
  // The package must parse and declare exactly two mime-type elements; the checks above it run
  // even where the database tool is missing.
  EXPECT_EQ(package->Root().Children("mime-type").size(), 2u);

  if (!Installed("update-mime-database")) GTEST_SKIP() << "update-mime-database (shared-mime-info) is not installed";
  // globs2 and aliases are written by update-mime-database, so finding both types here shows the
  // package was accepted. The alias maps application/x-tv-viewer-info onto the watch-info type.
  const std::string globs = testing::ReadText(share + "/mime/globs2");
  EXPECT_NE(globs.find("application/x-tv-program-info:*.tvpi"), std::string::npos) << globs;
  EXPECT_NE(globs.find("application/x-tv-program-watch-info:*.tvvi"), std::string::npos) << globs;
  const std::string aliases = testing::ReadText(share + "/mime/aliases");
  EXPECT_NE(aliases.find("application/x-tv-viewer-info application/x-tv-program-watch-info"), std::string::npos)
      << aliases;
}

TEST(DesktopRegistrationTest, DesktopNamesTheRecordTypeOfATvpiFile) {
  if (!Installed("update-mime-database") || !Installed("xdg-mime")) {
    GTEST_SKIP() << "xdg-mime (xdg-utils) or update-mime-database (shared-mime-info) is not installed";
  }
  IepgMachine machine;
  const std::string share = machine.dir().File("share");
  ASSERT_TRUE(InstallDesktopRegistration(share, "/usr/bin/TeskIEPG").ok());
  const std::string file = machine.dir().File("x.tvpi");
  testing::WriteText(file, "QVTVPI1\nencrypted");
  const std::string output = machine.dir().File("filetype.txt");
  // Only this folder's MIME database; a desktop whose lookup reads it.
  const std::string desktop = Installed("gio") ? "GNOME" : "X-Generic";
  auto ran = platform::RunInstalledTool({"env", "XDG_DATA_HOME=" + share, "XDG_DATA_DIRS=" + share, "XDG_CURRENT_DESKTOP=" + desktop,
                               "sh", "-c", "xdg-mime query filetype \"$0\" > \"$1\"", file, output});
  ASSERT_TRUE(ran.ok() && ran->has_value());
  ASSERT_EQ(**ran, 0);
  std::string type = testing::ReadText(output);
  while (!type.empty() && (type.back() == '\n' || type.back() == ' ')) type.pop_back();
  // Skips rather than fails when no lookup backend that reads this MIME database is available and
  // the type was not found.
  if (type != "application/x-tv-program-info" && desktop != "GNOME" && !Installed("mimetype")) {
    GTEST_SKIP() << "xdg-mime has no lookup that reads the MIME database here (got " << type << ")";
  }
  EXPECT_EQ(type, "application/x-tv-program-info");
}

TEST(DesktopRegistrationTest, RegisterSwitchInstallsTheDesktopPartEvenWhenTheRegistryRefuses) {
  ::quorvane::testing::TempDir dir;
  // A regular file where the machine hive's folder belongs makes every ClassesRoot write fail. The
  // Data Path goes into the CurrentUser hive, which lives under config.
  testing::WriteText(dir.File("machine"), "not a folder");
  SettingsStore settings(platform::RegistryLocations{dir.File("machine"), dir.File("config")});
  ASSERT_TRUE(settings.WriteString(Hive::CurrentUser, kIepgKey, kDataPathValue, dir.File("exchange") + "/"));
  platform::SimulatedClock clock;
  testing::RecordingMessages messages;
  testing::RecordingLauncher launcher;
  AppOptions options;
  options.executablePath = [] { return platform::Result<std::string>(std::string("/usr/bin/TeskIEPG")); };
  options.desktopDataFolder = dir.File("share");
  CTeskIEPGApp app(settings, clock, messages, launcher, options);
  // /R returns kExitFailed and shows exactly one message. No ClassesRoot key is left behind, but
  // the desktop entry is still installed under the redirected share folder.
  EXPECT_EQ(app.InitInstance("/R"), CTeskIEPGApp::kExitFailed);
  EXPECT_EQ(messages.texts, (std::vector<std::string>{"Register TitanTV extension file type fail!"}));
  EXPECT_FALSE(settings.KeyExists(Hive::ClassesRoot, "MIME\\Database\\Content Type\\application/x-tv-program-info"));
  EXPECT_TRUE(std::filesystem::exists(dir.File("share/applications/quorvane-teskiepg.desktop")));
}

}  // namespace
}  // namespace quorvane::iepg
