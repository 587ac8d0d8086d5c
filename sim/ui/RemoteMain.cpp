// q311-sim-remote: the simulated remote control as a window ("q311-sim remote").

#include <QApplication>
#include <iostream>

#include "sim/ui/RemoteWindow.h"
#include "platform/base/CommandLine.h"
#include "sim/ui/WindowOptions.h"

namespace {

// Help text given to AnswerWithoutWindow for the "remote" command.
constexpr const char* kWhat =
    "Opens the simulated set-top box's remote control. Its keys (also the\n"
    "keyboard: 0-9, Enter for OK, P for power, + for +100, . for the dot,\n"
    "M, G, Esc, I, U for menu, guide, exit, info, mute) press at the box and\n"
    "the capture device's IR sensor as \"q311-sim press\" does; \"Points\"\n"
    "aims them at the sensor or the box alone.";

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvane::sim::ui;
  // When AnswerWithoutWindow answers, main returns its code before any QApplication is built.
  if (const auto answered = AnswerWithoutWindow(argc, argv, "remote", kWhat, std::cout, std::cerr)) return *answered;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("q311-sim remote"));
  // Options are parsed after QApplication is built; a bad one prints a usage line to stderr and
  // exits with kExitUsage.
  auto options = ParseWindowOptions(argc, argv);
  if (!options.ok()) {
    std::cerr << quorvane::platform::cli::UsageErrorLine("q311-sim", options.error().message, "remote");
    return quorvane::platform::cli::kExitUsage;
  }
  // The window keeps a reference to link, so link is declared first and outlives it.
  SimulatorLink link(options->socket);
  RemoteWindow window(link);
  window.show();
  return QApplication::exec();
}
