/*
 * Implements the quorvane-reg command line on top of a Registry. RunRegTool handles help and
 * version, then dispatches the lowercased operation name to a Commands method. Each method parses
 * KEY with ParseFullKeyPath and the remaining switches with ParseOptions, works through registry
 * keys or transactions, and returns a Failure rather than printing an error. RunRegTool turns a
 * Failure into one "ERROR:" line and the failure or usage exit status. Export walks the tree with
 * TreeWalk and builds the text with RegFile's writers. Import parses the file twice: first to
 * check it and map each change to a hive file, then to apply the changes in per-file transactions
 * that are committed only after every change has succeeded.
 */
#include "tools/quorvane-reg/RegTool.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <new>
#include <numeric>
#include <optional>
#include <sstream>

#include "platform/base/CommandLine.h"
#include "platform/base/Utf16.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/DurableWrite.h"
#include "platform/registry/HiveNames.h"
#include "platform/registry/KeyPath.h"
#include "platform/registry/ValueRules.h"
#include "tools/quorvane-reg/RegFile.h"

namespace quorvane::tools {

using platform::FullKeyPath;
using platform::KeyAccess;
using platform::NamedValue;
using platform::Registry;
using platform::RegistryKey;
using platform::RegistryValue;
using platform::Status;
using platform::ValueType;

namespace files = platform::files;

namespace {

// Shared by the tool help and by the help of every operation except import, which takes no KEY.
constexpr const char* kKeyHelp = R"(KEY    ROOT\SUBKEY, ROOT one of HKLM, HKCU, HKU, HKCR (or HKEY_LOCAL_MACHINE,
       HKEY_CURRENT_USER, HKEY_USERS, HKEY_CLASSES_ROOT); HKU\S-1-22-1-<uid>\...
       reaches the hive of that user. Names ignore letter case.
)";

constexpr const char* kOptionsHelp = R"(/v     the value of that name        /ve  the unnamed (default) value
/va    every value of the key        /s   the key and all its subkeys
/t     value type (default REG_SZ)   /d   data: text, a number (decimal or 0x
                                          hexadecimal) or hexadecimal bytes
/f, /y overwrite or delete without asking (only a terminal is asked)
FILE   a registration file (.reg) in UTF-8
)";

constexpr const char* kHivesHelp = R"(The hives: $QUORVANE_MACHINE_DIR/registry/machine.db (HKLM, HKCR; default
/var/lib/quorvane) and $XDG_CONFIG_HOME/quorvane/registry/user.db (HKCU).
)";

// name is matched against the lowercased operation; synopsis and details are printed as they
// stand.
struct OperationHelp {
  std::string_view name;
  std::string_view synopsis;
  std::string_view details;
};

// One entry per operation: ToolHelp lists every synopsis, and OperationUsage finds one entry by
// its exact lowercase name.
constexpr OperationHelp kOperations[] = {
    {"query", "quorvane-reg query KEY [/v NAME | /ve] [/s]",
     "Prints the key's values and subkeys, one value or the whole tree (/s).\n"},
    {"add", "quorvane-reg add KEY [/v NAME | /ve] [/t REG_SZ|REG_DWORD|REG_BINARY] [/d DATA] [/f]",
     "Creates the key, and writes the value when /v or /ve is given.\n"},
    {"delete", "quorvane-reg delete KEY [/v NAME | /ve | /va] [/f]",
     "Deletes the key with its subkeys, one value or every value (/va).\n"},
    {"export", "quorvane-reg export KEY FILE [/y]", "Writes the key and its subkeys into a registration file.\n"},
    {"import", "quorvane-reg import FILE",
     "Applies a registration file; all of it or, on any error, nothing.\n"},
};

std::string ToolHelp() {
  std::string text = "Usage: quorvane-reg OPERATION [PARAMETERS]\n       quorvane-reg /? | --help | --version\n\n";
  for (const OperationHelp& operation : kOperations) text += "  " + std::string(operation.synopsis) + "\n";
  text += "\n'quorvane-reg OPERATION /?' explains an operation.\n\n";
  // The help ends with the hives text and the shared exit-status text.
  text += std::string(kKeyHelp) + kOptionsHelp + "\n" + kHivesHelp + std::string(platform::cli::ExitStatusText());
  return text;
}

