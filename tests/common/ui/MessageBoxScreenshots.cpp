// Writes PNGs of the message box in both variants and several languages:
//   xvfb-run -a msgbox_screenshots docs/screenshots
// The texts come from the shipped language files (QUORVANE_SOURCE_DIR or
// the current folder as the source tree).

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <string>

#include "ShippedLanguage.h"
#include "common/lang/LanguageKeyTable.h"
#include "common/msgbox/MessageBoxModel.h"
#include "common/ui/MessageBoxView.h"

namespace {

using quorvane::MessageBoxMode;
using quorvane::MessageBoxModel;
using quorvane::MessageBoxVariant;

struct Shot {
  MessageBoxVariant variant;
  MessageBoxMode mode;
  const char* code;
  const char* key;  // the message, section LAB
  const char* file;
};

constexpr Shot kShots[] = {
    {MessageBoxVariant::DeviceManager, MessageBoxMode::YesNo, "rcenu", "LAB_REMOVE_FROM_SCHEDULE_LIST",
     "msgbox-devmanager-en.png"},
    {MessageBoxVariant::DeviceManager, MessageBoxMode::YesNo, "rcger", "LAB_REMOVE_FROM_SCHEDULE_LIST",
     "msgbox-devmanager-de.png"},
    {MessageBoxVariant::Wizard, MessageBoxMode::OkOnly, "rcenu", "LAB_1ST_2ND_DIFFERENT", "msgbox-wizard-en.png"},
    {MessageBoxVariant::Wizard, MessageBoxMode::OkOnly, "rcger", "LAB_1ST_2ND_DIFFERENT", "msgbox-wizard-de.png"},
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: msgbox_screenshots <output folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(".")) {
    std::fprintf(stderr, "msgbox_screenshots: cannot create %s\n", argv[1]);
    return 1;
  }
  quorvane::testing::ShippedLanguage language;
  int status = 0;
  for (const Shot& shot : kShots) {
    if (!language.Use(shot.code)) return 1;
    MessageBoxModel model(shot.variant, shot.mode);
    model.LoadButtonTexts(language.table());
    const auto* entry = quorvane::FindLanguageKey("LAB", shot.key);
    model.SetText(language.table().Lookup("LAB", shot.key, entry != nullptr ? entry->english : ""));
    quorvane::ui::MessageBoxView view(model);
    view.show();
    // Let the window map and paint once before grabbing it.
    QTimer::singleShot(200, &app, &QApplication::quit);
    app.exec();
    const QString path = out.filePath(QString::fromLatin1(shot.file));
    if (!view.grab().save(path, "PNG")) {
      std::fprintf(stderr, "msgbox_screenshots: cannot write %s\n", qPrintable(path));
      status = 1;
      continue;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return status;
}
