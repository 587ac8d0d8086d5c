#include "platform/registry/RegistryLocations.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/files/AccountIdentity.h"

namespace quorvane::platform {
namespace {

constexpr const char* kDefaultMachineDir = "/var/lib/quorvane";

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeOf(uid_t uid) {
  auto account = files::AccountOf(uid);
  return account ? account->home : std::string();
}

std::string OwnHome() {
  std::string home = EnvOrEmpty("HOME");
  return home.empty() ? HomeOf(geteuid()) : home;
}

}  // namespace

RegistryLocations RegistryLocations::FromEnvironment() {
  RegistryLocations locations;
  locations.machineDir = EnvOrEmpty("QUORVANE_MACHINE_DIR");
  if (locations.machineDir.empty()) locations.machineDir = kDefaultMachineDir;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
  locations.userConfigDir = EnvOrEmpty("XDG_CONFIG_HOME");
  if (locations.userConfigDir.empty() || locations.userConfigDir.front() != '/') {
    locations.userConfigDir = OwnHome() + "/.config";
  }
  return locations;
}

std::string RegistryLocations::MachineHivePath() const { return machineDir + "/registry/machine.db"; }

std::string RegistryLocations::UserHivePath() const { return userConfigDir + "/quorvane/registry/user.db"; }

std::string RegistryLocations::UserHivePathIn(const std::string& home) {
  return home + (!home.empty() && home.back() == '/' ? "" : "/") + ".config/quorvane/registry/user.db";
}

std::string RegistryLocations::UserHivePathFor(uid_t uid) const {
  if (uid == geteuid()) return UserHivePath();
  const std::string home = HomeOf(uid);
  if (home.empty()) return {};
  return UserHivePathIn(home);
}

}  // namespace quorvane::platform
