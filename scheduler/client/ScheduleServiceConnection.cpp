/*
 * Manages one client connection to the schedule service. InitScheduleServ first undoes any earlier
 * connection, then connects through the injected connector. It registers a sink that queues events
 * for the list window, attaches the client to the event loop, and initializes the service.
 * ClientService forwards each ScheduleService call unchanged to the client. UnInitScheduleServ
 * undoes these steps in reverse, and the destructor calls it.
 */
#include "scheduler/client/ScheduleServiceConnection.h"

#include "common/log/Log.h"

namespace quorvane::scheduler {

using automation::ScheduleProgramClient;
using TESKTV::LOG::LogDebug;
using TESKTV::LOG::LogError;

// The service's calls as the list window and the editor make them.
class ScheduleServiceConnection::ClientService final : public TESKTV::SCHEDULE::ScheduleService {
 public:
  // Holds the client by reference, so it must not outlive client_; UnInitScheduleServ resets
  // service_ before client_.
  explicit ClientService(ScheduleProgramClient& client) : client_(client) {}

  platform::Result<automation::CountReply> GetScheduleProgramNum() override { return client_.GetScheduleProgramNum(); }
  platform::Result<automation::BoxReply> GetScheduleProgramEx2(std::int32_t index) override {
    return client_.GetScheduleProgramEx2(index);
  }
  platform::Result<automation::BoxReply> GetScheduleProgram2(std::string_view id) override {
    return client_.GetScheduleProgram2(id);
  }
  platform::Result<std::vector<automation::BoxReply>> GetSchedulePrograms2(const std::vector<std::string>& ids) override {
    return client_.GetSchedulePrograms2(ids);
  }
  platform::Result<automation::ErrReply> ModifyScheduleStatus(const wire::SCHEDULE_PROGRAM_BOX& box,
                                                              bool vUpdateFile) override {
    return client_.ModifyScheduleStatus(box, vUpdateFile);
  }
  platform::Result<automation::HrReply> DelScheduleProgram(std::string_view id) override {
    return client_.DelScheduleProgram(id);
  }
  platform::Result<automation::ErrReply> AddScheduleProgram2(const wire::SCHEDULE_PROGRAM_BOX& box) override {
    return client_.AddScheduleProgram2(box);
  }
  platform::Result<automation::ErrReply> UpdateScheduleProgram2(const wire::SCHEDULE_PROGRAM_BOX& box,
                                                                bool vUpdateFile) override {
    return client_.UpdateScheduleProgram2(box, vUpdateFile);
  }

 private:
  ScheduleProgramClient& client_;
};

ScheduleServiceConnection::ScheduleServiceConnection(ListWindowQueue* owner, platform::EventLoop& loop,
                                                     TESKTV::LOG::Logger* logger, Connector connect)
    : owner_(owner), loop_(loop), logger_(logger), connect_(std::move(connect)) {}

ScheduleServiceConnection::~ScheduleServiceConnection() { UnInitScheduleServ(); }

ScheduleServiceConnection::Connector ScheduleServiceConnection::DefaultConnector() {
  return [] { return ScheduleProgramClient::Connect(); };
}

bool ScheduleServiceConnection::InitScheduleServ() {
  LogDebug(logger_, "[Entry][InitScheduleServ] ");
  // Calling Init twice is allowed: the first connection is fully undone before a new one is made.
  UnInitScheduleServ();

  auto client = connect_();
  if (!client.ok()) {
    LogError(logger_, "CoCreateInstance(CLSID_ScheduleProgramCtrl) failed!!");
    return false;
  }
  client_ = std::move(*client);
  // The sink exists before Advise so the client has a live object to call; the returned cookie
  // names it for Unadvise.
  sink_ = std::make_unique<CScheduleServEvent>(owner_);
  cookie_ = client_->Advise(sink_.get());
  if (const platform::Status attached = client_->AttachTo(loop_); !attached.ok()) {
    // The events could not reach the window: as a failed advise.
    client_->Unadvise(cookie_);
    sink_.reset();
    client_.reset();
    return false;
  }
  // Made only after attaching succeeds, so service() stays null on every earlier failure.
  service_ = std::make_unique<ClientService>(*client_);

  auto initialized = client_->Initialize();
  // A failed call and a failing code in the reply both count as failure.
  if (!initialized.ok() || platform::Failed(initialized->hr)) {
    LogError(logger_, "Initialize IScheduleProgram2 failed!!");
    (void)client_->Uninitialize();
    // The connection stays as it is; the window's end undoes it.
    return false;
  }
  return true;
}

void ScheduleServiceConnection::UnInitScheduleServ() {
  LogDebug(logger_, "[Entry][UnInitScheduleServ] ");
  // Unadvise needs the client; a sink without one is simply dropped.
  if (sink_) {
    if (client_) client_->Unadvise(cookie_);
    sink_.reset();
  }
  service_.reset();
  if (client_) {
    (void)client_->Uninitialize();
    client_.reset();
  }
}

// Null before a successful attach and after UnInitScheduleServ; after a failed Initialize it is
// still set.
TESKTV::SCHEDULE::ScheduleService* ScheduleServiceConnection::service() { return service_.get(); }

}  // namespace quorvane::scheduler
