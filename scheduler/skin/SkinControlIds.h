#pragma once
// Control ids of the list window that its skin description refers to.

namespace quorvane::skin {

inline constexpr int kSkinAddButton = 1001;
inline constexpr int kSkinUpdateButton = 1002;
inline constexpr int kSkinDeleteButton = 1003;
inline constexpr int kSkinDeleteAllButton = 1004;
inline constexpr int kSkinScheduleList = 1005;  // its colours
inline constexpr int kSkinCloseButton = 1006;
inline constexpr int kSkinClockLabel = 1007;  // area and colours of the clock
inline constexpr int kSkinNextLabel = 1008;   // area and colours of the "next" label

}  // namespace quorvane::skin
