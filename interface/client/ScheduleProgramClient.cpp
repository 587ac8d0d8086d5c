/*
 * Implements the client proxy over sd-bus. Connect opens the bus and CreateInstance asks the
 * factory for an instance, then remembers the unique name that answered and the returned path.
 * Every later call is built by NewCall for that name and path, and is sent and awaited by Call.
 * Call then drains the connection, so signals that arrived meanwhile pass through the OnMessage
 * filter, are parsed by ReadEvent into pending_, and are handed to sinks only by Deliver from
 * Process. Every sign of loss goes through MarkDisconnected, which queues a single kDisconnected
 * event: the local Disconnected signal, the owner leaving, a gone-type error or failed processing.
 */
#include "interface/client/ScheduleProgramClient.h"

#include <algorithm>
#include <cstring>

#include "platform/debug/DebugOutput.h"

namespace quorvane::automation {

namespace sdbus = platform::sdbus;
using platform::MakeError;
using platform::Result;
using platform::Status;

namespace {

// sd-bus raises a Disconnected signal on this path and interface when the connection ends;
// OnMessage checks both, so a like-named signal elsewhere does not count.
constexpr char kLocalPath[] = "/org/freedesktop/DBus/Local";
constexpr char kLocalInterface[] = "org.freedesktop.DBus.Local";

// Errors that mean the instance or its service is no longer there.
bool IsGone(const sdbus::BusError& error, int result) {
  // `result` is the negative errno sd-bus returned and `error` the D-Bus error it filled in.
  // Failures not listed here, such as a method error or a timeout, leave the client connected.
  return result == -ECONNRESET || result == -ENOTCONN || error.HasName(SD_BUS_ERROR_SERVICE_UNKNOWN) ||
         error.HasName(SD_BUS_ERROR_NAME_HAS_NO_OWNER) || error.HasName(SD_BUS_ERROR_UNKNOWN_OBJECT) ||
         error.HasName(SD_BUS_ERROR_DISCONNECTED) || error.HasName(SD_BUS_ERROR_NO_REPLY);
}

// Sends the encoded record as one byte array ("ay"); a negative sd-bus result makes CallHrWith
// fail before anything is sent.
int AppendBox(sd_bus_message* call, const wire::SCHEDULE_PROGRAM_BOX& box) {
  const wire::BoxBytes bytes = wire::Encode(box);
  return sd_bus_message_append_array(call, 'y', bytes.data(), bytes.size());
}

}  // namespace

// The constructor is private, so a client exists only with a created instance. On any failure the
// unique_ptr is destroyed. If the instance was already created (only the owner match failed),
// connected_ is set and the destructor still sends Release.
Result<std::unique_ptr<ScheduleProgramClient>> ScheduleProgramClient::Connect(ClientOptions options) {
  auto located = OpenServiceBus(options.bus);
  if (!located) return located.error();
  std::unique_ptr<ScheduleProgramClient> client(new ScheduleProgramClient);
  client->bus_ = std::move(located->bus);
  client->busKind_ = located->kind;
  // sd_bus_call treats a zero timeout as its default, and a negative count would turn into a huge
  // unsigned value. Clamping means that, for example, -5 ms or 0 ms becomes 1 ms, sent as 1000 µs.
  client->callTimeout_ = std::max(options.callTimeout, std::chrono::milliseconds(1));
  if (Status created = client->CreateInstance(); !created) return created.error();
  return client;
}

// The filter is installed before the first call, so no message the service sends from the start is
// missed; filterSlot_ owns it and removes it when reset.
Status ScheduleProgramClient::CreateInstance() {
  sd_bus* bus = bus_.get();
  sd_bus_slot* slot = nullptr;
  int r = sd_bus_add_filter(bus, &slot, &OnMessage, this);
  if (r < 0) return sdbus::ErrnoError("cannot watch the bus", r);
  filterSlot_.reset(slot);

  sd_bus_message* rawCall = nullptr;
  r = sd_bus_message_new_method_call(bus, &rawCall, kBusName, kFactoryPath, kFactoryInterface, "CreateInstance");
  if (r < 0) return sdbus::ErrnoError("cannot build CreateInstance", r);
  sdbus::MessagePtr call(rawCall);
  sdbus::BusError error;
  sd_bus_message* rawReply = nullptr;
  // The millisecond timeout is given to sd-bus in microseconds, so the default 25000 ms is sent as
  // 25,000,000 µs.
  r = sd_bus_call(bus, call.get(), static_cast<std::uint64_t>(callTimeout_.count()) * 1000u, error.get(), &rawReply);
  sdbus::MessagePtr reply(rawReply);
  if (r < 0) return MakeError(error.Describe(std::string("CreateInstance on the ") +
                                                 std::string(BusKindName(busKind_)) + " bus",
                                             r));
  const char* path = nullptr;
  // `path` points into the reply, which lives until the function returns; it is copied into path_
  // only after IsInstancePath accepts it.
  if (sd_bus_message_read(reply.get(), "o", &path) < 0 || path == nullptr || !IsInstancePath(path)) {
    return MakeError("CreateInstance: malformed reply");
  }
  // Later calls and signal checks use this unique name rather than the well-known bus name, so
  // they all reach the one process that holds this instance.
  const char* sender = sd_bus_message_get_sender(reply.get());
  if (sender == nullptr) return MakeError("CreateInstance: the reply names no sender");
  owner_ = sender;
  path_ = path;
  connected_ = true;

  // Learn when the service's connection ends; the answer to the match
  // comes later and needs no waiting.
  const std::string match = "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                            "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                            owner_ + "'";
  // The match takes arg0 as the service's unique name, so only that name's NameOwnerChanged
  // signals reach OnOwnerChanged.
  slot = nullptr;
  r = sd_bus_add_match_async(bus, &slot, match.c_str(), &OnOwnerChanged, nullptr, this);
  if (r < 0) return sdbus::ErrnoError("cannot watch the service's connection", r);
  ownerMatchSlot_.reset(slot);
  (void)sdbus::ProcessUntilIdle(bus);
  return Status::Ok();
}

// alive_ is cleared first, so a Deliver or Process lower on the stack (a sink destroying the
// client) stops before touching members. Detaching next stops the loop from calling Process on a
// dying object. Release is sent only for a created instance that was not released, and without
// awaiting an answer.
ScheduleProgramClient::~ScheduleProgramClient() {
  *alive_ = false;
  Detach();
  if (bus_ && connected_ && !released_) {
    sd_bus_message* raw = nullptr;
    if (sd_bus_message_new_method_call(bus_.get(), &raw, owner_.c_str(), path_.c_str(), kInstanceInterface,
                                       "Release") >= 0) {
      sdbus::MessagePtr call(raw);
      (void)sd_bus_message_set_expect_reply(call.get(), 0);
      (void)sd_bus_send(bus_.get(), call.get(), nullptr);
    }
  }
  ownerMatchSlot_.reset();
  filterSlot_.reset();
  bus_.reset();  // flushes the Release and closes
}

// Fails without touching the bus once IsConnected is false; the message says whether Release or a
// disconnection caused it.
Result<sdbus::MessagePtr> ScheduleProgramClient::NewCall(const char* method) {
  if (!IsConnected()) {
    return MakeError(std::string(method) + ": " + (released_ ? "the instance was released" : "the service is gone"));
  }
  sd_bus_message* raw = nullptr;
  const int r =
      sd_bus_message_new_method_call(bus_.get(), &raw, owner_.c_str(), path_.c_str(), kInstanceInterface, method);
  if (r < 0) return sdbus::ErrnoError(std::string("cannot build ") + method, r);
  return sdbus::MessagePtr(raw);
}

// sd_bus_call blocks until the reply or the timeout. MarkDisconnected runs before AfterIo, so a
// kDisconnected event it queues is already pending when AfterIo asks the loop to process. A
// timeout gets its own message but does not mark the client gone.
Result<sdbus::MessagePtr> ScheduleProgramClient::Call(sd_bus_message* call, const char* method) {
  sdbus::BusError error;
  sd_bus_message* raw = nullptr;
  const int r =
      sd_bus_call(bus_.get(), call, static_cast<std::uint64_t>(callTimeout_.count()) * 1000u, error.get(), &raw);
  sdbus::MessagePtr reply(raw);
  // Signals that came while the call waited sit in sd-bus's queue.
  const Status processed = sdbus::ProcessUntilIdle(bus_.get());
  if ((r < 0 && IsGone(error, r)) || !processed) MarkDisconnected();
  AfterIo();
  if (r == -ETIMEDOUT) return MakeError(std::string(method) + ": no answer in time");
  if (r < 0) return MakeError(error.Describe(method, r));
  return reply;
}

// For methods without arguments.
Result<sdbus::MessagePtr> ScheduleProgramClient::CallPlain(const char* method) {
  auto call = NewCall(method);
  if (!call) return call.error();
  return Call(call->get(), method);
}

// A failing HRESULT is not an error here: it is returned in out.hr, and the Result fails only when
// the call did not get through or the reply is not an int32.
Result<HrReply> ScheduleProgramClient::CallHr(const char* method) {
  auto reply = CallPlain(method);
  if (!reply) return reply.error();
  HrReply out;
  if (sd_bus_message_read(reply->get(), "i", &out.hr) < 0) return MakeError(std::string(method) + ": malformed reply");
  return out;
}

// `append` adds the arguments to the built call; it is run synchronously, so lambdas that capture
// locals by reference stay valid.
Result<HrReply> ScheduleProgramClient::CallHrWith(const char* method,
                                                 const std::function<int(sd_bus_message*)>& append) {
  auto call = NewCall(method);
  if (!call) return call.error();
  if (const int r = append(call->get()); r < 0) return sdbus::ErrnoError(std::string("cannot build ") + method, r);
  auto reply = Call(call->get(), method);
  if (!reply) return reply.error();
  HrReply out;
  if (sd_bus_message_read(reply->get(), "i", &out.hr) < 0) return MakeError(std::string(method) + ": malformed reply");
  return out;
}

// Expects an int32 HRESULT followed by a byte array. An empty array leaves out.box as it was and
// returns only the HRESULT; bytes that fail to decode make the whole call an error even though it
// got through.
Result<BoxReply> ScheduleProgramClient::ReadBoxReply(Result<sdbus::MessagePtr> reply, const char* method) {
  if (!reply) return reply.error();
  BoxReply out;
  const void* data = nullptr;
  std::size_t size = 0;
  if (sd_bus_message_read(reply->get(), "i", &out.hr) < 0 ||
      sd_bus_message_read_array(reply->get(), 'y', &data, &size) < 0) {
    return MakeError(std::string(method) + ": malformed reply");
  }
  if (size == 0) return out;
  auto box = wire::Decode(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
  if (!box) return MakeError(std::string(method) + ": " + box.error().message);
  out.box = std::move(*box);
  return out;
}

// The reply carries two int32 values: the HRESULT, then the count.
Result<CountReply> ScheduleProgramClient::GetScheduleProgramNum() {
  auto reply = CallPlain("GetScheduleProgramNum");
  if (!reply) return reply.error();
  CountReply out;
  if (sd_bus_message_read(reply->get(), "ii", &out.hr, &out.nNum) < 0) {
    return MakeError("GetScheduleProgramNum: malformed reply");
  }
  return out;
}

Result<HrReply> ScheduleProgramClient::DelScheduleProgram(std::string_view id) {
  // Copied so that c_str() gives a NUL-terminated string; a string_view need not end in one.
  const std::string text(id);
  return CallHrWith("DelScheduleProgram", [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", text.c_str()); });
}

// Addressed to the factory path and the watch interface rather than the instance. watching_
// becomes true only for a Watch whose HRESULT succeeds. Any Unwatch that gets through clears it,
// whatever its HRESULT. A call that does not get through leaves it unchanged.
Result<HrReply> ScheduleProgramClient::SetWatching(bool watch) {
  const char* method = watch ? "Watch" : "Unwatch";
  if (!IsConnected()) return MakeError(std::string(method) + ": the service is gone");
  sd_bus_message* raw = nullptr;
  const int r = sd_bus_message_new_method_call(bus_.get(), &raw, owner_.c_str(), automation::kFactoryPath,
                                               automation::kWatchInterface, method);
  if (r < 0) return sdbus::ErrnoError(std::string("cannot build ") + method, r);
  sdbus::MessagePtr call(raw);
  auto reply = Call(call.get(), method);
  if (!reply) return reply.error();
  HrReply out;
  if (sd_bus_message_read(reply->get(), "i", &out.hr) < 0) return MakeError(std::string(method) + ": malformed reply");
  watching_ = watch && platform::Succeeded(out.hr);
  return out;
}

Result<HrReply> ScheduleProgramClient::Watch() { return SetWatching(true); }
Result<HrReply> ScheduleProgramClient::Unwatch() { return SetWatching(false); }

Result<HrReply> ScheduleProgramClient::Initialize() { return CallHr("Initialize"); }
Result<HrReply> ScheduleProgramClient::Uninitialize() { return CallHr("Uninitialize"); }

Result<HrReply> ScheduleProgramClient::SetWakeUp(std::int32_t nSeconds) {
  return CallHrWith("SetWakeUp", [&](sd_bus_message* m) { return sd_bus_message_append(m, "i", nSeconds); });
}

Result<HrReply> ScheduleProgramClient::StopSchedule() { return CallHr("StopSchedule"); }

Result<HrReply> ScheduleProgramClient::SetBeginAP(std::string_view path) {
  const std::string text(path);
  return CallHrWith("SetBeginAP", [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", text.c_str()); });
}

// Three int32 values: the HRESULT, the category and the time.
Result<SleepTimeReply> ScheduleProgramClient::GetSleepTime() {
  auto reply = CallPlain("GetSleepTime");
  if (!reply) return reply.error();
  SleepTimeReply out;
  if (sd_bus_message_read(reply->get(), "iii", &out.hr, &out.lCategory, &out.lTime) < 0) {
    return MakeError("GetSleepTime: malformed reply");
  }
  return out;
}

Result<HrReply> ScheduleProgramClient::SetSleepTime(std::int32_t lCategory, std::int32_t lTimer) {
  return CallHrWith("SetSleepTime",
                    [&](sd_bus_message* m) { return sd_bus_message_append(m, "ii", lCategory, lTimer); });
}

Result<HrReply> ScheduleProgramClient::CancelSleepTime() { return CallHr("CancelSleepTime"); }
Result<HrReply> ScheduleProgramClient::InVokeCloseAP() { return CallHr("InVokeCloseAP"); }

Result<HrReply> ScheduleProgramClient::InVokeRemainTime(std::int32_t lCategory, std::int32_t lTime) {
  return CallHrWith("InVokeRemainTime",
                    [&](sd_bus_message* m) { return sd_bus_message_append(m, "ii", lCategory, lTime); });
}

Result<HrReply> ScheduleProgramClient::InitializeQuick() { return CallHr("InitializeQuick"); }
Result<HrReply> ScheduleProgramClient::UninitialQuick() { return CallHr("UninitialQuick"); }
Result<HrReply> ScheduleProgramClient::DelAnotherAPTimeConflictSp() { return CallHr("DelAnotherAPTimeConflictSp"); }

Result<BoxReply> ScheduleProgramClient::GetScheduleProgram2(std::string_view id) {
  auto call = NewCall("GetScheduleProgram2");
  if (!call) return call.error();
  const std::string text(id);
  if (const int r = sd_bus_message_append(call->get(), "s", text.c_str()); r < 0) {
    return sdbus::ErrnoError("cannot build GetScheduleProgram2", r);
  }
  return ReadBoxReply(Call(call->get(), "GetScheduleProgram2"), "GetScheduleProgram2");
}

// The limit is checked before anything is built. The IDs go as one "as" array and the answer must
// be an "a(iay)" array with one entry per ID. For example, three IDs answered with two entries
// give a malformed-reply error. No IDs send an empty array and expect an empty answer.
Result<std::vector<BoxReply>> ScheduleProgramClient::GetSchedulePrograms2(const std::vector<std::string>& ids) {
  if (ids.size() > kMaxBatchedSchedules) return MakeError("GetSchedulePrograms2: too many IDs");
  auto call = NewCall("GetSchedulePrograms2");
  if (!call) return call.error();
  int r = sd_bus_message_open_container(call->get(), 'a', "s");
  for (std::size_t i = 0; r >= 0 && i < ids.size(); ++i) r = sd_bus_message_append(call->get(), "s", ids[i].c_str());
  if (r >= 0) r = sd_bus_message_close_container(call->get());
  if (r < 0) return sdbus::ErrnoError("cannot build GetSchedulePrograms2", r);
  auto reply = Call(call->get(), "GetSchedulePrograms2");
  if (!reply) return reply.error();
  std::vector<BoxReply> out;
  const auto malformed = [] { return MakeError("GetSchedulePrograms2: malformed reply"); };
  if (sd_bus_message_enter_container(reply->get(), 'a', "(iay)") < 0) return malformed();
  for (;;) {
    // Entering the next struct returns 0 at the end of the array, which ends the loop.
    r = sd_bus_message_enter_container(reply->get(), 'r', "iay");
    if (r < 0) return malformed();
    if (r == 0) break;
    BoxReply one;
    const void* data = nullptr;
    std::size_t size = 0;
    if (sd_bus_message_read(reply->get(), "i", &one.hr) < 0 ||
        sd_bus_message_read_array(reply->get(), 'y', &data, &size) < 0 ||
        sd_bus_message_exit_container(reply->get()) < 0) {
      return malformed();
    }
    // An empty byte array means the entry carries no record; only its HRESULT is kept.
    if (size != 0) {
      auto box = wire::Decode(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
      if (!box) return MakeError("GetSchedulePrograms2: " + box.error().message);
      one.box = std::move(*box);
    }
    out.push_back(std::move(one));
  }
  if (out.size() != ids.size()) return malformed();
  return out;
}

Result<BoxReply> ScheduleProgramClient::GetScheduleProgramEx2(std::int32_t nIndex) {
  auto call = NewCall("GetScheduleProgramEx2");
  if (!call) return call.error();
  if (const int r = sd_bus_message_append(call->get(), "i", nIndex); r < 0) {
    return sdbus::ErrnoError("cannot build GetScheduleProgramEx2", r);
  }
  return ReadBoxReply(Call(call->get(), "GetScheduleProgramEx2"), "GetScheduleProgramEx2");
}

// Sends the bytes unchecked as "ay", followed by an int32 only when `flag` is set. The reply holds
// the HRESULT and nErr.
Result<ErrReply> ScheduleProgramClient::CallWithRecord(const char* method, const std::vector<std::uint8_t>& bytes,
                                                       std::optional<std::int32_t> flag) {
  auto call = NewCall(method);
  if (!call) return call.error();
  int r = sd_bus_message_append_array(call->get(), 'y', bytes.data(), bytes.size());
  if (r >= 0 && flag) r = sd_bus_message_append(call->get(), "i", *flag);
  if (r < 0) return sdbus::ErrnoError(std::string("cannot build ") + method, r);
  auto reply = Call(call->get(), method);
  if (!reply) return reply.error();
  ErrReply out;
  if (sd_bus_message_read(reply->get(), "ii", &out.hr, &out.nErr) < 0) {
    return MakeError(std::string(method) + ": malformed reply");
  }
  return out;
}

Result<ErrReply> ScheduleProgramClient::UpdateScheduleProgram2(const wire::SCHEDULE_PROGRAM_BOX& box,
                                                               bool vUpdateFile) {
  // vUpdateFile is passed as -1 when true and 0 when false.
  return CallWithRecord("UpdateScheduleProgram2", wire::EncodeToVector(box), vUpdateFile ? -1 : 0);
}

Result<ErrReply> ScheduleProgramClient::AddScheduleProgram2(const wire::SCHEDULE_PROGRAM_BOX& box) {
  return CallWithRecord("AddScheduleProgram2", wire::EncodeToVector(box), std::nullopt);
}

Result<HrReply> ScheduleProgramClient::ActiveSchedule2(const wire::SCHEDULE_PROGRAM_BOX& box) {
  return CallHrWith("ActiveSchedule2", [&](sd_bus_message* m) { return AppendBox(m, box); });
}

Result<ErrReply> ScheduleProgramClient::CheckAddingScheduleProgram(const wire::SCHEDULE_PROGRAM_BOX& box) {
  return CallWithRecord("CheckAddingScheduleProgram", wire::EncodeToVector(box), std::nullopt);
}

Result<ErrReply> ScheduleProgramClient::ModifyScheduleStatus(const wire::SCHEDULE_PROGRAM_BOX& box, bool vUpdateFile) {
  return CallWithRecord("ModifyScheduleStatus", wire::EncodeToVector(box), vUpdateFile ? -1 : 0);
}

// released_ is set even when the call fails, so Release is not retried, the destructor sends no
// second Release, and IsConnected turns false. A second Release returns Ok without a call.
Status ScheduleProgramClient::Release() {
  if (released_) return Status::Ok();
  auto reply = CallPlain("Release");
  released_ = true;
  if (!reply) return reply.error();
  return Status::Ok();
}

// Cookies count up from 1, so each Advise gets a new one; advising the same sink twice gives two
// cookies and two deliveries per event.
ScheduleProgramClient::SinkCookie ScheduleProgramClient::Advise(ScheduleProgramEvents* sink) {
  const SinkCookie cookie = nextCookie_++;
  sinks_.push_back(Sink{cookie, sink});
  return cookie;
}

// An unknown cookie does nothing. Unadvising during Deliver is allowed, because Deliver iterates a
// copy and checks sinks_ before each call.
void ScheduleProgramClient::Unadvise(SinkCookie cookie) {
  std::erase_if(sinks_, [cookie](const Sink& s) { return s.cookie == cookie; });
}

// Sees every incoming message and always returns 0, so sd-bus goes on processing each one, replies
// included. Events count only from the service's unique name, on the instance path, or on the
// factory path while watching.
int ScheduleProgramClient::OnMessage(sd_bus_message* message, void* userdata, sd_bus_error*) {
  auto* self = static_cast<ScheduleProgramClient*>(userdata);
  if (sd_bus_message_is_signal(message, kLocalInterface, "Disconnected") > 0) {
    const char* path = sd_bus_message_get_path(message);
    if (path != nullptr && std::strcmp(path, kLocalPath) == 0) self->MarkDisconnected();
    return 0;
  }
  if (sd_bus_message_is_signal(message, kEventsInterface, nullptr) <= 0) return 0;
  const char* sender = sd_bus_message_get_sender(message);
  const char* path = sd_bus_message_get_path(message);
  if (sender == nullptr || path == nullptr || self->owner_ != sender) return 0;
  const bool fromWatch = self->watching_ && std::strcmp(path, automation::kFactoryPath) == 0;
  if (self->path_ != path && !fromWatch) return 0;
  self->ReadEvent(message);
  return 0;
}

// Only queues the event; sinks get it from Deliver. Unknown members and unreadable arguments are
// dropped silently, and an undecodable record is logged and dropped.
void ScheduleProgramClient::ReadEvent(sd_bus_message* message) {
  const char* member = sd_bus_message_get_member(message);
  if (member == nullptr) return;
  Event event{};
  if (std::strcmp(member, "OnActiveSchedule2") == 0) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (sd_bus_message_read_array(message, 'y', &data, &size) < 0) return;
    auto box = wire::Decode(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
    if (!box) {
      platform::DebugOutput("OnActiveSchedule2: " + box.error().message);
      return;
    }
    event.kind = EventKind::kActiveSchedule;
    event.box = *box;
  } else if (std::strcmp(member, "OnStopSchedule") == 0) {
    event.kind = EventKind::kStopSchedule;
  } else if (std::strcmp(member, "OnInvokeCloseAP") == 0) {
    event.kind = EventKind::kCloseAP;
  } else if (std::strcmp(member, "OnInVokeRemainTime") == 0) {
    if (sd_bus_message_read(message, "ii", &event.first, &event.second) < 0) return;
    event.kind = EventKind::kRemainTime;
  } else {
    return;
  }
  pending_.push_back(event);
}

// NameOwnerChanged carries the name, the old owner and the new owner; an empty new owner means the
// service's connection has ended.
int ScheduleProgramClient::OnOwnerChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
  auto* self = static_cast<ScheduleProgramClient*>(userdata);
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
  if (name != nullptr && self->owner_ == name && (newOwner == nullptr || *newOwner == '\0')) self->MarkDisconnected();
  return 0;
}

// Idempotent: connected_ is never set again after CreateInstance, so at most one kDisconnected
// event is ever queued.
void ScheduleProgramClient::MarkDisconnected() {
  if (!connected_) return;
  connected_ = false;
  if (!disconnectQueued_) {
    disconnectQueued_ = true;
    pending_.push_back(Event{EventKind::kDisconnected});
  }
}

// -1 once the bus is closed.
int ScheduleProgramClient::Fd() const { return bus_ ? sd_bus_get_fd(bus_.get()) : -1; }

short ScheduleProgramClient::Events() const {
  if (!bus_) return 0;
  return sdbus::PollEvents(bus_.get());
}

// Zero while events are pending, so a host loop calls Process at once; without a bus, no deadline
// is given.
std::optional<std::chrono::milliseconds> ScheduleProgramClient::Timeout() const {
  if (!pending_.empty()) return std::chrono::milliseconds(0);
  if (!bus_) return std::nullopt;
  return sdbus::TimeUntilDue(bus_.get());
}

// Processing errors still let pending events be delivered, kDisconnected among them. `alive` is
// copied before Deliver because a sink may destroy the client; the copy keeps the flag readable,
// and Rearm runs only if the client still exists.
Status ScheduleProgramClient::Process() {
  Status status = Status::Ok();
  if (bus_) {
    status = sdbus::ProcessUntilIdle(bus_.get());
    if (!status) MarkDisconnected();
  }
  const auto alive = alive_;
  Deliver();
  if (*alive && attachment_) attachment_->Rearm();
  return status;
}

// Each event is popped before dispatch, so it is gone even if a sink destroys the client. Events
// queued by calls that sinks make during delivery are handled by the same loop.
void ScheduleProgramClient::Deliver() {
  const auto alive = alive_;
  while (!pending_.empty()) {
    const Event event = pending_.front();
    pending_.pop_front();
    // A copy: a sink may advise or unadvise others, or destroy the client.
    const std::vector<Sink> sinks = sinks_;
    for (const Sink& entry : sinks) {
      const bool stillAdvised =
          std::any_of(sinks_.begin(), sinks_.end(), [&](const Sink& s) { return s.cookie == entry.cookie; });
      // A sink unadvised by an earlier sink for this event is skipped.
      if (!stillAdvised) continue;
      switch (event.kind) {
        case EventKind::kActiveSchedule:
          entry.sink->OnActiveSchedule2(event.box);
          break;
        case EventKind::kStopSchedule:
          entry.sink->OnStopSchedule();
          break;
        case EventKind::kCloseAP:
          entry.sink->OnInvokeCloseAP();
          break;
        case EventKind::kRemainTime:
          entry.sink->OnInVokeRemainTime(event.first, event.second);
          break;
        case EventKind::kDisconnected:
          entry.sink->OnDisconnected();
          break;
      }
      // The client was destroyed by a sink; its members must not be touched.
      if (!*alive) return;
    }
  }
}

// Rearm brings the loop's watch of the descriptor and timeout up to date after I/O.
void ScheduleProgramClient::AfterIo() {
  if (!attachment_) return;
  attachment_->Rearm();
  // Events read while a call waited are delivered from the loop, never
  // from inside the call.
  if (!pending_.empty()) attachment_->ProcessSoon();
}

// Any earlier attachment is dropped first, so one loop drives the client. The callback captures
// `this`, which holds because the client owns the attachment and resets it in its destructor.
Status ScheduleProgramClient::AttachTo(platform::EventLoop& loop) {
  Detach();
  if (!bus_) return MakeError("the client's bus connection is closed");
  auto attachment = sdbus::LoopAttachment::Attach(bus_.get(), loop, [this] { return Process(); });
  if (!attachment) return attachment.error();
  attachment_ = std::move(*attachment);
  return Status::Ok();
}

void ScheduleProgramClient::Detach() { attachment_.reset(); }

}  // namespace quorvane::automation
