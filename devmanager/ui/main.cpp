// Kitroster: the device manager of the Media Center edition. It shows the
// user's set-top boxes, runs once and ends.

#include <QApplication>

#include "devmanager/app/CKitrosterApp.h"
#include "devmanager/ui/KitrosterDialog.h"
#include "platform/paths/InstallFolders.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  QApplication qtApp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kitroster"));
  devmanager::CKitrosterApp app;
  ui::KitrosterDialog dialog(app, platform::ProgramDataFolder());
  return app.Run([&dialog] { dialog.exec(); });
}
