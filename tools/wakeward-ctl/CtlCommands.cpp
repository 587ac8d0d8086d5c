/*
 * Implements the wakeward-ctl command line. It reads the tool's own options, then a command and
 * all of that command's words, before it connects to the schedule service on the chosen bus. It
 * then hands the request to one handler per command. Every handler calls the client and separates
 * two kinds of failure: a transport failure, where the call itself returned an error, and a
 * service failure, where the reply carries a failed hr. Each handler prints its result either as
 * text or as one JSON value on stdout, following the shared Settings. The events command alone
 * keeps running, inside an event loop, until a stop signal arrives or the service disconnects.
 */
#include "tools/wakeward-ctl/CtlCommands.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <memory>

#include "interface/client/ScheduleErrorText.h"
#include "interface/client/ScheduleProgramClient.h"
#include "platform/loop/EventLoop.h"
#include "platform/base/CommandLine.h"
#include "tools/wakeward-ctl/CtlHelp.h"
#include "tools/wakeward-ctl/CtlParse.h"
#include "tools/wakeward-ctl/Json.h"

namespace quorvane::ctl {

namespace automation = quorvane::automation;
using automation::ScheduleProgramClient;

namespace {

// The tool name that starts every plain error line and is passed to the help hint and the version
// text.
constexpr char kTool[] = "wakeward-ctl";

// Filled only from the options placed before the command. json switches every handler's output and
// failure reports to JSON, and bus is handed to ScheduleProgramClient::Connect.
struct Settings {
  bool json = false;
  automation::BusChoice bus = automation::BusChoice::kAuto;
};

// A failure as the caller asked for it: one line on stderr, or with --json
// one object on stdout (what a script reads), nothing on stderr.
int Fail(const Settings& settings, int exitCode, const JsonObject& json, const std::string& line) {
  // Both branches return exitCode unchanged, so callers can return Fail directly as the exit
  // status. The text line is written as given, so each caller adds its own trailing newline.
  if (settings.json) {
    std::cout << json.str() << "\n";
  } else {
    std::cerr << line;
  }
  return exitCode;
}

// Exits with kExitUsage. When command is given, the hint and the error line point at that
// command's help; when it is empty they are tool-level.
int Usage(const Settings& settings, const std::string& problem, std::string_view command = {}) {
  return Fail(settings, platform::cli::kExitUsage,
              JsonObject()
                  .Add("ok", false)
                  .Add("error", "usage")
                  .Add("message", problem)
                  .Add("hint", platform::cli::HelpHint(kTool, command)),
              platform::cli::UsageErrorLine(kTool, problem, command));
}

// Used when a client call returned an error instead of a reply, so there is no hr to report; it is
// shown as error "unavailable" with kExitFailure.
int TransportFailure(const Settings& settings, const platform::Error& error) {
  return Fail(settings, platform::cli::kExitFailure,
              JsonObject().Add("ok", false).Add("error", "unavailable").Add("message", error.message),
              std::string(kTool) + ": " + error.message + "\n");
}

// The failure line: the error word, nErr when the service gave one, and
// the English text.
int ServiceFailure(const Settings& settings, automation::HRESULT hr, std::optional<std::int32_t> nErr,
                   const std::string& what) {
  // A reply without nErr is looked up as 0. The word and English text found may be empty, and the
  // lines below supply fallbacks for that case.
  const automation::ScheduleErrorText text = automation::ErrorTextOf(nErr.value_or(0));
  char code[16];
  // Prints the hr as eight uppercase hex digits; an hr of 1, for example, becomes "0x00000001".
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
  // When the lookup gives no word, E_INVALIDARG keeps its own name and every other hr is reported
  // as E_FAIL.
  const std::string word = text.word.empty()
                               ? std::string(hr == platform::E_INVALIDARG ? "E_INVALIDARG" : "E_FAIL")
                               : std::string(text.word);
  const std::string english = text.english.empty() ? what : std::string(text.english);
  JsonObject json;
  json.Add("ok", false).Add("error", word);
  if (nErr) json.Add("nErr", std::int64_t{*nErr});
  json.Add("hr", code).Add("message", english);
  // With nErr 5 the text line becomes "wakeward-ctl: WORD nErr 5 (hr 0x...): text". Without nErr
  // that part is left out, and the JSON object has no nErr key.
  const std::string number = nErr ? " nErr " + std::to_string(*nErr) : std::string();
  return Fail(settings, platform::cli::kExitFailure, json,
              std::string(kTool) + ": " + word + number + " (hr " + code + "): " + english + "\n");
}

// Major channel "7" with minor "2" gives "7.2"; with an empty minor it gives just "7".
std::string Channel(const wire::SCHEDULE_PROGRAM_BOX& box) {
  std::string channel = wire::GetText(box.szMajorCh);
  const std::string minor = wire::GetText(box.szMinorCh);
  if (!minor.empty()) channel += "." + minor;
  return channel;
}

std::string BoxJson(const wire::SCHEDULE_PROGRAM_BOX& box) {
  // Builds the seven dayOfWeeks entries into a JSON array such as "[0,1,0,0,0,0,0]". It is added
  // with AddRaw so that it is not quoted as a string.
  std::string days = "[";
  for (std::size_t i = 0; i < 7; ++i) days += (i ? "," : "") + std::to_string(box.dayOfWeeks[i]);
  days += "]";
  JsonObject object;
  object.Add("id", wire::GetText(box.ID))
      .Add("description", wire::GetText(box.description))
      .Add("enable", std::int64_t{box.enable})
      .Add("action", std::int64_t{box.action})
      .Add("after", ActionName(box.eAction))
      .Add("eAction", std::int64_t{box.eAction})
      .Add("error", wire::GetText(box.error))
      .Add("device", wire::GetText(box.device))
      .Add("input", std::int64_t{box.insource})
      .Add("channel", Channel(box))
      .Add("interval", IntervalName(box.interval))
      .AddRaw("days", days)
      .Add("start", FormatDateTime(box.dtime))
      .Add("end", FormatDateTime(box.enddtime))
      .Add("minutes", std::int64_t{box.timelen})
      .Add("folder", wire::GetText(box.recpath))
      .Add("apPath", wire::GetText(box.szAPPath))
      .Add("recordStatus", std::int64_t{box.nRecordStatus});
  return object.str();
}

// The one-line form used by list. Weekly schedules also show their days, and "(disabled)  "
// appears only when enable is zero.
void PrintBoxLine(const wire::SCHEDULE_PROGRAM_BOX& box) {
  std::string when = std::string(IntervalName(box.interval));
  if (box.interval == wire::WEEKLY) when += " " + FormatDays(box.dayOfWeeks);
  std::cout << wire::GetText(box.ID) << "  " << FormatDateTime(box.dtime) << "  " << box.timelen << " min  " << when
            << "  ch " << Channel(box) << "  " << (box.enable ? "" : "(disabled)  ") << wire::GetText(box.description)
            << "\n";
}

// The multi-line form used by show without --json; days are printed only for weekly repeats.
void PrintBoxDetails(const wire::SCHEDULE_PROGRAM_BOX& box) {
  std::cout << "ID:          " << wire::GetText(box.ID) << "\n"
            << "Description: " << wire::GetText(box.description) << "\n"
            << "Enabled:     " << box.enable << "\n"
            << "Channel:     " << Channel(box) << "\n"
            << "Device:      " << wire::GetText(box.device) << " (input " << box.insource << ")\n"
            << "Start:       " << FormatDateTime(box.dtime) << "\n"
            << "End:         " << FormatDateTime(box.enddtime) << "\n"
            << "Minutes:     " << box.timelen << "\n"
            << "Repeat:      " << IntervalName(box.interval)
            << (box.interval == wire::WEEKLY ? " " + FormatDays(box.dayOfWeeks) : std::string()) << "\n"
            << "Folder:      " << wire::GetText(box.recpath) << "\n"
            << "After:       " << ActionName(box.eAction) << "\n"
            << "Status:      " << box.nRecordStatus << "\n"
            << "Error:       " << wire::GetText(box.error) << "\n";
}

// In JSON mode only {"ok":true} is printed and what is ignored. In text mode what is printed
// unless it is empty. The result is always 0.
int PrintOk(const Settings& settings, const std::string& what) {
  if (settings.json) {
    std::cout << JsonObject().Add("ok", true).str() << "\n";
  } else if (!what.empty()) {
    std::cout << what << "\n";
  }
  return 0;
}

// Reads the count, then fetches each index from 0 to nNum-1 one at a time. Text lines are printed
// as they arrive, while JSON is collected and printed as one array at the end. A transport error
// part way through returns without printing any partial JSON.
int List(ScheduleProgramClient& client, const Settings& settings) {
  auto count = client.GetScheduleProgramNum();
  if (!count) return TransportFailure(settings, count.error());
  if (platform::Failed(count->hr)) {
    return ServiceFailure(settings, count->hr, std::nullopt, "the schedules cannot be read");
  }
  std::string json = "[";
  for (std::int32_t i = 0; i < count->nNum; ++i) {
    auto reply = client.GetScheduleProgramEx2(i);
    if (!reply) return TransportFailure(settings, reply.error());
    if (platform::Failed(reply->hr) || !reply->box) continue;  // the list changed meanwhile
    if (settings.json) {
      // A size above 1 means an entry already follows the "[", so commas go only between entries.
      json += (json.size() > 1 ? "," : "") + BoxJson(*reply->box);
    } else {
      PrintBoxLine(*reply->box);
    }
  }
  if (settings.json) std::cout << json << "]\n";
  return 0;
}

// The service answers an unknown ID with a failure and no error number.
int NoSchedule(const Settings& settings, automation::HRESULT hr, const std::string& id) {
  return ServiceFailure(settings, platform::Failed(hr) ? hr : platform::E_FAIL, std::nullopt, "no schedule " + id);
}

// A failed hr or an empty box are both reported as an unknown ID.
int Show(ScheduleProgramClient& client, const Settings& settings, const std::string& id) {
  auto reply = client.GetScheduleProgram2(id);
  if (!reply) return TransportFailure(settings, reply.error());
  if (platform::Failed(reply->hr) || !reply->box) return NoSchedule(settings, reply->hr, id);
  if (settings.json) {
    std::cout << BoxJson(*reply->box) << "\n";
  } else {
    PrintBoxDetails(*reply->box);
  }
  return 0;
}

// `options` are parsed already, so that a usage error never waits for the
// service.
int AddOrUpdate(ScheduleProgramClient& client, const Settings& settings, std::optional<std::string> id,
                ScheduleOptions options) {
  // A fresh box is used for add. For update it is replaced by the stored schedule, so the options
  // are applied on top of what the service already holds.
  wire::SCHEDULE_PROGRAM_BOX box = NewScheduleBox();
  if (id) {
    options.id = *id;
    auto current = client.GetScheduleProgram2(*id);
    if (!current) return TransportFailure(settings, current.error());
    // Updating what is not there would store a new schedule under the ID.
    if (platform::Failed(current->hr) || !current->box) return NoSchedule(settings, current->hr, *id);
    box = *current->box;
  } else if (!options.id) {
    // IDs come from the clock to the second; two adds within one second
    // would share one, and every later operation would find the first.
    const std::string base = NewScheduleId();
    options.id = base;
    // Tries base, then base_2, base_3 and so on until a lookup fails or returns no box. If base
    // and base_2 both exist, the new schedule is given base_3. A transport error stops the search.
    for (int suffix = 2;; ++suffix) {
      auto existing = client.GetScheduleProgram2(*options.id);
      if (!existing) return TransportFailure(settings, existing.error());
      if (platform::Failed(existing->hr) || !existing->box) break;
      options.id = base + "_" + std::to_string(suffix);
    }
  }
  // An option that cannot be applied is reported as a usage error for add or update, even though
  // the service may already have been queried.
  if (platform::Status applied = ApplyScheduleOptions(options, box); !applied) {
    return Usage(settings, applied.error().message, id ? "update" : "add");
  }
  // Update sends the box through UpdateScheduleProgram2 and add through AddScheduleProgram2.
  auto reply = id ? client.UpdateScheduleProgram2(box, true) : client.AddScheduleProgram2(box);
  if (!reply) return TransportFailure(settings, reply.error());
  if (platform::Failed(reply->hr)) {
    // Only this call passes the reply's nErr through, so its failure line can carry the service's
    // error number.
    return ServiceFailure(settings, reply->hr, reply->nErr, "the schedule was not stored");
  }
  // The reported ID is read from the box exactly as it was sent.
  const std::string scheduleId = wire::GetText(box.ID);
  if (settings.json) {
    std::cout << JsonObject().Add("ok", true).Add("id", scheduleId).Add("nErr", std::int64_t{reply->nErr}).str()
              << "\n";
  } else {
    std::cout << (id ? "updated " : "added ") << scheduleId << "\n";
  }
  return 0;
}

// Prints each service callback as one line, either plain text or one JSON object per line.
// OnDisconnected marks gone and ends the loop with code 1, and Events checks gone after Run
// returns.
class EventPrinter final : public automation::ScheduleProgramEvents {
 public:
  EventPrinter(const Settings& settings, platform::EventLoop& loop) : settings_(settings), loop_(loop) {}
  void OnActiveSchedule2(const wire::SCHEDULE_PROGRAM_BOX& box) override {
    if (settings_.json) {
      Line(JsonObject().Add("event", "OnActiveSchedule2").AddRaw("schedule", BoxJson(box)).str());
    } else {
      Line("OnActiveSchedule2 " + wire::GetText(box.ID) + " " + wire::GetText(box.description));
    }
  }
  void OnStopSchedule() override { Simple("OnStopSchedule"); }
  void OnInvokeCloseAP() override { Simple("OnInvokeCloseAP"); }
  void OnInVokeRemainTime(std::int32_t category, std::int32_t seconds) override {
    if (settings_.json) {
      Line(JsonObject()
               .Add("event", "OnInVokeRemainTime")
               .Add("lCategory", std::int64_t{category})
               .Add("lTime", std::int64_t{seconds})
               .str());
    } else {
      Line("OnInVokeRemainTime " + std::to_string(category) + " " + std::to_string(seconds));
    }
  }
  void OnDisconnected() override {
    gone = true;
    loop_.Quit(1);
  }
  bool gone = false;

