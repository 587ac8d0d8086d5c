#include "common/ui/QtLoopBridge.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <limits>

namespace quorvane::ui {

platform::Result<std::unique_ptr<QtLoopBridge>> QtLoopBridge::Create(platform::EventLoop& loop) {
  if (QAbstractEventDispatcher::instance(QThread::currentThread()) == nullptr) {
    return platform::MakeError("the thread has no Qt event loop to run the message loop in");
  }
  if (loop.Fd() < 0) return platform::MakeError("the message loop has no fd to watch");
  return std::unique_ptr<QtLoopBridge>(new QtLoopBridge(loop));
}

QtLoopBridge::QtLoopBridge(platform::EventLoop& loop) : loop_(loop), context_(std::make_unique<QObject>()) {
  loop_.BindToCurrentThread();

  notifier_ = new QSocketNotifier(loop_.Fd(), QSocketNotifier::Read, context_.get());
  QObject::connect(notifier_, &QSocketNotifier::activated, context_.get(), [this] { DispatchAndRearm(); });

  timer_ = new QTimer(context_.get());
  timer_->setSingleShot(true);
  // Loop timers are due to the millisecond; a coarse Qt timer may be 5 %
  // late.
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_, &QTimer::timeout, context_.get(), [this] { DispatchAndRearm(); });

  QObject::connect(QAbstractEventDispatcher::instance(QThread::currentThread()),
                   &QAbstractEventDispatcher::aboutToBlock, context_.get(), [this] { Rearm(); });

  // Work posted or timers set before the bridge existed.
  Rearm();
}

QtLoopBridge::~QtLoopBridge() {
  *alive_ = false;
  // Ends the notifier, the timer and every connection (Qt allows this
  // inside their own signals, which is where a loop callback runs).
  context_.reset();
  loop_.Unbind();
}

void QtLoopBridge::DispatchAndRearm() {
  const auto alive = alive_;
  loop_.Dispatch();
  if (!*alive) return;
  // A quit of the loop ends the program's Qt loop.
  if (const auto code = loop_.TakeQuitRequest()) QCoreApplication::exit(*code);
  Rearm();
}

void QtLoopBridge::Rearm() {
  const auto timeout = loop_.NextTimeout();
  if (!timeout) {
    timer_->stop();
    return;
  }
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(timeout->count(), 0, std::numeric_limits<int>::max());
  timer_->start(static_cast<int>(ms));
}

}  // namespace quorvane::ui
