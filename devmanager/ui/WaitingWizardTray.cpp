#include "devmanager/ui/WaitingWizardTray.h"

#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <thread>

namespace quorvane::ui {

platform::Status WaitingWizardTray::RunWizard() {
  waiting_ = true;
  if (window_) window_->setEnabled(false);
  QEventLoop wizardRuns;
  std::atomic<bool> done{false};
  platform::Status result;
  // The worker's bus connection is its own (one per thread); the answer
  // wakes this loop through a queued call.
  std::thread worker([&] {
    result = tray_.RunWizard();
    done = true;
    QMetaObject::invokeMethod(&wizardRuns, &QEventLoop::quit, Qt::QueuedConnection);
  });
  // A quit queued before exec() is still delivered inside it.
  if (!done) wizardRuns.exec();
  worker.join();
  if (window_) window_->setEnabled(true);
  waiting_ = false;
  return result;
}

}  // namespace quorvane::ui
