#pragma once
// Which kernel IR device belongs to a capture device: the lirc node that
// hangs off the same USB device in sysfs (a capture device with its own IR
// sensor and blaster), or the node a setting names (a separate USB IR
// blaster). The setting is the text value "IrDevice" of HKEY_LOCAL_MACHINE
// "SOFTWARE\Quorvane" ("lirc1" or "/dev/lirc1"); $QUORVANE_IR_DEVICE
// overrides it for one process.

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace quorvane::platform {

inline constexpr const char* kIrDeviceSettingKey = "SOFTWARE\\Quorvane";
inline constexpr const char* kIrDeviceSettingValue = "IrDevice";

struct LircNode {
  std::string name;        // "lirc0"
  std::string device_path; // <dev root>/lirc0
  std::string usb_device;  // sysfs folder of the USB device it hangs off, "" when none
  std::string driver;      // the rc driver's name, when sysfs tells it
};

// The lirc nodes in <sysfs>/class/lirc, in number order.
std::vector<LircNode> ListLircNodes(const std::string& sysfs_root, const std::string& dev_root);

// The sysfs folder of the USB device a class node ("video4linux", "video0")
// hangs off; "" when it has none.
std::string UsbDeviceOf(const std::string& sysfs_root, const std::string& class_name, const std::string& node);

// The lirc node for capture node `video_node` ("video0"): the one named by
// `setting` when it is not empty, else the one under the same USB device.
Result<std::string> PairedLircPath(const std::string& sysfs_root, const std::string& dev_root,
                                   const std::string& video_node, const std::string& setting);

// The capture nodes ("video0") that share a USB device with `lirc`.
std::vector<std::string> CaptureNodesSharingUsb(const std::string& sysfs_root, const LircNode& lirc);

// The setting: $QUORVANE_IR_DEVICE, else the registry value; "" when unset.
std::string IrDeviceSetting();

}  // namespace quorvane::platform
