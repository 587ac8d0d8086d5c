/*
 * Builds the complete service for the soak on a single SimulatedClock: the simulated box, an
 * in-process capture device, settings holding a key file and a registered device, fakes for power,
 * wake timers and messages, and a CScheduleWnd wired to all of them through its Dependencies. The
 * constructor writes the settings and the key file before it creates the window, because the
 * window loads its schedules as the last step of construction. NotingLauncher takes the place of
 * starting the recording program. For each launch it notes the wall time, the box status and the
 * name and limit parsed from the first argument, and the soak later matches these against due
 * starts.
 */
#pragma once
// The service's window with everything around it that the soak drives: the
// simulated capture device and set-top box in process, a key file and a
// registered box, stand-ins for logind and the wake timers, and a launcher
// that notes when each recording program starts and what the box shows
// then. Everything runs on one simulated clock.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/keydb/KeyFile.h"
#include "common/settings/DeviceRegistry.h"
#include "common/settings/SettingsStore.h"
#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/capture/IrCode.h"
#include "platform/clock/SimulatedClock.h"
#include "platform/debug/DebugOutput.h"
#include "platform/loop/EventLoop.h"
#include "platform/session/FakeConsoleUserProvider.h"
#include "service/window/CScheduleWnd.h"
#include "sim/InProcessDevice.h"
#include "sim/RemoteControl.h"
#include "sim/SimulatedHardware.h"
#include "tests/service/power/FakePowerSystem.h"
#include "tests/support/FakeWakeTimer.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/TempDir.h"
#include "tools/TestCmd/RecordingCommandLine.h"

namespace TESKTV::SERVICE::soak {

namespace platform = quorvane::platform;
namespace sim = quorvane::sim;

// When the request has no arguments or its first argument does not parse, id stays empty and
// limitSeconds stays zero.
struct Launch {
  std::string id;  // the schedule's description is its ID
  std::int64_t at = 0;
  std::int64_t limitSeconds = 0;
  sim::HardwareStatus box;
};

// Launch and Launches share one mutex, and Launches hands back a copy taken under the lock.
class NotingLauncher final : public platform::ProgramLauncher {
 public:
  NotingLauncher(platform::Clock& clock, sim::SimulatedHardware& hardware) : clock_(clock), hardware_(hardware) {}

  platform::Status Launch(const platform::ConsoleUser&, const platform::LaunchRequest& request) override {
    soak::Launch launch;
    // The time and the box status are taken before any parsing, so they describe the moment of the
    // launch itself.
    launch.at = SCHEDULE::testing::SecondsOf(clock_.Wall());
    launch.box = hardware_.Status();
    if (!request.args.empty()) {
      auto options = quorvane::tools::testcmd::ParseRecordingCommandLine({"TestCmd", request.args[0]});
      if (options) {
        launch.id = options->name;
        // Drops a trailing ".ts": "SI_1000.ts" becomes "SI_1000", while a name of exactly ".ts" is
        // kept unchanged.
        if (launch.id.size() > 3 && launch.id.ends_with(".ts")) launch.id.resize(launch.id.size() - 3);
        launch.limitSeconds = options->limitSeconds;
      }
    }
    std::lock_guard lock(mutex_);
    launches_.push_back(std::move(launch));
    // Always reports success, so the service never sees a launch fail.
    return platform::Status::Ok();
  }
  std::vector<soak::Launch> Launches() const {
    std::lock_guard lock(mutex_);
    return launches_;
  }

