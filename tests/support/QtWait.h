#pragma once
// Waiting in GUI tests: runs Qt's event loop (and what is bridged into it)
// until a condition holds or a guard time has passed. The guard is for a
// real fault only; what is awaited normally arrives at once.

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>

namespace quorvane::testing {

inline bool RunQtUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds guard = std::chrono::seconds(20)) {
  if (done()) return true;
  QEventLoop qtLoop;
  QTimer check;
  check.setInterval(5);
  QObject::connect(&check, &QTimer::timeout, &qtLoop, [&] {
    if (done()) qtLoop.quit();
  });
  QTimer::singleShot(guard, &qtLoop, &QEventLoop::quit);
  check.start();
  qtLoop.exec();
  return done();
}

// Runs Qt's event loop for `duration`, for checks that something does not
// happen.
inline void RunQtFor(std::chrono::milliseconds duration) {
  QEventLoop qtLoop;
  QTimer::singleShot(duration, &qtLoop, &QEventLoop::quit);
  qtLoop.exec();
}

}  // namespace quorvane::testing
