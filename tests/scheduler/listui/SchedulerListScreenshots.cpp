// Writes screenshots of the schedule list window with schedules in each
// state, and of the Media Center reminder:
//   xvfb-run -a scheduler_list_screenshots <folder>
// The service runs on a private bus in a temporary folder.

#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "common/ui/QtLoopBridge.h"
#include "interface/client/ScheduleProgramClient.h"
#include "platform/clock/Clock.h"
#include "scheduler/app/MediaCenterReminder.h"
#include "scheduler/ui/ReminderDialog.h"
#include "scheduler/ui/ScheduleListWindow.h"
#include "tests/service/automation/ServiceProcess.h"
#include "tests/support/IsolatedLocations.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TempDir.h"

namespace {

using namespace quorvane;

// A schedule starting `minutesFromNow` from now (local time), `length` long.
wire::SCHEDULE_PROGRAM_BOX Box(const std::string& id, const std::string& name, const std::string& channel,
                               int interval, long minutesFromNow, int length) {
  // Start is now plus the offset in seconds; a negative offset puts it in the past.
  const std::time_t start = std::time(nullptr) + minutesFromNow * 60;
  std::tm local{};
  localtime_r(&start, &local);
  wire::SCHEDULE_PROGRAM_BOX box{};
  wire::SetText(box.ID, id);
  wire::SetText(box.description, name);
  // The channel is split at its first dot; without one, substr up to npos keeps the whole text as
  // major and the minor stays empty.
  const auto dot = channel.find('.');
  wire::SetText(box.szMajorCh, channel.substr(0, dot));
  if (dot != std::string::npos) wire::SetText(box.szMinorCh, channel.substr(dot + 1));
  wire::SetText(box.recpath, "/tmp");
  box.enable = 1;
  box.eAction = 5;
  box.interval = interval;
  // A weekly schedule records on days 0, 2, 4 and 6; any other interval has no day set.
  for (int day = 0; day < 7; ++day) box.dayOfWeeks[day] = interval == wire::WEEKLY && day % 2 == 0 ? 1 : 0;
  // std::tm counts years from 1900 and months from 0, hence the corrections; seconds are always 0.
  box.dtime = wire::Date_Time{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, 0};
  // Start and end fields carry the same moment as dtime; the length comes from timelen alone.
  box.startdtime = box.dtime;
  box.enddtime = box.dtime;
  box.timelen = length;
  return box;
}

bool Save(QWidget& widget, const std::string& path) {
  // grab renders the widget as it looks now into a pixmap, which is saved as PNG.
  const bool saved = widget.grab().save(QString::fromStdString(path), "PNG");
  std::printf("%s %s\n", saved ? "wrote" : "could not write", path.c_str());
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the output folder, is required; otherwise the exit code is 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  QApplication app(argc, argv);
  testing::TempDir folder;
  // Must come before the store made further down, so settings land in the temporary folder.
  testing::UseLocationsIn(folder.path());
  testing::PrivateBus bus;
  testing::ServiceProcess service;
  // The bus has to be up before the service starts.
  if (!bus.ok() || !service.Start().ok()) {
    std::fprintf(stderr, "the service did not start: %s\n", service.Output().c_str());
    return 1;
  }
  auto client = automation::ScheduleProgramClient::Connect();
  if (!client.ok()) return 1;
  auto& holder = **client;
  // Each state of the list: recording now, failed, a series, a one-time
  // recording to come, one recorded earlier today.
  for (const auto& box : {Box("SI_NOW", "Evening News", "12", wire::DAILY, -10, 40),
                          Box("SI_FILM", "Late Film", "7.1", wire::ONCE, 150, 125),
                          Box("SI_SERIES", "Nature Series", "105", wire::WEEKLY, 300, 50),
                          Box("SI_FAILED", "Match Highlights", "33", wire::DAILY, 600, 90),
                          Box("SI_DONE", "Morning Show", "5", wire::DAILY, -240, 60)}) {
    auto added = holder.AddScheduleProgram2(box);
    // A schedule that is not added is reported and the run goes on.
    if (!added.ok() || added->nErr != 0) std::fprintf(stderr, "%s not added\n", wire::GetText(box.ID).c_str());
  }
  // Status 1 shows the two started ones as recording or done, depending on whether their span
  // holds now; SI_FAILED below gets 2. Results are ignored and a schedule that cannot be read is
  // skipped.
  for (const char* id : {"SI_NOW", "SI_DONE"}) {
    auto read = holder.GetScheduleProgram2(id);
    if (!read.ok() || !read->box) continue;
    read->box->nRecordStatus = 1;
    (void)holder.ModifyScheduleStatus(*read->box, true);
  }
  if (auto read = holder.GetScheduleProgram2("SI_FAILED"); read.ok() && read->box) {
    read->box->nRecordStatus = 2;
    (void)holder.ModifyScheduleStatus(*read->box, true);
  }

  // Loop, bridge and store come after the service and locations are set up, and before the window
  // that needs them.
  auto loop = platform::EventLoop::Create();
  if (!loop.ok()) return 1;
  auto bridge = ui::QtLoopBridge::Create(**loop);
  if (!bridge.ok()) return 1;
  SettingsStore store;
  LanguageTable texts(store);
  const std::string data = std::string(std::getenv("QUORVANE_BINARY_DIR")) + "/share/quorvane";
  ui::ScheduleListWindow::Context context{platform::RealClock(), texts, store, **loop, nullptr, data};
  ui::ScheduleListWindow window(context, {});
  window.resize(700, 330);
  window.show();
  // Selects the second row so the picture shows a selection.
  window.list()->setCurrentItem(window.list()->topLevelItem(1));
  // One tick of the 500 ms refresh draws the "next" label.
  QTimer::singleShot(700, &app, [&] { app.quit(); });
  app.exec();
  bool ok = Save(window, out + "/scheduler-list.png");

  ui::ReminderDialog reminder(scheduler::MediaCenterReminder::TextsFrom(texts),
                              scheduler::MediaCenterReminder::PicturePath(data));
  reminder.show();
  QTimer::singleShot(200, &app, [&] { app.quit(); });
  app.exec();
  // Save runs before the && so the reminder is always written even if the list picture failed; the
  // exit code is 0 only when both were saved.
  ok = Save(reminder, out + "/scheduler-reminder.png") && ok;
  return ok ? 0 : 1;
}
