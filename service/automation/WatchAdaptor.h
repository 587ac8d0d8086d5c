#pragma once
// The watch interface on the factory object: Watch() makes the caller a
// watcher until Unwatch() or until its connection ends; Unwatch() of a
// caller that does not watch succeeds and changes nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/base/HResult.h"
#include "platform/base/Result.h"
#include "service/automation/BusConnection.h"

namespace TESKTV::SERVICE {

class WatchAdaptor {
 public:
  // Given the caller's unique name, the HRESULT to answer.
  using Handler = std::function<quorvane::platform::HRESULT(const std::string& caller)>;

  static quorvane::platform::Result<std::unique_ptr<WatchAdaptor>> Serve(std::shared_ptr<BusConnection> connection,
                                                                         Handler watch, Handler unwatch);
  WatchAdaptor(const WatchAdaptor&) = delete;
  WatchAdaptor& operator=(const WatchAdaptor&) = delete;

 private:
  WatchAdaptor() = default;
  static int OnWatch(sd_bus_message* call, void* userdata, sd_bus_error* error);
  static int OnUnwatch(sd_bus_message* call, void* userdata, sd_bus_error* error);
  static int Answer(sd_bus_message* call, const Handler& handler, sd_bus_error* error);

  std::shared_ptr<BusConnection> connection_;
  Handler watch_;
  Handler unwatch_;
  quorvane::platform::sdbus::SlotPtr slot_;
};

}  // namespace TESKTV::SERVICE
