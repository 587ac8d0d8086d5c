// q311-sim-tv: what the simulated capture device sees, as a window ("q311-sim tv").

#include <QApplication>
#include <chrono>
#include <iostream>

#include "platform/clock/Clock.h"
#include "sim/ui/TvWindow.h"
#include "platform/base/CommandLine.h"
#include "sim/ui/WindowOptions.h"

namespace {

// Help text given to AnswerWithoutWindow for the "tv" command.
constexpr const char* kWhat =
    "Opens a TV showing what the simulated capture device sees at its selected\n"
    "input: the set-top box's picture with its channel and a running clock, or\n"
    "\"no signal\" when the box is off, starting or on another input; a banner\n"
    "shows when another capture program occupies the device. It asks the\n"
    "simulator every half second.";

}  // namespace

int main(int argc, char** argv) {
  using namespace quorvane::sim::ui;
  // When AnswerWithoutWindow answers, main returns its code before any QApplication is built, so
  // no window is opened.
  if (const auto answered = AnswerWithoutWindow(argc, argv, "tv", kWhat, std::cout, std::cerr)) return *answered;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("q311-sim tv"));
  // Options are parsed after QApplication is built; a bad one prints a usage line to stderr and
  // exits with kExitUsage.
  auto options = ParseWindowOptions(argc, argv);
  if (!options.ok()) {
    std::cerr << quorvane::platform::cli::UsageErrorLine("q311-sim", options.error().message, "tv");
    return quorvane::platform::cli::kExitUsage;
  }
  // A stuck simulator must not freeze the picture for long.
  SimulatorLink link(options->socket, std::chrono::milliseconds(400));
  // RealClock supplies the wall time shown as the picture's clock; the window polls through link,
  // which is declared first so it outlives the window.
  TvWindow window(link, quorvane::platform::RealClock());
  window.show();
  return QApplication::exec();
}
