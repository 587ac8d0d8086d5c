#pragma once
// The Windows Media Center window, which the wizard minimises while it runs
// and restores when it ends (a Media Center launch).

#include <cstdint>

namespace quorvane::wizard {

inline constexpr char kMediaCenterClass[] = "eHome Render Window";
inline constexpr char kMediaCenterTitle[] = "Windows Media Center";

inline constexpr std::uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr std::uint64_t SC_MINIMIZE = 0xF020;
inline constexpr std::uint64_t SC_RESTORE = 0xF120;

// Posts WM_SYSCOMMAND with `command` to the Media Center window; false when
// there is no such window or the post failed.
bool PostMediaCenterCommand(std::uint64_t command);

}  // namespace quorvane::wizard
