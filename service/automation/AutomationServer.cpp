/*
 * Serves the schedule service's automation interface on an sd-bus connection. A bus filter admits
 * or refuses each method call on the factory and instance paths. The factory creates one instance
 * object per request, and a watch adaptor registers callers as event watchers on the schedule
 * window. When a client's unique name leaves the bus, a NameOwnerChanged match ends its instances
 * and drops its cached uid and its watcher. Instances are only marked ended during dispatch;
 * Process erases them after each round and then rearms the loop attachment.
 */
#include "service/automation/AutomationServer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "interface/bus/ScheduleProgramBus.h"
#include "platform/debug/DebugOutput.h"

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;
namespace sdbus = platform::sdbus;
namespace automation = quorvane::automation;

namespace {

bool IsOneOf(const char* text, std::initializer_list<const char*> choices) {
  if (text == nullptr) return false;
  return std::any_of(choices.begin(), choices.end(), [text](const char* c) { return std::strcmp(text, c) == 0; });
}

}  // namespace

AutomationServer::AutomationServer(platform::EventLoop& loop, CScheduleProgramCtrl::WindowAccess window,
                                   Options options)
    : loop_(loop), window_(std::move(window)), options_(std::move(options)) {}

platform::Result<std::unique_ptr<AutomationServer>> AutomationServer::Start(sdbus::BusPtr bus,
                                                                           platform::EventLoop& loop,
                                                                           CScheduleProgramCtrl::WindowAccess window,
                                                                           Options options) {
  // Caller checks compare each caller's uid with the console user, so the console-user source is
  // required at start.
  if (options.checkCallers && options.consoleUsers == nullptr) {
    return platform::MakeError("checking callers needs the console user");
  }
  std::unique_ptr<AutomationServer> server(new AutomationServer(loop, std::move(window), std::move(options)));
  server->connection_->bus = std::move(bus);
  // A server is returned only after Serve succeeds. On failure the partly served server is
  // destroyed here, and its destructor undoes what Serve had set up.
  if (platform::Status served = server->Serve(); !served) return served.error();
  return server;
}

