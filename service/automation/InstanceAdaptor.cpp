/*
 * Puts one instance on the bus at its object path. Serve registers a method vtable and an events
 * vtable with the adaptor as userdata, then makes the adaptor the engine's event sink. Each
 * handler reads the call's arguments, calls the engine and turns its plain reply into the bus
 * reply; unreadable arguments give an InvalidArgs error, while a record that does not decode gets
 * an ordinary reply with E_INVALIDARG. Events pass through to EventSignals until End sets ended_.
 */
#include "service/automation/InstanceAdaptor.h"

#include <span>

#include "interface/bus/ScheduleProgramBus.h"

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;
namespace sdbus = platform::sdbus;
namespace automation = quorvane::automation;
namespace wire = quorvane::wire;

namespace {

// The small reply helpers send the reply's fields in the order of the method's out signature, hr
// first.
int ReplyHr(sd_bus_message* call, const HrReply& reply) { return sd_bus_reply_method_return(call, "i", reply.hr); }

int ReplyCount(sd_bus_message* call, const CountReply& reply) {
  return sd_bus_reply_method_return(call, "ii", reply.hr, reply.nNum);
}

int ReplyErr(sd_bus_message* call, const ErrReply& reply) {
  return sd_bus_reply_method_return(call, "ii", reply.hr, reply.nErr);
}

int ReplySleep(sd_bus_message* call, const SleepTimeReply& reply) {
  return sd_bus_reply_method_return(call, "iii", reply.hr, reply.lCategory, reply.lTime);
}

// Built by hand because the record goes out as a byte array. The reply signature is always "iay",
// with an empty array when reply.box is empty.
int ReplyBox(sd_bus_message* call, const BoxReply& reply) {
  sd_bus_message* raw = nullptr;
  int r = sd_bus_message_new_method_return(call, &raw);
  if (r < 0) return r;
  // MessagePtr takes the reference, so every early return below frees the half-built reply.
  sdbus::MessagePtr message(raw);
  r = sd_bus_message_append(message.get(), "i", reply.hr);
  if (r < 0) return r;
  if (reply.box) {
    const wire::BoxBytes bytes = wire::Encode(*reply.box);
    r = sd_bus_message_append_array(message.get(), 'y', bytes.data(), bytes.size());
  } else {
    r = sd_bus_message_append_array(message.get(), 'y', nullptr, 0);
  }
  if (r < 0) return r;
  // A null bus makes sd_bus_send use the bus the message belongs to, which is the caller's
  // connection.
  return sd_bus_send(nullptr, message.get(), nullptr);
}

// The record argument; nothing when it is not the wire layout.
std::optional<SCHEDULE_PROGRAM_BOX> ReadBox(sd_bus_message* call) {
  const void* data = nullptr;
  std::size_t size = 0;
  // data points into the call's own buffer and is only used while the call is alive. A read
  // failure and a failed decode both give nothing.
  if (sd_bus_message_read_array(call, 'y', &data, &size) < 0) return std::nullopt;
  auto box = wire::Decode(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
  if (!box) return std::nullopt;
  return *box;
}

int BadArguments(sd_bus_error* error) {
  // Returning this negative value with error set makes sd-bus answer the call with the error
  // instead of a normal reply.
  return sd_bus_error_set_const(error, SD_BUS_ERROR_INVALID_ARGS, "the arguments do not match the method");
}

// A record that is not in the wire layout is answered normally, with hr E_INVALIDARG and nErr 0,
// rather than with a bus error.
const ErrReply kRefusedRecord{platform::E_INVALIDARG, 0};

}  // namespace

// The method handlers; userdata is the adaptor.
struct InstanceHandlers {
  // userdata is the adaptor given to the vtable in Serve, where engine_ is set before the vtable
  // is added.
  static CScheduleProgramCtrl& Engine(void* userdata) { return *static_cast<InstanceAdaptor*>(userdata)->engine_; }

