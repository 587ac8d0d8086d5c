// TeskIEPG: the handler the desktop starts for downloaded TitanTV files.

#include "common/settings/SettingsStore.h"
#include "iepg/CommandLine.h"
#include "iepg/TeskIEPGApp.h"
#include "iepg/UserMessages.h"
#include "platform/base/CommandLine.h"
#include "platform/clock/Clock.h"
#include "platform/process/ChildProcess.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  // Help and version requests are answered, and the process exits with the returned status before
  // any settings are read.
  if (const auto answered = platform::cli::AnswerHelpOrVersion(
          argc, argv, "TeskIEPG",
          "Usage: TeskIEPG FILE | /R | /?\n"
          "Turns a downloaded TitanTV record request (.tvpi) or watch request (.tvvi) into a\n"
          "record for Velmora Scheduler and hands it over (starting the scheduler if needed).\n"
          "  /R   register the file types for this user\n"
          "  /?   show the usage in a message\n")) {
    return *answered;
  }
  SettingsStore settings;
  iepg::StderrMessages messages;
  platform::DetachedStarter launcher;
  // The real clock paces the scheduler polling during the hand-off.
  iepg::CTeskIEPGApp app(settings, platform::RealClock(), messages, launcher);
  // Everything after the program name is passed as one text; InitInstance returns the exit status,
  // 0 on success and 1 on failure.
  return app.InitInstance(iepg::CommandLineRemainder(argc, argv));
}
