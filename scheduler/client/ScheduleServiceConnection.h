#pragma once
// The list window's connection to the schedule service: made once when
// the window is built (InitScheduleServ) and ended when it goes
// (UnInitScheduleServ); there is no reconnection. Without a connection
// service() is null and every caller skips its calls.

#include <functional>
#include <memory>

#include "common/log/InfoTracker.h"
#include "interface/client/ScheduleProgramClient.h"
#include "platform/base/Result.h"
#include "platform/loop/EventLoop.h"
#include "scheduler/client/CScheduleServEvent.h"
#include "scheduler/schedule/ScheduleService.h"

namespace quorvane::scheduler {

class ScheduleServiceConnection {
 public:
  using Connector = std::function<platform::Result<std::unique_ptr<automation::ScheduleProgramClient>>()>;

  // `loop` drives the client (its events reach the sink from the loop);
  // `connect` makes the client (default: the service on its bus).
  ScheduleServiceConnection(ListWindowQueue* owner, platform::EventLoop& loop, TESKTV::LOG::Logger* logger,
                            Connector connect = DefaultConnector());
  ~ScheduleServiceConnection();
  ScheduleServiceConnection(const ScheduleServiceConnection&) = delete;
  ScheduleServiceConnection& operator=(const ScheduleServiceConnection&) = delete;

  bool InitScheduleServ();
  void UnInitScheduleServ();

  // The calls, or null without a connection.
  TESKTV::SCHEDULE::ScheduleService* service();
  const CScheduleServEvent* sink() const { return sink_.get(); }

  static Connector DefaultConnector();

 private:
  class ClientService;

  ListWindowQueue* owner_;
  platform::EventLoop& loop_;
  TESKTV::LOG::Logger* logger_;
  Connector connect_;
  std::unique_ptr<automation::ScheduleProgramClient> client_;
  std::unique_ptr<CScheduleServEvent> sink_;
  automation::ScheduleProgramClient::SinkCookie cookie_ = 0;
  std::unique_ptr<ClientService> service_;
};

}  // namespace quorvane::scheduler
