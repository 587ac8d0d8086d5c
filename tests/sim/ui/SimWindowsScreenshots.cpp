// Writes PNGs of the simulator's windows:
//   xvfb-run -a sim_windows_screenshots docs/screenshots
// sim-remote.png (a key just sent), sim-tv.png (the box on channel 123)
// and sim-tv-nosignal.png (the box off, the device occupied). The daemon runs in-process on a fixed evening time.

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/clock/LocalTime.h"
#include "platform/clock/SimulatedClock.h"
#include "sim/ui/RemoteWindow.h"
#include "sim/ui/TvWindow.h"
#include "tests/sim/ui/SimulatorThread.h"
#include "tests/support/TempDir.h"

namespace {

using namespace quorvane;
using namespace std::chrono_literals;

void Settle() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

bool Save(QWidget& widget, const QDir& out, const char* name) {
  const QString path = out.filePath(QString::fromLatin1(name));
  if (!widget.grab().save(path, "PNG")) {
    std::fprintf(stderr, "sim_windows_screenshots: cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();
  QApplication app(argc, argv);
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots"));
  if (!QDir().mkpath(out.path())) return 1;

  const auto evening = platform::FromLocal({2026, 3, 14, 20, 15, 42});
  platform::SimulatedClock clock(platform::WallTime(std::chrono::seconds(evening.value_or(0))));
  testing::TempDir dir;
  testing::SimulatorThread daemon(dir.File("sim.sock"), clock);
  sim::ui::SimulatorLink link(daemon.socket());
  bool ok = true;

  sim::ui::RemoteWindow remote(link);
  remote.resize(remote.sizeHint());
  remote.show();
  Settle();
  remote.press(sim::RemoteKey::kPower);
  clock.Advance(400ms);
  remote.press(sim::RemoteKey::k1);
  clock.Advance(400ms);
  // Grabbed at once, while the lamp still shows the key being sent.
  remote.press(sim::RemoteKey::k2);
  ok = Save(remote, out, "sim-remote.png") && ok;

  if (!daemon.hardware().Configure({{"channel", "123"}}).ok()) return 1;
  sim::ui::TvWindow tv(link, clock);
  tv.resize(tv.sizeHint());
  tv.show();
  tv.pollNow();
  Settle();
  ok = Save(tv, out, "sim-tv.png") && ok;

  if (!daemon.hardware().Configure({{"power", "off"}}).ok()) return 1;
  daemon.hardware().SetOccupied(true);
  tv.pollNow();
  Settle();
  ok = Save(tv, out, "sim-tv-nosignal.png") && ok;
  return ok ? 0 : 1;
}
