#pragma once
// The messages the tray window of Keywise serves. Other programs and the
// wizard's own pages reach it by its window endpoint ("TeskIrLearningAPP",
// title "TeskIrLearning").

#include <cstdint>

#include "interface/windows/ProgramWindows.h"

namespace quorvane::wizard {

// The tray icon's callback (lParam: the mouse message).
inline constexpr std::uint32_t WM_TRAY_ICON = 1124;
// 1125-1128 reach it from other programs too: one table for them all.
using windows::WM_FOCUS_WIZARD;
using windows::WM_OPEN_MEDIA_PLAYER;
using windows::WM_OPEN_SCHEDULER;
using windows::WM_START_WIZARD;

// Mouse messages carried in the icon callback's lParam.
inline constexpr std::int64_t kMouseLeftDoubleClick = 515;
inline constexpr std::int64_t kMouseRightButtonUp = 517;

// Menu commands of the tray menu.
inline constexpr int kCommandScheduleRecord = 10001;
inline constexpr int kCommandDeviceManager = 10002;
inline constexpr int kCommandPlayMedia = 10003;
inline constexpr int kCommandExit = 10004;

}  // namespace quorvane::wizard
