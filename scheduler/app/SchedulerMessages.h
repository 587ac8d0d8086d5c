#pragma once
// The messages the scheduler's windows send each other (those between
// programs are in interface/windows). Numbers are fixed.

#include <cstdint>
#include <span>
#include <string_view>

namespace quorvane::scheduler {

// To the list window.
inline constexpr std::uint32_t WM_CLOSE_LIST = 0x061E;
inline constexpr std::uint32_t WM_SCHEDULE_ACTIVE = 0x0D67;   // a schedule started recording
inline constexpr std::uint32_t WM_SCHEDULE_STOPPED = 0x0D75;  // the service stops
inline constexpr std::uint32_t WM_RELOAD_SCHEDULES = 0x8098;
// A bitmap button's notifications to its parent: scheduler/skin.

struct SchedulerMessage {
  std::string_view name;
  std::uint32_t number;
};

// Every message of the scheduler's windows once, the bitmap buttons' too.
std::span<const SchedulerMessage> SchedulerMessages();

}  // namespace quorvane::scheduler
