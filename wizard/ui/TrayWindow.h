#pragma once
// The tray window of Keywise on the desktop: the window endpoint of class
// "TeskIrLearningAPP" (title "TeskIrLearning") that other programs and the
// wizard's pages message, the notification-area icon with its menu, and
// the wizard and device list it runs. What each message does is
// CTrayWnd's.

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

#include "common/msgbox/MessageBoxModel.h"
#include "platform/winmsg/WindowEndpoint.h"
#include "wizard/tray/CTrayWnd.h"
#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageTable.h"

class QDialog;

namespace quorvane::ui {

class MessageBoxView;
class TrayMenu;
class WizardSheetView;

class TrayWindow final : public QObject, public wizard::CTrayWnd::Host {
  Q_OBJECT

 public:
  struct Options {
    // The user's default language id (four hex digits); empty: the locale's.
    std::string languageId;
    // The pages of the wizards it runs.
    PageViewFactory pages = MakeWizardPageView;
    // Without a notification area, also tell the user in a box (else only
    // on the debug output).
    bool noticeWithoutTray = true;
    // Ends the program; QCoreApplication::exit(0) when empty.
    std::function<void()> quit;
  };

  // `services` must outlive the window; its tray messengers are this
  // window's.
  TrayWindow(const KeywiseContext& services, Options options);
  ~TrayWindow() override;

  // Takes the window class on the session bus and creates the window: the
  // media player's path, the scheduler's default language and the icon.
  // An error: another program has the window class (the window then still
  // works inside this program).
  platform::Status Create();

  wizard::CTrayWnd& model() { return model_; }
  KeywiseContext& context() { return context_; }
  WizardSheetView* openWizard() const { return wizard_; }
  QDialog* openDeviceList() const { return deviceList_; }
  QSystemTrayIcon* icon() const { return icon_.get(); }
  TrayMenu* menu() const { return menu_.get(); }
  // Whether the desktop had a notification area for the icon.
  bool trayAvailable() const { return trayAvailable_; }
  // The box that says there is no notification area; null when none shows.
  MessageBoxView* noTrayNotice() const { return notice_.get(); }

  // CTrayWnd::Host
  bool HasOpenWizard() const override { return wizard_ != nullptr; }
  void FocusWizard() override;
  bool HasOpenDeviceList() const override { return deviceList_ != nullptr; }
  void FocusDeviceList() override;
  void ShowMenu() override;
  bool RunWizard(wizard::LaunchMode mode) override;
  bool RunDeviceList() override;
  void AddIcon() override;
  void RemoveIcon() override;
  void Quit() override;

 private:
  void OnActivated(QSystemTrayIcon::ActivationReason reason);

  Options options_;
  KeywiseContext context_;
  wizard::CTrayWnd model_;
  std::unique_ptr<platform::WindowEndpoint> endpoint_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<TrayMenu> menu_;
  bool trayAvailable_ = false;
  std::unique_ptr<MessageBoxModel> noticeModel_;
  std::unique_ptr<MessageBoxView> notice_;
  WizardSheetView* wizard_ = nullptr;
  QDialog* deviceList_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvane::ui