 private:
  platform::Clock& clock_;
  sim::SimulatedHardware& hardware_;
  mutable std::mutex mutex_;
  std::vector<soak::Launch> launches_;
};

class SoakWorld {
 public:
  // Members are built in declaration order: clock_ before hardware_, which gets the clock and the
  // seed, and hardware_ before sources_, which wraps it.
  SoakWorld(std::int64_t start, std::uint32_t seed)
      : clock_(SCHEDULE::testing::WallAt(start)),
        hardware_(std::make_shared<sim::SimulatedHardware>(clock_, seed)),
        sources_(std::vector<std::shared_ptr<platform::CaptureDeviceSource>>{
            sim::MakeInProcessDeviceSource(hardware_)}),
        wakeTimers_(clock_),
        power_(clock_),
        launcher_(clock_, *hardware_) {
    // Called first, before any settings are read or written below.
    quorvane::testing::UseLocationsIn(folder_.path());
    // QUORVANE_SOAK_LOG=<folder>: the service's log of a run, to follow a failure.
    if (const char* logFolder = std::getenv("QUORVANE_SOAK_LOG")) {
      std::filesystem::create_directories(logFolder);
      // Writes msg.ini with a [log] section into the log folder before the log is opened there.
      std::ofstream(std::string(logFolder) + "/msg.ini") << "[log]\n";
      log_.Open(logFolder, clock_);
    }
    const auto locations = platform::RegistryLocations::FromEnvironment();
    const quorvane::SettingsStore store(locations);
    store.WriteString(platform::Hive::LocalMachine, "SOFTWARE\\Quorvane", "AppPath", "/opt/quorvane/bin");
    TeachTheBox(store);
    loop_ = platform::EventLoop::Create(clock_).value();
    CScheduleWnd::Dependencies deps;
    deps.loop = loop_.get();
    deps.consoleUsers = &users_;
    deps.log = &log_;
    deps.registry = locations;
    deps.wakeTimers = &wakeTimers_;
    deps.power = &power_;
    deps.wakeSetting = &wakeSetting_;
    deps.launcher = &launcher_;
    deps.messenger = &messenger_;
    // The window is created last, once every fake and the loop it points to exist. Its
    // LoadScheduleProgram call then reads from the settings written above.
    window_ = std::make_unique<CScheduleWnd>(deps);
    window_->LoadScheduleProgram();
  }
  // Destroys the window before any member it refers to (loop, log, fakes) goes away.
  ~SoakWorld() { window_.reset(); }

  platform::SimulatedClock& clock() { return clock_; }
  CScheduleWnd& window() { return *window_; }
  sim::SimulatedHardware& hardware() { return *hardware_; }
  testing::FakePower& power() { return power_; }
  quorvane::testing::FakeWakeTimerFactory& wakeTimers() { return wakeTimers_; }
  const NotingLauncher& launcher() const { return launcher_; }
  std::int64_t Now() const { return SCHEDULE::testing::SecondsOf(clock_.Wall()); }

 private:
  // Every key of the simulated remote at its slot, and the box registered
  // as the console user's current device.
  void TeachTheBox(const quorvane::SettingsStore& store) {
    const std::string keyFile = folder_.File("data/Quorvane/soak.key");
    std::filesystem::create_directories(folder_.File("data/Quorvane"));
    const auto keys = sim::AllRemoteKeys();
    quorvane::keydb::CRemoteKeyList list;
    // One entry per key position. When there are fewer simulated keys than positions, the keys
    // repeat: with 10 keys, position 12 gets key 2.
    for (std::size_t k = 0; k < quorvane::keydb::kKeyPositionCount; ++k) {
      list.Append(quorvane::keydb::CKeyList{
          static_cast<std::int32_t>(k), *platform::EncodeIrCode(sim::RemoteControl::BasePattern(keys[k % keys.size()]))});
    }
    (void)quorvane::keydb::WriteKeyFile(keyFile, list);
    quorvane::DeviceEntry entry;
    entry.brandName = "User Defined";
    entry.modelName = "Soak Box";
    entry.modelFile = keyFile;
    entry.digital = 1;
    entry.inputType = 1;
    entry.intervalSpeed = 300;
    const quorvane::DeviceRegistry devices(store, folder_.File("data"));
    (void)devices.RegisterDevice(entry, false);
  }

  // Uses /dev/shm when it is writable and searchable, and /tmp otherwise.
  static std::string FastBase() { return ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp"; }

  quorvane::testing::TempDir folder_{FastBase()};
  platform::DebugCapture debug_;  // the service's debug lines, not the test's output
  platform::SimulatedClock clock_;
  std::shared_ptr<sim::SimulatedHardware> hardware_;
  platform::OverrideCaptureDeviceSources sources_;
  quorvane::testing::FakeWakeTimerFactory wakeTimers_;
  testing::FakePower power_;
  testing::FakeWakeSetting wakeSetting_;
  NotingLauncher launcher_;
  platform::RecordingMessenger messenger_;
  // The console user is looked up for the test's own effective uid.
  platform::FakeConsoleUserProvider users_{platform::LookUpConsoleUser(::geteuid())};
  ServiceLog log_;  // opened only on request: a month of lines would slow the soak
  std::unique_ptr<platform::EventLoop> loop_;
  std::unique_ptr<CScheduleWnd> window_;
};

}  // namespace TESKTV::SERVICE::soak
