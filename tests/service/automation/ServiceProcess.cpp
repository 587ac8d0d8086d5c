/*
 * Runs a child program with fork and execve, optionally under another uid and with environment
 * changes, and sends its stdout, and for RunProgram its stderr too, into pipes. StartProgram reads
 * the stdout pipe until a ready text appears, then makes the pipe non-blocking so that Output()
 * can later drain only what is ready. A pidfd lets WaitForExit wait with a timeout before reaping
 * with waitpid. exitCode_ caches the result, and Terminate and the destructor check it so that a
 * reaped pid is never signalled. RunProgram instead runs a program to its end and returns
 * everything it wrote.
 */
#include "tests/service/automation/ServiceProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace quorvane::testing {

namespace {

using platform::MakeError;
using platform::Status;

// The pointers point into the strings' own buffers, so `words` must outlive them and must not
// grow. The nullptr ends the array as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The process environment with `changes` ("NAME=value") applied.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    // A name is the text before the first '='. For example, changes {"HOME=/x"} drop the inherited
    // HOME entry, and HOME=/x is appended after the loop.
    for (const std::string& change : changes) replaced = replaced || change.substr(0, change.find('=')) == name;
    if (!replaced) result.push_back(text);
  }
  result.insert(result.end(), changes.begin(), changes.end());
  return result;
}

// Starts argv as `asUser` (its primary group, no others) with `environment`
// applied; stdout and stderr go to the given descriptors (-1: inherited).
pid_t Spawn(const std::vector<std::string>& argvWords, std::optional<uid_t> asUser,
            const std::vector<std::string>& environment, int outFd, int errFd) {
  // argv, envp and the group lookup are all prepared before fork, so the child only redirects
  // output, changes ids and calls execve. argv[0] must be a path because execve does not search
  // PATH.
  std::vector<std::string> words = argvWords;
  std::vector<char*> argv = Pointers(words);
  std::vector<std::string> envWords = EnvironmentWith(environment);
  std::vector<char*> envp = Pointers(envWords);
  gid_t gid = 0;
  if (asUser) {
    const passwd* entry = ::getpwuid(*asUser);
    // A uid with no passwd entry uses its own number as the group id.
    gid = entry != nullptr ? entry->pw_gid : *asUser;
  }
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // dup2 clears O_CLOEXEC on the new descriptor, so stdout and stderr survive the exec while the
  // original pipe ends close.
  if (outFd >= 0) ::dup2(outFd, STDOUT_FILENO);
  if (errFd >= 0) ::dup2(errFd, STDERR_FILENO);
  // Groups are dropped before the uid changes, because once the uid is unprivileged setgroups and
  // setresgid can no longer succeed. Failing here ends the child with 126.
  if (asUser && (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
                 ::setresuid(*asUser, *asUser, *asUser) != 0)) {
    ::_exit(126);
  }
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(127);
}

// Reads until end of file or an error; on a non-blocking pipe EAGAIN also stops the loop, so it
// returns only what is ready.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

// Asks politely first; a process that has not exited within 20 s is killed and reaped so that no
// zombie is left.
ServiceProcess::~ServiceProcess() {
  Terminate();
  (void)WaitForExit(std::chrono::seconds(20));
  if (pid_ > 0 && !exitCode_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (pidFd_ >= 0) ::close(pidFd_);
  if (outFd_ >= 0) ::close(outFd_);
}

Status ServiceProcess::Start(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) {
  const char* program = std::getenv("QUORVANE_WAKEWARD");
  if (program == nullptr) return MakeError("QUORVANE_WAKEWARD is not set");
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return StartProgram(words, std::nullopt, {}, "TeskIrWakeward started", timeout);
}

Status ServiceProcess::StartProgram(const std::vector<std::string>& argvWords, std::optional<uid_t> asUser,
                                    const std::vector<std::string>& environment, const std::string& readyText,
                                    std::chrono::milliseconds timeout) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return MakeError(std::string("pipe: ") + std::strerror(errno));
  const pid_t pid = Spawn(argvWords, asUser, environment, pipeFds[1], -1);
  if (pid < 0) return MakeError(std::string("fork: ") + std::strerror(errno));
  ::close(pipeFds[1]);
  pid_ = pid;
  outFd_ = pipeFds[0];
  // If pidfd_open fails, pidFd_ stays -1 and WaitForExit falls back to a waitpid that blocks
  // without the timeout.
  pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  const bool ready = WaitForOutput(readyText, timeout);
  ::fcntl(outFd_, F_SETFL, O_NONBLOCK);
  if (!ready) return MakeError(argvWords.front() + " did not say \"" + readyText + "\": " + output_);
  return Status::Ok();
}

bool ServiceProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (output_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{outFd_, POLLIN, 0};
    // A poll that times out loops back, and the next deadline check returns false.
    if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[1024];
    const ssize_t n = ::read(outFd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // End of file before the text appears means the child has closed its stdout, so waiting longer
    // cannot help.
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void ServiceProcess::Terminate() {
  if (pid_ > 0 && !exitCode_) ::kill(pid_, SIGTERM);
}

std::optional<int> ServiceProcess::WaitForExit(std::chrono::milliseconds timeout) {
  // A cached exit code is returned again without reaping, and before any start the result is
  // nothing.
  if (exitCode_ || pid_ <= 0) return exitCode_;
  if (pidFd_ >= 0) {
    pollfd fd{pidFd_, POLLIN, 0};
    // The pidfd becomes readable when the process ends, so waitpid below does not block.
    if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  }
  int status = 0;
  if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
  // A death by signal maps to 128 plus the signal, for example SIGKILL 9 gives 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitCode_;
}

const std::string& ServiceProcess::Output() {
  if (outFd_ >= 0) output_ += ReadAll(outFd_);
  return output_;
}

RunResult RunProgram(const std::vector<std::string>& argvWords, std::optional<uid_t> asUser,
                     const std::vector<std::string>& environment) {
  RunResult result;
  int outPipe[2];
  int errPipe[2];
  // On a pipe or fork failure the result keeps exitCode -1 and empty output.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return result;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) return result;
  const pid_t pid = Spawn(argvWords, asUser, environment, outPipe[1], errPipe[1]);
  if (pid < 0) return result;
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // Both pipes are read together so that neither fills up.
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    // poll waits without a timeout; an interrupted poll retries, while any other error stops
    // reading.
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (pollfd& fd : fds) {
      if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fd.fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fd.fd);
        fd.fd = -1;
        --open;
        continue;
      }
      (fd.fd == outPipe[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
    }
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it, so the child is always reaped before its
  // status is read.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace quorvane::testing
