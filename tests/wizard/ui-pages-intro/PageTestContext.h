/*
 * Builds, in member declaration order, everything a page view's WizardContext refers to for one
 * test, then the context that borrows them all. The temporary folder comes first and the user
 * locations are redirected into it before the settings store opens its hive files there. The
 * constructor points the machine-hive language path at the source tree's data/lang, so texts come
 * from the shipped files; UseLanguage then switches the user's language before views are made. The
 * context builds capture finders on demand, so deviceConnected, read at each call, decides whether
 * the in-process device is offered.
 */
#pragma once
// A wizard context for page views in a test: registry hives and user
// folders (XDG_DATA_HOME ... of the process) in a temporary folder, the shipped language files, the built
// artwork, a simulated clock with its loop, recorded message boxes and an
// in-process simulated capture device.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/lang/LanguageKeys.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/loop/EventLoop.h"
#include "platform/process/ChildProcess.h"
#include "sim/InProcessDevice.h"
#include "sim/SimulatedHardware.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/TempDir.h"
#include "wizard/sheet/WizardSheet.h"
#include "wizard/ui/WizardContext.h"

namespace quorvane::testing {

// Every question is answered yes, and each text is recorded in the order it was asked.
class RecordingPrompts final : public wizard::WizardPrompts {
 public:
  bool AskYesNo(const std::string& text) override {
    asked.push_back(text);
    return true;
  }
  void ShowOk(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> asked;
  std::vector<std::string> shown;
};

// Records each path instead of starting a program and always reports success.
class NoStarter final : public platform::ProgramStarter {
 public:
  platform::Status Start(const std::string& path, const std::vector<std::string>&) override {
    started.push_back(path);
    return platform::Status::Ok();
  }
  std::vector<std::string> started;
};

// Falls back to the working directory when the variable is unset.
inline std::string SourceDir() {
  const char* source = std::getenv("QUORVANE_SOURCE_DIR");
  return source != nullptr ? source : ".";
}

inline std::string BuiltDataFolder() {
  const char* binary = std::getenv("QUORVANE_BINARY_DIR");
  return std::string(binary != nullptr ? binary : ".") + "/share/quorvane";
}

class PageTestContext {
 public:
  // The folder and redirected locations exist before store_ opens hive files under "machine" and
  // "config"; context_ is built last because it borrows every earlier member and the sheet's data.
  PageTestContext()
      : isolated_(dir_),
        store_(platform::RegistryLocations{dir_.File("machine"), dir_.File("config")}),
        texts_(store_),
        loop_(MakeLoop(clock_)),
        hardware_(std::make_shared<sim::SimulatedHardware>(clock_, 5)),
        sheet_(store_, texts_, "0409"),
        context_{{.store = store_,
                  .texts = texts_,
                  .clock = clock_,
                  .loop = *loop_,
                  .dataFolder = BuiltDataFolder(),
                  .prompts = prompts_,
                  .makeFinder = [this] { return MakeFinder(); },
                  .postToTray = NoTray,
                  .sendToTray = NoTray,
                  .starter = starter_},
                 sheet_.data()} {
    (void)store_.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath,
                             SourceDir() + "/data/lang");
  }

  // Writes the code into the user hive; translatedTexts calls it before creating its view.
  void UseLanguage(std::string_view code) {
    (void)store_.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, code);
  }

  ui::WizardContext& context() { return context_; }
  wizard::WizardSheet& sheet() { return sheet_; }
  wizard::WizardSheetData& data() { return sheet_.data(); }
  const SettingsStore& store() const { return store_; }
  RecordingPrompts& prompts() { return prompts_; }
  platform::SimulatedClock& clock() { return clock_; }
  sim::SimulatedHardware& hardware() { return *hardware_; }
  std::shared_ptr<sim::SimulatedHardware> hardwarePtr() { return hardware_; }
  const TempDir& dir() const { return dir_; }
  // Read each time makeFinder runs, so changing it affects only finders made later.
  bool deviceConnected = true;

 private:
  static bool NoTray(std::uint32_t, std::uint64_t, std::int64_t) { return false; }
  // Aborts the test process if no loop can be made, since the context needs a loop to refer to.
  static std::unique_ptr<platform::EventLoop> MakeLoop(platform::Clock& clock) {
    auto loop = platform::EventLoop::Create(clock);
    if (!loop.ok()) std::abort();
    return std::move(loop.value());
  }
  // Each call builds a new source list, which is empty when deviceConnected is false.
  std::unique_ptr<platform::CaptureDeviceFinder> MakeFinder() {
    std::vector<std::shared_ptr<platform::CaptureDeviceSource>> sources;
    if (deviceConnected) sources.push_back(sim::MakeInProcessDeviceSource(hardware_));
    return std::make_unique<platform::CaptureDeviceFinder>(std::move(sources));
  }

  // The user's folders (the welcome page makes the database folder there)
  // move into the test's folder before anything uses them.
  struct Isolated {
    explicit Isolated(const TempDir& dir) { UseLocationsIn(dir.path()); }
  };

  TempDir dir_;
  // Placed right after dir_ so that its constructor redirects the user folders before store_ or
  // any view touches them.
  Isolated isolated_;
  SettingsStore store_;
  LanguageTable texts_;
  platform::SimulatedClock clock_;
  std::unique_ptr<platform::EventLoop> loop_;
  std::shared_ptr<sim::SimulatedHardware> hardware_;
  RecordingPrompts prompts_;
  NoStarter starter_;
  wizard::WizardSheet sheet_;
  ui::WizardContext context_;
};

}  // namespace quorvane::testing
