// TeskIrWakeward: the schedule service and automation server.

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/base/CommandLine.h"
#include "platform/clock/Clock.h"
#include "service/host/CServiceModule.h"
#include "service/log/ServiceLog.h"

namespace {

// Printed to stdout as is when any argument asks for help, before signals, log or environment are
// touched.
constexpr char kHelp[] =
    "usage: TeskIrWakeward [-RegServer | -UnregServer | -Service]\n"
    "       TeskIrWakeward --help | --version\n"
    "The schedule service and automation server. Without a switch it runs: as the\n"
    "system service when systemd starts it and it is registered as one, else as a\n"
    "plain process on the session bus.\n"
    "  -RegServer    registers it as a plain process started by the session bus\n"
    "  -Service      registers it as the system service (unit, bus policy, activation)\n"
    "  -UnregServer  removes every registration\n"
    "Switches start with '-' or '/' and ignore letter case; other arguments are\n"
    "ignored, as they always were.\n"
    "Exit status: 0 on success, 1 on failure.\n";

}  // namespace

int main(int argc, char** argv) {
  namespace cli = quorvane::platform::cli;
  // Answered before the log is opened: asking for help writes nothing.
  for (int i = 1; i < argc; ++i) {
    // The first help or version argument found wins and the process exits at once, even when a
    // registration switch stands before it.
    if (cli::IsHelp(argv[i])) {
      std::fputs(kHelp, stdout);
      return cli::kExitSuccess;
    }
    if (cli::IsVersion(argv[i])) {
      std::fputs(cli::VersionText("TeskIrWakeward").c_str(), stdout);
      return cli::kExitSuccess;
    }
  }
  // Stop signals arrive through the loop; every thread started later
  // inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Done before the log or module can start threads; blocked signals stay pending for whatever
  // waits on them instead of taking their default action.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::error_code error;
  // On failure current_path returns an empty path and only sets `error`, which is not read
  // further.
  TESKTV::SERVICE::ServiceLog::Process().Open(std::filesystem::current_path(error), quorvane::platform::RealClock());

  auto environment = TESKTV::SERVICE::CServiceModule::Environment::FromProcess();
  if (!environment) {
    // Only this failure is reported on stderr, with status 1 as the help text promises.
    std::fprintf(stderr, "TeskIrWakeward: %s\n", environment.error().message.c_str());
    return 1;
  }
  TESKTV::SERVICE::CServiceModule module(std::move(*environment));
  // argv[0] is dropped; the module's return value becomes the exit status.
  return module.Main(std::vector<std::string>(argv + 1, argv + argc));
}
