/*
 * Carries out the tray window's behaviour over a host that owns the real windows. Create reads the
 * media player's install folder and sets up the language before adding the icon. HandleMessage
 * routes icon clicks, custom messages, menu commands and the close message to open-or-focus
 * actions, and Exit tears down the icon once. Texts come from a LanguageTable built from the store
 * on each use, so they follow the current language.
 */
#include "wizard/tray/CTrayWnd.h"

#include "common/lang/LanguageSelection.h"
#include "common/settings/DeviceRegistry.h"
#include "interface/windows/ProgramWindows.h"
#include "platform/debug/DebugOutput.h"
#include "platform/locale/UserLocale.h"
#include "platform/paths/PathJoin.h"
#include "platform/winmsg/RemoteWindow.h"
#include "wizard/sheet/MediaCenterWindow.h"
#include "wizard/tray/TrayMessages.h"

namespace quorvane::wizard {
namespace {

// These name the registry key and value that hold an installed media player's folder; the player's
// relative program path is appended to that folder.
constexpr std::string_view kTotalMediaKey = "SOFTWARE\\ArcSoft\\TotalMedia Extreme\\2.0";
constexpr std::string_view kMediaPlayer = "Digital Theatre/uDTStart";
constexpr std::string_view kSchedulerProgram = "Velmora Scheduler";

// Only failures are logged, tagged with the action that failed.
void Report(const platform::Status& status, std::string_view what) {
  if (!status.ok()) platform::DebugOutput("[CTrayWnd] " + std::string(what) + ": " + status.error().message);
}

}  // namespace

CTrayWnd::CTrayWnd(Host& host, const SettingsStore& store, WizardPrompts& prompts,
                   platform::ProgramStarter& starter)
    : host_(host), store_(store), prompts_(prompts), starter_(starter) {}

void CTrayWnd::Create(std::string_view languageId) {
  // An empty AppPath names no folder: the player counts as not installed.
  const auto totalMedia = store_.ReadString(Hive::LocalMachine, kTotalMediaKey, "AppPath");
  // mediaPlayerPath_ stays empty when the value is missing or empty, and OpenMediaPlayer then asks
  // the user to install the player.
  if (totalMedia && !totalMedia->empty()) mediaPlayerPath_ = platform::JoinPath(*totalMedia, kMediaPlayer);
  (void)InitializeLanguageForTray(store_, languageId);
  // The icon is added only after the path and the language are set up.
  host_.AddIcon();
}

void CTrayWnd::Create() { Create(platform::UserDefaultLanguageId()); }

std::int64_t CTrayWnd::HandleMessage(const platform::WindowMessage& message) {
  // Every message, handled or unknown, returns 0.
  switch (message.message) {
    case WM_TRAY_ICON:
      // While a wizard or device list runs, the icon only brings it forward.
      if (host_.HasOpenWizard()) {
        host_.FocusWizard();
      } else if (host_.HasOpenDeviceList()) {
        host_.FocusDeviceList();
      } else if (message.lParam == kMouseRightButtonUp) {
        host_.ShowMenu();
      } else if (message.lParam == kMouseLeftDoubleClick) {
        OpenScheduler();
      }
      return 0;
    case WM_START_WIZARD:
      StartWizard(LaunchModeOfWParam(message.wParam));
      return 0;
    case WM_OPEN_SCHEDULER:
      OpenScheduler();
      return 0;
    case WM_OPEN_MEDIA_PLAYER:
      OpenMediaPlayer();
      return 0;
    case WM_FOCUS_WIZARD:
      if (host_.HasOpenWizard()) host_.FocusWizard();
      return 0;
    case WM_COMMAND:
      // The command id sits in the low 16 bits of wParam; for example, wParam 0x00002711 gives
      // 10001, the schedule-record command.
      OnCommand(static_cast<int>(message.wParam & 0xFFFF));
      return 0;
    case platform::kCloseMessage:
      Exit();
      return 0;
    default:
      return 0;
  }
}

void CTrayWnd::OnCommand(int command) {
  switch (command) {
    case kCommandScheduleRecord: OpenScheduler(); break;
    case kCommandDeviceManager: OpenDeviceList(); break;
    case kCommandPlayMedia: OpenMediaPlayer(); break;
    case kCommandExit: Exit(); break;
    default: break;
  }
}

void CTrayWnd::StartWizard(LaunchMode mode) {
  (void)PostMediaCenterCommand(SC_MINIMIZE);
  if (host_.HasOpenWizard()) {
    host_.FocusWizard();
    platform::DebugOutput("[CTrayWnd] wizard already open: brought to the front");
    return;
  }
  platform::DebugOutput(std::string("[CTrayWnd] wizard started") +
                        (mode == LaunchMode::kMediaCenter ? " (Media Center)" : ""));
  // RunWizard blocks until the wizard closes, so the closing line is logged after it returns, also
  // when the wizard could not be built.
  if (!host_.RunWizard(mode)) platform::DebugOutput("[CTrayWnd] the wizard could not be built");
  platform::DebugOutput("[CTrayWnd] wizard closed");
}

void CTrayWnd::OpenScheduler() {
  // A running scheduler is asked to show its list rather than started twice.
  if (const auto running = platform::FindWindow(windows::kSchedulerClass, "")) {
    Report(platform::PostMessage(*running, windows::WM_SHOW_SCHEDULER), "WM_SHOW_SCHEDULER");
    return;
  }
  // With no program folder in the settings, nothing starts and nothing is shown to the user.
  const auto appPath = store_.ReadString(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath");
  if (!appPath) return;
  Report(starter_.Start(platform::FolderPlusFile(*appPath, kSchedulerProgram)), "starting the scheduler");
}

void CTrayWnd::OpenDeviceList() {
  if (host_.HasOpenDeviceList()) {
    host_.FocusDeviceList();
    return;
  }
  (void)host_.RunDeviceList();
}

void CTrayWnd::OpenMediaPlayer() {
  if (mediaPlayerPath_.empty()) {
    // The text table is built from the store at the moment of the request, so the message is in
    // the current language.
    const LanguageTable texts(store_);
    prompts_.ShowOk(texts.Text("LAB", "LAB_INSTALL_CAPTURE_APPLICATION"));
    return;
  }
  Report(starter_.Start(mediaPlayerPath_), "starting the media player");
}

void CTrayWnd::Exit() {
  // This guard lets both the close message and the Exit command arrive without removing the icon
  // or quitting twice.
  if (exited_) return;
  exited_ = true;
  host_.RemoveIcon();
  host_.Quit();
}

std::vector<TrayMenuEntry> CTrayWnd::MenuEntries() const {
  const LanguageTable texts(store_);
  // The entry with command 0 and no text is the separator before Exit.
  return {
      {kCommandScheduleRecord, texts.Text("LAB", "LAB_SCHEDULE_RECORD")},
      {kCommandDeviceManager, texts.Text("LAB", "LAB_DEVICE_MANAGER")},
      {kCommandPlayMedia, texts.Text("LAB", "LAB_PLAY_MEDIA")},
      {0, ""},
      {kCommandExit, texts.Text("LAB", "LAB_EXIT")},
  };
}

std::string CTrayWnd::SideTitle() const {
  const LanguageTable texts(store_);
  std::string title = texts.Text("LAB", "LAB_VELMORA");
  // An empty lookup falls back to the fixed title.
  return title.empty() ? "Velmora" : title;
}

}  // namespace quorvane::wizard
