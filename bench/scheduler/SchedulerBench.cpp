// Figures of Velmora Scheduler on an X display (run it under xvfb-run):
//  1. start-up: from starting the program until its list window is mapped,
//     against a bare Qt window program started the same way in the same
//     run (median of several starts each, and the ratio);
//  2. the list window's 500 ms refresh with 200 schedules: the CPU time
//     the scheduler and the service use together over a quiet stretch, in
//     percent of one core.
// The service runs on a private bus in a temporary folder.
//   scheduler_bench [--starts N] [--seconds S]

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interface/client/ScheduleProgramClient.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace {

using namespace quorvane;
using Clock = std::chrono::steady_clock;

// Waits for the first window titled `title` to be mapped on the display.
class MapWatcher {
 public:
  MapWatcher() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) != 0) {
      std::fprintf(stderr, "no X display %s (error %d; run under xvfb-run)\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)", xcb_connection_has_error(connection_));
      std::exit(1);
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~MapWatcher() { xcb_disconnect(connection_); }

  // True when a top-level window titled `title` was mapped before `deadline`.
  bool WaitForMapped(const std::string& title, Clock::time_point deadline) {
    while (Clock::now() < deadline) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection_);
      if (event == nullptr) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      bool found = false;
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        found = TitleOf(reinterpret_cast<xcb_map_notify_event_t*>(event)->window) == title;
      }
      std::free(event);
      if (found) return true;
    }
    return false;
  }

 private:
  std::string TitleOf(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
    std::string title;
    if (reply != nullptr) {
      title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   static_cast<std::size_t>(xcb_get_property_value_length(reply)));
      std::free(reply);
    }
    return title;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

pid_t Spawn(const std::vector<std::string>& argv) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    ::freopen("/dev/null", "w", stderr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds from start until the window titled `title` is mapped.
double TimeToMapped(MapWatcher& watcher, const std::vector<std::string>& argv, const std::string& title) {
  const auto start = Clock::now();
  const pid_t pid = Spawn(argv);
  const bool mapped = watcher.WaitForMapped(title, start + std::chrono::seconds(60));
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  Stop(pid);
  if (!mapped) {
    std::fprintf(stderr, "%s: no window \"%s\" within 60 s\n", argv[0].c_str(), title.c_str());
    std::exit(1);
  }
  return ms;
}

// User + system CPU seconds of a process so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

wire::SCHEDULE_PROGRAM_BOX DailyBox(int index) {
  wire::SCHEDULE_PROGRAM_BOX box{};
  wire::SetText(box.ID, "SI_BENCH_" + std::to_string(index));
  wire::SetText(box.description, "Programme " + std::to_string(index));
  wire::SetText(box.szMajorCh, std::to_string(2 + index % 90));
  wire::SetText(box.recpath, "/tmp");
  box.enable = 1;
  box.eAction = 5;
  box.interval = wire::DAILY;
  // Seven minutes apart around the clock: no two overlap.
  const int minuteOfDay = (index * 7) % 1440;
  box.dtime = wire::Date_Time{2030, 1, 2, minuteOfDay / 60, minuteOfDay % 60, 0};
  box.startdtime = box.dtime;
  box.enddtime = box.dtime;
  box.timelen = 5;
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  MapWatcher watcher;
  int starts = 7;
  int seconds = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--starts") == 0) starts = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(2, std::atoi(argv[i + 1]));
  }
  testing::TempDir folder;
  testing::UseLocationsIn(folder.path());
  ::setenv("QUORVANE_LOCK_DIR", folder.File("locks").c_str(), 1);
  ::setenv("QUORVANE_DATA_DIR", QUORVANE_DATA_FOLDER, 1);
  testing::PrivateBus bus;
  testing::ServiceProcess service;
  ::setenv("QUORVANE_WAKEWARD", QUORVANE_WAKEWARD_PROGRAM, 1);
  if (!bus.ok() || !service.Start().ok()) {
    std::fprintf(stderr, "the service did not start\n");
    return 1;
  }
  auto holder = automation::ScheduleProgramClient::Connect();
  if (!holder.ok()) return 1;

  // 1. Start-up, both programs alternating so that both see the same machine.
  std::vector<double> bare;
  std::vector<double> bareText;
  std::vector<double> scheduler;
  for (int i = 0; i < starts; ++i) {
    bare.push_back(TimeToMapped(watcher, {QUORVANE_BARE_WINDOW}, "Bare Qt window"));
    bareText.push_back(TimeToMapped(watcher, {QUORVANE_BARE_WINDOW, "--text"}, "Bare Qt window"));
    scheduler.push_back(TimeToMapped(watcher, {QUORVANE_SCHEDULER_PROGRAM}, "Scheduler"));
  }
  const double bareMedian = Median(bare);
  const double bareTextMedian = Median(bareText);
  const double schedulerMedian = Median(scheduler);
  std::printf("start-up until the window is mapped (median of %d, empty list):\n", starts);
  std::printf("  bare Qt window              %8.1f ms\n", bareMedian);
  std::printf("  bare Qt window with a label %8.1f ms\n", bareTextMedian);
  std::printf("  Velmora Scheduler           %8.1f ms\n", schedulerMedian);
  std::printf("  ratio to the bare window    %8.2f (goal: at most 2)\n", schedulerMedian / bareMedian);
  std::printf("  ratio to the labelled one   %8.2f\n", schedulerMedian / bareTextMedian);

  // 2. The refresh with 200 schedules.
  for (int i = 0; i < 200; ++i) {
    auto added = (*holder)->AddScheduleProgram2(DailyBox(i));
    if (!added.ok() || added->nErr != 0) {
      std::fprintf(stderr, "schedule %d not added\n", i);
      return 1;
    }
  }
  const pid_t pid = Spawn({QUORVANE_SCHEDULER_PROGRAM});
  if (!watcher.WaitForMapped("Scheduler", Clock::now() + std::chrono::seconds(60))) return 1;
  std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up work done
  const double schedulerBefore = CpuSeconds(pid);
  const double serviceBefore = CpuSeconds(service.pid());
  const auto from = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - from).count();
  const double schedulerCpu = CpuSeconds(pid) - schedulerBefore;
  const double serviceCpu = CpuSeconds(service.pid()) - serviceBefore;
  Stop(pid);
  std::printf("refresh every 500 ms with 200 schedules, over %.0f s:\n", wall);
  std::printf("  scheduler           %8.2f %% of one core\n", 100.0 * schedulerCpu / wall);
  std::printf("  service             %8.2f %% of one core\n", 100.0 * serviceCpu / wall);
  std::printf("  together            %8.2f %% (goal: at most 2)\n", 100.0 * (schedulerCpu + serviceCpu) / wall);
  return 0;
}
