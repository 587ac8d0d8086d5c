/*
 * Implements the logind client on sd-bus. Connect or ConnectTo opens a bus and Started checks that
 * it answers; each power or session method then calls the manager through CallManager and blocks
 * for the reply. A subscription registers OnSignal, which only queues (frame, start) pairs in
 * signals_. Process drives sd-bus until idle, and Deliver then hands the queue to the handlers
 * outside any sd-bus callback. alive_ is a shared flag that the destructor clears, so code still
 * on the stack can tell whether a handler destroyed this client.
 */
#include "platform/power/Logind.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/debug/DebugOutput.h"

namespace quorvane::platform {

namespace {

constexpr const char* kDestination = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

constexpr const char* kPrepareForSleep = "PrepareForSleep";
constexpr const char* kPrepareForShutdown = "PrepareForShutdown";

// These are the mode strings that Inhibit takes: kBlock gives "block", and every other mode gives
// "delay".
const char* ModeName(InhibitMode mode) { return mode == InhibitMode::kBlock ? "block" : "delay"; }

// Calls a manager method and keeps the reply in `reply` (when given).
template <class... Args>
Status CallManager(sd_bus* bus, const char* method, sdbus::MessagePtr* reply, const char* signature, Args... args) {
  if (bus == nullptr) return MakeError(std::string("logind ") + method + ": the bus connection is closed");
  sdbus::BusError error;
  sd_bus_message* answer = nullptr;
  const int r =
      sd_bus_call_method(bus, kDestination, kPath, kManager, method, error.get(), &answer, signature, args...);
  // The reply is wrapped before r is checked, so it is freed on the error path and whenever no
  // reply is wanted.
  sdbus::MessagePtr owned(answer);
  if (r < 0) return MakeError(error.Describe(std::string("logind ") + method, r));
  if (reply != nullptr) *reply = std::move(owned);
  return Status::Ok();
}

}  // namespace

Result<std::unique_ptr<Logind>> Logind::Connect() {
  sd_bus* bus = nullptr;
  const int r = sd_bus_open_system(&bus);
  if (r < 0) return sdbus::ErrnoError("cannot connect to the system bus", r);
  return Started(bus, "the system bus");
}

// The BusPtr owns the new bus from the start, so any failing step frees it. Each step runs only if
// the one before succeeded, and release then hands the bus on to Started.
Result<std::unique_ptr<Logind>> Logind::ConnectTo(const std::string& address) {
  sd_bus* bus = nullptr;
  int r = sd_bus_new(&bus);
  if (r < 0) return sdbus::ErrnoError("cannot create a bus connection", r);
  sdbus::BusPtr owned(bus);
  r = sd_bus_set_address(bus, address.c_str());
  // Client mode makes sd-bus perform the bus handshake that assigns a unique name.
  if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
  if (r >= 0) r = sd_bus_start(bus);
  if (r < 0) return sdbus::ErrnoError("cannot connect to the bus at " + address, r);
  return Started(owned.release(), address);
}

Result<std::unique_ptr<Logind>> Logind::Started(sd_bus* bus, const std::string& where) {
  // Ownership passes to BusPtr before the check, so a bus that fails here is freed as well.
  sdbus::BusPtr owned(bus);
  // Fails at once rather than waiting for a bus that never answers.
  const char* unique = nullptr;
  const int r = sd_bus_get_unique_name(bus, &unique);
  if (r < 0) return sdbus::ErrnoError("cannot connect to " + where, r);
  return std::unique_ptr<Logind>(new Logind(std::move(owned)));
}

// alive_ is cleared first, so a Deliver or Process further up the stack stops touching members
// when a handler deletes this client. The match slots go before the bus, which is declared first
// and destroyed last.
Logind::~Logind() {
  *alive_ = false;
  Detach();
  sleep_.slot.reset();
  shutdown_.slot.reset();
}

Status Logind::Suspend(bool interactive) {
  // sd-bus reads a "b" argument from the varargs as an int, hence the cast.
  const Status status = CallManager(bus_.get(), "Suspend", nullptr, "b", static_cast<int>(interactive));
  AfterCall();
  return status;
}

Status Logind::Hibernate(bool interactive) {
  const Status status = CallManager(bus_.get(), "Hibernate", nullptr, "b", static_cast<int>(interactive));
  AfterCall();
  return status;
}

Status Logind::PowerOff(bool interactive) {
  const Status status = CallManager(bus_.get(), "PowerOff", nullptr, "b", static_cast<int>(interactive));
  AfterCall();
  return status;
}

Status Logind::TerminateSession(std::string_view sessionId) {
  // An empty session id is refused before anything is sent on the bus.
  if (sessionId.empty()) return MakeError("logind TerminateSession: no session given");
  const std::string id(sessionId);
  const Status status = CallManager(bus_.get(), "TerminateSession", nullptr, "s", id.c_str());
  AfterCall();
  return status;
}

Result<LogindInhibitor> Logind::Inhibit(std::string_view what, std::string_view who, std::string_view why,
                                        InhibitMode mode) {
  if (what.empty()) return MakeError("logind Inhibit: nothing to inhibit");
  const std::string whatText(what), whoText(who), whyText(why);
  sdbus::MessagePtr reply;
  const Status status = CallManager(bus_.get(), "Inhibit", &reply, "ssss", whatText.c_str(), whoText.c_str(),
                                    whyText.c_str(), ModeName(mode));
  AfterCall();
  if (!status) return status.error();
  int fd = -1;
  // The fd read with "h" belongs to the reply message and is closed when reply is freed at return.
  const int r = sd_bus_message_read(reply.get(), "h", &fd);
  if (r < 0) return sdbus::ErrnoError("logind Inhibit: unexpected answer", r);
  // The reply owns its fd; the lock lives as long as our own copy.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (own < 0) return MakeError(std::string("logind Inhibit: cannot keep the lock: ") + std::strerror(errno));
  return LogindInhibitor(own, whatText, ModeName(mode));
}

Status Logind::OnPrepareForSleep(PrepareForSleepHandler handler) { return Subscribe(Frame::kSleep, std::move(handler)); }

Status Logind::OnPrepareForShutdown(PrepareForShutdownHandler handler) {
  return Subscribe(Frame::kShutdown, std::move(handler));
}

// An empty handler drops the match and also the queued signals of that frame, so none reach a
// later handler. A new handler replaces the old one, and the match is registered only once per
// frame. When registration fails the handler is cleared, so the subscription stays off.
Status Logind::Subscribe(Frame frame, std::function<void(bool start)> handler) {
  const char* member = frame == Frame::kSleep ? kPrepareForSleep : kPrepareForShutdown;
  Subscription& subscription = Of(frame);
  if (!handler) {
    subscription.slot.reset();
    subscription.handler = nullptr;
    std::erase_if(signals_, [frame](const auto& queued) { return queued.first == frame; });
    return Status::Ok();
  }
  subscription.handler = std::move(handler);
  if (subscription.slot) return Status::Ok();
  if (!bus_) return MakeError(std::string("logind ") + member + ": the bus connection is closed");
  sd_bus_slot* slot = nullptr;
  const int r = sd_bus_match_signal(bus_.get(), &slot, kDestination, kPath, kManager, member, &OnSignal, this);
  AfterCall();
  if (r < 0) {
    subscription.handler = nullptr;
    return sdbus::ErrnoError(std::string("cannot subscribe to logind's ") + member, r);
  }
  subscription.slot.reset(slot);
  return Status::Ok();
}

// Runs inside sd-bus processing and only queues; it never calls a handler. Any member other than
// PrepareForShutdown counts as the sleep frame, and returning 0 lets other matches see the message
// too.
int Logind::OnSignal(sd_bus_message* message, void* userdata, sd_bus_error*) {
  auto* self = static_cast<Logind*>(userdata);
  const char* member = sd_bus_message_get_member(message);
  const bool shutdown = member != nullptr && std::strcmp(member, kPrepareForShutdown) == 0;
  int start = 0;
  if (sd_bus_message_read(message, "b", &start) < 0) {
    DebugOutput(std::string("logind ") + (shutdown ? kPrepareForShutdown : kPrepareForSleep) +
                ": signal without its boolean, ignored");
    return 0;
  }
  self->signals_.emplace_back(shutdown ? Frame::kShutdown : Frame::kSleep, start != 0);
  return 0;
}

int Logind::Fd() const { return bus_ ? sd_bus_get_fd(bus_.get()) : -1; }

short Logind::Events() const {
  if (!bus_) return 0;
  return sdbus::PollEvents(bus_.get());
}

std::optional<std::chrono::milliseconds> Logind::Timeout() const {
  // Signals already queued make the wait zero, so the caller runs Process at once and delivers
  // them.
  if (!signals_.empty()) return std::chrono::milliseconds(0);
  if (!bus_) return std::nullopt;
  return sdbus::TimeUntilDue(bus_.get());
}

Status Logind::Process() {
  if (!bus_) return MakeError("logind: the bus connection is closed");
  const Status status = sdbus::ProcessUntilIdle(bus_.get());
  // The flag is copied to a local before Deliver, so it stays readable even if a handler deletes
  // this client; the rearm then happens only while the client lives.
  const auto alive = alive_;
  Deliver();
  if (*alive && attachment_) attachment_->Rearm();
  return status;
}

void Logind::Deliver() {
  // The local shared_ptr keeps the flag valid after this object dies, so the loop can stop without
  // touching freed members.
  const auto alive = alive_;
  while (!signals_.empty()) {
    const auto [frame, start] = signals_.front();
    signals_.pop_front();
    // A copy: the handler may replace itself or destroy this client.
    const std::function<void(bool)> handler = Of(frame).handler;
    // Queued signals for a frame that has no handler are dropped.
    if (!handler) continue;
    handler(start);
    if (!*alive) return;
  }
}

void Logind::AfterCall() {
  if (!attachment_) return;
  attachment_->Rearm();
  attachment_->ProcessSoon();
}

Status Logind::AttachTo(EventLoop& loop) {
  // Detaching first leaves at most one attachment. The captured this stays valid because
  // attachment_ dies with this object, and errors from Process only reach the debug output.
  Detach();
  if (!bus_) return MakeError("logind: the bus connection is closed");
  auto attachment = sdbus::LoopAttachment::Attach(
      bus_.get(), loop, [this] { return Process(); },
      [](const Error& error) { DebugOutput("logind: " + error.message); });
  if (!attachment) return attachment.error();
  attachment_ = std::move(*attachment);
  return Status::Ok();
}

void Logind::Detach() { attachment_.reset(); }

}  // namespace quorvane::platform
