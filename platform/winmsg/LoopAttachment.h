#pragma once
// Lets an EventLoop drive one sd-bus connection: a watch on the bus fd for
// the events sd-bus asks for, a loop timer for the moment sd-bus has
// something due (a call that times out), and a processing pass whenever
// either fires. It uses only the loop's own API (fd watches, timers,
// posted work), so it works the same when that loop is itself driven from
// another one (a GUI toolkit's).
//
// The owner's pass reads the connection until idle and hands on what came.
// After each pass the watch and the timer follow what sd-bus then wants;
// an owner that sends outside a pass calls Rearm, so that the loop also
// waits for the socket to take the data. A pass that fails means the
// connection is gone: the attachment stops and says so once through
// `onLost`. A pass may destroy the attachment (and its owner).
// Loop thread only; the loop must outlive the attachment.

#include <systemd/sd-bus.h>

#include <functional>
#include <memory>

#include "platform/base/Result.h"
#include "platform/loop/EventLoop.h"

namespace quorvane::platform::sdbus {

class LoopAttachment {
 public:
  using Pass = std::function<Status()>;
  using LostHandler = std::function<void(const Error& error)>;

  // Starts watching `bus` and queues a first pass: a blocking call made
  // before leaves what arrived meanwhile in sd-bus's read queue, which the
  // socket no longer signals.
  static Result<std::unique_ptr<LoopAttachment>> Attach(sd_bus* bus, EventLoop& loop, Pass pass,
                                                        LostHandler onLost = {});
  // Removes the watch and the timer; a queued pass does not run.
  ~LoopAttachment();
  LoopAttachment(const LoopAttachment&) = delete;
  LoopAttachment& operator=(const LoopAttachment&) = delete;

  // Follows what sd-bus wants now (after output, or after a blocking call).
  void Rearm();
  // Queues a pass on the loop (once, however often asked before it runs):
  // for work the owner keeps outside sd-bus, or messages a blocking call
  // left in sd-bus's read queue.
  void ProcessSoon();
  // False once the connection was lost.
  bool active() const;

 private:
  struct Core;
  explicit LoopAttachment(std::shared_ptr<Core> core) : core_(std::move(core)) {}

  std::shared_ptr<Core> core_;
};

}  // namespace quorvane::platform::sdbus
