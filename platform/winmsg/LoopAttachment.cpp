/*
 * Drives one sd-bus connection from an EventLoop through a shared Core, which the loop's fd watch,
 * due timer and posted pass reach only through weak pointers. Attach installs the watch, marks the
 * core active, queues a first pass and arms the timer. Each later pass then re-arms both from the
 * bus's current state, or, when it fails, stops the core and reports once. The LoopAttachment
 * object only forwards to the core and stops it when destroyed, so callbacks still queued find the
 * core gone or inactive and return.
 */
#include "platform/winmsg/LoopAttachment.h"

#include <poll.h>

#include <cstdint>

#include "platform/winmsg/SdBus.h"

namespace quorvane::platform::sdbus {

// Shared with the loop's callbacks, which hold it only weakly, and held
// strongly while a pass runs, so that a pass may destroy the attachment.
struct LoopAttachment::Core : std::enable_shared_from_this<Core> {
  sd_bus* bus = nullptr;
  EventLoop* loop = nullptr;
  Pass pass;
  LostHandler onLost;
  EventLoop::WatchId watch = 0;
  bool active = false;
  bool passQueued = false;

  // The key is this core's address with tag 1, so each attachment has its own timer, and Stop,
  // Rearm and the timer callback all name the same one.
  EventLoop::TimerKey DueTimer() const { return {reinterpret_cast<std::uintptr_t>(this), 1}; }

  void Stop() {
    if (!active) return;
    active = false;
    loop->RemoveWatch(watch);
    loop->KillTimer(DueTimer());
  }

  void Rearm() {
    if (!active) return;
    (void)loop->ChangeWatch(watch, PollEvents(bus));
    const auto due = TimeUntilDue(bus);
    if (!due) {
      loop->KillTimer(DueTimer());
      return;
    }
    std::weak_ptr<Core> weak = weak_from_this();
    loop->SetTimer(DueTimer(), *due, [weak] {
      const auto core = weak.lock();
      if (!core || !core->active) return;
      // One shot: the pass sets it again for whatever is due next.
      core->loop->KillTimer(core->DueTimer());
      core->Run();
    });
  }

  void ProcessSoon() {
    // passQueued stays true until the posted task runs, so repeated requests collapse into one
    // pass; a task whose core is already gone just returns.
    if (!active || passQueued) return;
    passQueued = true;
    std::weak_ptr<Core> weak = weak_from_this();
    loop->Post([weak] {
      const auto core = weak.lock();
      if (!core) return;
      core->passQueued = false;
      core->Run();
    });
  }

  void Run() {
    if (!active) return;
    // Holds the core while the pass runs, so a pass that destroys the LoopAttachment does not free
    // this object mid-call; the destructor's Stop clears active, which the next line checks.
    const auto keep = shared_from_this();
    const Status status = pass();
    if (!active) return;  // detached (or destroyed) by the pass
    if (status) {
      Rearm();
      return;
    }
    Stop();
    if (onLost) {
      const LostHandler lost = onLost;
      lost(status.error());
    }
  }
};

Result<std::unique_ptr<LoopAttachment>> LoopAttachment::Attach(sd_bus* bus, EventLoop& loop, Pass pass,
                                                               LostHandler onLost) {
  if (bus == nullptr) return MakeError("no bus connection to attach");
  if (!pass) return MakeError("a bus attachment needs a processing pass");
  const int fd = sd_bus_get_fd(bus);
  if (fd < 0) return ErrnoError("bus connection", fd);
  auto core = std::make_shared<Core>();
  core->bus = bus;
  core->loop = &loop;
  core->pass = std::move(pass);
  core->onLost = std::move(onLost);
  std::weak_ptr<Core> weak = core;
  auto watch = loop.WatchFd(fd, PollEvents(bus), [weak](short) {
    if (const auto held = weak.lock()) held->Run();
  });
  if (!watch) return watch.error();
  core->watch = *watch;
  core->active = true;
  // Queued before the timer is armed because messages already in sd-bus's read queue do not make
  // the fd readable again.
  core->ProcessSoon();
  core->Rearm();
  return std::unique_ptr<LoopAttachment>(new LoopAttachment(std::move(core)));
}

LoopAttachment::~LoopAttachment() { core_->Stop(); }

void LoopAttachment::Rearm() { core_->Rearm(); }
void LoopAttachment::ProcessSoon() { core_->ProcessSoon(); }
bool LoopAttachment::active() const { return core_->active; }

}  // namespace quorvane::platform::sdbus
