#include "iepg/DesktopRegistration.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "iepg/DesktopTemplates.h"
#include "platform/debug/DebugOutput.h"
#include "platform/files/DurableWrite.h"
#include "platform/paths/UserFolders.h"
#include "platform/process/ChildProcess.h"

namespace quorvane::iepg {

using platform::MakeError;
using platform::Result;
using platform::Status;

namespace {

constexpr char kDefaultSystemDataFolders[] = "/usr/local/share";

// Makes the folders, then replaces the file as a whole, so a reader sees
// the old file or the new one, never a part.
Status ReplaceFile(const std::filesystem::path& target, std::string_view text) {
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) return MakeError("cannot create " + target.parent_path().string() + ": " + error.message());
  platform::files::DurableWriteOptions options;
  options.mode = 0644;  // read by every user's desktop
  return platform::files::WriteFileDurably(target.string(), text, options);
}

}  // namespace

bool RunsAsRoot() { return ::geteuid() == 0; }

Result<std::string> DesktopDataFolder(bool systemWide) {
  if (!systemWide) return platform::LocalAppDataFolder();
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = dirs != nullptr && dirs[0] != '\0' ? dirs : kDefaultSystemDataFolders;
  // The first absolute entry; relative entries are ignored, as the base
  // directory rules ask.
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    std::string_view entry = list.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') return std::string(entry);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return std::string(kDefaultSystemDataFolders);
}

std::string MimePackageText() { return std::string(templates::kMimePackage); }

std::string DesktopExecArgument(std::string_view path) {
  // The quoting rule of the Exec key first ...
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // ... then the escapes of every string value, which a reader undoes
  // before it unquotes.
  std::string escaped;
  for (char c : quoted) {
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string DesktopEntryText(std::string_view executablePath) {
  constexpr std::string_view kPlaceholder = "@EXEC@";
  const std::string_view text = templates::kDesktopEntry;
  const std::size_t at = text.find(kPlaceholder);
  if (at == std::string_view::npos) return std::string(text);
  return std::string(text.substr(0, at)) + DesktopExecArgument(executablePath) +
         std::string(text.substr(at + kPlaceholder.size()));
}

Status InstallDesktopRegistration(const std::string& dataFolder, std::string_view executablePath) {
  const std::filesystem::path folder(dataFolder);
  const std::filesystem::path mimeFolder = folder / "mime";
  const std::filesystem::path applications = folder / "applications";
  if (Status written = ReplaceFile(mimeFolder / "packages" / kMimePackageName, MimePackageText()); !written) {
    return written;
  }
  if (Status written = ReplaceFile(applications / kDesktopEntryName, DesktopEntryText(executablePath)); !written) {
    return written;
  }

  auto mime = platform::RunInstalledTool({"update-mime-database", mimeFolder.string()});
  if (!mime) return mime.error();
  if (!mime->has_value()) {
    platform::DebugOutput("[CTitanIEPG::RegisterFileType] update-mime-database is not installed");
  } else if (**mime != 0) {
    return MakeError("update-mime-database " + mimeFolder.string() + " failed with " + std::to_string(**mime));
  }
  // Only a cache of the entries' MIME types; the entry works without it.
  auto desktop = platform::RunInstalledTool({"update-desktop-database", applications.string()});
  if (!desktop || (desktop->has_value() && **desktop != 0)) {
    platform::DebugOutput("[CTitanIEPG::RegisterFileType] update-desktop-database " + applications.string() +
                          " did not finish");
  }
  return Status::Ok();
}

}  // namespace quorvane::iepg
