/*
 * Adapts each automation call to the service window. Every window-backed method fetches the window
 * anew through window_ and returns the reply type's default value when there is none. Otherwise it
 * forwards the call and wraps the window's bool or value into a reply. The event methods
 * (StopSchedule, InVokeCloseAP, InVokeRemainTime, ActiveSchedule2) never touch the window: they
 * fire to whatever sink SetEventSink last set and answer S_OK whether or not one is set.
 */
#include "service/automation/CScheduleProgramCtrl.h"

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;
using platform::E_FAIL;
using platform::S_OK;
using quorvane::automation::BoolArgument;

namespace {

// Turns the window's success flag into the HRESULT of a reply: true gives S_OK, false gives
// E_FAIL.
constexpr platform::HRESULT Hr(bool ok) { return ok ? S_OK : E_FAIL; }

}  // namespace

CScheduleProgramCtrl::CScheduleProgramCtrl(WindowAccess window, std::optional<uid_t> clientUid)
    : window_(std::move(window)), clientUid_(clientUid) {}

CountReply CScheduleProgramCtrl::GetScheduleProgramNum() {
  // The window is looked up on every call and never cached, so a window that appears or goes away
  // between calls is seen at once.
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  return {S_OK, window->GetScheduleProgramNum()};
}

HrReply CScheduleProgramCtrl::DelScheduleProgram(std::string_view id) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  return {Hr(window->RemoveScheduleProgram(id))};
}

HrReply CScheduleProgramCtrl::Initialize() {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  // shared_from_this needs this object to be owned by a std::shared_ptr already, or it throws
  // std::bad_weak_ptr. The window gets shared ownership plus the client's uid, which may be empty.
  window->SetCtrlInterface(ControlRole::kAP, shared_from_this(), clientUid_);
  return {S_OK};
}

HrReply CScheduleProgramCtrl::Uninitialize() {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  // Release hands over only the raw pointer for the role, whereas SetCtrlInterface handed over
  // shared ownership.
  window->ReleaseCtrlInterface(ControlRole::kAP, this);
  return {S_OK};
}

HrReply CScheduleProgramCtrl::SetWakeUp(std::int32_t nSeconds) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  return {Hr(window->SetWakeUpSchedule(nSeconds))};
}

HrReply CScheduleProgramCtrl::StopSchedule() {
  // With no sink the event goes nowhere, yet the caller still gets S_OK.
  if (sink_ != nullptr) sink_->OnStopSchedule();
  return {S_OK};
}

HrReply CScheduleProgramCtrl::SetBeginAP(std::string_view path) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  window->SetBeginAP(std::string(path));
  return {S_OK};
}

SleepTimeReply CScheduleProgramCtrl::GetSleepTime() {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  // The window's own SleepTimeReply is returned as it stands, hr included.
  return window->GetSleepTime();
}

HrReply CScheduleProgramCtrl::SetSleepTime(std::int32_t lCategory, std::int32_t lTimer) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  window->SetSleepTime(lCategory, lTimer);
  return {S_OK};
}

HrReply CScheduleProgramCtrl::CancelSleepTime() {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  window->CancelSleepTime();
  return {S_OK};
}

HrReply CScheduleProgramCtrl::InVokeCloseAP() {
  if (sink_ != nullptr) sink_->OnInvokeCloseAP();
  return {S_OK};
}

HrReply CScheduleProgramCtrl::InVokeRemainTime(std::int32_t lCategory, std::int32_t lTime) {
  if (sink_ != nullptr) sink_->OnInVokeRemainTime(lCategory, lTime);
  return {S_OK};
}

HrReply CScheduleProgramCtrl::InitializeQuick() {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  window->SetCtrlInterface(ControlRole::kQuick, shared_from_this(), clientUid_);
  return {S_OK};
}

HrReply CScheduleProgramCtrl::UninitialQuick() {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  window->ReleaseCtrlInterface(ControlRole::kQuick, this);
  return {S_OK};
}

HrReply CScheduleProgramCtrl::DelAnotherAPTimeConflictSp() {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  return {Hr(window->DelAnotherAPTimeConflictSp())};
}

BoxReply CScheduleProgramCtrl::GetScheduleProgram2(std::string_view id) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  SCHEDULE_PROGRAM_BOX box;
  // A lookup the window reports as failed yields the default reply with no record, just as a
  // missing window does.
  if (!window->GetScheduleProgram2(id, &box)) return {};
  return {S_OK, box};
}

ErrReply CScheduleProgramCtrl::UpdateScheduleProgram2(const SCHEDULE_PROGRAM_BOX& box, std::int32_t vUpdateFile) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  ErrReply reply;
  // The window fills reply.nErr through the pointer, and nErr is sent even when the HRESULT is
  // E_FAIL.
  reply.hr = Hr(window->UpdateScheduleProgram2(&box, BoolArgument(vUpdateFile), &reply.nErr));
  return reply;
}

ErrReply CScheduleProgramCtrl::AddScheduleProgram2(const SCHEDULE_PROGRAM_BOX& box) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  ErrReply reply;
  reply.hr = Hr(window->AddScheduleProgram2(&box, &reply.nErr));
  return reply;
}

HrReply CScheduleProgramCtrl::ActiveSchedule2(const SCHEDULE_PROGRAM_BOX& box) {
  if (sink_ != nullptr) sink_->OnActiveSchedule2(box);
  return {S_OK};
}

std::vector<BoxReply> CScheduleProgramCtrl::GetSchedulePrograms2(const std::vector<std::string>& ids) {
  // Sizing the replies to ids up front keeps one reply per ID in the same order, even when the
  // window is missing: two IDs then give two default replies.
  std::vector<BoxReply> replies(ids.size());
  CScheduleWnd* window = window_();
  if (window == nullptr) return replies;
  const auto boxes = window->GetSchedulePrograms2(ids);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Each found record replaces its default entry. For IDs {"a", "b"} with only "b" found,
    // replies[0] stays default and replies[1] is S_OK with its record. boxes must have at least as
    // many entries as ids.
    if (boxes[i]) replies[i] = {S_OK, *boxes[i]};
  }
  return replies;
}

BoxReply CScheduleProgramCtrl::GetScheduleProgramEx2(std::int32_t nIndex) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  SCHEDULE_PROGRAM_BOX box;
  // Same window lookup as GetScheduleProgram2, but by position instead of by ID.
  if (!window->GetScheduleProgram2(nIndex, &box)) return {};
  return {S_OK, box};
}

ErrReply CScheduleProgramCtrl::CheckAddingScheduleProgram(const SCHEDULE_PROGRAM_BOX& box) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  ErrReply reply;
  reply.hr = Hr(window->CheckAddScheduleProgram(&box, &reply.nErr));
  return reply;
}

ErrReply CScheduleProgramCtrl::ModifyScheduleStatus(const SCHEDULE_PROGRAM_BOX& box, std::int32_t vUpdateFile) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return {};
  ErrReply reply;
  reply.hr = Hr(window->ModifyScheduleStatus(&box, BoolArgument(vUpdateFile), &reply.nErr));
  return reply;
}

}  // namespace TESKTV::SERVICE
