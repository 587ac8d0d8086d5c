// Writes PNGs of the learning page (part learned, with the mismatch line),
// the two test pages, the finish page and the device list:
//   xvfb-run -a keywise_learning_screenshots docs/screenshots
// The pages sit in the wizard sheet; keys are pressed on the in-process
// simulated remote. Texts come from the shipped language files
// (QUORVANE_SOURCE_DIR), pictures from the build tree (QUORVANE_BINARY_DIR).

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QRadioButton>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/lang/LanguageKeys.h"
#include "common/settings/DeviceRegistry.h"
#include "tests/wizard/learning/LearningWorld.h"
#include "wizard/ui/DeviceListDialog.h"
#include "wizard/ui/LearningPages.h"
#include "wizard/ui/PlaceholderPageView.h"
#include "wizard/ui/TestPageView.h"
#include "wizard/ui/WizardPageTable.h"
#include "wizard/ui/WizardSheetView.h"

namespace {

using namespace quorvane;
using namespace std::chrono_literals;
using sim::RemoteKey;
using wizard::PageIndex;

// Stands in for the program starter: Start ignores the program and its arguments and reports Ok,
// so nothing is launched while the pages run.
struct NoStarter final : platform::ProgramStarter {
  platform::Status Start(const std::string&, const std::vector<std::string>&) override {
    return platform::Status::Ok();
  }
};

// Returns the variable's value when it is set, else `fallback`; main uses "." as fallback, so the
// folders resolve relative to the working directory.
std::string FromEnvironment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

// Ten rounds of event processing with 10 ms sleeps, about 100 ms in all, so queued layouts,
// repaints and timers land before a grab.
void Settle() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

// Grabs the widget after Settle and writes it as PNG to out/name. On success it prints the path to
// stdout; on failure it reports to stderr and returns false. Callers write `Save(...) && ok`, so
// Save still runs after an earlier failure and every later shot is still taken.
bool Save(QWidget& widget, const QDir& out, const char* name) {
  Settle();
  const QString path = out.filePath(QString::fromLatin1(name));
  if (!widget.grab().save(path, "PNG")) {
    std::fprintf(stderr, "keywise_learning_screenshots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// Page factory handed to WizardSheetView. Only the learning, power test, conduction test and
// ready-to-use pages are real views; every other index gets a placeholder, so the walk can pass
// the other pages with plain GoNext.
std::unique_ptr<ui::WizardPageView> Pages(PageIndex index, ui::WizardContext& context, QWidget* parent) {
  switch (index) {
    case PageIndex::kLearning:
      return ui::MakeCLearningPageView(context, parent);
    case PageIndex::kTestPowerKey:
      return ui::MakeCTestPowerKeyView(context, parent);
    case PageIndex::kTestConduction:
      return ui::MakeCTestConductionPageView(context, parent);
    case PageIndex::kReadyToUse:
      return ui::MakeCReadyToUsePageView(context, parent);
    default:
      return ui::MakePlaceholderPageView(index, parent);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Exactly one argument, the output folder; a wrong count exits with 2, before anything is drawn.
  if (argc != 2) {
    std::fprintf(stderr, "usage: keywise_learning_screenshots <output folder>\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  // mkpath(".") creates the folder and any missing parents and succeeds when it already exists;
  // failure exits with 1.
  if (!out.mkpath(".")) return 1;

  wizard::testing::LearningWorld world;
  const std::string langFolder = FromEnvironment("QUORVANE_SOURCE_DIR", ".") + "/data/lang";
  const std::string dataFolder = FromEnvironment("QUORVANE_BINARY_DIR", ".") + "/share/quorvane";
  // The shipped language folder is stored under the scheduler key before the context is built, so
  // the pages read their texts from those files; a failed write exits with 1.
  if (!world.store.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath, langFolder)) {
    return 1;
  }
  NoStarter starter;
  // One callback serves for both tray slots of the context; it accepts every message and returns
  // true.
  auto tray = [](std::uint32_t, std::uint64_t, std::int64_t) { return true; };
  ui::KeywiseContext context{
      world.store, world.texts, world.clock, world.loop(), dataFolder, world.prompts, world.Capture().finder,
      tray,        tray,        starter};
  bool ok = true;
  {
    // The sheet lives in this block, so it is destroyed before the device list dialog is made
    // below.
    ui::WizardSheetView sheet(context, wizard::LaunchMode::kNormal, "0409", nullptr, Pages);
    wizard::WizardSheetData& data = sheet.sheet().data();
    data.deviceName = "Living room cable";
    data.brandName = "User Defined";
    // These answers decide which rows the learning page offers; the keys pressed below cover 0 to
    // 9, OK, Power and +100, with no dot key.
    data.digital = 1;
    data.hundredKey = 1;
    data.inputType = 1;
    data.displayMode = 0;
    sheet.show();
    while (sheet.sheet().current() != PageIndex::kBeforeLearning) sheet.GoNext();
    // Set before the GoNext that enters the learning page, as the views test also sets it before
    // activating that page.
    data.startAfresh = true;
    sheet.GoNext();

    // Whether the simulator caught the key is ignored; processing events lets the list show each
    // capture before the next press.
    auto press = [&](RemoteKey key) {
      (void)world.Press(key);
      QApplication::processEvents();
    };
    // Each key twice: once for the 1st capture and once for the 2nd, which learns the row.
    for (RemoteKey key : {RemoteKey::k0, RemoteKey::k1, RemoteKey::k2, RemoteKey::k3, RemoteKey::k4, RemoteKey::k5,
                          RemoteKey::k6, RemoteKey::k7}) {
      press(key);
      press(key);
    }
    press(RemoteKey::k8);
    press(RemoteKey::kMute);  // a slip of the finger: the two presses differ
    // Lets a second pass in the world so the page settles on the mismatch state before the first
    // shot.
    world.Wait(1s);
    ok = Save(sheet, out, "keywise-learning.png") && ok;

    // k8 is pressed twice again to learn the row left open by the mismatch, then the remaining
    // rows; after the last row the page enables Next.
    for (RemoteKey key : {RemoteKey::k8, RemoteKey::k9, RemoteKey::kOk, RemoteKey::kPower, RemoteKey::kPlus100}) {
      press(key);
      press(key);
    }
    ok = Save(sheet, out, "keywise-learning-done.png") && ok;

    sheet.GoNext();
    // The static_cast relies on the step after learning being the power test page, which Pages
    // builds as a TestPageView.
    auto* power = static_cast<ui::TestPageView*>(sheet.currentPageView());
    // Answering "correct" lets the next GoNext pass on to the channel test.
    power->correctRadio()->click();
    ok = Save(sheet, out, "keywise-test-power.png") && ok;
    sheet.GoNext();
    ok = Save(sheet, out, "keywise-test-channel.png") && ok;
    static_cast<ui::TestPageView*>(sheet.currentPageView())->correctRadio()->click();
    sheet.GoNext();
    // The second GoNext passes one more page before the finish page is shot.
    sheet.GoNext();
    ok = Save(sheet, out, "keywise-finish.png") && ok;
    // A failed Finish counts as a failure of the run like a failed shot.
    if (!sheet.sheet().Finish()) ok = false;
  }

  // The device list with the box just registered and two earlier ones.
  for (const char* name : {"Bedroom satellite", "Kitchen box"}) {
    // Two earlier devices are registered so the list shows several rows.
    DeviceEntry entry;
    entry.brandName = "User Defined";
    entry.modelName = name;
    (void)DeviceRegistry(world.store).RegisterDevice(entry, false);
  }
  (void)world.store.WriteString(Hive::CurrentUser, kDeviceKeyPath, "Device", "Living room cable");
  ui::DeviceListDialog list(context, nullptr);
  list.show();
  // Refresh after show reads the rows and the current device from the store.
  list.Refresh();
  ok = Save(list, out, "keywise-device-list.png") && ok;
  // Exits 0 only when every shot was written and Finish succeeded.
  return ok ? 0 : 1;
}
