#pragma once
// The windows the programs of the suite find each other by, and the
// messages that pass between them. Numbers and names are fixed: other
// programs (and older builds of these) rely on them.

#include <cstdint>
#include <span>
#include <string_view>

namespace quorvane::windows {

// The scheduler's hidden main window (no title).
inline constexpr char kSchedulerClass[] = "TeskIr_Scheduler";
// The learning wizard's tray window.
inline constexpr char kLearningTrayClass[] = "TeskIrLearningAPP";
inline constexpr char kLearningTrayTitle[] = "TeskIrLearning";

// To the scheduler's main window.
inline constexpr std::uint32_t WM_CLOSE_SCHEDULER = 0x05FD;
inline constexpr std::uint32_t WM_CLOSE_AP = 0x061B;
inline constexpr std::uint32_t WM_SHOW_SCHEDULER = 0x0D6B;
inline constexpr std::uint32_t WM_SCHEDULES_CHANGED = 0x809A;
inline constexpr std::uint32_t WM_IEPG_RECORD = 0x80CA;  // lParam: record file number
inline constexpr std::uint32_t WM_MCE_REMINDER = 0x80CB;
// To the wizard's tray window (class and title above).
// Start the wizard; wParam 1: Media Center launch, anything else normal.
// The scheduler posts it when no box is taught yet, Kitroster for "+".
inline constexpr std::uint32_t WM_START_WIZARD = 1125;  // 0x0465, WM_USER + 101
inline constexpr std::uint32_t WM_OPEN_SCHEDULER = 1126;
inline constexpr std::uint32_t WM_OPEN_MEDIA_PLAYER = 1127;
// Bring the open wizard to the front.
inline constexpr std::uint32_t WM_FOCUS_WIZARD = 1128;

struct ProgramMessage {
  std::string_view name;
  std::uint32_t number;
  std::string_view windowClass;  // the window that receives it
};

// Every message above, once.
std::span<const ProgramMessage> ProgramMessages();

}  // namespace quorvane::windows
