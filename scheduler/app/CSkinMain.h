#pragma once
// The scheduler's hidden main window: the window other programs find by
// its class "TeskIr_Scheduler". It owns the visible list window, passes
// requests on to it, shows the Media Center reminder, and ends the program
// when the list window has gone.
//
// The window system side (the list window, the reminder dialog, the
// program's loop) is the host's; this class decides what each message does.

#include <cstdint>

#include "common/log/InfoTracker.h"
#include "platform/loop/WindowMessage.h"
#include "scheduler/app/MediaCenterReminder.h"

namespace quorvane::scheduler {

class CSkinMain {
 public:
  class Host {
   public:
    virtual ~Host() = default;
    // Creates and shows the list window; false: the program runs without one.
    virtual bool CreateListWindow() = 0;
    virtual void DestroyListWindow() = 0;
    virtual bool HasListWindow() const = 0;
    virtual void BringListWindowToFront() = 0;
    // Queues a message for the list window.
    virtual void PostToListWindow(const platform::WindowMessage& message) = 0;
    // Queues a message for this window.
    virtual void PostToSelf(const platform::WindowMessage& message) = 0;
    // Shows the modal reminder; true when "Never show this message again"
    // was ticked.
    virtual bool ShowReminder() = 0;
    // Ends the program's message loop.
    virtual void Quit() = 0;
  };

  CSkinMain(Host& host, const MediaCenterReminder& reminder, TESKTV::LOG::Logger* logger)
      : host_(host), reminder_(reminder), logger_(logger) {}

  // Creates the list window; false only when the main window itself
  // cannot exist (never here: a missing list window is not fatal).
  bool Create();
  std::int64_t HandleMessage(const platform::WindowMessage& message);
  // The list window's Close button.
  void DestroyListWindow();
  // WM_DESTROY: the list window goes, then the loop ends.
  void OnDestroy();

 private:
  Host& host_;
  const MediaCenterReminder& reminder_;
  TESKTV::LOG::Logger* logger_;
  bool destroyed_ = false;
};

}  // namespace quorvane::scheduler
