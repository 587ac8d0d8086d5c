#include "service/host/SystemFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "interface/bus/ScheduleProgramBus.h"
#include "platform/files/DurableWrite.h"
#include "platform/paths/UserFolders.h"
#include "service/host/ServiceIdentity.h"

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;
namespace automation = quorvane::automation;

namespace {

const std::string kActivationName = std::string(automation::kBusName) + ".service";
const std::string kPolicyName = std::string(automation::kBusName) + ".conf";

// The bus and systemd split Exec lines at blanks; a path with blanks is quoted.
std::string CommandOf(const std::string& executable) {
  if (executable.find_first_of(" \t") == std::string::npos) return executable;
  return "\"" + executable + "\"";
}

platform::Error Failure(const std::string& what, int error) {
  return platform::MakeError(what + ": " + std::strerror(error));
}

}  // namespace

SystemFileLocations SystemFileLocations::FromEnvironment() {
  SystemFileLocations locations;
  if (const char* root = std::getenv("QUORVANE_SYSTEM_ROOT"); root != nullptr && *root == '/') {
    locations.root = root;
    while (locations.root.size() > 1 && locations.root.back() == '/') locations.root.pop_back();
  }
  if (auto data = platform::LocalAppDataFolder()) locations.sessionServicesDir = *data + "/dbus-1/services";
  return locations;
}

std::string SystemFileLocations::SessionActivationFile() const { return sessionServicesDir + "/" + kActivationName; }
std::string SystemFileLocations::SystemActivationFile() const {
  return root + "/usr/share/dbus-1/system-services/" + kActivationName;
}
std::string SystemFileLocations::PolicyFile() const { return root + "/etc/dbus-1/system.d/" + kPolicyName; }
std::string SystemFileLocations::UnitFile() const { return root + "/etc/systemd/system/" + kUnitName; }

std::string ActivationFileText(const std::string& executable, bool systemService) {
  std::string text = "[D-BUS Service]\nName=" + std::string(automation::kBusName) + "\nExec=" + CommandOf(executable) +
                     "\n";
  if (systemService) text += "User=root\nSystemdService=" + std::string(kUnitName) + "\n";
  return text;
}

std::string UnitFileText(const std::string& executable, const std::string& workingDirectory) {
  std::string text = "# " + std::string(kServiceDescription) + "\n";
  text += "[Unit]\n";
  text += "Description=" + std::string(kUnitDescription) + "\n";
  text +=
      "Requires=dbus.socket\n"
      // The console user and the power actions come from logind.
      "Wants=systemd-logind.service\n"
      "After=dbus.socket systemd-logind.service\n"
      "\n"
      "[Service]\n"
      "Type=notify\n";
  text += "BusName=" + std::string(automation::kBusName) + "\n";
  text += "ExecStart=" + CommandOf(executable) + "\n";
  text += "WorkingDirectory=-" + workingDirectory + "\n";
  text +=
      "Restart=on-failure\n"
      "\n"
      "# Root, but only with what the features need: acting as the console user on\n"
      "# the user's files and starting programs as the user (CAP_SETUID, CAP_SETGID),\n"
      "# stopping those programs (CAP_KILL), wake-capable timers (CAP_WAKE_ALARM), and\n"
      "# reaching the user's settings and session below a private home or runtime\n"
      "# folder (CAP_DAC_READ_SEARCH, reading only).\n"
      "CapabilityBoundingSet=CAP_SETUID CAP_SETGID CAP_KILL CAP_WAKE_ALARM CAP_DAC_READ_SEARCH\n"
      "NoNewPrivileges=yes\n"
      "\n"
      "# The machine state; every user's programs read the machine settings in it.\n"
      "StateDirectory=quorvane\n"
      "StateDirectoryMode=0755\n"
      "UMask=0022\n";
  if (workingDirectory != "/var/lib/quorvane") {
    text += "# The service log is written where its switch file is looked for.\n";
    text += "ReadWritePaths=-" + workingDirectory + "\n";
  }
  text +=
      "# Schedule files are written in the users' homes (as the user), and the\n"
      "# recording program writes wherever its user chose: the homes stay as they are.\n"
      "ProtectHome=no\n"
      "ProtectSystem=full\n"
      "# /sys is read-only but for the RTC's wake alarm and its wakeup setting.\n"
      "ProtectKernelTunables=yes\n"
      "ReadWritePaths=-/sys/class/rtc/rtc0 -/sys/class/rtc/rtc0/device/power\n"
      "ProtectKernelModules=yes\n"
      "ProtectKernelLogs=yes\n"
      "ProtectControlGroups=yes\n"
      "ProtectClock=yes\n"
      "ProtectHostname=yes\n"
      "PrivateMounts=yes\n"
      "# IR through the capture device (lirc), the capture device itself, and the\n"
      "# sound and video a recording program started by the service records.\n"
      "DevicePolicy=closed\n"
      "DeviceAllow=char-lirc rw\n"
      "DeviceAllow=char-video4linux rw\n"
      "DeviceAllow=char-alsa rw\n"
      "# D-Bus and logind (AF_UNIX), device events (AF_NETLINK), and user databases\n"
      "# that may be served over the network.\n"
      "RestrictAddressFamilies=AF_UNIX AF_NETLINK AF_INET AF_INET6\n"
      "RestrictNamespaces=yes\n"
      "RestrictRealtime=yes\n"
      "RestrictSUIDSGID=yes\n"
      "LockPersonality=yes\n"
      "SystemCallArchitectures=native\n"
      "SystemCallFilter=@system-service\n"
      "SystemCallErrorNumber=EPERM\n"
      "\n"
      "[Install]\n"
      "WantedBy=multi-user.target\n";
  return text;
}

std::string PolicyFileText() {
  const std::string name = automation::kBusName;
  // Every interface the service's objects answer on; introspection, Peer
  // and Properties are not used by its clients and stay closed.
  const char* const calledInterfaces[] = {automation::kFactoryInterface, automation::kInstanceInterface,
                                          automation::kWatchInterface};
  std::string text =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <!-- The service runs as root: only root may own the name. Its events go out as signals. -->\n"
      "  <policy user=\"root\">\n";
  text += "    <allow own=\"" + name + "\"/>\n";
  text += "    <allow send_interface=\"" + std::string(automation::kEventsInterface) + "\" send_type=\"signal\"/>\n";
  text +=
      "  </policy>\n"
      "  <!-- Anybody may call the service's own interfaces; the service itself\n"
      "       admits only root and the user at the console. -->\n"
      "  <policy context=\"default\">\n";
  for (const char* interface : calledInterfaces) {
    text += "    <allow send_destination=\"" + name + "\" send_interface=\"" + interface +
            "\" send_type=\"method_call\"/>\n";
  }
  text +=
      "  </policy>\n"
      "</busconfig>\n";
  return text;
}

platform::Status WriteSystemFile(const std::string& path, const std::string& text) {
  const std::filesystem::path target(path);
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) return platform::MakeError("cannot make " + target.parent_path().string() + ": " + error.message());
  quorvane::platform::files::DurableWriteOptions options;
  options.mode = 0644;  // read by systemd and the bus daemon, and by anybody who audits them
  return quorvane::platform::files::WriteFileDurably(path, text, options);
}

platform::Status RemoveSystemFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Failure("cannot remove " + path, errno);
  return platform::Status::Ok();
}

}  // namespace TESKTV::SERVICE
