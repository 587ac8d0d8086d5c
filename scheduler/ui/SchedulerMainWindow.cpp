/*
 * Hosts the scheduler's message handling. It registers a window endpoint on the list context's
 * event loop that forwards every message to CSkinMain. It also implements the host operations
 * CSkinMain calls back into: create, raise, post to and destroy the list window, show the reminder
 * and quit. The list window's destroyed flow posts a close message to this window through the same
 * loop.
 */
#include "scheduler/ui/SchedulerMainWindow.h"

#include <QCoreApplication>

#include "interface/windows/ProgramWindows.h"
#include "scheduler/ui/ReminderDialog.h"

namespace quorvane::ui {

using platform::WindowMessage;

SchedulerMainWindow::SchedulerMainWindow(ScheduleListWindow::Context listContext, ScheduleListWindow::Flows listFlows,
                                         const scheduler::MediaCenterReminder& reminder, TESKTV::LOG::Logger* logger)
    : listContext_(std::move(listContext)),
      listFlows_(std::move(listFlows)),
      reminder_(reminder),
      main_(*this, reminder, logger) {
  // The list window's end closes the main window, which ends the program.
  listFlows_.destroyed = [this] { PostToSelf({windows::WM_CLOSE_AP, 0, 0}); };
}

SchedulerMainWindow::~SchedulerMainWindow() {
  *alive_ = false;
  list_.reset();
  endpoint_.reset();
}

platform::Status SchedulerMainWindow::Create() {
  // No title: the programs find the window by its class alone.
  auto endpoint = platform::WindowEndpoint::Register(windows::kSchedulerClass, "", [this](const WindowMessage& m) {
    return main_.HandleMessage(m);
  });
  if (!endpoint.ok()) return endpoint.error();
  endpoint_ = std::move(*endpoint);
  // Messages reach the endpoint through the list context's loop. An attach failure is returned
  // before main_ is created.
  if (const platform::Status attached = endpoint_->AttachTo(listContext_.loop); !attached.ok()) return attached;
  main_.Create();
  return platform::Status::Ok();
}

bool SchedulerMainWindow::CreateListWindow() {
  // Each call builds a new list window from the stored context and flows, replacing any earlier
  // one.
  list_ = std::make_unique<ScheduleListWindow>(listContext_, listFlows_);
  list_->show();
  return true;
}

void SchedulerMainWindow::DestroyListWindow() {
  if (!list_) return;
  // Closing saves the window's state; the end of the program follows.
  list_->close();
  list_.reset();
}

void SchedulerMainWindow::BringListWindowToFront() {
  if (!list_) return;
  list_->showNormal();
  list_->raise();
  list_->activateWindow();
}

void SchedulerMainWindow::PostToListWindow(const WindowMessage& message) {
  if (list_) list_->PostToListWindow(message, nullptr);
}

void SchedulerMainWindow::PostToSelf(const WindowMessage& message) {
  // The posted closure holds only a weak reference to alive_, which dies with this object. A
  // message still queued after destruction is therefore dropped instead of reaching main_.
  listContext_.loop.Post([this, alive = std::weak_ptr<bool>(alive_), message] {
    if (alive.lock()) main_.HandleMessage(message);
  });
}

bool SchedulerMainWindow::ShowReminder() {
  ReminderDialog dialog(scheduler::MediaCenterReminder::TextsFrom(listContext_.texts),
                        scheduler::MediaCenterReminder::PicturePath(listContext_.dataFolder), list_.get());
  dialog.exec();
  // The dialog is parented to the list window, or to nothing when no list exists. The result is
  // the user's never-show-again choice.
  return dialog.neverShowAgain();
}

void SchedulerMainWindow::Quit() { QCoreApplication::exit(0); }

}  // namespace quorvane::ui
