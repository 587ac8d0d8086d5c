#pragma once
// wakeward-ctl's help: the whole tool's and each command's.

#include <string>
#include <string_view>

namespace quorvane::ctl {

// The help of the whole tool.
std::string ToolHelp();

// The help of `command`; empty when there is no such command.
std::string CommandHelp(std::string_view command);

}  // namespace quorvane::ctl
