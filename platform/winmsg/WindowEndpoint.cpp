/*
 * Serves one window object on a private session-bus connection. The sd-bus vtable callbacks only
 * decode PostMessage and SendMessage calls into the incoming_ queue, and Deliver later hands each
 * entry to the deferring handler outside sd-bus. A SendMessage keeps a reference to its call
 * inside a SendReply that shares the WindowConnection, so an answer given later still finds the
 * bus, or finds it reset once the endpoint is gone and drops the answer. alive_ is a shared flag
 * the destructor clears; code that may run a handler keeps a copy of it and stops once it reads
 * false.
 */
#include "platform/winmsg/WindowEndpoint.h"

#include <cerrno>

#include "platform/base/Utf16.h"
#include "platform/debug/DebugOutput.h"
#include "platform/winmsg/LocalWindows.h"
#include "platform/winmsg/WindowBusName.h"

namespace quorvane::platform {

// Shared with the replies a handler keeps, which may outlive the endpoint.
struct WindowConnection {
  sdbus::BusPtr bus;                 // null once the endpoint is gone
  std::function<void()> afterOutput;  // lets an attached loop watch for writability
};

namespace {

// Error name given to sends still queued when the endpoint is destroyed.
constexpr char kGoneError[] = "org.freedesktop.DBus.Error.UnknownObject";

const sd_bus_vtable* WindowVtable(sd_bus_message_handler_t post, sd_bus_message_handler_t send,
                                  sd_bus_property_get_t title) {
  // The table is static and built once from the first call's pointers; every call passes the same
  // three functions, and each endpoint is told apart by the userdata registered with the vtable.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD_WITH_NAMES("PostMessage", "utx", SD_BUS_PARAM(msg) SD_BUS_PARAM(wParam) SD_BUS_PARAM(lParam), "",
                               , post, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD_WITH_NAMES("SendMessage", "utx", SD_BUS_PARAM(msg) SD_BUS_PARAM(wParam) SD_BUS_PARAM(lParam), "x",
                               SD_BUS_PARAM(result), send, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_PROPERTY("Title", "s", title, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
      SD_BUS_VTABLE_END,
  };
  return vtable;
}

std::optional<WindowMessage> ReadMessage(sd_bus_message* call) {
  std::uint32_t message = 0;
  std::uint64_t wParam = 0;
  std::int64_t lParam = 0;
  // A read failure yields nullopt, which both method callbacks turn into an InvalidArgs error for
  // the caller.
  if (sd_bus_message_read(call, "utx", &message, &wParam, &lParam) < 0) return std::nullopt;
  return WindowMessage{message, wParam, lParam};
}

}  // namespace

SendReply::SendReply(std::shared_ptr<WindowConnection> connection, sdbus::MessagePtr call)
    : connection_(std::move(connection)), call_(std::move(call)) {}

// A pending reply being overwritten is answered with 0 first, so its sender is not left without an
// answer.
SendReply& SendReply::operator=(SendReply&& other) noexcept {
  if (this != &other) {
    if (Pending()) (*this)(0);
    connection_ = std::move(other.connection_);
    call_ = std::move(other.call_);
  }
  return *this;
}

SendReply::~SendReply() {
  if (Pending()) (*this)(0);
}

void SendReply::operator()(std::int64_t result) {
  if (!call_) return;
  // The call is moved out before anything else, so a reply is answered at most once; answering
  // again, or the destructor afterwards, does nothing.
  const sdbus::MessagePtr call = std::move(call_);
  if (!connection_ || !connection_->bus) return;  // the window went; the bus tells the sender
  const int r = sd_bus_reply_method_return(call.get(), "x", result);
  if (r < 0) DebugOutput(sdbus::ErrnoError("window message reply", r).message);
  // The reply is only queued in sd-bus here; afterOutput re-arms an attached loop so it also waits
  // until the socket takes the data.
  if (connection_->afterOutput) connection_->afterOutput();
}

Result<std::unique_ptr<WindowEndpoint>> WindowEndpoint::Register(std::string_view className, std::string title,
                                                                 Handler handler) {
  // Register wraps a plain handler so its return value answers at once; for a posted message the
  // reply is empty and the answer goes nowhere.
  return Open(className, std::move(title), [handler = std::move(handler)](const WindowMessage& m, SendReply reply) {
    const std::int64_t result = handler(m);
    reply(result);
  });
}

Result<std::unique_ptr<WindowEndpoint>> WindowEndpoint::RegisterDeferring(std::string_view className,
                                                                          std::string title,
                                                                          DeferringHandler handler) {
  return Open(className, std::move(title), std::move(handler));
}

Result<std::unique_ptr<WindowEndpoint>> WindowEndpoint::Open(std::string_view className, std::string title,
                                                             DeferringHandler handler) {
  // The class name and title are checked before any bus connection is opened.
  auto busName = WindowBusName(className);
  if (!busName) return busName.error();
  if (!IsValidUtf8(title)) return MakeError("window title is not valid UTF-8");
  auto bus = sdbus::OpenSessionBus();
  if (!bus) return bus.error();

  std::unique_ptr<WindowEndpoint> endpoint(new WindowEndpoint);
  endpoint->className_ = std::string(className);
  endpoint->busName_ = std::move(*busName);
  endpoint->title_ = std::move(title);
  endpoint->handler_ = std::move(handler);
  // The bus sits in a shared WindowConnection rather than in the endpoint, because SendReply
  // objects kept by a handler may outlive the endpoint.
  endpoint->connection_ = std::make_shared<WindowConnection>();
  endpoint->connection_->bus = std::move(*bus);
  sd_bus* raw = endpoint->connection_->bus.get();

  sd_bus_slot* slot = nullptr;
  // The endpoint pointer is the vtable's userdata, which is how the static callbacks reach this
  // object. Any early return below destroys the partly built endpoint through its destructor,
  // which skips ForgetLocalWindow while uniqueName_ is still empty.
  int r = sd_bus_add_object_vtable(raw, &slot, kWindowObjectPath, kWindowInterface,
                                   WindowVtable(&OnPostMessage, &OnSendMessage, &GetTitle), endpoint.get());
  if (r < 0) return sdbus::ErrnoError("cannot serve the window object", r);
  endpoint->vtableSlot_.reset(slot);

  // Flags 0 ask for the name without queueing or replacing, so a name that is already owned gives
  // -EEXIST, reported as a window class that exists.
  r = sd_bus_request_name(raw, endpoint->busName_.c_str(), 0);
  if (r == -EEXIST) return MakeError("a window of class \"" + endpoint->className_ + "\" exists already");
  if (r < 0) return sdbus::ErrnoError("cannot own " + endpoint->busName_, r);
  const char* unique = nullptr;
  r = sd_bus_get_unique_name(raw, &unique);
  if (r < 0) return sdbus::ErrnoError("no unique bus name", r);
  endpoint->uniqueName_ = unique;
  RememberLocalWindow(endpoint->uniqueName_, endpoint->title_);
  return endpoint;
}

// alive_ is cleared first, so a Deliver or Process further up the stack, which holds its own copy
// of the flag, stops touching this object once its handler returns. Detach then drops the loop
// attachment and afterOutput, so neither the loop nor a later reply calls back into this object.
WindowEndpoint::~WindowEndpoint() {
  *alive_ = false;
  Detach();
  if (!uniqueName_.empty()) ForgetLocalWindow(uniqueName_);
  if (!connection_ || !connection_->bus) return;
  sd_bus* bus = connection_->bus.get();
  // Posted entries have no call; each waiting send is answered with kGoneError rather than left
  // unanswered.
  for (Incoming& item : incoming_) {
    if (item.call) sd_bus_reply_method_errorf(item.call.get(), kGoneError, "the window is gone");
  }
  incoming_.clear();
  sd_bus_release_name(bus, busName_.c_str());
  vtableSlot_.reset();
  // After the bus is reset below, SendReply objects still held see a null bus and return without
  // replying.
  connection_->afterOutput = nullptr;
  connection_->bus.reset();  // flushes and closes
}

int WindowEndpoint::OnPostMessage(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<WindowEndpoint*>(userdata);
  const auto message = ReadMessage(call);
  if (!message) return sd_bus_error_set_const(error, SD_BUS_ERROR_INVALID_ARGS, "expected (u msg, t wParam, x lParam)");
  // A posted message is queued with no call, so Deliver gives it an empty SendReply.
  self->incoming_.push_back(Incoming{*message, nullptr});
  // Posted with no reply expected this sends nothing; a caller that does
  // wait gets an empty answer at once.
  return sd_bus_reply_method_return(call, "");
}

int WindowEndpoint::OnSendMessage(sd_bus_message* call, void* userdata, sd_bus_error* error) {
  auto* self = static_cast<WindowEndpoint*>(userdata);
  const auto message = ReadMessage(call);
  if (!message) return sd_bus_error_set_const(error, SD_BUS_ERROR_INVALID_ARGS, "expected (u msg, t wParam, x lParam)");
  // The extra reference keeps the call alive after this callback returns, until a SendReply
  // answers it or the destructor replies with kGoneError.
  self->incoming_.push_back(Incoming{*message, sdbus::MessagePtr(sd_bus_message_ref(call))});
  return 1;  // answered after the handler ran
}

int WindowEndpoint::GetTitle(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                             sd_bus_error*) {
  auto* self = static_cast<WindowEndpoint*>(userdata);
  return sd_bus_message_append(reply, "s", self->title_.c_str());
}

Status WindowEndpoint::SetTitle(std::string title) {
  if (!IsValidUtf8(title)) return MakeError("window title is not valid UTF-8");
  // The title is stored before the connection check, so title() reports it even when the change
  // cannot be announced.
  title_ = std::move(title);
  if (!connection_->bus) return MakeError("the window's bus connection is closed");
  RememberLocalWindow(uniqueName_, title_);
  const int r = sd_bus_emit_properties_changed(connection_->bus.get(), kWindowObjectPath, kWindowInterface, "Title",
                                               nullptr);
  // Emitting only queues the signal; Rearm lets an attached loop wait until the socket takes it.
  Rearm();
  if (r < 0) return sdbus::ErrnoError("cannot announce the new title", r);
  return Status::Ok();
}

int WindowEndpoint::Fd() const { return connection_->bus ? sd_bus_get_fd(connection_->bus.get()) : -1; }

short WindowEndpoint::Events() const {
  if (!connection_->bus) return 0;
  return sdbus::PollEvents(connection_->bus.get());
}

std::optional<std::chrono::milliseconds> WindowEndpoint::Timeout() const {
  // Queued messages need Deliver now, so a host loop must not wait: for example, if a nested loop
  // left two entries queued, this returns 0 ms whatever sd-bus has due.
  if (!incoming_.empty()) return std::chrono::milliseconds(0);
  if (!connection_->bus) return std::nullopt;
  return sdbus::TimeUntilDue(connection_->bus.get());
}

Status WindowEndpoint::Process() {
  if (!connection_->bus) return MakeError("the window's bus connection is closed");
  const Status status = sdbus::ProcessUntilIdle(connection_->bus.get());
  // Copied before Deliver because a handler may destroy the endpoint; in that case only the local
  // status is returned and no member is touched.
  const auto alive = alive_;
  Deliver();
  if (!*alive) return status;
  Rearm();
  return status;
}

void WindowEndpoint::Deliver() {
  const auto alive = alive_;
  // Each entry is removed before its handler runs, so a nested loop that calls Process again takes
  // the next one, and arrival order holds.
  while (!incoming_.empty()) {
    Incoming item = std::move(incoming_.front());
    incoming_.pop_front();
    SendReply reply = item.call ? SendReply(connection_, std::move(item.call)) : SendReply();
    // A copy: the handler may destroy this endpoint.
    const DeferringHandler handler = handler_;
    handler(item.message, std::move(reply));
    if (!*alive) return;
  }
}

Status WindowEndpoint::AttachTo(EventLoop& loop) {
  // Detaching first means attaching again drops the previous loop's watch and timer.
  Detach();
  if (!connection_->bus) return MakeError("the window's bus connection is closed");
  // The lambdas capture this without a guard; the destructor resets attachment_, whose destructor
  // stops the core, so neither lambda runs afterwards.
  auto attachment = sdbus::LoopAttachment::Attach(
      connection_->bus.get(), loop, [this] { return Process(); },
      [this](const Error& error) { DebugOutput("window \"" + className_ + "\": " + error.message); });
  if (!attachment) return attachment.error();
  attachment_ = std::move(*attachment);
  const auto alive = alive_;
  // Replies call this after queueing output, so the attachment then follows the poll events that
  // sd-bus now asks for.
  connection_->afterOutput = [this, alive] {
    if (*alive) Rearm();
  };
  return Status::Ok();
}

void WindowEndpoint::Detach() {
  attachment_.reset();
  if (connection_) connection_->afterOutput = nullptr;
}

void WindowEndpoint::Rearm() {
  if (attachment_) attachment_->Rearm();
}

}  // namespace quorvane::platform