 private:
  void Simple(const char* name) { Line(settings_.json ? JsonObject().Add("event", name).str() : std::string(name)); }
  // std::endl flushes after every event, so a program reading a pipe sees each line at once.
  void Line(const std::string& text) { std::cout << text << std::endl; }
  // Both members are references, so a printer must not outlive the Settings and loop it was built
  // with; Events keeps all three in its own scope.
  const Settings& settings_;
  platform::EventLoop& loop_;
};

// Blocks the stop signals and creates the loop, then registers the printer and starts watching. It
// watches the signal descriptor, attaches the client and runs until a signal or a disconnect.
// After that it detaches and closes the descriptor.
int Events(ScheduleProgramClient& client, const Settings& settings) {
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // SIGINT and SIGTERM are blocked before signalfd is created, so they are queued for the
  // descriptor instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const int signalFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
  auto loop = platform::EventLoop::Create();
  if (!loop) return TransportFailure(settings, loop.error());
  EventPrinter printer(settings, **loop);
  client.Advise(&printer);
  // A watcher hears what the "AP" and "Quick" roles hear and leaves the
  // roles to the programs that hold them.
  auto watch = client.Watch();
  if (!watch) return TransportFailure(settings, watch.error());
  if (platform::Failed(watch->hr)) {
    return ServiceFailure(settings, watch->hr, std::nullopt, "the service does not hand out its events");
  }
  // Reading a stop signal ends the loop with code 0, which becomes the exit status.
  if (signalFd >= 0) {
    (void)(*loop)->WatchFd(signalFd, POLLIN, [&](short) { (*loop)->Quit(0); });
  }
  // Attaching lets the client's incoming messages be dispatched by this loop while Run is active.
  if (platform::Status attached = client.AttachTo(**loop); !attached) {
    return TransportFailure(settings, attached.error());
  }
  if (!settings.json) std::cerr << "wakeward-ctl: waiting for events (Ctrl+C ends)\n";
  auto code = (*loop)->Run();
  client.Detach();
  if (signalFd >= 0) ::close(signalFd);
  // After a disconnect, Unwatch is not attempted and the exit status is 1, whatever code Run
  // returned.
  if (printer.gone) {
    std::cerr << "wakeward-ctl: the service has gone\n";
    return 1;
  }
  // Unwatch is called only while still connected, and its outcome does not change the exit status.
  if (client.IsConnected()) (void)client.Unwatch();
  // If Run yields no code, the exit status is 1.
  return code ? *code : 1;
}

// sleep-time's words, checked before the service is asked.
struct SleepTimeRequest {
  // kind defaults to kGet; category and seconds are used only for kSet.
  enum class Kind { kGet, kSet, kCancel } kind = Kind::kGet;
  std::int32_t category = 0;
  std::int32_t seconds = 0;
};

// Accepts exactly three forms: {"get"} gives kGet, {"cancel"} gives kCancel, and {"set", CATEGORY,
// "90"} gives kSet with 90 seconds once ParseAction accepts the category. Any other word count,
// such as {"get","x"}, is an error.
platform::Result<SleepTimeRequest> ParseSleepTime(const std::vector<std::string>& words) {
  SleepTimeRequest request;
  if (words.size() == 1 && words[0] == "get") return request;
  if (words.size() == 1 && words[0] == "cancel") {
    request.kind = SleepTimeRequest::Kind::kCancel;
    return request;
  }
  if (words.size() == 3 && words[0] == "set") {
    auto category = ParseAction(words[1]);
    if (!category) return category.error();
    auto seconds = ParseInt(words[2], "seconds");
    if (!seconds) return seconds.error();
    request.kind = SleepTimeRequest::Kind::kSet;
    request.category = *category;
    request.seconds = *seconds;
    return request;
  }
  return platform::MakeError("sleep-time takes get, set CATEGORY SECONDS or cancel");
}

// Calls exactly one of GetSleepTime, SetSleepTime or CancelSleepTime, depending on kind; kCancel
// is the case left after the two checks.
int SleepTime(ScheduleProgramClient& client, const Settings& settings, const SleepTimeRequest& request) {
  if (request.kind == SleepTimeRequest::Kind::kGet) {
    auto reply = client.GetSleepTime();
    if (!reply) return TransportFailure(settings, reply.error());
    if (platform::Failed(reply->hr)) {
      return ServiceFailure(settings, reply->hr, std::nullopt, "the sleep time cannot be read");
    }
    if (settings.json) {
      std::cout << JsonObject()
                       .Add("lCategory", std::int64_t{reply->lCategory})
                       .Add("category", ActionName(reply->lCategory))
                       .Add("lTime", std::int64_t{reply->lTime})
                       .str()
                << "\n";
    } else if (reply->lTime == 0) {
      std::cout << "no after-record action pending\n";
    } else {
      std::cout << ActionName(reply->lCategory) << " in " << reply->lTime << " s\n";
    }
    return 0;
  }
  if (request.kind == SleepTimeRequest::Kind::kSet) {
    auto reply = client.SetSleepTime(request.category, request.seconds);
    if (!reply) return TransportFailure(settings, reply.error());
    if (platform::Failed(reply->hr)) {
      return ServiceFailure(settings, reply->hr, std::nullopt, "the sleep time was not set");
    }
    return PrintOk(settings, std::string(ActionName(request.category)) + " in " + std::to_string(request.seconds) +
                                 " s");
  }
  auto reply = client.CancelSleepTime();
  if (!reply) return TransportFailure(settings, reply.error());
  if (platform::Failed(reply->hr)) {
    return ServiceFailure(settings, reply->hr, std::nullopt, "the sleep time was not cancelled");
  }
  return PrintOk(settings, "cancelled");
}

// What the command line asks for, read completely before the service is
// reached.
struct Invocation {
  // Always one of kCommandNames, because RunCtl checks this before ParseCommand runs.
  std::string command;
  std::string id;                     // show, update, delete
  ScheduleOptions schedule;           // add, update
  std::int32_t wakeSeconds = 0;       // wakeup
  SleepTimeRequest sleepTime;         // sleep-time
};

// RunCtl checks the command against this list before any parsing, so an unknown command gives a
// usage error that names no command.
constexpr std::array<std::string_view, 8> kCommandNames = {"list",   "show",   "add",        "update",
                                                           "delete", "wakeup", "sleep-time", "events"};

// The words after the command; "--" ends the options, so that an ID may
// start with '-'. Returns the help flag through `help`.
platform::Result<Invocation> ParseCommand(const std::string& command, std::vector<std::string> words, bool& help) {
  // add and update hand their words to ParseScheduleOptions. Every other command allows only "--"
  // and help among its dash words, then checks how many plain arguments it has.
  Invocation invocation;
  invocation.command = command;
  if (command == "add" || command == "update") {
    std::vector<std::string> optionWords;
    if (command == "update") {
      // For update, help is recognised here only as the first word. After the ID,
      // ParseScheduleOptions reports help itself.
      if (!words.empty() && platform::cli::IsHelp(words[0])) {
        help = true;
        return invocation;
      }
      // A single "--" before the ID is dropped, so an ID that starts with '-' can still be given.
      if (!words.empty() && words[0] == "--") words.erase(words.begin());
      if (words.empty()) return platform::MakeError("update needs an ID");
      invocation.id = words[0];
      optionWords.assign(words.begin() + 1, words.end());
    } else {
      optionWords = words;
    }
    auto options = ParseScheduleOptions(optionWords);
    if (!options) return options.error();
    help = options->help;
    // add must have --start unless help was asked for.
    if (command == "add" && !help && !options->start) return platform::MakeError("a start (--start) is needed");
    invocation.schedule = std::move(*options);
    return invocation;
  }
  // The other commands take no options: --help anywhere before "--" is help.
  std::vector<std::string> plain;
  bool optionsEnded = false;
  for (const std::string& word : words) {
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && platform::cli::IsHelp(word)) {
      help = true;
      return invocation;
    } else if (!optionsEnded && word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]))) {
      // When a tool option such as --json follows the command, the error explains that it belongs
      // before the command.
      const bool toolOption = word == "--json" || word == "--system" || word == "--session";
      return platform::MakeError("unknown option " + word + (toolOption ? " (it goes before the command)" : ""));
    } else {
      plain.push_back(word);
    }
  }
  // show and delete take exactly one ID; extra or missing words are a usage error.
  if (command == "show" || command == "delete") {
    if (plain.size() != 1) return platform::MakeError(command + " takes one ID");
    invocation.id = plain[0];
  } else if (command == "wakeup") {
    if (plain.size() != 1) return platform::MakeError("wakeup takes SECONDS");
    auto seconds = ParseInt(plain[0], "seconds");
    if (!seconds) return seconds.error();
    invocation.wakeSeconds = *seconds;
  } else if (command == "sleep-time") {
    auto request = ParseSleepTime(plain);
    if (!request) return request.error();
    invocation.sleepTime = *request;
  } else if (!plain.empty()) {
    return platform::MakeError(command + " takes no arguments");
  }
  return invocation;
}

}  // namespace

