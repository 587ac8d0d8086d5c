#pragma once
// The service's events as signals of the events interface, sent from one
// object path to one connection only (the bus delivers a signal with a
// destination to that connection alone).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/automation/BusConnection.h"
#include "service/automation/IScheduleProgram.h"

namespace TESKTV::SERVICE {

class EventSignals final : public ScheduleProgramEventSink {
 public:
  EventSignals(std::shared_ptr<BusConnection> connection, std::string path, std::string destination);

  const std::string& destination() const { return destination_; }

  void OnActiveSchedule2(const SCHEDULE_PROGRAM_BOX& box) override;
  void OnStopSchedule() override;
  void OnInvokeCloseAP() override;
  void OnInVokeRemainTime(std::int32_t lCategory, std::int32_t lTime) override;

 private:
  // `append` adds the signal's arguments.
  void Emit(const char* member, const std::function<int(sd_bus_message*)>& append);

  std::shared_ptr<BusConnection> connection_;
  std::string path_;
  std::string destination_;
};

}  // namespace TESKTV::SERVICE