// Empty for an unknown operation.
std::string OperationUsage(const std::string& name) {
  for (const OperationHelp& operation : kOperations) {
    if (operation.name != name) continue;
    std::string text = "Usage: " + std::string(operation.synopsis) + "\n\n" + std::string(operation.details) + "\n";
    // Import is the only operation without a KEY argument, so its help leaves out the KEY text.
    if (name != "import") text += kKeyHelp;
    text += std::string(kOptionsHelp) + "\n" + kHivesHelp + std::string(platform::cli::ExitStatusText());
    return text;
  }
  return {};
}

constexpr const char* kNotFound = "The system was unable to find the specified registry key or value";
constexpr const char* kDone = "The operation completed successfully.";

// Failure of a command: the text after "ERROR: ".
struct Failure {
  std::string message;
  bool usage = false;  // the command line is wrong: exit status 2
};

// Filled by ParseOptions; which fields an operation can find set depends on its list of allowed
// switches.
struct Options {
  std::optional<std::string> valueName;  // /v NAME, or "" for /ve
  bool allValues = false;                // /va
  bool recurse = false;                  // /s
  bool force = false;                    // /f or /y
  std::optional<std::string> type;       // /t
  std::optional<std::string> data;       // /d
};

// Accepts the /? and -? forms in addition to whatever the shared command-line helper counts as
// help.
bool IsHelp(const std::string& arg) { return arg == "/?" || arg == "-?" || platform::cli::IsHelp(arg); }

// Lowercases ASCII only; used for operation names, switches, /t types and answers to questions.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

Failure Syntax(const std::string& operation) {
  return Failure{"Invalid syntax. Type \"quorvane-reg " + operation + " /?\" for usage.", true};
}

// Options after the positional arguments; `allowed` lists the switches
// the operation takes.
std::optional<Failure> ParseOptions(const std::vector<std::string>& args, std::size_t first,
                                    const std::string& operation, std::string_view allowed, Options& options) {
  // allowed is a space-separated list, and an option must equal one whole entry, so "/v" does not
  // match inside "/ve". An empty list allows nothing.
  const auto allows = [&](std::string_view option) {
    std::string_view list = allowed;
    while (!list.empty()) {
      const std::size_t space = list.find(' ');
      if (list.substr(0, space) == option) return true;
      if (space == std::string_view::npos) break;
      list.remove_prefix(space + 1);
    }
    return false;
  };
  for (std::size_t i = first; i < args.size(); ++i) {
    std::string option = Lower(args[i]);
    // Switches ignore case and may start with '-' instead of '/', so "-VE" becomes "/ve". The
    // arguments of /v, /t and /d are kept exactly as typed.
    if (!option.empty() && option.front() == '-') option.front() = '/';
    // These are accepted and ignored by every operation, including import, whose list of switches
    // is empty.
    if (option == "/reg:32" || option == "/reg:64") continue;  // one registry view only
    if (!allows(option)) return Syntax(operation);
    const bool takesArgument = option == "/v" || option == "/t" || option == "/d";
    // A switch that needs an argument but comes last on the command line is a syntax error.
    if (takesArgument && i + 1 >= args.size()) return Syntax(operation);
    if (option == "/v" || option == "/ve") {
      // /v, /ve and /va exclude one another and each may appear once; /s and /f may be repeated.
      if (options.valueName || options.allValues) return Syntax(operation);
      options.valueName = option == "/v" ? args[++i] : std::string();
    } else if (option == "/va") {
      if (options.valueName || options.allValues) return Syntax(operation);
      options.allValues = true;
    } else if (option == "/s") {
      options.recurse = true;
    } else if (option == "/f" || option == "/y") {
      options.force = true;
    } else if (option == "/t") {
      if (options.type) return Syntax(operation);
      options.type = args[++i];
    } else if (option == "/d") {
      if (options.data) return Syntax(operation);
      options.data = args[++i];
    }
  }
  return std::nullopt;
}

