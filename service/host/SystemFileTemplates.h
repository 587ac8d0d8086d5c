#pragma once
// The service's system files as shipped in data/ and compiled in, so that
// -RegServer and -Service write what cmake --install lays out. Placeholders:
// @EXEC@ (the executable as an Exec command), @WORKDIR@ (the folder of the
// service log's switch file).

#include <string_view>

namespace TESKTV::SERVICE::templates {

extern const std::string_view kUnit;               // data/system/TeskIrWakeward.service.in
extern const std::string_view kSessionActivation;  // data/dbus/Wakeward.ScheduleProgram.service.in
extern const std::string_view kSystemActivation;   // data/dbus/Wakeward.ScheduleProgram.system-service.in
extern const std::string_view kPolicy;             // data/dbus/Wakeward.ScheduleProgram.conf

}  // namespace TESKTV::SERVICE::templates
