/*
 * Runs the IR tool on the arguments after the program name, with the system's device access, sysfs
 * and device roots, the IrDevice setting and the default timings.
 */
#include <iostream>

#include "platform/capture/IrPairing.h"
#include "tools/quorvane-ir/IrTool.h"

int main(int argc, char** argv) {
  namespace platform = quorvane::platform;
  quorvane::tools::IrToolEnvironment environment{platform::SystemDeviceIo(), platform::SysfsRoot(),
                                                 platform::DeviceRoot(), platform::IrDeviceSetting()};
  return quorvane::tools::RunIrTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, environment);
}
