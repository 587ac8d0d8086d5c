#pragma once
// Runs a platform EventLoop inside Qt's event loop on the calling (GUI)
// thread, so that one thread serves both: whatever is attached to the loop
// (window endpoints, the service client, bus attachments, loop timers and
// posted work) runs on that thread between Qt's own events, also inside
// the nested loop of a modal dialog.
//
// Qt watches the loop's fd and a single-shot Qt timer waits for the loop's
// next timeout; either one makes the bridge dispatch the loop and arm the
// timer again. The timer is also armed each time Qt is about to block, as
// code on this thread outside a dispatch (a button's slot) may have set a
// loop timer that the loop itself announces to nobody.
//
// Destroying the bridge stops all of it and unbinds the loop from the
// thread; it may happen inside one of the loop's callbacks. The loop must
// outlive the bridge.

#include <memory>

#include "platform/base/Result.h"
#include "platform/loop/EventLoop.h"

class QObject;
class QSocketNotifier;
class QTimer;

namespace quorvane::ui {

class QtLoopBridge {
 public:
  // The calling thread must have a Qt event dispatcher (the thread of the
  // QCoreApplication, or a QThread's); it becomes the loop's thread.
  static platform::Result<std::unique_ptr<QtLoopBridge>> Create(platform::EventLoop& loop);
  ~QtLoopBridge();
  QtLoopBridge(const QtLoopBridge&) = delete;
  QtLoopBridge& operator=(const QtLoopBridge&) = delete;

  platform::EventLoop& loop() const { return loop_; }

 private:
  explicit QtLoopBridge(platform::EventLoop& loop);
  void DispatchAndRearm();
  void Rearm();

  platform::EventLoop& loop_;
  // Owns the notifier and the timer and is the context of every Qt
  // connection, so that deleting it ends them all.
  std::unique_ptr<QObject> context_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* timer_ = nullptr;
  // False once the bridge is gone: a dispatch may destroy it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvane::ui
