#pragma once
// What the learning and test page models run against in tests: their own
// registry and folders, a simulated clock driving the event loop, the
// in-process simulated hardware behind a port that can be unplugged or
// made to fail, and a message box that records what it showed and answers
// from a script.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/keydb/Catalogue.h"
#include "common/keydb/DatabaseFolders.h"
#include "common/keydb/KeyFile.h"
#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/capture/IrCode.h"
#include "platform/capture/SimulatedDeviceSource.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/loop/EventLoop.h"
#include "sim/InProcessDevice.h"
#include "sim/RemoteControl.h"
#include "sim/SimulatedHardware.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/TempDir.h"
#include "wizard/learning/LearningDevice.h"
#include "wizard/sheet/WizardPage.h"

namespace quorvane::wizard::testing {

// The wizard's message box: records every box, answers questions from a
// script (then `defaultAnswer`).
class ScriptedPrompts final : public WizardPrompts {
 public:
  struct Shown {
    bool question = false;
    std::string text;
  };

  bool AskYesNo(const std::string& text) override {
    shown.push_back({true, text});
    if (during) during();
    if (answers.empty()) return defaultAnswer;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowOk(const std::string& text) override {
    shown.push_back({false, text});
    if (during) during();
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : shown) texts.push_back(box.text);
    return texts;
  }

  std::vector<Shown> shown;
  std::deque<bool> answers;
  bool defaultAnswer = true;
  std::function<void()> during;  // runs while a box is "open"
};

// The simulated capture device's port, with a plug and a failure switch.
class SwitchablePort final : public platform::SimulatedDevicePort {
 public:
  explicit SwitchablePort(std::shared_ptr<sim::SimulatedHardware> hardware) : inner_(std::move(hardware)) {}

  std::atomic<bool> unplugged{false};
  std::atomic<int> failingReads{0};  // the next reads of the sensor fail
  std::atomic<int> sends{0};

  platform::Result<platform::SimulatedDeviceIdentity> Identify() override {
    if (unplugged) return Gone();
    return inner_.Identify();
  }
  platform::Status SelectInput(int input) override { return unplugged ? Gone() : inner_.SelectInput(input); }
  platform::Result<platform::VideoSignal> DetectSignal() override {
    if (unplugged) return Gone();
    return inner_.DetectSignal();
  }
  platform::Result<bool> IsOccupied() override {
    if (unplugged) return Gone();
    return inner_.IsOccupied();
  }
  platform::Status StartLearning() override { return unplugged ? Gone() : inner_.StartLearning(); }
  platform::Result<std::optional<platform::IrCodeBytes>> TakeLearnedCode() override {
    if (unplugged) return Gone();
    if (failingReads > 0) {
      --failingReads;
      return Gone();
    }
    return inner_.TakeLearnedCode();
  }
  platform::Status SendIrCode(const platform::IrCodeBytes& code) override {
    if (unplugged) return Gone();
    ++sends;
    return inner_.SendIrCode(code);
  }

 private:
  static platform::Error Gone() { return platform::MakeError("the device does not answer"); }
  sim::InProcessDevicePort inner_;
};

// Points the registry and the user's folders at a temporary folder before
// anything reads them.
struct IsolatedFolder {
  IsolatedFolder() { quorvane::testing::UseLocationsIn(dir.path()); }
  quorvane::testing::TempDir dir;
};

class LearningWorld {
 public:
  static constexpr const char* kQuorvaneKey = "SOFTWARE\\Quorvane";

  LearningWorld()
      : loop_(platform::EventLoop::Create(clock)),
        hardware(std::make_shared<sim::SimulatedHardware>(clock, 11)),
        port(std::make_shared<SwitchablePort>(hardware)),
        source_(std::make_shared<platform::SimulatedDeviceSource>(port, "test")) {
    ::setenv("TZ", "UTC", 1);
    dbFolder = folder.dir.path() + "/data/Quorvane";
    std::filesystem::create_directories(dbFolder);
    (void)store.WriteString(Hive::CurrentUser, kQuorvaneKey, "DBPath", dbFolder);
    catalogueWritten = WriteCatalogue(FiveBrands());
  }

  platform::EventLoop& loop() { return **loop_; }

  CaptureFactories Capture() {
    CaptureFactories factories = CaptureFactories::Defaults();
    auto source = source_;
    factories.finder = [source] {
      return std::make_unique<platform::CaptureDeviceFinder>(
          std::vector<std::shared_ptr<platform::CaptureDeviceSource>>{source});
    };
    return factories;
  }

  keydb::UserFolders Folders() const {
    keydb::UserFolders folders;
    folders.localAppData = folder.dir.path() + "/data";
    return folders;
  }

  static keydb::CProgramGroup FiveBrands() {
    keydb::CProgramGroup catalogue;
    for (int b = 0; b < 5; ++b) {
      keydb::CChannelGroup brand;
      brand.name = "Brand " + std::to_string(b);
      brand.models.push_back({"Model " + std::to_string(b), std::to_string(b) + "0000.txt"});
      catalogue.brands.push_back(brand);
    }
    return catalogue;
  }

  bool WriteCatalogue(const keydb::CProgramGroup& catalogue) {
    return keydb::SaveCatalogue(catalogue, dbFolder + "/BoxInfo.xml").ok();
  }

  // A person presses a key of the remote at the sensor; the time that
  // follows lets the page read it and arm the sensor again.
  bool Press(sim::RemoteKey key) {
    const bool caught = hardware->Press(key, sim::Aim::kSensor).caught;
    clock.Advance(std::chrono::milliseconds(1000));
    return caught;
  }

  void Wait(std::chrono::milliseconds duration) { clock.Advance(duration); }

  // The remote's key a stored code is; nothing for a placeholder.
  static std::optional<sim::RemoteKey> KeyOf(const keydb::KeyCode& code) {
    const auto decoded = platform::DecodeIrCode(code);
    if (!decoded) return std::nullopt;
    return sim::RemoteControl::Identify(*decoded);
  }

  IsolatedFolder folder;
  SettingsStore store;
  LanguageTable texts{store};
  platform::SimulatedClock clock;

 private:
  platform::Result<std::unique_ptr<platform::EventLoop>> loop_;

 public:
  std::shared_ptr<sim::SimulatedHardware> hardware;
  std::shared_ptr<SwitchablePort> port;
  ScriptedPrompts prompts;
  std::string dbFolder;
  bool catalogueWritten = false;

 private:
  std::shared_ptr<platform::CaptureDeviceSource> source_;
};

}  // namespace quorvane::wizard::testing
