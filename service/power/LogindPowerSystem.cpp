/*
 * Carries out the power actions through a logind connection that the constructor makes and
 * attaches to the event loop. If that fails, the message is kept and every action returns an error
 * built from it. Sleep and shutdown inhibitors are taken through Hold and released in the
 * destructor, the wake alarm goes through the RTC, and LogOff uses sd-login to find the user's
 * session.
 */
#include "service/power/LogindPowerSystem.h"

#include <systemd/sd-login.h>

#include <cstdlib>
#include <cstring>

namespace TESKTV::SERVICE {

namespace platform = quorvane::platform;

namespace {

platform::Status NotConnected(const std::string& why) { return platform::MakeError("logind is not reachable: " + why); }

// The user's graphical session, else any of its sessions; the caller's
// own session for a plain process.
std::optional<std::string> SessionOf(uid_t uid) {
  char* display = nullptr;
  // sd-login returns a string allocated with malloc, so it is copied and then freed with free.
  if (sd_uid_get_display(uid, &display) >= 0 && display != nullptr) {
    std::string session = display;
    std::free(display);
    return session;
  }
  char** sessions = nullptr;
  // The second argument of 1 asks for active sessions only.
  const int count = sd_uid_get_sessions(uid, 1, &sessions);
  std::optional<std::string> first;
  if (count > 0 && sessions != nullptr && sessions[0] != nullptr) first = sessions[0];
  if (sessions != nullptr) {
    // The array ends with a null pointer, and each string and the array itself are freed.
    for (char** s = sessions; *s != nullptr; ++s) std::free(*s);
    std::free(sessions);
  }
  if (first) return first;
  // An unset or empty XDG_SESSION_ID counts as no session.
  if (const char* own = std::getenv("XDG_SESSION_ID"); own != nullptr && *own != '\0') return std::string(own);
  return std::nullopt;
}

}  // namespace

LogindPowerSystem::LogindPowerSystem(platform::EventLoop& loop) {
  auto connected = platform::Logind::Connect();
  if (!connected) {
    // `logind_` stays null, so Connected is false and every action fails with this message.
    connectError_ = connected.error().message;
    return;
  }
  logind_ = std::move(*connected);
  // A connection that cannot be attached to the loop is dropped, so `logind_` is either both
  // connected and attached or null.
  if (platform::Status attached = logind_->AttachTo(loop); !attached) {
    connectError_ = attached.error().message;
    logind_.reset();
  }
}

LogindPowerSystem::~LogindPowerSystem() {
  // The inhibitors are released before the connection detaches.
  block_.Release();
  delay_.Release();
  shutdownDelay_.Release();
  if (logind_) logind_->Detach();
}

platform::Status LogindPowerSystem::Suspend() {
  return logind_ ? logind_->Suspend(false) : NotConnected(connectError_);
}

platform::Status LogindPowerSystem::Hibernate() {
  return logind_ ? logind_->Hibernate(false) : NotConnected(connectError_);
}

platform::Status LogindPowerSystem::PowerOff() {
  return logind_ ? logind_->PowerOff(false) : NotConnected(connectError_);
}

platform::Status LogindPowerSystem::LogOff(const platform::ConsoleUser& user) {
  if (!logind_) return NotConnected(connectError_);
  const std::optional<std::string> session = SessionOf(user.uid);
  // The error names the uid, because no session was found for it.
  if (!session) return platform::MakeError("no session of uid " + std::to_string(user.uid));
  return logind_->TerminateSession(*session);
}

platform::Status LogindPowerSystem::Hold(platform::LogindInhibitor& lock, bool hold, std::string_view what,
                                         std::string_view why, platform::InhibitMode mode) {
  // Releasing works without a connection, so a lock can always be let go.
  if (!hold) {
    lock.Release();
    return platform::Status::Ok();
  }
  // A lock already held is kept, so repeated calls take no second inhibitor.
  if (lock.held()) return platform::Status::Ok();
  if (!logind_) return NotConnected(connectError_);
  auto taken = logind_->Inhibit(what, kWho, why, mode);
  if (!taken) return taken.error();
  // Kept in the member, the inhibitor stays in force until it is released or this object is
  // destroyed.
  lock = std::move(*taken);
  return platform::Status::Ok();
}

platform::Status LogindPowerSystem::HoldSleepBlock(bool hold) {
  // Block mode keeps the system from sleeping or going idle while the lock is held; the two delay
  // locks below only hold off sleep or shutdown for a limited time.
  return Hold(block_, hold, platform::kInhibitSleepAndIdle, "A scheduled recording is due or running",
              platform::InhibitMode::kBlock);
}

platform::Status LogindPowerSystem::HoldSleepDelay(bool hold) {
  return Hold(delay_, hold, platform::kInhibitSleep, "Arming the wake-up for the next scheduled recording",
              platform::InhibitMode::kDelay);
}

platform::Status LogindPowerSystem::HoldShutdownDelay(bool hold) {
  return Hold(shutdownDelay_, hold, platform::kInhibitShutdown,
              "Setting the wake alarm for the next scheduled recording", platform::InhibitMode::kDelay);
}

platform::Status LogindPowerSystem::ProgramFirmwareAlarm(std::optional<platform::WallTime> due) {
  // No due time clears the alarm instead of programming one.
  if (!due) return alarm_.Clear();
  return alarm_.Program(*due);
}

void LogindPowerSystem::OnPrepareForSleep(SleepHandler handler) {
  // Without a connection the handler is dropped, and the result of registering it is ignored.
  if (!logind_) return;
  (void)logind_->OnPrepareForSleep(std::move(handler));
}

void LogindPowerSystem::OnPrepareForShutdown(ShutdownHandler handler) {
  if (!logind_) return;
  (void)logind_->OnPrepareForShutdown(std::move(handler));
}

}  // namespace TESKTV::SERVICE
