#pragma once
// The messages the tray window of Keywise serves. Other programs and the
// wizard's own pages reach it by its window endpoint ("TeskIrLearningAPP",
// title "TeskIrLearning").

#include <cstdint>

namespace quorvane::wizard {

// The tray icon's callback (lParam: the mouse message).
inline constexpr std::uint32_t WM_TRAY_ICON = 1124;
// Start the wizard; wParam 1 = Media Center launch, anything else normal.
inline constexpr std::uint32_t WM_START_WIZARD = 1125;
// Open the scheduler (sent by the finish page).
inline constexpr std::uint32_t WM_OPEN_SCHEDULER = 1126;
// Open the capture vendor's media player.
inline constexpr std::uint32_t WM_OPEN_MEDIA_PLAYER = 1127;
// Bring the open wizard to the front (the sheet posts it when created).
inline constexpr std::uint32_t WM_FOCUS_WIZARD = 1128;

// Mouse messages carried in the icon callback's lParam.
inline constexpr std::int64_t kMouseLeftDoubleClick = 515;
inline constexpr std::int64_t kMouseRightButtonUp = 517;

// Menu commands of the tray menu.
inline constexpr int kCommandScheduleRecord = 10001;
inline constexpr int kCommandDeviceManager = 10002;
inline constexpr int kCommandPlayMedia = 10003;
inline constexpr int kCommandExit = 10004;

}  // namespace quorvane::wizard
