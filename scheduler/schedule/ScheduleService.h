#pragma once
// The calls the scheduler makes on the schedule service, with the answers
// of the automation client: an error when the call did not get through,
// otherwise the HRESULT and the out values (a record only on success).
// The window holds a pointer to one; a null pointer means there is no
// connection, and every call is skipped. Connecting and disconnecting
// (Initialize, Uninitialize) belong to the connection, not to this.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interface/bus/ScheduleProgramBus.h"
#include "interface/record/ScheduleProgramBox.h"
#include "platform/base/Result.h"

namespace TESKTV::SCHEDULE {
inline namespace client {

class ScheduleService {
 public:
  template <class T>
  using Result = quorvane::platform::Result<T>;
  using BoxReply = quorvane::automation::BoxReply;
  using CountReply = quorvane::automation::CountReply;
  using ErrReply = quorvane::automation::ErrReply;
  using HrReply = quorvane::automation::HrReply;
  using Box = quorvane::wire::SCHEDULE_PROGRAM_BOX;

  virtual ~ScheduleService() = default;

  // The list refill: the number of schedules, then each by index.
  virtual Result<CountReply> GetScheduleProgramNum() = 0;
  virtual Result<BoxReply> GetScheduleProgramEx2(std::int32_t nIndex) = 0;
  // One schedule by ID.
  virtual Result<BoxReply> GetScheduleProgram2(std::string_view id) = 0;
  // GetScheduleProgram2 for each ID, in the order of the IDs; the
  // connection does it in one round trip.
  virtual Result<std::vector<BoxReply>> GetSchedulePrograms2(const std::vector<std::string>& ids) {
    std::vector<BoxReply> replies;
    for (const std::string& id : ids) {
      auto reply = GetScheduleProgram2(id);
      if (!reply.ok()) return reply.error();
      replies.push_back(std::move(*reply));
    }
    return replies;
  }
  // Stores the record's nRecordStatus; `vUpdateFile` also rewrites the
  // schedule file.
  virtual Result<ErrReply> ModifyScheduleStatus(const Box& box, bool vUpdateFile) = 0;
  virtual Result<HrReply> DelScheduleProgram(std::string_view id) = 0;
  // nErr tells why the service refused (see ErrorNumberText).
  virtual Result<ErrReply> AddScheduleProgram2(const Box& box) = 0;
  virtual Result<ErrReply> UpdateScheduleProgram2(const Box& box, bool vUpdateFile) = 0;
};

}  // namespace client
}  // namespace TESKTV::SCHEDULE