// Only the syntax of KEY is checked here; whether the key exists is decided when it is opened.
std::optional<Failure> ParseKey(const std::string& text, FullKeyPath& key) {
  auto parsed = platform::ParseFullKeyPath(text);
  if (!parsed) return Failure{"Invalid key name: " + parsed.error().message + "."};
  key = std::move(*parsed);
  return std::nullopt;
}

// Query shows a dword as lowercase hex with 0x (10 gives 0xa) and binary as uppercase digit pairs
// without separators (01 and ab give 01AB); text is shown as stored.
std::string FormatData(const RegistryValue& value) {
  switch (value.type) {
    case ValueType::String:
      return value.text;
    case ValueType::Dword: {
      std::ostringstream hex;
      hex << "0x" << std::hex << value.dword;
      return hex.str();
    }
    case ValueType::Binary: {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      std::string out;
      for (std::uint8_t byte : value.bytes) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0xF];
      }
      return out;
    }
  }
  return {};
}

// Puts four blanks before and between name, type and data, and shows the empty name as (Default).
std::string ValueLine(std::string_view name, const RegistryValue& value) {
  return "    " + (name.empty() ? std::string("(Default)") : std::string(name)) + "    " +
         platform::ValueTypeName(value.type) + "    " + FormatData(value);
}

class Commands {
 public:
  // Keeps a reference to the registry, so the registry must outlive this object.
  Commands(const Registry& registry, RegToolStreams streams) : registry_(registry), io_(streams) {}

  std::optional<Failure> Query(const std::vector<std::string>& args);
  std::optional<Failure> Add(const std::vector<std::string>& args);
  std::optional<Failure> Delete(const std::vector<std::string>& args);
  std::optional<Failure> Export(const std::vector<std::string>& args);
  std::optional<Failure> Import(const std::vector<std::string>& args);

 private:
  // True when the user agrees, or when there is nobody to ask.
  bool Confirm(const std::string& question) {
    if (!io_.interactive) return true;
    io_.out << question << " (Yes/No)? " << std::flush;
    std::string answer;
    // End of input counts as No, so a closed input stream cancels the operation.
    if (!std::getline(io_.in, answer)) return false;
    // Only y or yes, in any case, agrees; anything else, including an empty line, is No.
    answer = Lower(answer);
    return answer == "y" || answer == "yes";
  }

  // On success out holds the opened key; on failure out is left untouched.
  std::optional<Failure> OpenExisting(const FullKeyPath& key, KeyAccess access, std::optional<RegistryKey>& out) {
    auto opened = registry_.OpenKey(key.hive, key.path, access);
    if (!opened) {
      // A key that exists but cannot be written is a matter of rights.
      if (access == KeyAccess::Write && registry_.OpenKey(key.hive, key.path, KeyAccess::Read)) {
        return Failure{"Access is denied: " + opened.error().message + "."};
      }
      // Otherwise the key is reported as not found, with the registry's reason in parentheses.
      return Failure{std::string(kNotFound) + " (" + opened.error().message + ")."};
    }
    out.emplace(std::move(*opened));
    return std::nullopt;
  }

  std::optional<Failure> PrintTree(RegistryKey top, const std::optional<std::string>& filter, std::size_t& matches);

  const Registry& registry_;
  RegToolStreams io_;
};

