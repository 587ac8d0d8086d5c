// The road of one recording, end to end on a display (Xvfb), in real time:
// the simulator, the service on a private bus and logind on a private
// system bus; Keywise's wizard learns the simulated remote's keys and
// registers the box; Velmora Scheduler's editor, driven through its own
// windows with xdotool, adds a schedule about two minutes ahead on channel
// 123; the service switches the box on and tunes it before the start, the
// recording program starts on time as the console user, the scheduler's
// list shows the recording and still finds the file 30 s after the record
// event; after the recording the after-record standby reaches logind and
// the file decodes. Each step is printed with its time.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/lang/LanguageKeys.h"
#include "common/settings/DeviceRegistry.h"
#include "common/ui/QtLoopBridge.h"
#include "interface/client/ScheduleProgramClient.h"
#include "platform/winmsg/RemoteWindow.h"
#include "tests/e2e/KeywiseWalk.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/FakeLogind.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/QtWait.h"
#include "tests/wizard/ui-sheet/KeywiseViewFixture.h"

namespace quorvane::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The box's start-up time and the service's pause after the power key: a
// box that is still starting misses the digits, so the pause is longer.
constexpr int kBootMs = 3000;
constexpr std::uint32_t kPowerWaitMs = 5000;
constexpr std::uint32_t kCountDownSec = 10;
// The device's pause between keys when its entry has none.
constexpr int kDefaultIntervalMs = 500;
// A key the service sends arrives within this of its planned time.
constexpr int kKeySlackMs = 150;

std::string Env(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value != nullptr ? value : fallback;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::int64_t WallNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string LocalHhMm(std::int64_t t) {
  const std::time_t at = static_cast<std::time_t>(t);
  std::tm local{};
  ::localtime_r(&at, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}

// One line of the simulator's "received:" list: when, the gap to the
// previous key, the key and what the box made of it.
struct ReceivedLine {
  double at = 0;
  int gapMs = -1;
  std::string key;
  std::string effect;
};

std::vector<ReceivedLine> ReceivedKeys(const std::string& status) {
  std::vector<ReceivedLine> lines;
  const auto from = status.find("received:");
  if (from == std::string::npos) return lines;
  static const std::regex kLine(R"(^\s+([0-9.]+)s\s+(?:\+([0-9.]+)s\s+)?(\S+)\s+(.*)$)");
  std::istringstream in(status.substr(from));
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) continue;
    ReceivedLine r;
    r.at = std::stod(m[1]);
    if (m[2].matched) r.gapMs = static_cast<int>(std::stod(m[2]) * 1000 + 0.5);
    r.key = m[3];
    r.effect = m[4];
    lines.push_back(r);
  }
  return lines;
}

// A status picture as a list draws it: its magenta made transparent, and,
// on the selected row, tinted by the style (QIcon's Selected mode).
QImage DrawnIcon(const QImage& bitmap, QIcon::Mode mode) {
  QPixmap pixmap = QPixmap::fromImage(bitmap);
  pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
  return QIcon(pixmap).pixmap(bitmap.size(), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether `icon` (transparent where it lets the row show) is drawn 1:1
// somewhere in `screen`.
bool ShowsIcon(const QImage& screen, const QImage& icon) {
  const QImage s = screen.convertToFormat(QImage::Format_RGB32);
  auto close = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
  };
  for (int y = 0; y + icon.height() <= s.height(); ++y) {
    for (int x = 0; x + icon.width() <= s.width(); ++x) {
      bool same = true;
      for (int iy = 0; iy < icon.height() && same; ++iy) {
        for (int ix = 0; ix < icon.width() && same; ++ix) {
          const QRgb want = icon.pixel(ix, iy);
          if (qAlpha(want) < 128) continue;
          same = close(s.pixel(x + ix, y + iy), want);
        }
      }
      if (same) return true;
    }
  }
  return false;
}

}  // namespace

class RoadE2ETest : public QObject {
  Q_OBJECT

