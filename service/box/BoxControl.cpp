/*
 * Tunes the set-top box for one recording. InitializeBox first calls RetrieveDatabase, which
 * resets the state, finds the console user's SID and current device entry, loads the key file with
 * the user's rights and builds the channel's key sequence into table_, sequence_ and interval_. It
 * then opens the capture device, warns when another program holds it, switches the video input and
 * detects a signal. SendKeys reads the state RetrieveDatabase left, so it is only called after
 * that call and only when it returned true. Every pause goes through clock_.
 */
#include "service/box/BoxControl.h"

#include <unistd.h>

#include <algorithm>

#include "common/keydb/KeyArchive.h"
#include "common/settings/DeviceRegistry.h"
#include "platform/base/Utf16.h"
#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/capture/IrProtocol.h"
#include "platform/debug/DebugOutput.h"
#include "platform/files/AccountIdentity.h"
#include "platform/registry/HiveNames.h"

namespace TESKTV::SERVICE {

namespace keydb = quorvane::keydb;
namespace platform = quorvane::platform;
using platform::ComPtr;
using platform::Failed;
using platform::Succeeded;

namespace {

// The first `units` UTF-16 units of `text`, not ending inside a surrogate pair.
std::u16string CutUnits(std::string_view text, std::size_t units) {
  std::u16string wide = platform::ToUtf16(text);
  if (wide.size() <= units) return wide;
  wide.resize(units);
  // Cutting may leave a lone high surrogate at the end, and it is dropped: two letters and then
  // one character outside the Basic Multilingual Plane make 4 units, and a limit of 3 keeps the
  // letters plus a half pair, which is then dropped, giving 2.
  if (!wide.empty() && wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
  return wide;
}

// An empty slot (a filler record, or a position the key file does not
// reach) holds no code to send.
bool IsEmptyCode(const KeyCode& code) {
  return std::all_of(code.begin(), code.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

BoxControl::BoxControl(platform::Clock& clock, ServiceLog& log, const platform::ConsoleUserProvider& consoleUsers,
                       platform::SessionMessenger& messenger, quorvane::SettingsStore store)
    : clock_(clock), log_(log), consoleUsers_(consoleUsers), messenger_(messenger), store_(std::move(store)) {}

std::optional<std::string> BoxControl::GetConsoleUserSid() {
  const auto user = consoleUsers_.CurrentConsoleUser();
  if (!user) return std::nullopt;
  std::string sid = user->sid;
  // Only root reaches other users' trees; a plain process reaches its own.
  const uid_t self = geteuid();
  // Root keeps the console user's SID. Any other process whose effective uid is not the console
  // user's shows the privilege message to its own user and goes on with its own SID, so the
  // lookups below read its own tree.
  if (self != 0 && user->uid != self) {
    const platform::ConsoleUser me = platform::LookUpConsoleUser(self);
    (void)messenger_.Show(me, kPrivilegeTitle, kPrivilegeText, kConflictMessageTimeout);
    sid = me.sid;
  }
  platform::DebugOutput(sid);
  return sid;
}

void BoxControl::StopConflictDevice() {
  log_.Write("[Wakeward][CScheduleWnd][StopConflictDevice] ");
  const auto user = consoleUsers_.CurrentConsoleUser();
  if (!user) return;
  const auto answer = messenger_.Show(*user, kConflictTitle, kConflictText, kConflictMessageTimeout);
  // The answer is only logged; nothing depends on what the user chose, and a failed Show goes
  // unlogged.
  if (answer.ok()) {
    log_.Printf("[Wakeward][CScheduleWnd][StopConflictDevice] WTSSendMessage Succeed : %x",
                static_cast<unsigned>(*answer));
  }
}

platform::Result<keydb::KeyArchive> BoxControl::OpenKeyFileAsConsoleUser(const std::string& path) {
  // The key file lies in the user's folders: root opens it with the user's
  // rights, so a planted link cannot make it read a file the user may not.
  const auto user = consoleUsers_.CurrentConsoleUser();
  auto owner = user ? platform::files::AccountToActAs(user->uid) : std::optional<platform::files::Account>();
  if (!owner) return owner.error();
  const platform::files::ActingAs acting(*owner ? &**owner : nullptr);
  if (!acting.status()) return acting.status().error();
  // acting lives until this return, so the file is opened while it is in force.
  return keydb::KeyArchive::OpenForLoading(path);
}

bool BoxControl::RetrieveDatabase(std::string_view majorChannel, std::string_view minorChannel) {
  log_.Write("[Wakeward][CScheduleWnd][RetrieveDatabase]");
  // Resetting first means every early return leaves nothing from an earlier recording and the
  // default 500 ms pause.
  table_ = KeyTable{};
  sequence_ = KeySequence{};
  interval_ = kDefaultInterval;

  const auto sid = GetConsoleUserSid();
  if (!sid) return false;
  log_.Write("[Wakeward][CScheduleWnd][RetrieveDatabase] Get current user session info succeed");

  const std::string devicePath = *sid + "\\" + std::string(quorvane::kDeviceKeyPath);
  log_.Printf("[Wakeward][CScheduleWnd][RetrieveDatabase] device path: %s", devicePath.c_str());
  const quorvane::DeviceRegistry devices(store_);
  const quorvane::CurrentDevice current = devices.ReadDeviceEntry(*sid);
  // A missing device and a name longer than 129 UTF-16 units both end the call before any path is
  // built from the name.
  if (current.state == quorvane::CurrentDeviceState::NoDevice ||
      platform::Utf16Length(current.name) > kDeviceNameChars) {
    log_.Write("[Wakeward][CScheduleWnd][RetrieveDatabase] Get current user session info fail");
    return false;
  }

  const std::string modelPath = devicePath + "\\" + current.name;
  log_.Printf("[Wakeward][CScheduleWnd][RetrieveDatabase] model path: %s", modelPath.c_str());
  if (current.state == quorvane::CurrentDeviceState::NotLearned) {
    log_.Write("[Wakeward][CScheduleWnd][RetrieveDatabase] User skip learning");
    // fireNum -1 makes the channel loop in SendKeys run zero times even if the sequence is used
    // after this false return.
    sequence_.fireNum = -1;
    return false;
  }
  log_.Write("[Wakeward][CScheduleWnd][RetrieveDatabase] Get Registry data succeed");
  const quorvane::DeviceEntry& entry = current.entry;
  log_.Printf("[Wakeward][CScheduleWnd][RetrieveDatabase] database path: %s", entry.modelFile.c_str());
  // A missing "IntervalSpeed" would repeat the number read before it (a
  // flag); the default pause serves better.
  if (store_.ReadDword(platform::Hive::Users, modelPath, "IntervalSpeed")) {
    // The entry's value is used only when the key exists, and it is capped: 90000 ms becomes 60000
    // ms, while 200 ms stays 200 ms.
    interval_ = std::min(std::chrono::milliseconds(entry.intervalSpeed), kLongestInterval);
  }

  // Without a readable key file the table stays empty: nothing is sent,
  // but the input is still switched.
  auto archive = OpenKeyFileAsConsoleUser(entry.modelFile);
  if (archive.ok()) {
    log_.Write("[Wakeward][CScheduleWnd][RetrieveDatabase] File read succeed");
    (void)keydb::FillKeyTable(*archive, table_);
  }

  // Both channel texts are cut to their unit limits before the key sequence is built, so an
  // over-long channel sends only its leading digits.
  const std::u16string major = CutUnits(majorChannel, kMajorChannelChars);
  const std::u16string minor = CutUnits(minorChannel, kMinorChannelChars);
  log_.Printf("[Wakeward][CScheduleWnd][RetrieveDatabase] %s:MajorLen = %d, %s:MinorLen=%d",
              platform::ToUtf8(major).c_str(), static_cast<int>(major.size()), platform::ToUtf8(minor).c_str(),
              static_cast<int>(minor.size()));
  const ChannelStyle style{DigitWidth(entry.digital), entry.inputType != 0, entry.hundredKey != 0};
  // BuildKeySequence writes sequence_, which SendKeys replays; an empty table_ still yields a
  // sequence whose slots are empty codes, and those are skipped when sending.
  BuildKeySequence(table_, major, minor, style, log_, sequence_);
  log_.Printf("[Wakeward][CScheduleWnd][RetrieveDatabase] pnFireNum=%d", sequence_.fireNum);
  // True even when the key file could not be read, so the input is switched and the power rounds
  // still run.
  return true;
}

void BoxControl::SendKeys(const ComPtr<platform::ITeskUSBHDAPI>& api, const platform::CaptureFilter* filter,
                          const BoxSettings& settings, bool withPower) {
  ComPtr<platform::IRemoteLearning> ir;
  // Without IRemoteLearning nothing is sent and the power wait is skipped too, since the return
  // comes before it.
  if (Failed(api.As(&ir)) || !ir) return;
  log_.Write("[Wakeward][CScheduleWnd][InitializeBox] IRemoteLearning");
  if (Succeeded(ir->IRInit(filter))) log_.Write("[Wakeward][CScheduleWnd][InitializeBox] IRInit succeeded");
  // The code sent last and the key slot it came from: the same key again
  // goes out with the other toggle value.
  std::optional<KeyCode> lastKey;
  KeyCode lastSent{};
  const auto send = [&](const KeyCode& code) {
    // An empty code sends nothing and leaves lastKey and lastSent unchanged, so the next real key
    // is compared with the last key actually sent.
    if (IsEmptyCode(code)) return false;
    KeyCode wire = code;
    // For channel 111 the first 1 goes out as stored, the second flips the toggle of what was
    // sent, and the third flips the second again, so the presses alternate. lastKey holds the
    // stored slot code, not the flipped one.
    if (flipToggle_ && lastKey && *lastKey == code) {
      auto previous = platform::DecodeIrCode(lastSent);
      if (previous.ok() && platform::HasFlippableToggle(*previous)) {
        auto flipped = platform::FlipToggle(*previous);
        auto encoded = flipped.ok() ? platform::EncodeIrCode(*flipped) : platform::Result<platform::IrCodeBytes>(flipped.error());
        // If decoding, flipping or encoding fails, the code goes out as stored.
        if (encoded.ok()) std::copy(encoded->begin(), encoded->end(), wire.begin());
      }
    }
    lastKey = code;
    lastSent = wire;
    return Succeeded(ir->SendIRCode(wire.data(), static_cast<std::int32_t>(wire.size())));
  };
  if (withPower) {
    if (send(sequence_.power)) log_.Write("[Wakeward][CScheduleWnd][InitializeBox] power on");
    // The power wait runs even when the power key was empty or its send failed.
    clock_.SleepFor(std::chrono::milliseconds(settings.powerWaitTimeMs));
  }
  // With fireNum 0 or below no channel key is sent; the pause follows every key, the last
  // included.
  for (int i = 0; i < sequence_.fireNum; ++i) {
    log_.Printf("[Wakeward][CScheduleWnd][InitializeBox] channel digit %d", i);
    (void)send(sequence_.codes[static_cast<std::size_t>(i)]);
    clock_.SleepFor(interval_);
  }
}

int BoxControl::InitializeBox(BoxWindowState& window, int insource, std::string_view majorChannel,
                              std::string_view minorChannel, int devicenum) {
  log_.Write("[Wakeward][CScheduleWnd][InitializeBox] ");
  const bool database = RetrieveDatabase(majorChannel, minorChannel);

  platform::CaptureDeviceFinder finder;
  (void)finder.Select(devicenum + 1);
  const platform::CaptureFilter* filter = finder.Filter();
  // Real and simulated devices can both be present: say which one is driven.
  if (filter) {
    log_.Printf("[Wakeward][CScheduleWnd][InitializeBox] capture device %d: %s (%s)", devicenum + 1,
                filter->device.friendly_name.c_str(), filter->device.location.c_str());
  }
  ComPtr<platform::ITeskUSBHDAPI> api;
  const platform::HRESULT created = platform::CreateCaptureApi(filter, api.Put());
  if (Failed(created)) {
    log_.Printf("[Wakeward][CScheduleWnd][InitializeBox] IID_ITeskUSBHDAPI fail - 0x%x",
                static_cast<unsigned>(created));
    return 0;
  }
  log_.Write("[Wakeward][CScheduleWnd][InitializeBox] IID_ITeskUSBHDAPI");
  if (Failed(api->Init(filter))) return 0;
  log_.Write("[Wakeward][CScheduleWnd][InitializeBox] Init");

  std::int32_t occupied = 0;
  // An occupied device only warns the user and sets the window's flag; the sequence carries on.
  if (Succeeded(api->IsDeviceOccupied(&occupied)) && occupied != 0) {
    StopConflictDevice();
    window.deviceOccupied = true;
  }
  // A failed SetFuncMode is only left unlogged, but a failed SetInputSource ends the call.
  if (Succeeded(api->SetFuncMode(1))) log_.Write("[Wakeward][CScheduleWnd][InitializeBox] SetFuncMode succeede");
  if (Failed(api->SetInputSource(insource))) {
    log_.Write("[Wakeward][CScheduleWnd][InitializeBox] Set Input Source fail");
    return 0;
  }
  log_.Write("[Wakeward][CScheduleWnd][InitializeBox] SetFuncMode & SetInputSource");
  // The input gets one second to settle before the signal is detected.
  clock_.SleepFor(kInputSettleTime);

  const BoxSettings settings = window.settings;
  std::int32_t locked = 0;
  std::int32_t format = 0;
  const platform::HRESULT detected = api->DetectInputVideoFmt(&locked, &format);
  if (Succeeded(detected) && locked != 0) {
    log_.Write("[Wakeward][CScheduleWnd][InitializeBox] DetectInputVideoFmt succeed");
    log_.Write("[Wakeward][CScheduleWnd][InitializeBox] lock");
    // The box is on already: only the channel.
    if (database) SendKeys(api, filter, settings, false);
  } else {
    if (Failed(detected)) {
      log_.Write("[Wakeward][CScheduleWnd][InitializeBox] DetectInputVideoFmt fail");
    } else {
      log_.Write("[Wakeward][CScheduleWnd][InitializeBox] DetectInputVideoFmt succeed");
      log_.Write("[Wakeward][CScheduleWnd][InitializeBox] un-lock");
    }
    // Each attempt sends the power key, waits powerWaitTimeMs, sends the channel and detects
    // again, stopping at the first lock: with detectSignalLoop 3 there are at most three rounds,
    // and with 0 none at all.
    for (std::uint32_t attempt = 0; attempt < settings.detectSignalLoop; ++attempt) {
      if (!database) {
        log_.Write("[Wakeward][CScheduleWnd][InitializeBox] No database can use to turn on box");
        break;
      }
      SendKeys(api, filter, settings, true);
      // locked is cleared so that a failed detection is never read as a lock left over from the
      // previous round.
      locked = 0;
      if (Succeeded(api->DetectInputVideoFmt(&locked, &format)) && locked != 0) break;
    }
  }

  // Reset releases the component and returns the reference count still held elsewhere, which is
  // logged.
  const std::uint32_t remaining = api.Reset();
  log_.Printf("[Wakeward][CScheduleWnd][InitializeBox]DeviceAPI COM value = %d", static_cast<int>(remaining));
  // Always 0, whichever path was taken, as the header promises.
  return 0;
}

}  // namespace TESKTV::SERVICE