std::optional<Failure> Commands::Query(const std::vector<std::string>& args) {
  // args[0] is the operation name, so KEY is args[1] and switches start at index 2.
  if (args.size() < 2) return Syntax("query");
  FullKeyPath where;
  if (auto failure = ParseKey(args[1], where)) return failure;
  Options options;
  if (auto failure = ParseOptions(args, 2, "query", "/v /ve /s", options)) return failure;
  std::optional<RegistryKey> key;
  if (auto failure = OpenExisting(where, KeyAccess::Read, key)) return failure;

  if (options.recurse) {
    std::size_t matches = 0;
    io_.out << "\n";
    // With /s every key of the tree is printed. When /v or /ve is also given, only keys holding
    // that value are printed, and the number of matches decides success.
    if (auto failure = PrintTree(std::move(*key), options.valueName, matches)) return failure;
    if (options.valueName) {
      io_.out << "End of search: " << matches << " match(es) found.\n";
      // The summary is printed before the failure is returned, so both the output and the error
      // line appear.
      if (matches == 0) return Failure{std::string(kNotFound) + "."};
    }
    return std::nullopt;
  }

  if (options.valueName) {
    auto value = key->FindValue(*options.valueName);
    std::string line;
    if (value) {
      line = ValueLine(value->name, value->value);
    } else if (options.valueName->empty()) {
      line = "    (Default)    REG_SZ    (value not set)";
    } else {
      return Failure{std::string(kNotFound) + "."};
    }
    io_.out << "\n" << key->path() << "\n" << line << "\n\n";
    return std::nullopt;
  }

  auto values = key->Values();
  auto subkeys = key->SubkeyNames();
  // Values and subkey names are both read before anything is printed, so a failed read prints
  // nothing for the key.
  if (!values || !subkeys) return Failure{"Cannot read " + key->path() + "."};
  io_.out << "\n" << key->path() << "\n";
  for (const auto& value : *values) io_.out << ValueLine(value.name, value.value) << "\n";
  if (!values->empty()) io_.out << "\n";
  for (const auto& name : *subkeys) io_.out << key->path() << "\\" << name << "\n";
  return std::nullopt;
}

// Keys of a tree in export order (each key, then its subkeys in the
// store's order), without recursion; a key deeper than the registry stores
// (a hive file written by something else) ends the walk with a failure.
class TreeWalk {
 public:
  explicit TreeWalk(RegistryKey top) { pending_.push_back(std::move(top)); }

  // False when the walk is over; `failure` tells whether it failed.
  bool Next(std::optional<RegistryKey>& key, std::optional<Failure>& failure) {
    if (pending_.empty()) return false;
    // Taking the most recently pushed key makes the walk depth-first, with depth costing entries
    // in pending_ rather than call-stack frames.
    key.emplace(std::move(pending_.back()));
    pending_.pop_back();
    auto subkeys = key->SubkeyNames();
    if (!subkeys) {
      failure = Failure{"Cannot read " + key->path() + ": " + subkeys.error().message + "."};
      return false;
    }
    // Only a key that has subkeys and already sits at the deepest stored level fails; a leaf at
    // that depth is fine.
    if (!subkeys->empty() && key->depth() >= platform::kMaxKeyDepth) {
      failure = Failure{"The tree holds keys deeper than " + std::to_string(platform::kMaxKeyDepth) +
                        " levels, which the registry does not store."};
      return false;
    }
    // Subkeys are pushed in reverse so the stack pops them in the store's order. With subkeys A
    // and B, B is pushed first, A comes next, and all of A's tree comes before B.
    for (auto name = subkeys->rbegin(); name != subkeys->rend(); ++name) {
      auto child = key->OpenSubkey(*name, KeyAccess::Read);
      // Deleted by another program meanwhile.
      if (child) pending_.push_back(std::move(*child));
    }
    return true;
  }

 private:
  std::vector<RegistryKey> pending_;
};

std::optional<Failure> Commands::PrintTree(RegistryKey top, const std::optional<std::string>& filter,
                                           std::size_t& matches) {
  TreeWalk walk(std::move(top));
  std::optional<RegistryKey> key;
  std::optional<Failure> failure;
  while (walk.Next(key, failure)) {
    std::vector<NamedValue> shown;
    // With a filter only that value is shown, and keys without it are skipped. Without a filter, a
    // key whose values cannot be read is still printed, just with no values.
    if (filter) {
      if (auto value = key->FindValue(*filter)) shown.push_back(std::move(*value));
    } else if (auto values = key->Values()) {
      shown = std::move(*values);
    }
    if (!filter || !shown.empty()) {
      io_.out << key->path() << "\n";
      for (const auto& value : shown) io_.out << ValueLine(value.name, value.value) << "\n";
      io_.out << "\n";
      matches += shown.size();
    }
  }
  // A failed walk returns its failure only after the keys printed so far.
  return failure;
}

