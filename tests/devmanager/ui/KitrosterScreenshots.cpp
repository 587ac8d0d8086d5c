// Writes screenshots of Kitroster's device manager and its about box:
//   QUORVANE_BINARY_DIR=build/default xvfb-run -a kitroster_screenshots <folder>
// The devices live in a temporary registry.

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <string>

#include "devmanager/ui/AboutKitrosterDialog.h"
#include "devmanager/ui/KitrosterDialog.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/TempDir.h"

namespace {

using namespace quorvane;

// Renders the widget into a pixmap, saves it as PNG and reports the result, which main combines
// into its exit code.
bool Save(QWidget& widget, const std::string& path) {
  const bool saved = widget.grab().save(QString::fromStdString(path), "PNG");
  std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
  return saved;
}

}  // namespace

// Exits with 2 on a usage error or a missing build tree, and with 1 when a registration or
// screenshot fails.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const char* binary = std::getenv("QUORVANE_BINARY_DIR");
  if (binary == nullptr) {
    std::fprintf(stderr, "QUORVANE_BINARY_DIR names the build tree\n");
    return 2;
  }
  const std::string data = std::string(binary) + "/share/quorvane";
  QApplication app(argc, argv);
  testing::TempDir folder;
  // The locations must point at the temporary folder before CKitrosterApp is built, so the devices
  // are registered there.
  testing::UseLocationsIn(folder.path());

  devmanager::CKitrosterApp kitroster;
  const SettingsStore& store = kitroster.store();
  for (const char* name : {"Living Room Cable", "Bedroom Satellite", "Attic DVB-T", "Office Cable"}) {
    DeviceEntry entry;
    entry.brandName = "User Defined";
    entry.modelName = name;
    entry.modelFile = folder.path() + "/" + name + ".txt";
    if (!DeviceRegistry(store).RegisterDevice(entry, false)) return 1;
  }
  // The last registered one is current; the living room box is the one in use.
  if (!store.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", "Living Room Cable")) return 1;

  ui::KitrosterDialog dialog(kitroster, data);
  dialog.show();
  // Selects row 1 so the screenshot shows a selected row besides the current mark.
  dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
  // Quitting after 300 ms lets the event loop paint the window before it is grabbed.
  QTimer::singleShot(300, &app, [&] { app.quit(); });
  app.exec();
  bool ok = Save(dialog, out + "/kitroster.png");

  ui::AboutKitrosterDialog about(data, &dialog);
  about.show();
  QTimer::singleShot(300, &app, [&] { app.quit(); });
  app.exec();
  // Save comes first in the expression, so the about box is written even when the first screenshot
  // failed.
  ok = Save(about, out + "/kitroster-about.png") && ok;
  return ok ? 0 : 1;
}
