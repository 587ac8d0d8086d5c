// Writes PNGs of the wizard sheet around its pages, the cancel question
// over it and the tray menu:
//   xvfb-run -a keywise_sheet_screenshots docs/screenshots
// Texts come from the shipped language files (QUORVANE_SOURCE_DIR), the
// pictures from the build tree's artwork (QUORVANE_BINARY_DIR).

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <string>

#include "common/lang/LanguageKeys.h"
#include "common/msgbox/MessageBoxModel.h"
#include "common/ui/MessageBoxView.h"
#include "tests/wizard/ui-sheet/KeywiseViewFixture.h"
#include "wizard/tray/CTrayWnd.h"
#include "wizard/ui/TrayMenu.h"
#include "wizard/ui/WizardSheetView.h"

namespace {

using namespace quorvane;
using wizard::PageIndex;

// Lets the window system show and paint what was just put up.
void Settle() {
  // Twenty rounds of event processing with 10 ms pauses, about 200 ms in all.
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

// A null pixmap counts as a failure, like a failed write; on success the path is printed to
// standard output.
bool Save(const QPixmap& shot, const QDir& out, const char* name) {
  const QString path = out.filePath(QString::fromLatin1(name));
  if (shot.isNull() || !shot.save(path, "PNG")) {
    std::fprintf(stderr, "keywise_sheet_screenshots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// A language code, a step recorded before showing (0 for none), the page to show and the output
// file name.
struct SheetShot {
  const char* code;
  int stepFrom;  // dialog id of the page left forward before; 0: none
  PageIndex page;
  const char* file;
};

// Each entry gets a fresh sheet in its own language, so the German shot does not affect the
// English ones.
constexpr SheetShot kSheetShots[] = {
    {"rcenu", 0, PageIndex::kWelcome, "keywise-sheet-welcome.png"},
    {"rcenu", 140, PageIndex::kConfirmDisplay, "keywise-sheet-display.png"},
    {"rcenu", 191, PageIndex::kReadyToUse, "keywise-sheet-finish.png"},
    {"rcger", 101, PageIndex::kGetReady, "keywise-sheet-getready-de.png"},
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // A wrong argument count exits with 2, while failures to create the folder or write settings
  // exit with 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: keywise_sheet_screenshots <output folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!out.mkpath(".")) {
    std::fprintf(stderr, "keywise_sheet_screenshots: cannot create %s\n", argv[1]);
    return 1;
  }
  testing::KeywiseViewFixture fixture;
  const char* source = std::getenv("QUORVANE_SOURCE_DIR");
  const std::string langFolder = std::string(source != nullptr ? source : ".") + "/data/lang";
  const SettingsStore& store = fixture.store();
  // Without the language folder in the machine hive there would be no texts to show, so the
  // program stops here.
  if (!store.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath, langFolder)) return 1;
  auto useLanguage = [&store](const char* code) {
    (void)store.WriteString(Hive::CurrentUser, lang_keys::kSchedulerKey, lang_keys::kLanguage, code);
    // The banner set follows the country map of the user's language.
    (void)store.WriteString(Hive::LocalMachine, lang_keys::kCountryKey, "0409", code);
  };

  int status = 0;
  for (const SheetShot& shot : kSheetShots) {
    useLanguage(shot.code);
    // A new sheet for each shot, so no page state carries over from the previous one.
    ui::WizardSheetView sheet(fixture.context(), wizard::LaunchMode::kNormal, "0409");
    sheet.move(40, 40);
    sheet.show();
    // The step from the given id is recorded before ShowPage, leaving the sheet as it would be
    // after arriving there forward.
    if (shot.stepFrom != 0) sheet.sheet().Step(1, shot.stepFrom);
    sheet.ShowPage(shot.page);
    Settle();
    // grab renders only the sheet widget; a failure is noted in status and the remaining shots are
    // still taken.
    if (!Save(sheet.grab(), out, shot.file)) status = 1;
  }

  // The cancel question over the sheet, as the screen shows them.
  useLanguage("rcenu");
  {
    ui::WizardSheetView sheet(fixture.context(), wizard::LaunchMode::kNormal, "0409");
    sheet.move(40, 40);
    sheet.show();
    sheet.sheet().Step(1, 136);
    sheet.ShowPage(PageIndex::kBeforeLearning);
    // A yes/no box of the wizard variant with the loaded button texts and the not-completed
    // question, parented to the sheet.
    MessageBoxModel model(MessageBoxVariant::Wizard, MessageBoxMode::YesNo);
    model.LoadButtonTexts(fixture.context().texts);
    model.SetText(fixture.context().texts.Text("LAB", "LAB_NOT_COMPLETED_WANT_EXIT"));
    ui::MessageBoxView box(model, MessageBoxBackgroundPath(MessageBoxVariant::Wizard, testing::BuildDataFolder()),
                           &sheet);
    // Non-modal, so show returns at once and Settle can paint both windows before the grab.
    box.setModal(false);
    // Centres the box over the sheet.
    box.move(sheet.geometry().center() - QPoint(box.width() / 2, box.height() / 2));
    box.show();
    Settle();
    QScreen* screen = QApplication::primaryScreen();
    // The screen is grabbed over the sheet's frame rectangle because the box is a separate window
    // that a widget grab would leave out; a missing primary screen counts as a failure.
    const QRect area = sheet.frameGeometry();
    if (screen == nullptr || !Save(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()), out,
                                   "keywise-sheet-cancel.png")) {
      status = 1;
    }
  }

  // The tray menu with its side title.
  {
    // A host whose methods do nothing, so the tray object only supplies the menu entries and the
    // side title.
    struct NoHost final : wizard::CTrayWnd::Host {
      bool HasOpenWizard() const override { return false; }
      void FocusWizard() override {}
      bool HasOpenDeviceList() const override { return false; }
      void FocusDeviceList() override {}
      void ShowMenu() override {}
      bool RunWizard(wizard::LaunchMode) override { return false; }
      bool RunDeviceList() override { return false; }
      void AddIcon() override {}
      void RemoveIcon() override {}
      void Quit() override {}
    } host;
    testing::RecordingStarter starter;
    wizard::CTrayWnd tray(host, store, fixture.prompts(), starter);
    ui::TrayMenu menu([](int) {});
    menu.SetEntries(tray.MenuEntries(), QString::fromStdString(tray.SideTitle()));
    // The first action is made active after the popup so the shot shows one highlighted entry.
    menu.popup(QPoint(60, 60));
    menu.setActiveAction(menu.actions().first());
    Settle();
    if (!Save(menu.grab(), out, "keywise-tray-menu.png")) status = 1;
  }
  // Nonzero when any of the files failed, though every shot was still attempted.
  return status;
}
