#pragma once
// What the Keywise views need around them in a test: temporary settings,
// the language table, a loop, the artwork of the build tree, a scripted
// message box and a recording program starter.

#include <QString>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "platform/clock/Clock.h"
#include "platform/loop/EventLoop.h"
#include "platform/process/ChildProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"
#include "wizard/sheet/WizardPage.h"
#include "wizard/ui/PlaceholderPageView.h"
#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageTable.h"

namespace quorvane::testing {

// Answers the wizard's questions as told and records them.
struct ScriptedPrompts final : wizard::WizardPrompts {
  bool answer = false;
  std::vector<std::string> asked;
  std::vector<std::string> shown;
  // Runs while a question is "open" (a modal box would be).
  std::function<void()> whileAsking;

  bool AskYesNo(const std::string& text) override {
    asked.push_back(text);
    if (whileAsking) whileAsking();
    return answer;
  }
  void ShowOk(const std::string& text) override { shown.push_back(text); }
};

struct RecordingStarter final : platform::ProgramStarter {
  std::vector<std::string> started;
  platform::Status Start(const std::string& path, const std::vector<std::string>&) override {
    started.push_back(path);
    return platform::Status::Ok();
  }
};

// Artwork rendered into the build tree.
inline std::string BuildDataFolder() {
  const char* binary = std::getenv("QUORVANE_BINARY_DIR");
  return std::string(binary != nullptr ? binary : ".") + "/share/quorvane";
}

class KeywiseViewFixture {
 public:
  KeywiseViewFixture()
      : located_((UseLocationsIn(folder_.path()), true)),
        loop_(platform::EventLoop::Create().value()),
        context_{store_,  texts_,   platform::RealClock(), *loop_, BuildDataFolder(), prompts_,
                 ui::DefaultCaptureFinderFactory(), nullptr, nullptr, starter_} {
    context_.postToTray = [this](std::uint32_t message, std::uint64_t, std::int64_t) {
      postedToTray.push_back(message);
      return true;
    };
  }

  const ui::KeywiseContext& context() const { return context_; }
  ui::KeywiseContext& context() { return context_; }
  const SettingsStore& store() const { return store_; }
  ScriptedPrompts& prompts() { return prompts_; }
  const TempDir& folder() const { return folder_; }
  bool busOk() const { return bus_.ok(); }

  // Every page a placeholder.
  static std::unique_ptr<ui::WizardPageView> Placeholders(wizard::PageIndex index, ui::WizardContext&,
                                                          QWidget* parent) {
    return ui::MakePlaceholderPageView(index, parent);
  }

  std::vector<std::uint32_t> postedToTray;

 private:
  // The windows the views look for (Media Center, the scheduler) are
  // looked for on a bus of the test's own.
  PrivateBus bus_;
  TempDir folder_;
  bool located_;
  SettingsStore store_;
  LanguageTable texts_{store_};
  std::unique_ptr<platform::EventLoop> loop_;
  ScriptedPrompts prompts_;
  RecordingStarter starter_;
  ui::KeywiseContext context_;
};

}  // namespace quorvane::testing
