// Keywise: the tray program from which the learning wizard runs.

#include <QApplication>
#include <string>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "common/ui/QtLoopBridge.h"
#include "platform/base/CommandLine.h"
#include "platform/clock/Clock.h"
#include "platform/debug/DebugOutput.h"
#include "platform/loop/EventLoop.h"
#include "platform/paths/InstallFolders.h"
#include "platform/process/ChildProcess.h"
#include "wizard/app/KeywiseStartup.h"
#include "wizard/tray/TrayMessages.h"
#include "wizard/ui/TrayWindow.h"
#include "wizard/ui/WizardMessagePrompts.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  if (const auto answered = platform::cli::AnswerHelpOrVersion(
          argc, argv, "Keywise",
          "Usage: Keywise [tesk | mce]\n"
          "The tray program from which the remote-control learning wizard runs (one instance;\n"
          "a second start hands its request to the running one).\n"
          "  tesk   open the learning wizard\n"
          "  mce    open it for Windows Media Center's device list\n")) {
    return *answered;
  }
  // The command line is read before Qt takes its own options out of it.
  const auto request = wizard::LaunchRequestOf(platform::cli::CommandLineAfterProgram(argc, argv));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Keywise"));
  // The program lives in its tray icon: closing the wizard does not end it.
  QApplication::setQuitOnLastWindowClosed(false);

  platform::Clock& clock = platform::RealClock();
  wizard::KeywiseClaim claim = wizard::ClaimKeywiseInstance(request, clock);
  if (!claim.runs) return 0;  // the running instance has the request

  SettingsStore store;
  const LanguageTable texts(store);
  auto loop = platform::EventLoop::Create(clock);
  if (!loop.ok()) {
    platform::DebugOutput("[CDEZavorizaZizaduApp] event loop: " + loop.error().message);
    return 1;
  }
  auto bridge = ui::QtLoopBridge::Create(**loop);
  if (!bridge.ok()) {
    platform::DebugOutput("[CDEZavorizaZizaduApp] event loop bridge: " + bridge.error().message);
    return 1;
  }

  const std::string dataFolder = platform::ProgramDataFolder();
  ui::WizardMessagePrompts prompts(texts, dataFolder);
  platform::DetachedStarter starter;
  const ui::KeywiseContext services{store,  texts, clock, **loop, dataFolder, prompts, ui::DefaultCaptureFinderFactory(),
                                    nullptr, nullptr, starter};
  ui::TrayWindow::Options options;
  // Started for the wizard, the program shows the wizard: no box about the
  // missing tray on top of it.
  options.noticeWithoutTray = !request.has_value();
  ui::TrayWindow tray(services, std::move(options));
  if (const platform::Status created = tray.Create(); !created.ok()) {
    platform::DebugOutput("[CTrayWnd] TeskIrLearningAPP: " + created.error().message);
  }
  // The request reaches the wizard the way a second start's would.
  if (request && !wizard::HandRequestToTray(request, clock)) {
    tray.context().postToTray(wizard::WM_START_WIZARD, wizard::StartWizardWParam(*request), 0);
  }
  const int code = QApplication::exec();
  claim.instance.reset();
  return code;
}