  static int GetScheduleProgramNum(sd_bus_message* call, void* userdata, sd_bus_error*) {
    // Handlers with no inputs read nothing, since the call carries no arguments.
    return ReplyCount(call, Engine(userdata).GetScheduleProgramNum());
  }
  static int DelScheduleProgram(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    const char* id = nullptr;
    // id points into the message and lives until the handler returns, which covers the synchronous
    // engine call.
    if (sd_bus_message_read(call, "s", &id) < 0) return BadArguments(error);
    return ReplyHr(call, Engine(userdata).DelScheduleProgram(id));
  }
  static int Initialize(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return ReplyHr(call, Engine(userdata).Initialize());
  }
  static int Uninitialize(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return ReplyHr(call, Engine(userdata).Uninitialize());
  }
  static int SetWakeUp(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    std::int32_t seconds = 0;
    if (sd_bus_message_read(call, "i", &seconds) < 0) return BadArguments(error);
    return ReplyHr(call, Engine(userdata).SetWakeUp(seconds));
  }
  static int StopSchedule(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return ReplyHr(call, Engine(userdata).StopSchedule());
  }
  static int SetBeginAP(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    const char* path = nullptr;
    if (sd_bus_message_read(call, "s", &path) < 0) return BadArguments(error);
    return ReplyHr(call, Engine(userdata).SetBeginAP(path));
  }
  static int GetSleepTime(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return ReplySleep(call, Engine(userdata).GetSleepTime());
  }
  static int SetSleepTime(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    std::int32_t category = 0;
    std::int32_t seconds = 0;
    // The second int goes to the engine as lTimer.
    if (sd_bus_message_read(call, "ii", &category, &seconds) < 0) return BadArguments(error);
    return ReplyHr(call, Engine(userdata).SetSleepTime(category, seconds));
  }
  static int CancelSleepTime(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return ReplyHr(call, Engine(userdata).CancelSleepTime());
  }
  static int InVokeCloseAP(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return ReplyHr(call, Engine(userdata).InVokeCloseAP());
  }
  static int InVokeRemainTime(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    std::int32_t category = 0;
    std::int32_t seconds = 0;
    if (sd_bus_message_read(call, "ii", &category, &seconds) < 0) return BadArguments(error);
    return ReplyHr(call, Engine(userdata).InVokeRemainTime(category, seconds));
  }
  static int InitializeQuick(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return ReplyHr(call, Engine(userdata).InitializeQuick());
  }
  static int UninitialQuick(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return ReplyHr(call, Engine(userdata).UninitialQuick());
  }
  static int DelAnotherAPTimeConflictSp(sd_bus_message* call, void* userdata, sd_bus_error*) {
    return ReplyHr(call, Engine(userdata).DelAnotherAPTimeConflictSp());
  }
  static int GetScheduleProgram2(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    const char* id = nullptr;
    if (sd_bus_message_read(call, "s", &id) < 0) return BadArguments(error);
    return ReplyBox(call, Engine(userdata).GetScheduleProgram2(id));
  }
  static int GetSchedulePrograms2(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    std::vector<std::string> ids;
    // The IDs come as an array of strings; entering the array fails when the argument is anything
    // else.
    if (sd_bus_message_enter_container(call, 'a', "s") < 0) return BadArguments(error);
    for (;;) {
      const char* id = nullptr;
      const int r = sd_bus_message_read(call, "s", &id);
      if (r < 0) return BadArguments(error);
      // A read result of 0 means the array has no more elements.
      if (r == 0) break;
      // One reply holds every record asked for: the ask is bounded.
      if (ids.size() == automation::kMaxBatchedSchedules) return BadArguments(error);
      ids.emplace_back(id);
    }
    if (sd_bus_message_exit_container(call) < 0) return BadArguments(error);
    // The engine returns one reply per ID in the same order, so the reply array lines up with the
    // request.
    const std::vector<BoxReply> replies = Engine(userdata).GetSchedulePrograms2(ids);

    sd_bus_message* raw = nullptr;
    int r = sd_bus_message_new_method_return(call, &raw);
    if (r < 0) return r;
    sdbus::MessagePtr message(raw);
    // Each entry is a struct of hr and record bytes, with empty bytes for an ID that was not found
    // or when the window is missing.
    if ((r = sd_bus_message_open_container(message.get(), 'a', "(iay)")) < 0) return r;
    for (const BoxReply& reply : replies) {
      if ((r = sd_bus_message_open_container(message.get(), 'r', "iay")) < 0) return r;
      if ((r = sd_bus_message_append(message.get(), "i", reply.hr)) < 0) return r;
      if (reply.box) {
        const wire::BoxBytes bytes = wire::Encode(*reply.box);
        r = sd_bus_message_append_array(message.get(), 'y', bytes.data(), bytes.size());
      } else {
        r = sd_bus_message_append_array(message.get(), 'y', nullptr, 0);
      }
      if (r < 0) return r;
      if ((r = sd_bus_message_close_container(message.get())) < 0) return r;
    }
    if ((r = sd_bus_message_close_container(message.get())) < 0) return r;
    // As in ReplyBox, the null bus sends on the call's own connection.
    return sd_bus_send(nullptr, message.get(), nullptr);
  }
  static int UpdateScheduleProgram2(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    // The record comes first in "ayi", so it is read before the flag. A record that reads but does
    // not decode still has its flag read and then gets kRefusedRecord, while a missing or wrongly
    // typed flag gives InvalidArgs.
    const auto box = ReadBox(call);
    std::int32_t updateFile = 0;
    if (sd_bus_message_read(call, "i", &updateFile) < 0) return BadArguments(error);
    if (!box) return ReplyErr(call, kRefusedRecord);
    // The flag is passed to the engine as received; the engine turns it into a bool.
    return ReplyErr(call, Engine(userdata).UpdateScheduleProgram2(*box, updateFile));
  }
  static int AddScheduleProgram2(sd_bus_message* call, void* userdata, sd_bus_error*) {
    const auto box = ReadBox(call);
    // No flag follows here, so a record that cannot be read or decoded always gets kRefusedRecord.
    if (!box) return ReplyErr(call, kRefusedRecord);
    return ReplyErr(call, Engine(userdata).AddScheduleProgram2(*box));
  }
  static int ActiveSchedule2(sd_bus_message* call, void* userdata, sd_bus_error*) {
    const auto box = ReadBox(call);
    // ActiveSchedule2 answers only hr, so a bad record gets E_INVALIDARG with no nErr.
    if (!box) return ReplyHr(call, HrReply{platform::E_INVALIDARG});
    return ReplyHr(call, Engine(userdata).ActiveSchedule2(*box));
  }
  static int GetScheduleProgramEx2(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    std::int32_t index = 0;
    if (sd_bus_message_read(call, "i", &index) < 0) return BadArguments(error);
    return ReplyBox(call, Engine(userdata).GetScheduleProgramEx2(index));
  }
  static int CheckAddingScheduleProgram(sd_bus_message* call, void* userdata, sd_bus_error*) {
    const auto box = ReadBox(call);
    if (!box) return ReplyErr(call, kRefusedRecord);
    return ReplyErr(call, Engine(userdata).CheckAddingScheduleProgram(*box));
  }
  static int ModifyScheduleStatus(sd_bus_message* call, void* userdata, sd_bus_error* error) {
    const auto box = ReadBox(call);
    std::int32_t updateFile = 0;
    if (sd_bus_message_read(call, "i", &updateFile) < 0) return BadArguments(error);
    if (!box) return ReplyErr(call, kRefusedRecord);
    return ReplyErr(call, Engine(userdata).ModifyScheduleStatus(*box, updateFile));
  }
  static int Release(sd_bus_message* call, void* userdata, sd_bus_error*) {
    auto* self = static_cast<InstanceAdaptor*>(userdata);
    // The reply is queued before the callback runs, because afterwards neither self nor its vtable
    // may still exist. Its result is what the handler returns.
    const int r = sd_bus_reply_method_return(call, "");
    // A copy: the callback may destroy this adaptor.
    if (auto onRelease = self->onRelease_) {
      onRelease();
    } else {
      // Without a callback the adaptor stays on the bus and only its events stop.
      self->End();
    }
    return r;
  }
};

namespace {

// Argument names show in introspection, as the interface names them.
const sd_bus_vtable kMethods[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD_WITH_NAMES("GetScheduleProgramNum", "", , "ii", SD_BUS_PARAM(hr) SD_BUS_PARAM(nNum),
                             InstanceHandlers::GetScheduleProgramNum, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("DelScheduleProgram", "s", SD_BUS_PARAM(bstrID), "i", SD_BUS_PARAM(hr),
                             InstanceHandlers::DelScheduleProgram, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("Initialize", "", , "i", SD_BUS_PARAM(hr), InstanceHandlers::Initialize,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("Uninitialize", "", , "i", SD_BUS_PARAM(hr), InstanceHandlers::Uninitialize,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("SetWakeUp", "i", SD_BUS_PARAM(nSeconds), "i", SD_BUS_PARAM(hr),
                             InstanceHandlers::SetWakeUp, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("StopSchedule", "", , "i", SD_BUS_PARAM(hr), InstanceHandlers::StopSchedule,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("SetBeginAP", "s", SD_BUS_PARAM(bstrPath), "i", SD_BUS_PARAM(hr),
                             InstanceHandlers::SetBeginAP, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("GetSleepTime", "", , "iii", SD_BUS_PARAM(hr) SD_BUS_PARAM(lCategory) SD_BUS_PARAM(lTime),
                             InstanceHandlers::GetSleepTime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("SetSleepTime", "ii", SD_BUS_PARAM(lCategory) SD_BUS_PARAM(lTimer), "i",
                             SD_BUS_PARAM(hr), InstanceHandlers::SetSleepTime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("CancelSleepTime", "", , "i", SD_BUS_PARAM(hr), InstanceHandlers::CancelSleepTime,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("InVokeCloseAP", "", , "i", SD_BUS_PARAM(hr), InstanceHandlers::InVokeCloseAP,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("InVokeRemainTime", "ii", SD_BUS_PARAM(lCategory) SD_BUS_PARAM(lTime), "i",
                             SD_BUS_PARAM(hr), InstanceHandlers::InVokeRemainTime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("InitializeQuick", "", , "i", SD_BUS_PARAM(hr), InstanceHandlers::InitializeQuick,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("UninitialQuick", "", , "i", SD_BUS_PARAM(hr), InstanceHandlers::UninitialQuick,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("DelAnotherAPTimeConflictSp", "", , "i", SD_BUS_PARAM(hr),
                             InstanceHandlers::DelAnotherAPTimeConflictSp, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("GetScheduleProgram2", "s", SD_BUS_PARAM(bstrID), "iay", SD_BUS_PARAM(hr) SD_BUS_PARAM(box),
                             InstanceHandlers::GetScheduleProgram2, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("GetSchedulePrograms2", "as", SD_BUS_PARAM(ids), "a(iay)", SD_BUS_PARAM(records),
                             InstanceHandlers::GetSchedulePrograms2, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("UpdateScheduleProgram2", "ayi", SD_BUS_PARAM(box) SD_BUS_PARAM(vUpdateFile), "ii",
                             SD_BUS_PARAM(hr) SD_BUS_PARAM(nErr), InstanceHandlers::UpdateScheduleProgram2,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("AddScheduleProgram2", "ay", SD_BUS_PARAM(box), "ii", SD_BUS_PARAM(hr) SD_BUS_PARAM(nErr),
                             InstanceHandlers::AddScheduleProgram2, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("ActiveSchedule2", "ay", SD_BUS_PARAM(box), "i", SD_BUS_PARAM(hr),
                             InstanceHandlers::ActiveSchedule2, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("GetScheduleProgramEx2", "i", SD_BUS_PARAM(nIndex), "iay",
                             SD_BUS_PARAM(hr) SD_BUS_PARAM(box), InstanceHandlers::GetScheduleProgramEx2,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("CheckAddingScheduleProgram", "ay", SD_BUS_PARAM(box), "ii",
                             SD_BUS_PARAM(hr) SD_BUS_PARAM(nErr), InstanceHandlers::CheckAddingScheduleProgram,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD_WITH_NAMES("ModifyScheduleStatus", "ayi", SD_BUS_PARAM(box) SD_BUS_PARAM(vUpdateFile), "ii",
                             SD_BUS_PARAM(hr) SD_BUS_PARAM(nErr), InstanceHandlers::ModifyScheduleStatus,
                             SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Release", "", "", InstanceHandlers::Release, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

// Describes the signals for introspection only; the signals themselves are built and addressed in
// EventSignals::Emit.
const sd_bus_vtable kEvents[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_SIGNAL_WITH_NAMES("OnActiveSchedule2", "ay", SD_BUS_PARAM(box), 0),
    SD_BUS_SIGNAL("OnStopSchedule", "", 0),
    SD_BUS_SIGNAL("OnInvokeCloseAP", "", 0),
    SD_BUS_SIGNAL_WITH_NAMES("OnInVokeRemainTime", "ii", SD_BUS_PARAM(lCategory) SD_BUS_PARAM(lTime), 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

platform::Result<std::unique_ptr<InstanceAdaptor>> InstanceAdaptor::Serve(std::shared_ptr<BusConnection> connection,
                                                                          std::string path, std::string owner,
                                                                          std::shared_ptr<CScheduleProgramCtrl> engine,
                                                                          std::function<void()> onRelease) {
  // The adaptor lives on the heap, so the pointer handed to sd-bus as userdata stays the same when
  // the unique_ptr is returned.
  std::unique_ptr<InstanceAdaptor> adaptor(new InstanceAdaptor);
  adaptor->connection_ = std::move(connection);
  adaptor->path_ = std::move(path);
  adaptor->owner_ = std::move(owner);
  adaptor->engine_ = std::move(engine);
  adaptor->onRelease_ = std::move(onRelease);
  // Only this instance's client hears its events.
  adaptor->signals_ = std::make_unique<EventSignals>(adaptor->connection_, adaptor->path_, adaptor->owner_);
  sd_bus_slot* slot = nullptr;
  int r = sd_bus_add_object_vtable(adaptor->connection_->get(), &slot, adaptor->path_.c_str(),
                                   automation::kInstanceInterface, kMethods, adaptor.get());
  // On failure the adaptor is destroyed here; its destructor runs End and resets the still-empty
  // slots.
  if (r < 0) return sdbus::ErrnoError("cannot serve " + adaptor->path_, r);
  adaptor->methodsSlot_.reset(slot);
  slot = nullptr;
  r = sd_bus_add_object_vtable(adaptor->connection_->get(), &slot, adaptor->path_.c_str(),
                               automation::kEventsInterface, kEvents, adaptor.get());
  // Returning here destroys the adaptor, and resetting methodsSlot_ takes the method vtable off
  // the path again.
  if (r < 0) return sdbus::ErrnoError("cannot serve " + adaptor->path_, r);
  adaptor->eventsSlot_.reset(slot);
  // The sink is set last, so the engine only ever gets a pointer to an adaptor with both vtables
  // in place.
  adaptor->engine_->SetEventSink(adaptor.get());
  return adaptor;
}

InstanceAdaptor::~InstanceAdaptor() {
  // End comes first so that the engine, which is shared and may outlive this adaptor, drops its
  // pointer to it. Dropping the slots then unregisters the events vtable and then the method
  // vtable.
  End();
  eventsSlot_.reset();
  methodsSlot_.reset();
}

void InstanceAdaptor::End() {
  // End may run twice, from Release and from the destructor; both steps repeat harmlessly.
  ended_ = true;
  if (engine_) engine_->SetEventSink(nullptr);
}

void InstanceAdaptor::OnActiveSchedule2(const SCHEDULE_PROGRAM_BOX& box) {
  // ended_ stops all forwarding once End has run, and each of the four event methods checks it the
  // same way.
  if (!ended_) signals_->OnActiveSchedule2(box);
}

void InstanceAdaptor::OnStopSchedule() {
  if (!ended_) signals_->OnStopSchedule();
}

void InstanceAdaptor::OnInvokeCloseAP() {
  if (!ended_) signals_->OnInvokeCloseAP();
}

void InstanceAdaptor::OnInVokeRemainTime(std::int32_t lCategory, std::int32_t lTime) {
  if (!ended_) signals_->OnInVokeRemainTime(lCategory, lTime);
}

}  // namespace TESKTV::SERVICE
