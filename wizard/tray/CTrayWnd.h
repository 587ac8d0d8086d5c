#pragma once
// The tray window of Keywise (CTrayWnd) without its window system: what
// each message and menu command does, the menu's entries and texts, the
// media player's path and the scheduler's default language.
//
// The window system side (the icon, the menu, the wizard and device list
// windows, the program's end) is the host's.

#include <cstdint>
#include <string>
#include <vector>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "platform/loop/WindowMessage.h"
#include "platform/process/ChildProcess.h"
#include "wizard/sheet/WizardPage.h"
#include "wizard/sheet/WizardSheetData.h"

namespace quorvane::wizard {

// A menu command arrives as WM_COMMAND with the command in wParam.
inline constexpr std::uint32_t WM_COMMAND = 0x0111;

struct TrayMenuEntry {
  int command = 0;  // 0: a separator
  std::string text;
};

class CTrayWnd {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    virtual bool HasOpenWizard() const = 0;
    // Gives the open wizard the focus and keeps it above all other windows.
    virtual void FocusWizard() = 0;
    virtual bool HasOpenDeviceList() const = 0;
    virtual void FocusDeviceList() = 0;
    // Shows the menu at the cursor (this window in front first).
    virtual void ShowMenu() = 0;
    // Builds the wizard, runs it and destroys it; returns when it closed.
    // False when it could not be built.
    virtual bool RunWizard(LaunchMode mode) = 0;
    // The same for the device list.
    virtual bool RunDeviceList() = 0;
    virtual void AddIcon() = 0;
    virtual void RemoveIcon() = 0;
    // The window is gone: the program ends.
    virtual void Quit() = 0;
  };

  CTrayWnd(Host& host, const SettingsStore& store, WizardPrompts& prompts, platform::ProgramStarter& starter);

  // Creation: the media player's path, the scheduler's default language
  // (for the user's default language `languageId`), then the icon.
  void Create(std::string_view languageId);
  void Create();

  std::int64_t HandleMessage(const platform::WindowMessage& message);
  void OnCommand(int command);

  void StartWizard(LaunchMode mode);
  void OpenScheduler();
  void OpenDeviceList();
  void OpenMediaPlayer();
  // Removes the icon and closes the window.
  void Exit();

  // The menu in order, texts from the current language.
  std::vector<TrayMenuEntry> MenuEntries() const;
  std::string SideTitle() const;
  static std::string Tooltip() { return "Velmora Scheduler"; }

  const std::string& mediaPlayerPath() const { return mediaPlayerPath_; }

 private:
  Host& host_;
  const SettingsStore& store_;
  WizardPrompts& prompts_;
  platform::ProgramStarter& starter_;
  std::string mediaPlayerPath_;
  bool exited_ = false;
};

// The launch mode a WM_START_WIZARD wParam asks for.
constexpr LaunchMode LaunchModeOfWParam(std::uint64_t wParam) {
  return wParam == 1 ? LaunchMode::kMediaCenter : LaunchMode::kNormal;
}

}  // namespace quorvane::wizard
