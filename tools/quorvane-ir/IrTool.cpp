/*
 * Runs the quorvane-ir command line for learning, sending, showing and converting IR codes.
 * RunIrTool checks the arguments against the kHelp table, which also lists the only commands
 * accepted, and then calls one command function. Each command function reports through a Failure
 * bound to the error stream. The environment supplies the sysfs and device roots, the IrDevice
 * setting, device I/O and learning timings. Code files are read with a size bound and written
 * through WriteFileDurably. A file's size alone decides whether it holds the 512-byte code or
 * ir-ctl text.
 */
#include "tools/quorvane-ir/IrTool.h"

#include <algorithm>
#include <charconv>
#include <thread>

#include "common/keydb/KeyFile.h"
#include "platform/base/CommandLine.h"
#include "platform/capture/IrPairing.h"
#include "platform/capture/IrProtocol.h"
#include "platform/capture/LircDevice.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/DurableWrite.h"
#include "tools/quorvane-ir/IrText.h"

namespace quorvane::tools {
namespace {

using platform::IrCode;
// The size bounds for reading code files (64 KiB) and key files (1 MiB).
constexpr std::size_t kTextLimit = 64 * 1024;
constexpr std::size_t kKeyFileLimit = 1 << 20;

constexpr const char* kUsage =
    "usage: quorvane-ir COMMAND [ARGS]\n"
    "       quorvane-ir --help | --version | COMMAND --help\n"
    "commands:\n"
    "  list                              IR devices, their features and paired capture devices\n"
    "  learn [--device D] OUT            learn one key press into OUT (512-byte code)\n"
    "  send [--device D] CODE            send a code file (512-byte code or ir-ctl text)\n"
    "  send [--device D] KEYFILE --key N send key position N of a key file\n"
    "  show KEYFILE                      the keys of a key file as ir-ctl text\n"
    "  convert IN OUT                    ir-ctl text <-> 512-byte code\n"
    "'quorvane-ir COMMAND --help' explains a command.\n";

struct Help {
  const char* command;
  const char* text;
};
// Besides each command's help text, this table is the list of commands RunIrTool accepts. An entry
// here also needs a branch at the end of RunIrTool.
constexpr Help kHelp[] = {
    {"list",
     "usage: quorvane-ir list\n"
     "Lists the kernel IR devices (/dev/lirc*): features (send, receive, carrier, wideband,\n"
     "measure), driver, and the capture devices under the same USB device. The device named\n"
     "by the IrDevice setting is marked.\n"},
    {"learn",
     "usage: quorvane-ir learn [--device D] OUT\n"
     "Waits up to 30 s for one key press on D (default: the IrDevice setting, else the first\n"
     "device that can receive), writes the suite's 512-byte code to OUT and prints it as\n"
     "ir-ctl text. Hold the remote close to the receiver; repeat frames of a held key are\n"
     "not taken as the key.\n"},
    {"send",
     "usage: quorvane-ir send [--device D] CODE\n"
     "       quorvane-ir send [--device D] KEYFILE --key N\n"
     "Sends a code (a 512-byte code file or ir-ctl text) or key position N (0-13) of a key\n"
     "file through D (default: the IrDevice setting, else the first device that can send).\n"},
    {"show",
     "usage: quorvane-ir show KEYFILE\n"
     "Prints every key of a key file: position, id, protocol, and the code as ir-ctl text.\n"},
    {"convert",
     "usage: quorvane-ir convert IN OUT\n"
     "A 512-byte code in IN becomes ir-ctl text in OUT; ir-ctl text in IN becomes a\n"
     "512-byte code in OUT.\n"},
};

// Writes the message with the tool's prefix to the bound stream and returns exit status 1, so
// callers can write `return fail(...)`.
class Failure {
 public:
  explicit Failure(std::ostream& err) : err_(err) {}
  int operator()(const std::string& message) {
    err_ << "quorvane-ir: " << message << "\n";
    return 1;
  }

