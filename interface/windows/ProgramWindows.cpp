/*
 * Pairs the name of each program window message with its value and the window class meant to
 * receive it. Six messages go to the scheduler class and four to the learning tray class; callers
 * get them as one read-only span.
 */
#include "interface/windows/ProgramWindows.h"

#include <array>

namespace quorvane::windows {

std::span<const ProgramMessage> ProgramMessages() {
  // The static constexpr array lives for the whole program, so the returned span never dangles.
  // Its element type and count are deduced from the initialisers.
  static constexpr std::array kMessages{
      ProgramMessage{"WM_CLOSE_SCHEDULER", WM_CLOSE_SCHEDULER, kSchedulerClass},
      ProgramMessage{"WM_CLOSE_AP", WM_CLOSE_AP, kSchedulerClass},
      ProgramMessage{"WM_SHOW_SCHEDULER", WM_SHOW_SCHEDULER, kSchedulerClass},
      ProgramMessage{"WM_SCHEDULES_CHANGED", WM_SCHEDULES_CHANGED, kSchedulerClass},
      ProgramMessage{"WM_IEPG_RECORD", WM_IEPG_RECORD, kSchedulerClass},
      ProgramMessage{"WM_MCE_REMINDER", WM_MCE_REMINDER, kSchedulerClass},
      ProgramMessage{"WM_START_WIZARD", WM_START_WIZARD, kLearningTrayClass},
      ProgramMessage{"WM_OPEN_SCHEDULER", WM_OPEN_SCHEDULER, kLearningTrayClass},
      ProgramMessage{"WM_OPEN_MEDIA_PLAYER", WM_OPEN_MEDIA_PLAYER, kLearningTrayClass},
      ProgramMessage{"WM_FOCUS_WIZARD", WM_FOCUS_WIZARD, kLearningTrayClass},
  };
  return kMessages;
}

}  // namespace quorvane::windows
