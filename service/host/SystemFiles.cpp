/*
 * Builds the texts of the service's systemd unit, bus activation and bus policy files from
 * compiled-in templates and works out where they go. Paths lie under an optional root taken from
 * QUORVANE_SYSTEM_ROOT, except the session activation file, which goes to the user's local data
 * folder. WriteSystemFile makes the missing folders and then writes the text durably with mode
 * 0644; RemoveSystemFile treats a file that is already gone as removed.
 */
#include "service/host/SystemFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <system_error>

#include "interface/bus/ScheduleProgramBus.h"
#include "platform/files/DurableWrite.h"
#include "platform/paths/UserFolders.h"
#include "service/host/ServiceIdentity.h"
#include "service/host/SystemFileTemplates.h"

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;
namespace automation = quorvane::automation;

namespace {

// Both file names follow the bus name, which is what the bus daemon looks them up by.
const std::string kActivationName = std::string(automation::kBusName) + ".service";
const std::string kPolicyName = std::string(automation::kBusName) + ".conf";

// The bus and systemd split Exec lines at blanks; a path with blanks is quoted.
std::string CommandOf(const std::string& executable) {
  // Only blanks and tabs cause quoting: /opt/x/run stays as it is, /opt/my app/run becomes
  // "/opt/my app/run".
  if (executable.find_first_of(" \t") == std::string::npos) return executable;
  return "\"" + executable + "\"";
}

// Replaces every placeholder of the shipped text; the values are inserted
// as they are, never searched again.
std::string FillTemplate(std::string_view text,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string filled;
  while (!text.empty()) {
    // The text is copied in pieces up to each '@'; with no '@' left the loop ends and the rest is
    // appended after it.
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) break;
    filled += text.substr(0, at);
    text.remove_prefix(at);
    bool replaced = false;
    for (const auto& [placeholder, value] : values) {
      if (text.starts_with(placeholder)) {
        // The value is appended to the output and the scan moves past the placeholder, so a value
        // that contains @WORKDIR@ stays literal.
        filled += value;
        text.remove_prefix(placeholder.size());
        replaced = true;
        break;
      }
    }
    // An '@' that starts no known placeholder is copied as it is and scanning resumes after it, so
    // user@host passes through unchanged.
    if (!replaced) {
      filled += '@';
      text.remove_prefix(1);
    }
  }
  filled += text;
  return filled;
}

platform::Error Failure(const std::string& what, int error) {
  return platform::MakeError(what + ": " + std::strerror(error));
}

}  // namespace

SystemFileLocations SystemFileLocations::FromEnvironment() {
  SystemFileLocations locations;
  // Only an absolute root is taken; anything else leaves the root as the struct holds it, so the
  // paths start at the real system folders.
  if (const char* root = std::getenv("QUORVANE_SYSTEM_ROOT"); root != nullptr && *root == '/') {
    locations.root = root;
    while (locations.root.size() > 1 && locations.root.back() == '/') locations.root.pop_back();
  }
  // Without a local data folder the session folder keeps its default.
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
  return FillTemplate(systemService ? templates::kSystemActivation : templates::kSessionActivation,
                      {{"@EXEC@", CommandOf(executable)}});
}

std::string UnitFileText(const std::string& executable, const std::string& workingDirectory) {
  return FillTemplate(templates::kUnit, {{"@EXEC@", CommandOf(executable)}, {"@WORKDIR@", workingDirectory}});
}

std::string PolicyFileText() { return std::string(templates::kPolicy); }

platform::Status WriteSystemFile(const std::string& path, const std::string& text) {
  const std::filesystem::path target(path);
  std::error_code error;
  // An existing folder is no error; only a failure to create one stops the write.
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) return platform::MakeError("cannot make " + target.parent_path().string() + ": " + error.message());
  quorvane::platform::files::DurableWriteOptions options;
  options.mode = 0644;  // read by systemd and the bus daemon, and by anybody who audits them
  return quorvane::platform::files::WriteFileDurably(path, text, options);
}

platform::Status RemoveSystemFile(const std::string& path) {
  // ENOENT counts as success, so removing a file twice or one never installed returns Ok.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Failure("cannot remove " + path, errno);
  return platform::Status::Ok();
}

}  // namespace TESKTV::SERVICE