 private:
  Clock::time_point began_ = Clock::now();
  std::unique_ptr<KeywiseViewFixture> fixture_;
  std::unique_ptr<PrivateBus> systemBus_;
  std::unique_ptr<FakeLogind> logind_;
  std::unique_ptr<ui::QtLoopBridge> bridge_;
  ServiceProcess simulator_;
  ServiceProcess service_;
  ServiceProcess events_;
  ServiceProcess scheduler_;
  std::unique_ptr<automation::ScheduleProgramClient> holder_;
  std::string socket_;
  std::string serviceFolder_;
  std::string schedulerLog_;
  std::string videos_;

  void Step(const std::string& what) {
    const double seconds = std::chrono::duration<double>(Clock::now() - began_).count();
    std::printf("[%6.1fs %s] %s\n", seconds, LocalHhMm(WallNow()).c_str(), what.c_str());
    std::fflush(stdout);
  }

  std::string Sim(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {Env("QUORVANE_SIM", "q311-sim"), "--socket", socket_};
    argv.insert(argv.end(), words.begin(), words.end());
    const RunResult run = RunProgram(argv);
    return run.out + run.err;
  }

  static std::string XDoTool(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), words.begin(), words.end());
    const RunResult run = RunProgram(argv);
    return run.exitCode == 0 ? run.out : "";
  }

  // Keys to the window that has the keyboard focus, at a typist's pace.
  static void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> words = {"key", "--clearmodifiers", "--delay", "120"};
    words.insert(words.end(), keys.begin(), keys.end());
    XDoTool(words);
  }

  // Keeps Qt (the wizard's tray, if any) running while it waits.
  static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > end) return false;
      RunQtFor(200ms);
    }
    return true;
  }

  std::string ServiceLog() { return ReadText(serviceFolder_ + "/msg.log"); }

 private slots:
  void initTestCase() {
    if (std::getenv("DISPLAY") == nullptr) QSKIP("needs an X display (run under xvfb-run)");
    // Local noon now, so that the schedule a few minutes ahead stays on
    // today's date and its hour has two digits to type.
    const int utcHour = static_cast<int>((WallNow() / 3600) % 24);
    const int offset = 12 - utcHour;  // hours east of UTC, -11 .. 12
    ::setenv("TZ", ("QRV" + std::to_string(-offset)).c_str(), 1);
    ::tzset();

    fixture_ = std::make_unique<KeywiseViewFixture>();
    QVERIFY(fixture_->busOk());
    systemBus_ = std::make_unique<PrivateBus>(PrivateBus::Role::kSystem);
    QVERIFY2(systemBus_->ok(), systemBus_->error().c_str());
    logind_ = std::make_unique<FakeLogind>(systemBus_->address());
    QVERIFY2(logind_->ok(), logind_->error().c_str());

    const TempDir& folder = fixture_->folder();
    ::setenv("HOME", folder.File("home").c_str(), 1);
    ::setenv("QUORVANE_LOCK_DIR", folder.File("locks").c_str(), 1);
    ::setenv("QUORVANE_DATA_DIR", BuildDataFolder().c_str(), 1);
    std::filesystem::create_directories(folder.File("home"));
    videos_ = folder.File("home/Videos");
    std::filesystem::create_directories(videos_);
    serviceFolder_ = folder.File("service");
    std::filesystem::create_directories(serviceFolder_);
    std::ofstream(serviceFolder_ + "/msg.ini").put('\n');  // switches the service's log on

    // The installation and the machine's settings.
    const SettingsStore& store = fixture_->store();
    const std::string source = Env("QUORVANE_SOURCE_DIR", ".");
    QVERIFY(store.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "DBPath", source + "/data/db"));
    QVERIFY(store.WriteString(Hive::LocalMachine, lang_keys::kSchedulerKey, lang_keys::kLangPath, source + "/data/lang"));
    QVERIFY(store.WriteString(Hive::LocalMachine, kQuorvaneKeyPath, "AppPath", QUORVANE_TESTCMD_FOLDER));
    QVERIFY(store.WriteDword(Hive::LocalMachine, kQuorvaneKeyPath, "PowerWaitTime", kPowerWaitMs));
    QVERIFY(store.WriteDword(Hive::LocalMachine, kQuorvaneKeyPath, "DetectSignalLoop", 3));
    QVERIFY(store.WriteDword(Hive::LocalMachine, kQuorvaneKeyPath, "CountDownSec", kCountDownSec));
    // The user's recording folder, as the editor remembers it.
    QVERIFY(store.WriteString(Hive::CurrentUser, "Software\\Quorvane\\Velmora Scheduler\\ScheduleMonitor",
                              "DefaultSavePath", videos_));

    socket_ = folder.File("q311-sim.sock");
    ::setenv("QUORVANE_SIM_SOCKET", socket_.c_str(), 1);
    const platform::Status simulator = simulator_.StartProgram(
        {"/bin/sh", "-c", "echo started; exec \"$0\" --socket \"$1\" serve --seed 7", Env("QUORVANE_SIM", "q311-sim"),
         socket_},
        std::nullopt, {}, "started");
    QVERIFY2(simulator.ok(), simulator.ok() ? "" : simulator.error().message.c_str());
    QVERIFY2(WaitUntil([&] { return std::filesystem::exists(socket_); }, 20s), simulator_.Output().c_str());
    // A box that takes three digits, 1 + 2 + 3, no OK, no decimal channels.
    const std::string configured = Sim({"configure", "digits=3", "ok=0", "hundred=0", "decimal=0"});
    QVERIFY2(configured.find("q311-sim:") == std::string::npos, configured.c_str());

    auto bridge = ui::QtLoopBridge::Create(fixture_->context().loop);
    QVERIFY(bridge.ok());
    bridge_ = std::move(*bridge);
    fixture_->prompts().answer = true;
    Step("simulator, private session bus and fake logind on a private system bus are up");
  }

  void cleanupTestCase() {
    scheduler_.Terminate();
    events_.Terminate();
    holder_.reset();
    service_.Terminate();
    (void)scheduler_.WaitForExit(10s);
    (void)events_.WaitForExit(10s);
    (void)service_.WaitForExit(10s);
    simulator_.Terminate();
    (void)simulator_.WaitForExit(10s);
    bridge_.reset();
    logind_.reset();
    systemBus_.reset();
    fixture_.reset();
  }

  void oneScheduleIsTaughtAddedPreparedRecordedAndFollowedByStandby() {
    const SettingsStore& store = fixture_->store();

    // 1. Keywise learns the remote's keys and registers the box.
    {
      ui::TrayWindow::Options options;
      options.languageId = "0409";
      options.noticeWithoutTray = false;
      options.quit = [] {};
      ui::TrayWindow tray(fixture_->context(), std::move(options));
      QVERIFY(tray.Create().ok());
      Step("Keywise: tesk asks the tray window for the wizard");
      const KeywiseWalk walk = WalkKeywiseWizard(
          tray, [this](const QStringList& words) {
            std::vector<std::string> w;
            for (const QString& word : words) w.push_back(word.toStdString());
            Sim(w);
          }, 4min);
      QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure + " after pages " + walk.Pages()));
      QVERIFY2(walk.finished, qPrintable("pages " + walk.Pages()));
    }
    QCOMPARE(store.ReadString(Hive::CurrentUser, kDeviceKeyPath, "Device"), std::optional<std::string>("Cable"));
    const std::string entry = std::string(kDeviceKeyPath) + "\\Cable";
    const int interval = static_cast<int>(
        store.ReadDword(Hive::CurrentUser, entry, "IntervalSpeed").value_or(static_cast<std::uint32_t>(kDefaultIntervalMs)));
    Step("Keywise: box \"Cable\" learned and registered as the current device, keys " + std::to_string(interval) +
         " ms apart");

    // The box as the evening finds it: off, on another channel, slow to
    // start; its log empty.
    QVERIFY2(Sim({"reset"}).find("reset") != std::string::npos, "the simulator did not reset");
    const std::string configured = Sim({"configure", "digits=3", "ok=0", "hundred=0", "decimal=0",
                                        "boot-ms=" + std::to_string(kBootMs), "power=off", "channel=7"});
    QVERIFY2(configured.find("q311-sim:") == std::string::npos, configured.c_str());
    Step("simulator: box off on channel 7, " + std::to_string(kBootMs) + " ms to start; service PowerWaitTime " +
         std::to_string(kPowerWaitMs) + " ms");

    // 2. The service, a client that holds it and one that prints its events.
    const platform::Status started = service_.StartProgram(
        {"/bin/sh", "-c", "cd \"$1\" && exec \"$0\"", Env("QUORVANE_WAKEWARD"), serviceFolder_}, std::nullopt, {},
        "TeskIrWakeward started");
    QVERIFY2(started.ok(), started.ok() ? "" : (started.error().message + service_.Output()).c_str());
    auto holder = automation::ScheduleProgramClient::Connect();
    QVERIFY2(holder.ok(), holder.ok() ? "" : holder.error().message.c_str());
    holder_ = std::move(*holder);
    const platform::Status listening = events_.StartProgram(
        {"/bin/sh", "-c", "echo listening; exec \"$0\" --session events", QUORVANE_WAKEWARD_CTL}, std::nullopt, {},
        "listening");
    QVERIFY(listening.ok());
    Step("service TeskIrWakeward runs on the private bus; an events client listens");

    // 3. Velmora Scheduler, and its editor through its own windows.
    schedulerLog_ = fixture_->folder().File("scheduler.log");
    const platform::Status shown = scheduler_.StartProgram(
        {"/bin/sh", "-c", "echo started; exec \"$0\" 2>\"$1\"", QUORVANE_SCHEDULER, schedulerLog_}, std::nullopt,
        {"LC_ALL=C.UTF-8"}, "started");
    QVERIFY(shown.ok());
    QVERIFY2(WaitUntil([] { return platform::FindWindow("TeskIr_Scheduler").has_value(); }, 60s),
             ReadText(schedulerLog_).c_str());
    std::string listWindow;
    QVERIFY2(WaitUntil(
                 [&] {
                   const std::string found =
                       XDoTool({"search", "--onlyvisible", "--pid", std::to_string(scheduler_.pid())});
                   listWindow = found.substr(0, found.find('\n'));
                   return !listWindow.empty();
                 },
                 60s),
             "the scheduler's list window is not on the display");
    Step("Velmora Scheduler: list window " + listWindow + " shown");
    RunQtFor(1s);  // the window draws itself and takes its focus
    XDoTool({"windowfocus", "--sync", listWindow});
    // The list has the focus; the close button and then Add follow it.
    Keys({"Tab", "Tab", "space"});
    std::string editor;
    QVERIFY2(WaitUntil(
                 [&] {
                   const std::string found = XDoTool({"search", "--onlyvisible", "--name", "^Add New Schedule$"});
                   editor = found.substr(0, found.find('\n'));
                   return !editor.empty();
                 },
                 30s),
             "Tab, Tab, Space on the list window did not open the editor");
    RunQtFor(1s);
    XDoTool({"windowfocus", "--sync", editor});

    // The first minute at least 100 s away.
    const std::int64_t start = (WallNow() + 100 + 59) / 60 * 60;
    const std::string hhmm = LocalHhMm(start);
    const std::string hours = hhmm.substr(0, 2);
    const std::string minutes = std::to_string(std::stoi(hhmm.substr(3, 2)));
    Step("editor open; typing start " + hhmm + ", one minute, channel 123, standby afterwards");
    // The start time has the focus, hours selected; two digits move on to
    // the minutes. Tab moves from section to section within a time or date
    // field and on to the next field from its last section.
    std::vector<std::string> keys = {hours.substr(0, 1), hours.substr(1, 1)};
    for (char digit : minutes) keys.emplace_back(1, digit);
    // The length's minutes: one.
    keys.insert(keys.end(), {"Tab", "Tab", "1"});
    // Alt+C reaches the channel through its caption's mnemonic; its text
    // is replaced.
    keys.insert(keys.end(), {"alt+c", "ctrl+a", "1", "2", "3"});
    // Alt+A reaches the after-record list: its second entry is standby.
    // Enter saves.
    keys.insert(keys.end(), {"alt+a", "Home", "Down", "Return"});
    Keys(keys);

    QVERIFY2(WaitUntil(
                 [&] {
                   auto count = holder_->GetScheduleProgramNum();
                   return count.ok() && count->nNum == 1;
                 },
                 30s),
             "the service holds no schedule after Enter in the editor");
    auto stored = holder_->GetScheduleProgramEx2(0);
    QVERIFY(stored.ok() && stored->box);
    const wire::SCHEDULE_PROGRAM_BOX record = *stored->box;
    const std::string id = wire::GetText(record.ID);
    const std::string description = wire::GetText(record.description);
    char typed[16];
    std::snprintf(typed, sizeof typed, "%02d:%02d", record.dtime.hh, record.dtime.min);
    // What the keys typed, field by field.
    const std::string fields = "channel " + wire::GetText(record.szMajorCh) + "." + wire::GetText(record.szMinorCh) +
                            ", start " + typed + ", " + std::to_string(record.timelen) + " min, after " +
                            std::to_string(record.eAction) + ", folder " + wire::GetText(record.recpath);
    QVERIFY2(fields == "channel 123., start " + hhmm + ", 1 min, after 0, folder " + videos_, fields.c_str());
    Step("service holds schedule " + id + " \"" + description + "\": " + typed + ", 1 min, channel 123, standby");

    // 4. Before the start the box is switched on and tuned, with the keys
    // at the device's pace.
    std::string status;
    QVERIFY2(WaitUntil(
                 [&] {
                   status = Sim({"status"});
                   return status.find("box:       on, channel 123") != std::string::npos;
                 },
                 std::chrono::seconds(std::max<std::int64_t>(start - WallNow(), 0) + 30)),
             (status + ServiceLog()).c_str());
    const std::int64_t tunedAt = WallNow();
    Step("simulator: box on, channel 123");
    QVERIFY2(tunedAt < start, ("tuned after the start: " + LocalHhMm(tunedAt)).c_str());
    {
      const std::vector<ReceivedLine> received = ReceivedKeys(status);
      QVERIFY2(received.size() == 4, status.c_str());
      struct Expected {
        const char* key;
        const char* effect;
        int gapMs;  // -1: not checked
      };
      const Expected expected[] = {
          {"POWER", "power on", -1},
          {"1", "entry 1", static_cast<int>(kPowerWaitMs)},
          {"2", "entry 12", interval},
          {"3", "tuned to 123", interval},
      };
      for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ReceivedLine& got = received[i];
        const std::string where = "key " + std::to_string(i) + " in\n" + status;
        QVERIFY2(got.key == expected[i].key, where.c_str());
        QVERIFY2(got.effect.rfind(expected[i].effect, 0) == 0, where.c_str());
        if (expected[i].gapMs >= 0) {
          QVERIFY2(std::abs(got.gapMs - expected[i].gapMs) <= kKeySlackMs, where.c_str());
        }
      }
      std::printf("%s", status.substr(status.find("received:")).c_str());
    }

    // 5. The recording program starts on time, as the console user.
    const std::string runLog = videos_ + "/" + description + ".log";
    QVERIFY2(WaitUntil([&] { return ReadText(runLog).find("TestCmd started") != std::string::npos; },
                       std::chrono::seconds(std::max<std::int64_t>(start - WallNow(), 0) + 40)),
             ServiceLog().c_str());
    const std::int64_t ranAt = WallNow();
    Step("TestCmd started (" + std::to_string(ranAt - start) + " s from the start)");
    QVERIFY2(ranAt >= start - 5 && ranAt <= start + 15, ("TestCmd started at " + LocalHhMm(ranAt)).c_str());
    {
      struct stat info {};
      QCOMPARE(::stat(runLog.c_str(), &info), 0);
      QCOMPARE(info.st_uid, ::getuid());
    }

    // 6. The record event; the list shows the recording, and 30 s later
    // its check still finds the file (a missing file marks it failed).
    QVERIFY2(events_.WaitForOutput("OnActiveSchedule2 " + id, 60s), events_.Output().c_str());
    const Clock::time_point recordEvent = Clock::now();
    Step("record event OnActiveSchedule2 reached the clients");
    const std::string iconFile = BuildDataFolder() + "/skin/Harbor Mist/schedule/Status/coming2.bmp";
    const QImage recordingIcon(QString::fromStdString(iconFile));
    QVERIFY2(!recordingIcon.isNull(), iconFile.c_str());
    // The schedule's row is the list's only one and so selected.
    const QImage drawn[] = {DrawnIcon(recordingIcon, QIcon::Normal), DrawnIcon(recordingIcon, QIcon::Selected)};
    const std::string shot = fixture_->folder().File("list.png");
    const bool iconSeen = WaitUntil(
        [&] {
          RunProgram({QUORVANE_SCREEN_GRAB, shot});
          const QImage screen(QString::fromStdString(shot));
          return ShowsIcon(screen, drawn[0]) || ShowsIcon(screen, drawn[1]);
        },
        20s);
    if (!iconSeen) {
      // The last picture of the screen stays for a look.
      const std::string kept = Env("QUORVANE_BINARY_DIR", ".") + "/Testing/e2e-road-list.png";
      std::filesystem::copy_file(shot, kept, std::filesystem::copy_options::overwrite_existing);
      QFAIL(("the list does not show the recording icon; the screen: " + kept).c_str());
    }
    Step("list window shows the recording icon");
    QVERIFY(WaitUntil([&] { return Clock::now() > recordEvent + 35s; }, 40s));
    auto after = holder_->GetScheduleProgram2(id);
    QVERIFY(after.ok() && after->box);
    QVERIFY2(after->box->nRecordStatus != 2, "the scheduler marked the recording failed: no file");
    const std::string lines = ReadText(runLog);
    std::smatch written;
    QVERIFY2(std::regex_search(lines, written, std::regex(R"( writing (\S.*\.ts))")), lines.c_str());
    const std::string file = written[1];
    QVERIFY2(std::filesystem::is_regular_file(file), file.c_str());
    Step("35 s after the record event the schedule is not marked failed; file " + file);

    // 7. After the recording the countdown, then standby through logind.
    const auto standby = [&] {
      for (const FakeLogind::Call& call : logind_->Calls()) {
        if (call.method == "Suspend") return true;
      }
      return false;
    };
    QVERIFY2(WaitUntil(standby, std::chrono::seconds(std::max<std::int64_t>(start + 60 - WallNow(), 0) +
                                                     kCountDownSec + 60)),
             (ServiceLog() + events_.Output()).c_str());
    Step("after-record action: logind Suspend requested");
    QVERIFY2(events_.Output().find("OnInVokeRemainTime") != std::string::npos, events_.Output().c_str());
    QVERIFY2(ReadText(runLog).find("picture: channel 123") != std::string::npos, ReadText(runLog).c_str());

    // 8. The file decodes: every video frame is read.
    const RunResult probe = RunProgram({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                        "-show_entries", "stream=codec_type,width,height,nb_read_frames", "-of",
                                        "default=nw=1", file});
    QVERIFY2(probe.exitCode == 0 && probe.err.empty(), (probe.out + probe.err).c_str());
    QVERIFY2(probe.out.find("codec_type=video") != std::string::npos, probe.out.c_str());
    std::smatch frames;
    QVERIFY2(std::regex_search(probe.out, frames, std::regex(R"(nb_read_frames=(\d+))")) && std::stoi(frames[1]) > 0,
             probe.out.c_str());
    Step("ffprobe: " + std::regex_replace(probe.out, std::regex("\n"), " ") + "; TestCmd saw channel 123");
  }
};

}  // namespace quorvane::testing

QTEST_MAIN(quorvane::testing::RoadE2ETest)
#include "RoadE2ETest.moc"