std::optional<Failure> ParseValueData(const Options& options, RegistryValue& value) {
  const std::string type = options.type ? Lower(*options.type) : std::string("reg_sz");
  // A missing /d means empty data: empty text, dword 0 or zero bytes.
  const std::string data = options.data.value_or("");
  if (type == "reg_sz") {
    value = RegistryValue::String(data);
    Status valid = platform::ValidateValueData(value);
    if (!valid) return Failure{"Invalid REG_SZ data: " + valid.error().message + "."};
    return std::nullopt;
  }
  if (type == "reg_dword") {
    std::string_view digits = data;
    int base = 10;
    // Only a 0x prefix followed by digits switches to base 16, so 0x1A gives 26. "0x" alone is
    // read as decimal and refused.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      digits.remove_prefix(2);
      base = 16;
    }
    std::uint32_t number = 0;
    if (!digits.empty()) {
      // from_chars accepts no sign or blanks and reports values above 4294967295 as out of range.
      // The whole string must be consumed, so 12ab fails.
      const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number, base);
      if (error != std::errc() || end != digits.data() + digits.size()) {
        return Failure{"Invalid REG_DWORD data \"" + data + "\": a number from 0 to 4294967295 is needed."};
      }
    }
    value = RegistryValue::Dword(number);
    return std::nullopt;
  }
  if (type == "reg_binary") {
    // Binary data is hex digit pairs without separators, so "01ab" gives the bytes 01 and ab.
    if (data.size() % 2 != 0)
      return Failure{"Invalid REG_BINARY data: an even number of hexadecimal digits is needed."};
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < data.size(); i += 2) {
      unsigned byte = 0;
      const auto [end, error] = std::from_chars(data.data() + i, data.data() + i + 2, byte, 16);
      // from_chars stops early at a non-digit, and the end check turns that into a refusal.
      if (error != std::errc() || end != data.data() + i + 2) {
        return Failure{"Invalid REG_BINARY data: \"" + data + "\" is not hexadecimal."};
      }
      bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    value = RegistryValue::Binary(std::move(bytes));
    return std::nullopt;
  }
  // This line is reached only with an explicit /t, so options.type holds a value here.
  return Failure{"Unsupported type \"" + *options.type + "\" (REG_SZ, REG_DWORD or REG_BINARY)."};
}

std::optional<Failure> Commands::Add(const std::vector<std::string>& args) {
  if (args.size() < 2) return Syntax("add");
  FullKeyPath where;
  if (auto failure = ParseKey(args[1], where)) return failure;
  Options options;
  if (auto failure = ParseOptions(args, 2, "add", "/v /ve /t /d /f", options)) return failure;
  if (!options.valueName) {
    // Without a value name only the key is created, so /t or /d would describe nothing.
    if (options.type || options.data) return Syntax("add");
    auto key = registry_.CreateKey(where.hive, where.path);
    if (!key) return Failure{"Cannot create the key: " + key.error().message + "."};
    io_.out << kDone << "\n";
    return std::nullopt;
  }
  RegistryValue value;
  if (auto failure = ParseValueData(options, value)) return failure;
  // The user is asked only when the value already exists and /f is absent; with no terminal,
  // Confirm agrees.
  if (!options.force && registry_.GetValue(where.hive, where.path, *options.valueName)) {
    const std::string shown = options.valueName->empty() ? std::string("(Default)") : *options.valueName;
    if (!Confirm("Value " + shown + " exists, overwrite")) return Failure{"The operation was canceled by the user."};
  }
  Status written = registry_.SetValue(where.hive, where.path, *options.valueName, value);
  if (!written) return Failure{"Cannot write the value: " + written.error().message + "."};
  io_.out << kDone << "\n";
  return std::nullopt;
}

