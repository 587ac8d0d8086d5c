#pragma once
// A private dbus-daemon that keeps the system bus's rules: nobody owns a
// name or calls a method unless a policy file allows it. The policy files
// are read from a folder of the test's, the way the system bus reads
// system.d; the bus is exported as this process's system bus and stopped
// (the variable restored) when the object goes.

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/base/Result.h"

namespace quorvane::testing {

class PolicyBus {
 public:
  explicit PolicyBus(std::string policyFolder);
  ~PolicyBus();
  PolicyBus(const PolicyBus&) = delete;
  PolicyBus& operator=(const PolicyBus&) = delete;

  bool ok() const { return pid_ > 0; }
  const std::string& error() const { return error_; }
  const std::string& address() const { return address_; }

 private:
  platform::Status Start();
  void Stop();

  std::string policyFolder_;
  std::string folder_;
  pid_t pid_ = -1;
  std::string address_;
  std::string error_;
  std::optional<std::string> previous_;
  bool exported_ = false;
};

}  // namespace quorvane::testing