// Returns kExitSuccess for help and version, kExitUsage for parse errors, and otherwise the result
// of the command's handler. No connection is made until the whole command line has been parsed.
int RunCtl(const std::vector<std::string>& arguments) {
  Settings settings;
  // The tool's own options come before the command; what follows it is the
  // command's, so that an option's value is never taken for one of these.
  std::size_t next = 0;
  // Stops at the first word that does not start with a dash; next then indexes the command.
  for (; next < arguments.size(); ++next) {
    const std::string& argument = arguments[next];
    if (argument == "--json") {
      settings.json = true;
    } else if (argument == "--system") {
      settings.bus = automation::BusChoice::kSystem;
    } else if (argument == "--session") {
      settings.bus = automation::BusChoice::kSession;
    } else if (platform::cli::IsHelp(argument)) {
      std::cout << ToolHelp();
      return platform::cli::kExitSuccess;
    } else if (platform::cli::IsVersion(argument)) {
      std::cout << platform::cli::VersionText(kTool);
      return platform::cli::kExitSuccess;
    } else if (!argument.empty() && argument[0] == '-') {
      return Usage(settings, "unknown option " + argument);
    } else {
      break;
    }
  }
  if (next == arguments.size()) return Usage(settings, "no command given");
  const std::string& command = arguments[next];
  if (std::find(kCommandNames.begin(), kCommandNames.end(), command) == kCommandNames.end()) {
    return Usage(settings, "unknown command \"" + command + "\"");
  }
  bool help = false;
  // The words after the command are copied into ParseCommand's own vector.
  auto invocation = ParseCommand(command, {arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1, arguments.end()},
                                 help);
  if (!invocation) return Usage(settings, invocation.error().message, command);
  // Help is honoured only if parsing succeeded. "show -x --help" gives an unknown-option error,
  // because the loop meets -x first.
  if (help) {
    std::cout << CommandHelp(command);
    return platform::cli::kExitSuccess;
  }

  // Only the bus choice is carried into the client options.
  automation::ClientOptions options;
  options.bus = settings.bus;
  auto client = ScheduleProgramClient::Connect(options);
  if (!client) return TransportFailure(settings, client.error());
  ScheduleProgramClient& service = **client;

  if (command == "list") return List(service, settings);
  if (command == "show") return Show(service, settings, invocation->id);
  if (command == "add") return AddOrUpdate(service, settings, std::nullopt, std::move(invocation->schedule));
  if (command == "update") return AddOrUpdate(service, settings, invocation->id, std::move(invocation->schedule));
  // A lookup is made first so that an unknown ID gets the NoSchedule failure rather than the
  // delete call's own answer.
  if (command == "delete") {
    // The service's answer alone does not tell an unknown ID apart.
    auto current = service.GetScheduleProgram2(invocation->id);
    if (!current) return TransportFailure(settings, current.error());
    if (platform::Failed(current->hr) || !current->box) return NoSchedule(settings, current->hr, invocation->id);
    auto reply = service.DelScheduleProgram(invocation->id);
    if (!reply) return TransportFailure(settings, reply.error());
    if (platform::Failed(reply->hr)) {
      return ServiceFailure(settings, reply->hr, std::nullopt, "the schedule " + invocation->id + " was not removed");
    }
    return PrintOk(settings, "deleted " + invocation->id);
  }
  if (command == "wakeup") {
    auto reply = service.SetWakeUp(invocation->wakeSeconds);
    if (!reply) return TransportFailure(settings, reply.error());
    if (platform::Failed(reply->hr)) {
      return ServiceFailure(settings, reply->hr, std::nullopt, "no wake-up was set (less than a minute?)");
    }
    return PrintOk(settings, "wake-up set");
  }
  if (command == "sleep-time") return SleepTime(service, settings, invocation->sleepTime);
  // Because of the check against kCommandNames, the only command left here is events.
  return Events(service, settings);
}

}  // namespace quorvane::ctl