std::optional<Failure> Commands::Delete(const std::vector<std::string>& args) {
  if (args.size() < 2) return Syntax("delete");
  FullKeyPath where;
  if (auto failure = ParseKey(args[1], where)) return failure;
  Options options;
  if (auto failure = ParseOptions(args, 2, "delete", "/v /ve /va /f", options)) return failure;

  // No value switch means deleting the whole key together with its subkeys.
  if (!options.valueName && !options.allValues) {
    if (where.path.empty()) return Failure{"A hive root cannot be deleted."};
    std::optional<RegistryKey> key;
    // The key is opened for reading only, to prove it exists and to show its full path in the
    // question.
    if (auto failure = OpenExisting(where, KeyAccess::Read, key)) return failure;
    if (!options.force && !Confirm("Permanently delete the registry key " + key->path())) {
      return Failure{"The operation was canceled by the user."};
    }
    Status removed = registry_.DeleteTree(where.hive, where.path);
    if (!removed) return Failure{"Cannot delete the key: " + removed.error().message + "."};
    io_.out << kDone << "\n";
    return std::nullopt;
  }

  std::optional<RegistryKey> key;
  // Deleting values needs write access; OpenExisting tells a read-only key apart from a missing
  // one.
  if (auto failure = OpenExisting(where, KeyAccess::Write, key)) return failure;
  if (options.valueName) {
    if (!key->GetValue(*options.valueName)) return Failure{std::string(kNotFound) + "."};
    const std::string shown = options.valueName->empty() ? std::string("(Default)") : *options.valueName;
    if (!options.force && !Confirm("Delete the registry value " + shown)) {
      return Failure{"The operation was canceled by the user."};
    }
    Status removed = key->DeleteValue(*options.valueName);
    if (!removed) return Failure{"Cannot delete the value: " + removed.error().message + "."};
  } else {
    if (!options.force && !Confirm("Delete all values under the registry key " + key->path())) {
      return Failure{"The operation was canceled by the user."};
    }
    // All values are deleted in one transaction, and any failure returns before Commit is called.
    auto transaction = registry_.BeginTransaction(where.hive, where.path);
    if (!transaction) return Failure{"Cannot delete the values: " + transaction.error().message + "."};
    auto inside = transaction->OpenKey(where.hive, where.path, KeyAccess::Write);
    if (!inside) return Failure{std::string(kNotFound) + "."};
    auto values = inside->Values();
    if (!values) return Failure{"Cannot read the values: " + values.error().message + "."};
    for (const auto& value : *values) {
      Status removed = inside->DeleteValue(value.name);
      if (!removed) return Failure{"Cannot delete the values: " + removed.error().message + "."};
    }
    Status committed = transaction->Commit();
    if (!committed) return Failure{"Cannot delete the values: " + committed.error().message + "."};
  }
  io_.out << kDone << "\n";
  return std::nullopt;
}

std::optional<Failure> Commands::Export(const std::vector<std::string>& args) {
  // KEY and then FILE are positional, so switches start at index 3.
  if (args.size() < 3) return Syntax("export");
  FullKeyPath where;
  if (auto failure = ParseKey(args[1], where)) return failure;
  const std::string& file = args[2];
  Options options;
  if (auto failure = ParseOptions(args, 3, "export", "/y", options)) return failure;
  std::optional<RegistryKey> key;
  if (auto failure = OpenExisting(where, KeyAccess::Read, key)) return failure;

  struct stat info {};
  // lstat does not follow a symbolic link, so the check looks at the link itself.
  const bool exists = lstat(file.c_str(), &info) == 0;
  // A link is replaced, never followed; a device or FIFO is never replaced.
  if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return Failure{"Cannot write " + file + ": not a regular file."};
  }
  if (!options.force && exists && !Confirm("File " + file + " already exists. Overwrite the file")) {
    return Failure{"The operation was canceled by the user."};
  }

  // The whole text is built before anything is written, so a failed walk or a failed size check
  // leaves the file as it was.
  std::string text = FormatRegFileHeader();
  TreeWalk walk(std::move(*key));
  std::optional<RegistryKey> current;
  std::optional<Failure> failure;
  while (walk.Next(current, failure)) {
    auto values = current->Values();
    if (!values) return Failure{"Cannot read " + current->path() + ": " + values.error().message + "."};
    AppendRegKey(text, RegFileKey{current->path(), std::move(*values)});
    // The size is checked after each key against the same limit that import reads, so a file too
    // large to import is never written. The message shows the limit in MiB by shifting it by 20.
    if (text.size() > kMaxRegFileBytes) {
      return Failure{"The export would be larger than the " + std::to_string(kMaxRegFileBytes >> 20) +
                     " MiB an import reads; export a smaller key."};
    }
  }
  // A TreeWalk failure, such as an unreadable or too deep key, ends the export without writing
  // anything.
  if (failure) return failure;

  files::DurableWriteOptions write;
  // A user's settings stay the user's; machine settings are readable by all,
  // as their hives are.
  const bool machineWide = where.hive == platform::Hive::LocalMachine || where.hive == platform::Hive::ClassesRoot;
  write.mode = machineWide ? 0644 : 0600;
  write.keepMode = true;
  Status written = files::WriteFileDurably(file, text, write);
  if (!written) return Failure{"Cannot write " + file + ": " + written.error().message + "."};
  io_.out << kDone << "\n";
  return std::nullopt;
}