platform::Status AutomationServer::Serve() {
  sd_bus* bus = connection_->get();
  sd_bus_slot* slot = nullptr;
  // The filter is installed before any object or the bus name exists, so no method call can reach
  // an adaptor without passing Admit.
  int r = sd_bus_add_filter(bus, &slot, &OnFilter, this);
  if (r < 0) return sdbus::ErrnoError("cannot check callers", r);
  filterSlot_.reset(slot);

  slot = nullptr;
  r = sd_bus_match_signal(bus, &slot, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameOwnerChanged", &OnNameOwnerChanged, this);
  if (r < 0) return sdbus::ErrnoError("cannot watch the clients' connections", r);
  ownerMatchSlot_.reset(slot);

  auto factory = FactoryAdaptor::Serve(connection_, [this](const std::string& caller) { return CreateInstanceFor(caller); });
  if (!factory) return factory.error();
  factory_ = std::move(*factory);
  auto watch = WatchAdaptor::Serve(
      connection_, [this](const std::string& caller) { return AddWatcher(caller); },
      [this](const std::string& caller) {
        if (CScheduleWnd* window = window_()) window->RemoveWatcher(caller);
        return platform::S_OK;
      });
  if (!watch) return watch.error();
  watchAdaptor_ = std::move(*watch);

  // The name is requested only after the objects are served, so any client that sees the name can
  // call them at once. -EEXIST means another process owns the name.
  r = sd_bus_request_name(bus, automation::kBusName, 0);
  if (r == -EEXIST) return platform::MakeError(std::string("another process serves ") + automation::kBusName);
  if (r < 0) return sdbus::ErrnoError(std::string("cannot own ") + automation::kBusName, r);
  ownsName_ = true;

  auto attachment = sdbus::LoopAttachment::Attach(
      bus, loop_, [this] { return Process(); },
      [](const platform::Error& error) { platform::DebugOutput("TeskIrWakeward bus: " + error.message); });
  if (!attachment) return attachment.error();
  attachment_ = std::move(*attachment);
  const auto alive = alive_;
  // Replies can be queued outside Process; rearming after each write lets the loop send them. The
  // alive copy stops the callback from using a destroyed server.
  connection_->afterOutput = [this, alive] {
    if (*alive && attachment_) attachment_->Rearm();
  };
  return platform::Status::Ok();
}

AutomationServer::~AutomationServer() {
  *alive_ = false;
  attachment_.reset();
  connection_->afterOutput = nullptr;
  instances_.clear();
  watchAdaptor_.reset();
  factory_.reset();
  if (connection_->bus) {
    // The name is released only if this server owned it, and before the connection is closed.
    if (ownsName_) sd_bus_release_name(connection_->get(), automation::kBusName);
    ownerMatchSlot_.reset();
    filterSlot_.reset();
    connection_->bus.reset();  // flushes what is queued and closes
  }
}

std::string AutomationServer::UniqueName() const {
  const char* name = nullptr;
  if (sd_bus_get_unique_name(connection_->get(), &name) < 0 || name == nullptr) return {};
  return name;
}

platform::Result<std::string> AutomationServer::CreateInstanceFor(const std::string& caller) {
  // Each instance takes a new serial, so a path is never reused during the server's life, even
  // after its instance ends.
  std::string path = automation::InstancePath(nextSerial_++);
  auto engine = std::make_shared<CScheduleProgramCtrl>(window_, UidOfName(caller));
  const auto alive = alive_;
  // The end callback may run during dispatch, so it only marks the instance through EndInstance;
  // the erase happens later in RunDeferred.
  auto adaptor = InstanceAdaptor::Serve(connection_, path, caller, engine, [this, alive, path] {
    if (*alive) EndInstance(path);
  });
  if (!adaptor) return adaptor.error();
  instances_[path] = Instance{std::move(engine), std::move(*adaptor)};
  // This flag lets the last-instance callback fire only after at least one instance has existed.
  hadInstances_ = true;
  return path;
}

platform::HRESULT AutomationServer::AddWatcher(const std::string& caller) {
  CScheduleWnd* window = window_();
  if (window == nullptr) return platform::E_FAIL;
  window->AddWatcher(caller, std::make_shared<EventSignals>(connection_, automation::kFactoryPath, caller),
                     UidOfName(caller));
  return platform::S_OK;
}

std::optional<uid_t> AutomationServer::UidOfName(const std::string& name) {
  // A unique name is never given to another connection, and a
  // connection's credentials are those it had when it connected.
  if (const auto cached = callerUids_.find(name); cached != callerUids_.end()) return cached->second;
  sd_bus_creds* raw = nullptr;
  // Only the effective uid is requested. Any failure leaves the name uncached, so a later call
  // tries again.
  if (sd_bus_get_name_creds(connection_->get(), name.c_str(), SD_BUS_CREDS_EUID, &raw) < 0) return std::nullopt;
  uid_t euid = 0;
  const int got = sd_bus_creds_get_euid(raw, &euid);
  sd_bus_creds_unref(raw);
  if (got < 0) return std::nullopt;
  callerUids_[name] = euid;
  return euid;
}

void AutomationServer::EndInstance(const std::string& path) {
  const auto it = instances_.find(path);
  // Unknown or already ended paths are ignored, so this method queues a path at most once.
  if (it == instances_.end() || it->second.adaptor->IsEnded()) return;
  it->second.adaptor->End();
  toEnd_.push_back(path);
}

void AutomationServer::EndInstancesOf(const std::string& owner) {
  for (auto& [path, instance] : instances_) {
    if (instance.adaptor->owner() == owner && !instance.adaptor->IsEnded()) {
      instance.adaptor->End();
      toEnd_.push_back(path);
    }
  }
}

void AutomationServer::RunDeferred() {
  if (toEnd_.empty()) return;
  const std::vector<std::string> ended = std::move(toEnd_);
  toEnd_.clear();
  for (const std::string& path : ended) instances_.erase(path);
  // The callback fires for each round that leaves no instances; for example, two instances ended
  // in one round give one call.
  if (instances_.empty() && hadInstances_ && options_.onLastInstanceEnded) options_.onLastInstanceEnded();
}

std::optional<uid_t> AutomationServer::CallerUid(sd_bus_message* call) {
  const char* sender = sd_bus_message_get_sender(call);
  if (sender == nullptr) return std::nullopt;
  return UidOfName(sender);
}

bool AutomationServer::Admit(sd_bus_message* call) {
  const char* path = sd_bus_message_get_path(call);
  // Calls with no path, or on other objects, are left to sd-bus unchecked.
  if (path == nullptr) return true;
  const bool isFactory = std::strcmp(path, automation::kFactoryPath) == 0;
  const bool isInstance = automation::IsInstancePath(path);
  if (!isFactory && !isInstance) return true;
  // Introspection and the peer interface tell nothing about anybody's schedules.
  if (IsOneOf(sd_bus_message_get_interface(call), {"org.freedesktop.DBus.Introspectable", "org.freedesktop.DBus.Peer",
                                                   "org.freedesktop.DBus.Properties"})) {
    return true;
  }
  if (options_.checkCallers) {
    const std::optional<uid_t> uid = CallerUid(call);
    const auto user = options_.consoleUsers->CurrentConsoleUser();
    // Root (uid 0) passes. Any other uid must equal the current console user's uid, and an unknown
    // uid is refused.
    const bool allowed = uid && (*uid == 0 || (user && user->uid == *uid));
    if (!allowed) {
      sd_bus_reply_method_errorf(call, automation::kAccessDeniedError,
                                 "only root and the user at the console may use the schedule service");
      connection_->Wrote();
      return false;
    }
    // This hook runs only for non-root callers that passed the check.
    if (*uid != 0 && options_.beforeUserCall) options_.beforeUserCall(*uid);
  }
  if (isInstance) {
    const auto it = instances_.find(path);
    if (it == instances_.end()) return true;  // sd-bus answers that there is no such object
    const char* sender = sd_bus_message_get_sender(call);
    if (it->second.adaptor->IsEnded()) {
      sd_bus_reply_method_errorf(call, SD_BUS_ERROR_UNKNOWN_OBJECT, "the instance %s was released", path);
      connection_->Wrote();
      return false;
    }
    // An instance answers only the unique name that created it; calls from any other connection
    // are refused.
    if (sender == nullptr || it->second.adaptor->owner() != sender) {
      sd_bus_reply_method_errorf(call, automation::kAccessDeniedError, "the instance belongs to another client");
      connection_->Wrote();
      return false;
    }
  }
  return true;
}

int AutomationServer::OnFilter(sd_bus_message* message, void* userdata, sd_bus_error*) {
  auto* self = static_cast<AutomationServer*>(userdata);
  if (sd_bus_message_is_method_call(message, nullptr, nullptr) <= 0) return 0;
  // Returning 1 marks the call as handled, so sd-bus dispatches it no further; 0 lets it go on to
  // the objects.
  return self->Admit(message) ? 0 : 1;
}

int AutomationServer::OnNameOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
  auto* self = static_cast<AutomationServer*>(userdata);
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0 || name == nullptr) return 0;
  // Only unique names (those starting with ':') whose new owner is empty matter, meaning the
  // connection left the bus. For example, ':1.42' with new owner '' ends that client's instances.
  if (name[0] != ':' || (newOwner != nullptr && newOwner[0] != '\0')) return 0;
  self->callerUids_.erase(name);
  self->EndInstancesOf(name);
  if (CScheduleWnd* window = self->window_()) window->RemoveWatcher(name);
  return 0;
}

platform::Status AutomationServer::Process() {
  if (!connection_->bus) return platform::MakeError("the service's bus connection is closed");
  const platform::Status status = sdbus::ProcessUntilIdle(connection_->get());
  const auto alive = alive_;
  // Ended instances are erased after the dispatch round, outside any sd-bus callback. alive is
  // copied first so the flag can still be read if a callback run here ends the server.
  RunDeferred();
  if (*alive && attachment_) attachment_->Rearm();
  return status;
}

}  // namespace TESKTV::SERVICE
