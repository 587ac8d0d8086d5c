#pragma once
// What the pages of the wizard and the device list get from the program:
// the settings and texts, the clock and event loop the timers and waits run
// on, the artwork folder, the wizard's message box, a way to find the
// capture device, and a way to message the tray window.
//
// The program (the tray window) owns everything referenced here and keeps
// it alive while a wizard or device list is open. Tests fill it with their
// own registry, simulated clock, scripted prompts and in-process simulator.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/clock/Clock.h"
#include "platform/loop/EventLoop.h"
#include "platform/process/ChildProcess.h"
#include "wizard/sheet/WizardPage.h"
#include "wizard/sheet/WizardSheetData.h"

namespace quorvane::ui {

// A message to the tray window of Keywise (WM_START_WIZARD,
// WM_OPEN_SCHEDULER ... of wizard/tray/TrayMessages.h). Returns false when
// there is no tray window.
using TrayMessenger = std::function<bool(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)>;

// A new capture device finder over the default sources (or whatever
// sources a test put in place); never null.
using CaptureFinderFactory = std::function<std::unique_ptr<platform::CaptureDeviceFinder>()>;

// Services of the program, shared by the wizard and the device list.
struct KeywiseContext {
  const SettingsStore& store;
  const LanguageTable& texts;
  platform::Clock& clock;
  // The program's loop, driven by Qt's loop (QtLoopBridge): page timers
  // (SetTimer with the page's address as owner) and waits that must not
  // freeze painting (PostAfter) go here.
  platform::EventLoop& loop;
  // Artwork and data: $QUORVANE_DATA_DIR or the installed data folder.
  // ArtworkPath(ArtworkProgram::Keywise, id, dataFolder) gives a bitmap.
  std::string dataFolder;
  // The wizard's skinned Yes/No and OK box (CMsgDlg).
  wizard::WizardPrompts& prompts;
  CaptureFinderFactory makeFinder;
  // Queues the message for the tray window and returns at once (the
  // finish page's WM_OPEN_SCHEDULER).
  TrayMessenger postToTray;
  // Returns when the tray window has handled the message: for
  // WM_START_WIZARD, when the wizard it ran has closed (the device list's
  // "+"). The tray lives in this program, so this never goes over the bus.
  TrayMessenger sendToTray;
  // Starts outside programs (the scheduler, the media player).
  platform::ProgramStarter& starter;
};

// What a wizard page gets: the program's services and the sheet it belongs
// to. The sheet data lives as long as the wizard; pages keep a reference.
struct WizardContext : KeywiseContext {
  wizard::WizardSheetData& sheet;
};

// How the sheet and the tray make the views of the other facilities:
//   pages:       std::unique_ptr<WizardPageView> Make<PageClass>View(WizardContext& context, QWidget* parent)
//                in wizard/ui/<Facility>Pages.h (PageClass as in the page table: CIrLearningWelcomePage ...,
//                e.g. MakeCIrLearningWelcomePageView);
//   device list: std::unique_ptr<QDialog> MakeDeviceManagerDialog(KeywiseContext& context, QWidget* parent)
//                in wizard/ui/DeviceListPages.h; the tray runs it with exec() and destroys it after.
// Finish calls the current page's OnWizardFinish; true closes the wizard. Cancel (button, Esc, closing)
// calls OnCancelQuestion, asks "LAB_NOT_COMPLETED_WANT_EXIT", then OnCancelAnswered(wizardEnds).
// The sheet drives a page thus: Next/Back call the model's OnWizardNext/OnWizardBack; when the move is
// allowed it calls OnKillActive on the page left, OnSetActive on the page reached (its buttons are
// shown), then handles the page's step message (posted, so after the move), then Refresh() on the
// reached page's view. A jump (PageMove::jumpFrom) lands
// one further from the named page without activating that page. A view's sheetChanged() makes the sheet
// repaint its picture; buttonsChanged(b) sets the wizard buttons.

// The finder over the default capture device sources.
inline CaptureFinderFactory DefaultCaptureFinderFactory() {
  return [] { return std::make_unique<platform::CaptureDeviceFinder>(); };
}

}  // namespace quorvane::ui
