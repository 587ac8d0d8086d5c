#pragma once
// The scheduler's hidden main window on the desktop: the window endpoint
// of class "TeskIr_Scheduler" that other programs find, the list window it
// owns, and the reminder dialog. What each message does is CSkinMain's.

#include <memory>
#include <string>

#include "platform/winmsg/WindowEndpoint.h"
#include "scheduler/app/CSkinMain.h"
#include "scheduler/ui/ScheduleListWindow.h"

namespace quorvane::ui {

class SchedulerMainWindow final : public scheduler::CSkinMain::Host {
 public:
  // The list window is made with `listContext` and `listFlows` (its
  // `destroyed` flow is this window's).
  SchedulerMainWindow(ScheduleListWindow::Context listContext, ScheduleListWindow::Flows listFlows,
                      const scheduler::MediaCenterReminder& reminder, TESKTV::LOG::Logger* logger);
  ~SchedulerMainWindow() override;

  // Takes the class's name on the session bus and creates the list window.
  // An error: another program has the window class.
  platform::Status Create();

  scheduler::CSkinMain& main() { return main_; }
  ScheduleListWindow* listWindow() const { return list_.get(); }

  // CSkinMain::Host
  bool CreateListWindow() override;
  void DestroyListWindow() override;
  bool HasListWindow() const override { return list_ != nullptr; }
  void BringListWindowToFront() override;
  void PostToListWindow(const platform::WindowMessage& message) override;
  void PostToSelf(const platform::WindowMessage& message) override;
  bool ShowReminder() override;
  void Quit() override;

 private:
  ScheduleListWindow::Context listContext_;
  ScheduleListWindow::Flows listFlows_;
  const scheduler::MediaCenterReminder& reminder_;
  scheduler::CSkinMain main_;
  std::unique_ptr<platform::WindowEndpoint> endpoint_;
  std::unique_ptr<ScheduleListWindow> list_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvane::ui
