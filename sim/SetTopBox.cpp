/*
 * Simulates how the box handles remote keys: its power and boot state, a channel entry built from
 * digit, +100 and dot keys, and a bounded log of what each received key did. Receive first settles
 * an entry that has waited longer than commit_ms. It then filters out keys that arrive while the
 * box is off, too soon after the previous key, as held repeats, as unknown frames or during boot.
 * Digits go to HandleDigit and other keys to its switch. Commit drops leading zeros, refuses
 * channel 0 and otherwise makes the entry the current channel.
 */
#include "sim/SetTopBox.h"

#include <chrono>

namespace quorvane::sim {
namespace {

using std::chrono::milliseconds;

std::string DropLeadingZeros(const std::string& digits) {
  // E.g. "007" gives "7", "000" gives "0", and "" stays empty.
  const auto first = digits.find_first_not_of('0');
  if (first == std::string::npos) return digits.empty() ? "" : "0";
  return digits.substr(first);
}

long MillisBetween(platform::MonoTime from, platform::MonoTime to) {
  return static_cast<long>(std::chrono::duration_cast<milliseconds>(to - from).count());
}

}  // namespace

SetTopBox::SetTopBox(BoxConfig config) : config_(config) {}

std::string SetTopBox::PendingEntry() const {
  if (!entry_.Active()) return "";
  return entry_.major + (entry_.dot ? "." + entry_.minor : "");
}

bool SetTopBox::MajorComplete() const {
  // An entry begun with +100 is complete at three digits, whatever the configured width.
  const std::size_t width = entry_.hundred ? 3 : static_cast<std::size_t>(config_.digits);
  return entry_.major.size() >= width;
}

void SetTopBox::Note(platform::MonoTime at, std::string key, std::string effect) {
  // Only the newest kLogLimit notes are kept.
  log_.push_back({at, std::move(key), std::move(effect)});
  while (log_.size() > kLogLimit) log_.pop_front();
}

std::string SetTopBox::Commit() {
  const std::string typed = PendingEntry();
  std::string major = DropLeadingZeros(entry_.major);
  std::string minor = DropLeadingZeros(entry_.minor);
  // The typed text is taken before the reset, for the message. A major of only zeros, such as
  // "00", is refused and the channel stays.
  entry_ = Entry{};
  if (major == "0") return "refused channel " + typed + ", stays on " + channel_;
  channel_ = minor.empty() ? major : major + "." + minor;
  return "tuned to " + channel_;
}

void SetTopBox::Settle(platform::MonoTime now) {
  if (!entry_.Active()) return;
  // The note carries the time the pause ended, not the time of the key that noticed it. E.g. with
  // digits 3 and OK required, "7" left for 2000 ms is dropped, while "123" would be tuned.
  const platform::MonoTime due = entry_.last_key + milliseconds(config_.commit_ms);
  if (now < due) return;
  const bool full = MajorComplete() && !entry_.dot;
  if (full || !config_.ok_required) {
    Note(due, "(pause)", Commit());
  } else {
    const std::string typed = PendingEntry();
    entry_ = Entry{};
    Note(due, "(pause)", "dropped " + typed + ": OK was needed, stays on " + channel_);
  }
}

void SetTopBox::SetPower(bool on, platform::MonoTime now) {
  on_ = on;
  entry_ = Entry{};
  ready_at_ = on ? now + milliseconds(config_.boot_ms) : now;
}

platform::Status SetTopBox::SetChannel(std::string_view channel) {
  const auto dot = channel.find('.');
  const std::string_view major = channel.substr(0, dot);
  const std::string_view minor = dot == std::string_view::npos ? std::string_view() : channel.substr(dot + 1);
  auto digits = [](std::string_view s, std::size_t most) {
    if (s.empty() || s.size() > most) return false;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  // The major may have up to five digits and the minor up to three; a dot with nothing after it
  // fails, and "013.02" becomes "13.2".
  if (!digits(major, 5) || (dot != std::string_view::npos && !digits(minor, 3))) {
    return platform::MakeError("channel=" + std::string(channel) + ": expected digits like 7 or 13.2");
  }
  entry_ = Entry{};
  const std::string m = DropLeadingZeros(std::string(major));
  if (m == "0") return platform::MakeError("channel=" + std::string(channel) + ": channel 0 does not exist");
  const std::string n = DropLeadingZeros(std::string(minor));
  channel_ = n.empty() ? m : m + "." + n;
  return platform::Status::Ok();
}

void SetTopBox::HandleDigit(int digit, platform::MonoTime at, std::string& effect) {
  const char c = static_cast<char>('0' + digit);
  if (entry_.dot) {
    // Extra minor digits are noted but do not restart the pause, so they do not delay the
    // settling.
    if (entry_.minor.size() >= 3) {
      effect = "ignored: the minor channel has three digits";
      return;
    }
    entry_.minor += c;
  } else {
    // A decimal box waiting for a dot after a full number takes a further
    // digit as the start of the next number.
    std::string before;
    // E.g. a decimal box with digits 3: "123" waits for a dot, then "4" tunes to 123 and starts
    // entry 4.
    if (entry_.Active() && MajorComplete()) before = Commit() + "; ";
    entry_.major += c;
    // Without decimal channels the box tunes as soon as the width is reached. E.g. with digits 2,
    // "0" then "7" tunes to 7; +100, "2", "5" tunes to 125.
    if (MajorComplete() && !config_.decimal) {
      effect = before + Commit();
      return;
    }
    effect = before;
  }
  entry_.last_key = at;
  effect += "entry " + PendingEntry();
}

void SetTopBox::Receive(std::optional<RemoteKey> key, platform::MonoTime at, std::optional<bool> toggle) {
  // Settling first lets a pause that ended before this key commit or drop the old entry before the
  // key acts.
  Settle(at);
  const std::string name = key ? std::string(KeyName(*key)) : "unknown";
  const bool power = key == RemoteKey::kPower;
  if (!on_ && !power) {
    Note(at, name, "ignored: the box is off");
    return;
  }
  // E.g. with min_gap_ms 150, a key 100 ms after the last accepted one is missed; because
  // last_received_ stays unchanged, a key at 200 ms is taken.
  if (last_received_ && at - *last_received_ < milliseconds(config_.min_gap_ms)) {
    Note(at, name, "missed: " + std::to_string(MillisBetween(*last_received_, at)) + " ms after the previous key");
    return;
  }
  last_received_ = at;
  // RC-5/RC-6 style: a frame of the same key with the same toggle value is
  // the previous press still held, not a new press.
  const bool repeat = config_.honour_toggle && toggle && key && last_key_ == key && last_toggle_ == toggle;
  // Recorded for every frame past the gap check, unknown ones included, so an unknown frame ends a
  // run of repeats.
  last_key_ = key;
  last_toggle_ = toggle;
  if (repeat) {
    Note(at, name, "ignored: the same press again (toggle unchanged)");
    return;
  }
  if (!key) {
    Note(at, name, "ignored: not a key of this box's remote");
    return;
  }
  // POWER skips the boot wait, so it can switch the box off while it is starting.
  if (!power && at < ready_at_) {
    Note(at, name, "ignored: the box is starting");
    return;
  }

  std::string effect;
  if (auto digit = DigitOf(*key)) {
    HandleDigit(*digit, at, effect);
  } else {
    switch (*key) {
      case RemoteKey::kPower:
        SetPower(!on_, at);
        effect = on_ ? "power on, channel " + channel_ : "power off";
        if (on_ && config_.boot_ms > 0) effect += " (starting for " + std::to_string(config_.boot_ms) + " ms)";
        break;
      case RemoteKey::kOk:
        effect = entry_.Active() ? Commit() : "no effect: nothing typed";
        break;
      case RemoteKey::kPlus100:
        if (!config_.hundred_key) {
          effect = "no effect: the box has no +100 key";
        } else if (entry_.Active()) {
          effect = "ignored: +100 only starts a number";
        } else {
          // +100 only starts an entry: major "1", marked as three digits wide.
          entry_.major = "1";
          entry_.hundred = true;
          entry_.last_key = at;
          effect = "entry 1 (+100)";
        }
        break;
      case RemoteKey::kDot:
        if (!config_.decimal) {
          effect = "no effect: the box has no decimal channels";
        } else if (!entry_.Active() || entry_.dot) {
          effect = "ignored: a dot follows the major channel";
        } else {
          entry_.dot = true;
          entry_.last_key = at;
          effect = "entry " + PendingEntry();
        }
        break;
      default:
        effect = "no effect on the channel";
        break;
    }
  }
  Note(at, name, effect);
}

}  // namespace quorvane::sim