std::optional<Failure> Commands::Import(const std::vector<std::string>& args) {
  if (args.size() < 2) return Syntax("import");
  Options options;
  // An empty switch list means import takes no switches apart from the ignored /reg:32 and
  // /reg:64.
  if (auto failure = ParseOptions(args, 2, "import", "", options)) return failure;
  const std::string& file = args[1];
  auto content = files::ReadRegularFile(file, kMaxRegFileBytes);
  if (!content) return Failure{"Cannot import: " + content.error().message + "."};

  // First pass: the whole file is checked and the hive file of every change
  // noted, before anything changes.
  std::map<std::string, std::size_t> indexOfFile;
  std::vector<std::pair<platform::Hive, std::string>> firstKeyOfFile;
  std::vector<std::string> pathOfFile;
  std::vector<std::uint32_t> fileOfChange;
  // Each change's hive file is looked up in this pass, so a change that no hive file can hold
  // fails the import with its line before any transaction begins.
  Status checked = ParseRegFile(*content, [&](RegFileChange& change) -> Status {
    auto hiveFile = registry_.HiveFilePath(change.hive, change.path);
    if (!hiveFile) {
      return platform::MakeError("line " + std::to_string(change.line) + ": " + hiveFile.error().message);
    }
    // indexOfFile numbers each distinct hive file. firstKeyOfFile keeps the first key seen in that
    // file so its transaction can be begun. fileOfChange records, for each change in file order,
    // which transaction applies it.
    const auto [entry, added] = indexOfFile.emplace(*hiveFile, firstKeyOfFile.size());
    if (added) {
      firstKeyOfFile.emplace_back(change.hive, change.path);
      pathOfFile.push_back(*hiveFile);
    }
    fileOfChange.push_back(static_cast<std::uint32_t>(entry->second));
    return Status::Ok();
  });
  if (!checked) return Failure{"Cannot import " + file + ": " + checked.error().message + "."};

  // Each hive file changes in one transaction. Taking the write locks in
  // file-name order keeps two imports from waiting on each other.
  std::vector<std::optional<platform::RegistryTransaction>> transactions(firstKeyOfFile.size());
  // order holds transaction numbers sorted by hive-file path, while transactions stay indexed by
  // number.
  std::vector<std::size_t> order(firstKeyOfFile.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pathOfFile[a] < pathOfFile[b]; });
  for (std::size_t index : order) {
    auto begun = registry_.BeginTransaction(firstKeyOfFile[index].first, firstKeyOfFile[index].second);
    // A failure here returns with the transactions begun so far left uncommitted.
    if (!begun) return Failure{"Cannot import " + file + ": " + begun.error().message + "."};
    transactions[index].emplace(std::move(*begun));
  }

  std::size_t next = 0;
  // The second pass parses the same content, so it yields the same changes in the same order, and
  // next walks fileOfChange in step with them.
  Status applied = ParseRegFile(*content, [&](RegFileChange& change) -> Status {
    const auto& transaction = *transactions[fileOfChange[next++]];
    Status done = Status::Ok();
    switch (change.kind) {
      case RegFileChange::Kind::CreateKey: {
        auto key = transaction.CreateKey(change.hive, change.path);
        if (!key) done = key.error();
        break;
      }
      case RegFileChange::Kind::DeleteTree:
        // Deleting a key that does not exist is not an error; the change is skipped.
        if (transaction.OpenKey(change.hive, change.path, KeyAccess::Read)) {
          done = transaction.DeleteTree(change.hive, change.path);
        }
        break;
      case RegFileChange::Kind::SetValue: {
        // Setting a value creates its key first, so a value line works even after an earlier line
        // deleted the key.
        auto key = transaction.CreateKey(change.hive, change.path);
        done = key ? key->SetValue(change.valueName, change.value) : Status(key.error());
        break;
      }
      case RegFileChange::Kind::DeleteValue: {
        auto key = transaction.OpenKey(change.hive, change.path, KeyAccess::Write);
        // A missing key or value makes the deletion do nothing rather than fail.
        if (key && key->GetValue(change.valueName)) done = key->DeleteValue(change.valueName);
        break;
      }
    }
    // The line number is added here because errors from the transaction do not carry it.
    if (!done) return platform::MakeError("line " + std::to_string(change.line) + ": " + done.error().message);
    return Status::Ok();
  });
  if (!applied) {
    // Returning before any Commit leaves every transaction uncommitted.
    return Failure{"Cannot import " + file + ": " + applied.error().message + "; nothing was changed."};
  }
  // Commits follow the same file-name order in which the transactions were begun.
  for (std::size_t index : order) {
    Status committed = transactions[index]->Commit();
    if (!committed) return Failure{"Cannot import " + file + ": " + committed.error().message + "."};
  }
  io_.out << kDone << "\n";
  return std::nullopt;
}