 private:
  std::ostream& err_;
};

std::string Describe(const IrCode& code) {
  // Unrecognised durations are shown as "raw". NEC repeat frames show no address or command, and
  // the toggle is shown only when the frame has one.
  const auto frame = platform::RecogniseFrame(code.durations);
  if (!frame) return "raw";
  std::string text(platform::IrProtocolName(frame->protocol));
  if (frame->protocol != platform::IrProtocol::kNecRepeat) {
    text += " address " + std::to_string(frame->address) + " command " + std::to_string(frame->command);
  }
  if (frame->HasToggle()) text += std::string(" toggle ") + (frame->toggle ? "1" : "0");
  return text;
}

// A code file: 512 bytes of code, or ir-ctl text.
platform::Result<IrCode> ReadCode(const std::string& path) {
  // A file of exactly kIrCodeSize bytes is always decoded as a binary code, and any other size is
  // parsed as text.
  auto bytes = platform::files::ReadRegularFile(path, kTextLimit);
  if (!bytes.ok()) return bytes.error();
  const std::string& data = *bytes;
  if (data.size() == platform::kIrCodeSize) {
    auto code = platform::DecodeIrCode(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
    if (!code.ok()) return platform::MakeError(path + ": " + code.error().message);
    return code;
  }
  auto code = ParseIrCtlText(data);
  if (!code.ok()) return platform::MakeError(path + ": " + code.error().message);
  return code;
}

platform::Status WriteCode(const std::string& path, const IrCode& code) {
  // Encoding checks the code before anything is written, so an invalid code leaves the target
  // untouched.
  auto bytes = platform::EncodeIrCode(code);
  if (!bytes.ok()) return bytes.error();
  return platform::files::WriteFileDurably(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

// The device to use: --device, the setting, else the first that can.
platform::Result<platform::LircDevice> PickDevice(const IrToolEnvironment& env, const std::string& named, bool send) {
  // --device wins over the setting. A bare name is looked up under the device root: "lirc1"
  // becomes dev_root + "/lirc1". A named device is opened without checking its features.
  std::string path = named.empty() ? env.ir_setting : named;
  if (!path.empty()) {
    if (path.find('/') == std::string::npos) path = env.dev_root + "/" + path;
    return platform::LircDevice::Open(env.io, path);
  }
  // If no device fits, the first open error is reported when there was one, even if other devices
  // opened but lacked the feature. The "no device" message is used only when no open failed.
  std::string first_error;
  for (const auto& node : platform::ListLircNodes(env.sysfs_root, env.dev_root)) {
    auto device = platform::LircDevice::Open(env.io, node.device_path);
    if (!device.ok()) {
      if (first_error.empty()) first_error = device.error().message;
      continue;
    }
    if (send ? device->features().CanSend() : device->features().CanReceive()) return device;
  }
  if (!first_error.empty()) return platform::MakeError(first_error);
  return platform::MakeError(std::string("no IR device that can ") + (send ? "send" : "receive") +
                             " (is the driver loaded? see 'quorvane-ir list')");
}

int List(const IrToolEnvironment& env, std::ostream& out, Failure& fail) {
  const auto nodes = platform::ListLircNodes(env.sysfs_root, env.dev_root);
  // Having no lirc nodes at all is a failure with status 1.
  if (nodes.empty()) return fail("no IR devices in " + env.sysfs_root + "/class/lirc");
  for (const auto& node : nodes) {
    out << node.device_path;
    if (!node.driver.empty()) out << "  driver " << node.driver;
    auto device = platform::LircDevice::Open(env.io, node.device_path);
    // A device that cannot be opened is still listed, with "?" and the reason in place of its
    // features.
    out << "  features " << (device.ok() ? device->features().Describe() : "? (" + device.error().message + ")");
    const auto video = platform::CaptureNodesSharingUsb(env.sysfs_root, node);
    out << "  pairs with ";
    if (video.empty()) out << "-";
    for (std::size_t i = 0; i < video.size(); ++i) out << (i ? "," : "") << env.dev_root << "/" << video[i];
    if (!env.ir_setting.empty() &&
        (env.ir_setting == node.name || env.ir_setting == node.device_path)) {
      out << "  (IrDevice setting)";
    }
    out << "\n";
  }
  return 0;
}

int Learn(const IrToolEnvironment& env, const std::string& device_name, const std::string& target,
          std::ostream& out, Failure& fail) {
  auto device = PickDevice(env, device_name, false);
  if (!device.ok()) return fail(device.error().message);
  if (auto s = device->StartReceiving(); !s) return fail(s.error().message);
  out << "Press a key on the remote, close to " << device->path() << " ...\n" << std::flush;
  const auto deadline = std::chrono::steady_clock::now() + env.learn_timeout;
  for (;;) {
    // A poll either fails, gives nothing yet, or gives one code. Empty polls repeat every
    // poll_interval until the deadline.
    auto press = device->Poll();
    if (!press.ok()) return fail(press.error().message);
    if (press->has_value()) {
      // Receiving is stopped before the file is written, so a write failure still leaves the
      // receiver stopped.
      device->StopReceiving();
      if (auto s = WriteCode(target, **press); !s) return fail(target + ": " + s.error().message);
      out << "# " << Describe(**press) << "\n" << ToIrCtlText(**press);
      return 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      device->StopReceiving();
      return fail("no key press within " + std::to_string(env.learn_timeout.count() / 1000) + " s");
    }
    std::this_thread::sleep_for(env.poll_interval);
  }
}

platform::Result<keydb::KeyFileContents> LoadKeyFile(const std::string& path) {
  // Key files are regular files of bounded size; refuse anything else first.
  auto probe = platform::files::ReadRegularFile(path, kKeyFileLimit);
  if (!probe.ok()) return probe.error();
  return keydb::ReadKeyFile(path);
}

int Send(const IrToolEnvironment& env, const std::string& device_name, const std::string& file, int key,
         Failure& fail) {
  // This starts as an error, and each branch below assigns the code it reads.
  platform::Result<IrCode> code = platform::MakeError("");
  if (key >= 0) {
    auto keys = LoadKeyFile(file);
    if (!keys.ok()) return fail(keys.error().message);
    // RunIrTool has already limited the key to 0 to 13, but the file may hold fewer keys.
    if (static_cast<std::size_t>(key) >= keys->keys.size()) {
      return fail(file + ": no key at position " + std::to_string(key) + " (the file holds " +
                  std::to_string(keys->keys.size()) + ")");
    }
    code = platform::DecodeIrCode(keys->keys[static_cast<std::size_t>(key)].code);
    // Any key that does not decode is reported as not learned.
    if (!code.ok()) return fail(file + ": key " + std::to_string(key) + " holds no code (not learned)");
  } else {
    code = ReadCode(file);
    if (!code.ok()) return fail(code.error().message);
  }
  // The code is read before a device is picked, so file errors are reported before device errors.
  auto device = PickDevice(env, device_name, true);
  if (!device.ok()) return fail(device.error().message);
  if (auto s = device->Send(*code); !s) return fail(s.error().message);
  return 0;
}

int Show(const std::string& file, std::ostream& out, Failure& fail) {
  auto keys = LoadKeyFile(file);
  if (!keys.ok()) return fail(keys.error().message);
  for (std::size_t i = 0; i < keys->keys.size(); ++i) {
    const auto& entry = keys->keys[i];
    // Keys that do not decode are printed as "empty" without ir-ctl text, and the listing goes on.
    auto code = platform::DecodeIrCode(entry.code);
    out << "# key " << i << " id " << entry.id << ": " << (code.ok() ? Describe(*code) : "empty") << "\n";
    if (code.ok()) out << ToIrCtlText(*code);
  }
  return 0;
}

int Convert(const std::string& in, const std::string& target, Failure& fail) {
  auto bytes = platform::files::ReadRegularFile(in, kTextLimit);
  if (!bytes.ok()) return fail(bytes.error().message);
  // The direction follows the input's size: exactly kIrCodeSize bytes become text, and anything
  // else is parsed as text and written as a binary code.
  if (bytes->size() == platform::kIrCodeSize) {
    auto code = platform::DecodeIrCode(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    if (!code.ok()) return fail(in + ": " + code.error().message);
    if (auto s = platform::files::WriteFileDurably(target, ToIrCtlText(*code)); !s) {
      return fail(target + ": " + s.error().message);
    }
    return 0;
  }
  auto code = ParseIrCtlText(*bytes);
  if (!code.ok()) return fail(in + ": " + code.error().message);
  if (auto s = WriteCode(target, *code); !s) return fail(target + ": " + s.error().message);
  return 0;
}

}  // namespace

int RunIrTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const IrToolEnvironment& env) {
  namespace cli = platform::cli;
  Failure fail(err);
  if (args.empty()) {
    err << cli::UsageErrorLine("quorvane-ir", "no command given");
    return cli::kExitUsage;
  }
  // Help and version are checked only as the first word. Later on, a help option prints that
  // command's own text.
  if (cli::IsHelp(args[0]) || args[0] == "help") {
    out << kUsage << cli::ExitStatusText();
    return cli::kExitSuccess;
  }
  if (cli::IsVersion(args[0])) {
    out << cli::VersionText("quorvane-ir");
    return cli::kExitSuccess;
  }
  const std::string& command = args[0];
  const auto help = std::find_if(std::begin(kHelp), std::end(kHelp), [&](const Help& h) { return command == h.command; });
  if (help == std::end(kHelp)) {
    err << cli::UsageErrorLine("quorvane-ir", "unknown command \"" + command + "\"");
    return cli::kExitUsage;
  }
  // Reports a usage problem for this command and returns the usage exit status instead of 1.
  const auto usage = [&](const std::string& problem) {
    err << cli::UsageErrorLine("quorvane-ir", problem, command);
    return cli::kExitUsage;
  };
  std::string device, key_text;
  std::vector<std::string> plain;
  bool options_ended = false;
  // "--" ends option parsing, so later words like "-x" are taken as file names. A repeated
  // --device or --key keeps the last value.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!options_ended && args[i] == "--") {
      options_ended = true;
    } else if (!options_ended && cli::IsHelp(args[i])) {
      out << help->text << cli::ExitStatusText();
      return cli::kExitSuccess;
    } else if (!options_ended && (args[i] == "--device" || args[i] == "--key")) {
      if (i + 1 >= args.size()) return usage(args[i] + " needs a value");
      std::string& field = args[i] == "--device" ? device : key_text;
      field = args[i + 1];
      ++i;
    } else if (!options_ended && args[i].size() > 1 && args[i][0] == '-') {
      return usage("unknown option " + args[i]);
    } else {
      plain.push_back(args[i]);
    }
  }
  // "list" takes no files, "convert" takes two, and the others take one.
  const std::size_t wanted = command == "list" ? 0 : command == "convert" ? 2 : 1;
  const bool device_ok = command == "learn" || command == "send";
  if (!device_ok && !device.empty()) return usage(command + " takes no --device");
  if (command != "send" && !key_text.empty()) return usage(command + " takes no --key");
  if (plain.size() != wanted) {
    return usage(command + (wanted == 0   ? " takes no arguments"
                            : wanted == 1 ? " takes one file"
                                          : " takes two files"));
  }
  // −1 means no --key was given, and Send then reads a code file. Only 0 to 13 pass the check
  // below.
  int key = -1;
  if (!key_text.empty()) {
    const auto [end, ec] = std::from_chars(key_text.data(), key_text.data() + key_text.size(), key);
    if (ec != std::errc() || end != key_text.data() + key_text.size() || key < 0 || key > 13) {
      return fail("--key " + key_text + ": expected a key position 0-13");
    }
  }
  if (command == "list") return List(env, out, fail);
  if (command == "learn") return Learn(env, device, plain[0], out, fail);
  if (command == "send") return Send(env, device, plain[0], key, fail);
  if (command == "show") return Show(plain[0], out, fail);
  // Every other command has returned already, so only "convert" reaches here.
  return Convert(plain[0], plain[1], fail);
}

}  // namespace quorvane::tools
