#pragma once
// wakeward-ctl's commands on the schedule service. Output goes to stdout
// (human-readable, or JSON with --json); a failure is one line on stderr
// with the error word, nErr (when the service gave one) and its English
// text, or with --json one object on stdout; exit code 1. Wrong usage is
// exit code 2, found before the service is reached.

#include <string>
#include <vector>

namespace quorvane::ctl {

int RunCtl(const std::vector<std::string>& arguments);

}  // namespace quorvane::ctl
