/*
 * Pairs a capture node with a kernel IR (lirc) node by reading sysfs. Nodes are listed from
 * <sysfs>/class/<class> in numeric order, and each is resolved to the USB device folder above it;
 * two nodes pair when those folders are equal. PairedLircPath prefers an explicit setting, which
 * IrDeviceSetting reads from the environment or the registry. Without one, it takes the first lirc
 * node that shares the capture node's USB device.
 */
#include "platform/capture/IrPairing.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files/BoundedRead.h"
#include "platform/registry/Registry.h"

namespace quorvane::platform {
namespace {

namespace fs = std::filesystem;

// Upper bound on the bytes read from one sysfs attribute file.
constexpr std::size_t kAttributeBytes = 4096;

bool IsNodeName(const std::string& name, const std::string& prefix) {
  // Needs the prefix plus at least one digit and nothing else: "lirc12" passes, while "lirc" and
  // "lirc-1" do not.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                     [](unsigned char c) { return c >= '0' && c <= '9'; });
}

long NodeNumber(const std::string& name) {
  const auto pos = name.find_first_of("0123456789");
  // The number starts at the first digit; a name without a digit sorts first as -1.
  return pos == std::string::npos ? -1 : std::strtol(name.c_str() + pos, nullptr, 10);
}

std::vector<std::string> ClassNodes(const std::string& sysfs_root, const std::string& class_name,
                                    const std::string& prefix) {
  std::vector<std::string> nodes;
  std::error_code ec;
  // A missing class folder or a read error ends the loop quietly, giving whatever was collected so
  // far, possibly nothing.
  for (fs::directory_iterator it(fs::path(sysfs_root) / "class" / class_name, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsNodeName(name, prefix)) nodes.push_back(name);
  }
  // Numeric order puts lirc2 before lirc10, which a plain string sort would not.
  std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) { return NodeNumber(a) < NodeNumber(b); });
  return nodes;
}

// DRV_NAME from the rc device's uevent (the lirc node's parent).
std::string DriverOf(const fs::path& lirc_dir) {
  auto text = files::ReadRegularFile((lirc_dir.parent_path() / "uevent").string(), kAttributeBytes);
  if (!text.ok()) return "";
  const std::string key = "DRV_NAME=";
  const auto at = text->find(key);
  if (at == std::string::npos) return "";
  const auto end = text->find('\n', at);
  // The value runs to the end of its line, or to the end of the text when no newline follows.
  return text->substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
}

}  // namespace

std::string UsbDeviceOf(const std::string& sysfs_root, const std::string& class_name, const std::string& node) {
  std::error_code ec;
  // Canonicalising follows the class entry's symlink into the real device tree, where the USB
  // device is an ancestor.
  fs::path dir = fs::canonical(fs::path(sysfs_root) / "class" / class_name / node, ec);
  if (ec) return "";
  const fs::path root = fs::canonical(sysfs_root, ec);
  if (ec) return "";
  // Up from the node through its interface to the device with USB ids; never
  // above the sysfs root.
  for (int up = 0; up < 8 && dir != root && dir.has_parent_path() && dir != dir.root_path(); ++up) {
    dir = dir.parent_path();
    // The first ancestor with both idVendor and idProduct is taken; if none turns up within eight
    // steps, the result is "".
    if (fs::exists(dir / "idVendor", ec) && fs::exists(dir / "idProduct", ec)) return dir.string();
  }
  return "";
}

std::vector<LircNode> ListLircNodes(const std::string& sysfs_root, const std::string& dev_root) {
  std::vector<LircNode> nodes;
  for (const std::string& name : ClassNodes(sysfs_root, "lirc", "lirc")) {
    LircNode node;
    node.name = name;
    node.device_path = dev_root + "/" + name;
    node.usb_device = UsbDeviceOf(sysfs_root, "lirc", name);
    std::error_code ec;
    const fs::path dir = fs::canonical(fs::path(sysfs_root) / "class" / "lirc" / name, ec);
    if (!ec) node.driver = DriverOf(dir);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::vector<std::string> CaptureNodesSharingUsb(const std::string& sysfs_root, const LircNode& lirc) {
  std::vector<std::string> out;
  if (lirc.usb_device.empty()) return out;
  for (const std::string& video : ClassNodes(sysfs_root, "video4linux", "video")) {
    if (UsbDeviceOf(sysfs_root, "video4linux", video) == lirc.usb_device) out.push_back(video);
  }
  return out;
}

Result<std::string> PairedLircPath(const std::string& sysfs_root, const std::string& dev_root,
                                   const std::string& video_node, const std::string& setting) {
  if (!setting.empty()) {
    // Only a lirc node, named plainly or by its path under the device root.
    std::string name = setting;
    const std::string prefix = dev_root + "/";
    // A path under the device root is reduced to its name: with root /dev, "/dev/lirc1" becomes
    // "lirc1" and then "/dev/lirc1" again; a path under any other folder fails the check below.
    if (name.compare(0, prefix.size(), prefix) == 0) name = name.substr(prefix.size());
    if (!IsNodeName(name, "lirc")) {
      return MakeError("the IR device setting \"" + setting + "\" names no lirc device (expected lircN or " +
                       prefix + "lircN)");
    }
    return dev_root + "/" + name;
  }
  // Without a setting, the pairing comes from sysfs alone.
  const std::string usb = UsbDeviceOf(sysfs_root, "video4linux", video_node);
  if (usb.empty()) {
    return MakeError(video_node + " hangs off no USB device, so it has no IR device of its own; name one with the " +
                     std::string(kIrDeviceSettingValue) + " setting");
  }
  // Nodes come in number order, so when several share the USB device the lowest-numbered wins.
  for (const LircNode& lirc : ListLircNodes(sysfs_root, dev_root)) {
    if (lirc.usb_device == usb) return lirc.device_path;
  }
  return MakeError("no IR device (lirc) shares the USB device of " + video_node + "; name one with the " +
                   std::string(kIrDeviceSettingValue) + " setting");
}

std::string IrDeviceSetting() {
  // A non-empty environment variable wins over the registry for this process.
  if (const char* env = std::getenv("QUORVANE_IR_DEVICE"); env && *env) return env;
  const Registry registry;
  auto value = registry.GetValue(Hive::LocalMachine, kIrDeviceSettingKey, kIrDeviceSettingValue);
  // A missing value, a read error or a non-text value all count as unset.
  if (!value.ok() || value->type != ValueType::String) return "";
  return value->text;
}

}  // namespace quorvane::platform
