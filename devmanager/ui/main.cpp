// Kitroster: the device manager of the Media Center edition. It shows the
// user's set-top boxes, runs once and ends.

#include <QApplication>

#include "devmanager/app/CKitrosterApp.h"
#include "devmanager/ui/KitrosterDialog.h"
#include "platform/base/CommandLine.h"
#include "platform/paths/InstallFolders.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  if (const auto answered = platform::cli::AnswerHelpOrVersion(
          argc, argv, "Kitroster",
          "Usage: Kitroster\n"
          "Lists the taught set-top boxes: picks the current one, removes one (with its\n"
          "schedules), and starts the Keywise wizard to teach a new one.\n")) {
    return *answered;
  }
  QApplication qtApp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kitroster"));
  devmanager::CKitrosterApp app;
  ui::KitrosterDialog dialog(app, platform::ProgramDataFolder());
  return app.Run([&dialog] { dialog.exec(); });
}
