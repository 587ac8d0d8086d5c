/*
 * Builds one signal per event on the events interface at path_, addressed to destination_, and
 * sends it. Every failure along the way is dropped silently, so the engine's event calls never see
 * an error.
 */
#include "service/automation/EventSignals.h"

#include "interface/bus/ScheduleProgramBus.h"

namespace TESKTV::SERVICE {

namespace sdbus = quorvane::platform::sdbus;
namespace automation = quorvane::automation;
namespace wire = quorvane::wire;

EventSignals::EventSignals(std::shared_ptr<BusConnection> connection, std::string path, std::string destination)
    : connection_(std::move(connection)), path_(std::move(path)), destination_(std::move(destination)) {}

void EventSignals::Emit(const char* member, const std::function<int(sd_bus_message*)>& append) {
  // Without a bus the event is skipped.
  if (!connection_->bus) return;
  sd_bus_message* raw = nullptr;
  int r = sd_bus_message_new_signal(connection_->get(), &raw, path_.c_str(), automation::kEventsInterface, member);
  if (r < 0) return;
  sdbus::MessagePtr signal(raw);
  r = sd_bus_message_set_destination(signal.get(), destination_.c_str());
  // Arguments are appended only if setting the destination worked; a null append sends a signal
  // with no arguments. Wrote runs only after a successful send.
  if (r >= 0 && append) r = append(signal.get());
  if (r >= 0) r = sd_bus_send(connection_->get(), signal.get(), nullptr);
  if (r >= 0) connection_->Wrote();
}

void EventSignals::OnActiveSchedule2(const SCHEDULE_PROGRAM_BOX& box) {
  const wire::BoxBytes bytes = wire::Encode(box);
  // The lambda captures bytes by reference, which holds because Emit sends before it returns.
  Emit("OnActiveSchedule2",
       [&](sd_bus_message* m) { return sd_bus_message_append_array(m, 'y', bytes.data(), bytes.size()); });
}

void EventSignals::OnStopSchedule() { Emit("OnStopSchedule", nullptr); }

void EventSignals::OnInvokeCloseAP() { Emit("OnInvokeCloseAP", nullptr); }

void EventSignals::OnInVokeRemainTime(std::int32_t lCategory, std::int32_t lTime) {
  Emit("OnInVokeRemainTime", [&](sd_bus_message* m) { return sd_bus_message_append(m, "ii", lCategory, lTime); });
}

}  // namespace TESKTV::SERVICE
