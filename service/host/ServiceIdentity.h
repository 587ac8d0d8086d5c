#pragma once
// How TeskIrWakeward is known to the system as a service.

namespace TESKTV::SERVICE {

inline constexpr char kServiceName[] = "TeskIrWakeward";  // also the display name and the log source
inline constexpr char kServiceDescription[] =
    "TeskIrWakeward.exe is a service application used to monitor schedule program.";
inline constexpr char kUnitName[] = "TeskIrWakeward.service";
// What systemd shows for the unit.
inline constexpr char kUnitDescription[] =
    "TeskIrWakeward keeps the console user's recording schedules, wakes the PC for them and starts each recording";
inline constexpr char kServiceParameters[] = "-Service";

}  // namespace TESKTV::SERVICE
