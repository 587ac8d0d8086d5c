// Velmora Scheduler: the user's window onto the schedules of the service.

#include <QApplication>
#include <string>

#include "common/lang/LanguageSelection.h"
#include "common/lang/LanguageTable.h"
#include "common/log/Log.h"
#include "common/log/LogStartup.h"
#include "common/settings/SettingsStore.h"
#include "common/ui/QtLoopBridge.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/base/CommandLine.h"
#include "platform/clock/Clock.h"
#include "platform/debug/DebugOutput.h"
#include "platform/loop/EventLoop.h"
#include "platform/paths/InstallFolders.h"
#include "platform/process/ChildProcess.h"
#include "scheduler/app/MediaCenterReminder.h"
#include "scheduler/app/SchedulerStartup.h"
#include "scheduler/editor/DiskSpace.h"
#include "scheduler/ui/SchedulerFlows.h"
#include "scheduler/ui/SchedulerMainWindow.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  // Help and version options are answered, and the process exits with the returned code, before Qt
  // or any service is started.
  if (const auto answered = platform::cli::AnswerHelpOrVersion(
          argc, argv, "Velmora Scheduler",
          "Usage: \"Velmora Scheduler\" [//restart]\n"
          "Lists and edits the recording schedules of the schedule service (one instance per\n"
          "machine; a second start brings the running one's window to the front).\n"
          "  //restart   wait up to 100 s for a previous instance that is still closing\n")) {
    return *answered;
  }
  // Read before Qt takes its own options out of the command line.
  const std::string commandLine = platform::cli::CommandLineAfterProgram(argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora Scheduler"));

  platform::Clock& clock = platform::RealClock();
  // Claiming the single instance has three outcomes. An error exits with 1. An empty optional
  // means another instance is running, and this one exits with 0. A claim continues the start.
  auto instance = scheduler::ClaimSchedulerInstance(commandLine, clock);
  if (!instance.ok()) {
    platform::DebugOutput("[CScheduleApp] " + instance.error().message);
    return 1;
  }
  if (!instance->has_value()) return 0;  // the running one shows its list

  SettingsStore store;
  auto logger = TESKTV::LOG::InitLogFromSettings(store);
  // Without a logger no error can be reported, so the start ends with 1. Later failures are logged
  // and exit with 0.
  if (!logger.ok()) return 1;
  SelectLanguageAtSchedulerStart(store);
  const LanguageTable texts(store);

  auto loop = platform::EventLoop::Create(clock);
  if (!loop.ok()) {
    TESKTV::LOG::LogError(*logger, "event loop: %s", loop.error().message.c_str());
    return 0;
  }
  auto bridge = ui::QtLoopBridge::Create(**loop);
  if (!bridge.ok()) {
    TESKTV::LOG::LogError(*logger, "event loop bridge: %s", bridge.error().message.c_str());
    return 0;
  }

  const std::string dataFolder = platform::ProgramDataFolder();
  const scheduler::FileSystemDiskSpace disks;
  const scheduler::MediaCenterReminder reminder(store);
  platform::DetachedStarter starter;
  ui::ScheduleListWindow::Context listContext{clock, texts, store, **loop, *logger, dataFolder};
  listContext.starter = &starter;

  // The remind callback needs the main window, which is built after the flows. It reads this
  // pointer, which is set right after construction, and does nothing while the pointer is still
  // null.
  ui::SchedulerMainWindow* mainWindowPointer = nullptr;
  ui::SchedulerFlowContext flowContext{{clock, store, texts, disks}, dataFolder, [&mainWindowPointer] {
                                         if (mainWindowPointer != nullptr) {
                                           // The reminder message goes straight into CSkinMain's
                                           // handler, so the add flow waits for it to finish
                                           // before opening the editor.
                                           mainWindowPointer->main().HandleMessage({windows::WM_MCE_REMINDER, 0, 0});
                                         }
                                       }};
  ui::SchedulerMainWindow mainWindow(listContext, ui::MakeSchedulerFlows(flowContext), reminder, *logger);
  mainWindowPointer = &mainWindow;
  // Create fails when the window endpoint cannot be registered or attached to the loop. The
  // failure is logged and the program ends with 0.
  if (const platform::Status created = mainWindow.Create(); !created.ok()) {
    TESKTV::LOG::LogError(*logger, "TeskIr_Scheduler: %s", created.error().message.c_str());
    return 0;
  }
  // exec runs until Quit calls QCoreApplication::exit. The logger is released only after that.
  const int code = QApplication::exec();
  TESKTV::LOG::ReleaseLogger(*logger);
  return code;
}
