/*
 * Serves two methods, Watch and Unwatch, on the watch interface of the factory object; each call's
 * sender name goes to the matching Handler, and the HRESULT it returns is the reply. The adaptor's
 * own address is the userdata for both callbacks, so it stays behind its unique_ptr and is never
 * moved. Serve must succeed before any call can arrive, and slot_ holds the registration for as
 * long as the adaptor lives.
 */
#include "service/automation/WatchAdaptor.h"

#include "interface/bus/ScheduleProgramBus.h"

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;
namespace automation = quorvane::automation;

namespace {

const sd_bus_vtable* WatchVtable(sd_bus_message_handler_t watch, sd_bus_message_handler_t unwatch) {
  // The table is a function-local static built on the first call, so the handlers passed first are
  // the ones it keeps; every later call returns that same table, which holds because Serve always
  // passes OnWatch and OnUnwatch.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD_WITH_NAMES("Watch", "", , "i", SD_BUS_PARAM(hr), watch, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD_WITH_NAMES("Unwatch", "", , "i", SD_BUS_PARAM(hr), unwatch, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  return vtable;
}

}  // namespace

platform::Result<std::unique_ptr<WatchAdaptor>> WatchAdaptor::Serve(std::shared_ptr<BusConnection> connection,
                                                                    Handler watch, Handler unwatch) {
  std::unique_ptr<WatchAdaptor> adaptor(new WatchAdaptor);
  adaptor->connection_ = std::move(connection);
  adaptor->watch_ = std::move(watch);
  adaptor->unwatch_ = std::move(unwatch);
  sd_bus_slot* slot = nullptr;
  const int r = sd_bus_add_object_vtable(adaptor->connection_->get(), &slot, automation::kFactoryPath,
                                         automation::kWatchInterface, WatchVtable(&OnWatch, &OnUnwatch),
                                         adaptor.get());
  // On failure the half-built adaptor is destroyed on return and nothing stays registered.
  if (r < 0) return platform::sdbus::ErrnoError("cannot serve the watch interface", r);
  adaptor->slot_.reset(slot);
  return adaptor;
}

int WatchAdaptor::Answer(sd_bus_message* call, const Handler& handler, sd_bus_error* error) {
  const char* sender = sd_bus_message_get_sender(call);
  // A call without a sender gets an SD_BUS_ERROR_FAILED error reply and never reaches the handler.
  if (sender == nullptr) return sd_bus_error_set_const(error, SD_BUS_ERROR_FAILED, "the call names no sender");
  return sd_bus_reply_method_return(call, "i", handler(sender));
}

int WatchAdaptor::OnWatch(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  return Answer(call, static_cast<WatchAdaptor*>(userdata)->watch_, error);
}

int WatchAdaptor::OnUnwatch(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  return Answer(call, static_cast<WatchAdaptor*>(userdata)->unwatch_, error);
}

}  // namespace TESKTV::SERVICE
