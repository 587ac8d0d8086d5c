/*
 * Starts a dbus-daemon child on a socket in a fresh temporary folder, reads the address it prints
 * through a pipe, and exports that address in the role's environment variable. Start and Stop
 * share pid_, exported_, previous_ and folder_, so Stop undoes only the steps Start completed and
 * can run more than once. Both constructors call Stop after a failed Start, and the destructor
 * calls it again. Which config is written depends only on policyFolder_: an empty folder gets the
 * open session policy even when the role is kSystem, because the role only chooses the exported
 * variable.
 */
#include "tests/support/PrivateBus.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace quorvane::testing {

namespace {

using quorvane::platform::MakeError;
using quorvane::platform::Status;

// The child duplicates the pipe's write end onto this descriptor, and --print-address makes the
// daemon write its address there followed by a newline.
constexpr int kAddressFd = 3;

// An open policy: any user may connect, own any name, send to any destination and eavesdrop.
std::string Config(const std::string& socket) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <listen>unix:path=" + socket + "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow user=\"*\"/>\n"
         "    <allow own=\"*\"/>\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
}

// The default policy of the system bus: connect, talk to the bus itself,
// send signals and answers; owning names and calling methods only where
// a policy file opens them.
std::string SystemConfig(const std::string& socket, const std::string& policyFolder) {
  // Names and method calls stay denied until a file in policyFolder, read through includedir,
  // opens them.
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>system</type>\n"
         "  <listen>unix:path=" + socket + "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow user=\"*\"/>\n"
         "    <deny own=\"*\"/>\n"
         "    <deny send_type=\"method_call\"/>\n"
         "    <allow send_type=\"signal\"/>\n"
         "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
         "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
         "    <allow receive_type=\"method_call\"/>\n"
         "    <allow receive_type=\"method_return\"/>\n"
         "    <allow receive_type=\"error\"/>\n"
         "    <allow receive_type=\"signal\"/>\n"
         "    <allow send_destination=\"org.freedesktop.DBus\" send_interface=\"org.freedesktop.DBus\"/>\n"
         "    <allow send_destination=\"org.freedesktop.DBus\"\n"
         "           send_interface=\"org.freedesktop.DBus.Introspectable\"/>\n"
         "    <allow send_destination=\"org.freedesktop.DBus\" send_interface=\"org.freedesktop.DBus.Properties\"/>\n"
         "  </policy>\n"
         "  <includedir>" + policyFolder + "</includedir>\n"
         "</busconfig>\n";
}

}  // namespace

// If Start fails, error_ keeps its message and Stop removes whatever was already set up, so ok()
// reads false because pid_ is back at -1.
PrivateBus::PrivateBus(Role role) : role_(role) {
  if (Status status = Start(); !status) {
    error_ = status.error().message;
    Stop();
  }
}

// This overload always has the kSystem role, and a non-empty policyFolder_ makes Start write
// SystemConfig.
PrivateBus::PrivateBus(std::string policyFolder) : role_(Role::kSystem), policyFolder_(std::move(policyFolder)) {
  if (Status status = Start(); !status) {
    error_ = status.error().message;
    Stop();
  }
}

PrivateBus::~PrivateBus() { Stop(); }

const char* PrivateBus::variable() const {
  return role_ == Role::kSession ? "DBUS_SESSION_BUS_ADDRESS" : "DBUS_SYSTEM_BUS_ADDRESS";
}

Status PrivateBus::Start() {
  // mkdtemp replaces the trailing XXXXXX in place, so it needs the string's own writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-bus-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return MakeError(std::string("mkdtemp: ") + std::strerror(errno));
  folder_ = pattern;
  const std::string config = folder_ + "/bus.conf";
  {
    std::ofstream out(config);
    out << (policyFolder_.empty() ? Config(folder_ + "/socket") : SystemConfig(folder_ + "/socket", policyFolder_));
    // Checking the stream after the write catches a failed open as well as a failed write.
    if (!out) return MakeError("cannot write " + config);
  }

  int pipeFds[2];
  // With O_CLOEXEC, neither original pipe end reaches the daemon; only the copy on fd 3 does,
  // because dup2 clears the flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return MakeError(std::string("pipe: ") + std::strerror(errno));
  const std::string configArg = "--config-file=" + config;
  const std::string printArg = "--print-address=" + std::to_string(kAddressFd);
  std::vector<char*> argv = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()),
                             const_cast<char*>("--nofork"), const_cast<char*>("--nopidfile"),
                             const_cast<char*>(printArg.c_str()), nullptr};
  // The daemon's complaints (it cannot raise its fd limit in a container)
  // go to a log that is shown only when it fails to start.
  const std::string log = folder_ + "/daemon.log";
  // If this open fails, logFd stays -1 and the daemon writes to the stdout and stderr it inherits.
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The parent pid is read before the fork so the child can find out whether its parent died
  // before prctl took effect.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    if (logFd >= 0) ::close(logFd);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return MakeError(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that dies between the fork and prctl never sends the death signal, so the child
    // exits instead of running an orphaned daemon.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(pipeFds[1], kAddressFd);  // dup2 clears close-on-exec
    if (logFd >= 0) {
      ::dup2(logFd, STDOUT_FILENO);
      ::dup2(logFd, STDERR_FILENO);
    }
    ::execvp("dbus-daemon", argv.data());
    ::_exit(127);
  }
  pid_ = pid;
  // The parent must close its write end so the read below sees end of file when the daemon exits
  // or its exec fails.
  if (logFd >= 0) ::close(logFd);
  ::close(pipeFds[1]);

  std::string line;
  char c;
  // Reads one byte at a time up to the first newline, retrying on EINTR; end of file or an error
  // also ends the line.
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    line.push_back(c);
  }
  ::close(pipeFds[0]);
  // An empty line means the daemon printed nothing before its end of the pipe closed, so its log
  // text is added to the error.
  if (line.empty()) {
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return MakeError("dbus-daemon did not start (is it installed?) " + output);
  }
  address_ = line;

  // The earlier value is saved so Stop can put it back, and exported_ records that setenv ran.
  if (const char* old = std::getenv(variable()); old != nullptr) previous_ = old;
  ::setenv(variable(), address_.c_str(), 1);
  exported_ = true;
  return Status::Ok();
}

void PrivateBus::Stop() {
  // Sends SIGTERM and reaps the child, retrying waitpid on EINTR; resetting pid_ makes a second
  // Stop skip this step and turns ok() false.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  // Restores the variable this process had before Start, or removes it if there was none.
  if (exported_) {
    if (previous_) {
      ::setenv(variable(), previous_->c_str(), 1);
    } else {
      ::unsetenv(variable());
    }
    previous_.reset();
    exported_ = false;
  }
  // Removes the socket, config and daemon log; errors are ignored so teardown still finishes.
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

}  // namespace quorvane::testing
