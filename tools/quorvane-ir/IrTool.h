#pragma once
// quorvane-ir: for people with real IR hardware. Commands: list, learn,
// send, show, convert; "--help" after any of them explains it. Every
// failure is one line on the error stream and exit status 1 (2 for usage).

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/capture/DeviceIo.h"

namespace quorvane::tools {

struct IrToolEnvironment {
  std::shared_ptr<platform::DeviceIo> io;
  std::string sysfs_root;
  std::string dev_root;
  std::string ir_setting;  // the IrDevice setting
  std::chrono::milliseconds learn_timeout{30000};
  std::chrono::milliseconds poll_interval{50};
};

int RunIrTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const IrToolEnvironment& environment);

}  // namespace quorvane::tools
