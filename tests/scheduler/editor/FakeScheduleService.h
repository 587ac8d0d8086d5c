#pragma once
// The schedule service as the editor sees it: records what was added or
// updated and answers with what the test sets.

#include <optional>
#include <string>
#include <vector>

#include "platform/base/HResult.h"
#include "scheduler/schedule/ScheduleService.h"

namespace quorvane::scheduler::testing {

class FakeScheduleService final : public TESKTV::SCHEDULE::ScheduleService {
 public:
  struct Update {
    Box box;
    bool vUpdateFile;
  };

  Result<CountReply> GetScheduleProgramNum() override { return CountReply{platform::S_OK, 0}; }
  Result<BoxReply> GetScheduleProgramEx2(std::int32_t) override { return BoxReply{}; }
  Result<BoxReply> GetScheduleProgram2(std::string_view) override { return BoxReply{}; }
  Result<ErrReply> ModifyScheduleStatus(const Box&, bool) override { return ErrReply{}; }
  Result<HrReply> DelScheduleProgram(std::string_view) override { return HrReply{}; }

  Result<ErrReply> AddScheduleProgram2(const Box& box) override {
    added.push_back(box);
    if (notThrough) return platform::MakeError("no reply");
    return ErrReply{nErr == 0 ? platform::S_OK : platform::E_FAIL, nErr};
  }
  Result<ErrReply> UpdateScheduleProgram2(const Box& box, bool vUpdateFile) override {
    updated.push_back({box, vUpdateFile});
    if (notThrough) return platform::MakeError("no reply");
    return ErrReply{nErr == 0 ? platform::S_OK : platform::E_FAIL, nErr};
  }

  // The answer: 0 takes the schedule, any other number refuses it.
  std::int32_t nErr = 0;
  bool notThrough = false;
  std::vector<Box> added;
  std::vector<Update> updated;
};

}  // namespace quorvane::scheduler::testing
