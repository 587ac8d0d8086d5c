/*
 * Keeps schedule boxes in a vector in the order they were added, and counts every interface call
 * in calls. A box is found by the text of its ID, and the first match wins.
 */
#pragma once
// A schedule service that keeps its records in a list, in the order they
// were added, and counts the calls it gets.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/HResult.h"
#include "scheduler/schedule/ScheduleService.h"

namespace quorvane::scheduler::testing {

class InMemoryScheduleService final : public TESKTV::SCHEDULE::ScheduleService {
 public:
  Result<CountReply> GetScheduleProgramNum() override {
    ++calls;
    return CountReply{platform::S_OK, static_cast<std::int32_t>(boxes.size())};
  }
  Result<BoxReply> GetScheduleProgramEx2(std::int32_t index) override {
    ++calls;
    // An index out of range gets a default reply.
    if (index < 0 || index >= static_cast<std::int32_t>(boxes.size())) return BoxReply{};
    return BoxReply{platform::S_OK, boxes[index]};
  }
  Result<BoxReply> GetScheduleProgram2(std::string_view id) override {
    ++calls;
    const Box* box = Find(id);
    if (box == nullptr) return BoxReply{};
    return BoxReply{platform::S_OK, *box};
  }
  // Copies only nRecordStatus onto the stored box; an unknown ID gives E_FAIL with error 1, and
  // the bool is ignored.
  Result<ErrReply> ModifyScheduleStatus(const Box& box, bool) override {
    ++calls;
    Box* stored = Find(quorvane::wire::GetText(box.ID));
    if (stored == nullptr) return ErrReply{platform::E_FAIL, 1};
    stored->nRecordStatus = box.nRecordStatus;
    return ErrReply{platform::S_OK, 0};
  }
  Result<HrReply> DelScheduleProgram(std::string_view id) override {
    ++calls;
    const auto before = boxes.size();
    // Removes every box with that ID, and answers E_FAIL only when none was there.
    std::erase_if(boxes, [&](const Box& box) { return quorvane::wire::GetText(box.ID) == id; });
    return HrReply{boxes.size() < before ? platform::S_OK : platform::E_FAIL};
  }
  Result<ErrReply> AddScheduleProgram2(const Box& box) override {
    ++calls;
    // There is no duplicate check: an ID added twice is kept twice, and Find then returns the
    // first.
    boxes.push_back(box);
    return ErrReply{platform::S_OK, 0};
  }
  Result<ErrReply> UpdateScheduleProgram2(const Box& box, bool) override {
    ++calls;
    Box* stored = Find(quorvane::wire::GetText(box.ID));
    // Replaces the whole box; an unknown ID is ignored yet still answered with S_OK.
    if (stored != nullptr) *stored = box;
    return ErrReply{platform::S_OK, 0};
  }

  Box* Find(std::string_view id) {
    for (Box& box : boxes) {
      if (quorvane::wire::GetText(box.ID) == id) return &box;
    }
    return nullptr;
  }

  std::vector<Box> boxes;
  int calls = 0;
};

}  // namespace quorvane::scheduler::testing