// One line whatever a message quotes: control characters become '?'.
std::string OneLine(std::string text) {
  // Bytes at or above 0x80 are kept, so UTF-8 in names and paths still prints.
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return text;
}

}  // namespace

int RunRegTool(const std::vector<std::string>& args, const Registry& registry, RegToolStreams streams) {
  // A command line with no operation at all is a usage error.
  if (args.empty()) {
    streams.err << "ERROR: Invalid syntax. Type \"quorvane-reg /?\" for usage.\n";
    return platform::cli::kExitUsage;
  }
  // Help and version are recognised only as the first argument.
  if (IsHelp(args[0])) {
    streams.out << ToolHelp();
    return platform::cli::kExitSuccess;
  }
  if (platform::cli::IsVersion(args[0])) {
    streams.out << platform::cli::VersionText("quorvane-reg");
    return platform::cli::kExitSuccess;
  }
  // OPERATION /? prints that operation's help. For an unknown operation it falls through to the
  // dispatch below, which reports the unknown name.
  if (args.size() >= 2 && IsHelp(args[1])) {
    const std::string usage = OperationUsage(Lower(args[0]));
    if (!usage.empty()) {
      streams.out << usage;
      return platform::cli::kExitSuccess;
    }
  }
  Commands commands(registry, streams);
  const std::string operation = Lower(args[0]);
  std::optional<Failure> failure;
  // The library's containers report exhausted memory by throwing; it ends
  // here as one more refusal.
  try {
    if (operation == "query") {
      failure = commands.Query(args);
    } else if (operation == "add") {
      failure = commands.Add(args);
    } else if (operation == "delete") {
      failure = commands.Delete(args);
    } else if (operation == "export") {
      failure = commands.Export(args);
    } else if (operation == "import") {
      failure = commands.Import(args);
    } else {
      // An unknown operation is a usage failure, as the true second member marks.
      failure = Failure{"Invalid operation \"" + args[0] + "\". Type \"quorvane-reg /?\" for usage.", true};
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory anywhere inside a command becomes an ordinary failure with the failure
    // exit status.
    failure = Failure{"Not enough memory."};
  }
  if (failure) {
    // Standard output is flushed first, so anything already printed comes before the error line.
    streams.out.flush();
    streams.err << "ERROR: " << OneLine(failure->message) << "\n";
    return failure->usage ? platform::cli::kExitUsage : platform::cli::kExitFailure;
  }
  return platform::cli::kExitSuccess;
}

}  // namespace quorvane::tools
