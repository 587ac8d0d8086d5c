// A client that takes the "AP" and "Quick" roles, as the scheduler and a
// capture application do, and prints every event it hears as one line, so
// that a test can run it as another account. Ends on SIGTERM.

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>

#include <chrono>
#include <iostream>

#include "interface/client/ScheduleProgramClient.h"
#include "platform/loop/EventLoop.h"

namespace {

using namespace quorvane;

class Printer final : public automation::ScheduleProgramEvents {
 public:
  void OnActiveSchedule2(const wire::SCHEDULE_PROGRAM_BOX& box) override {
    std::cout << "OnActiveSchedule2 " << wire::GetText(box.ID) << std::endl;
  }
  void OnStopSchedule() override { std::cout << "OnStopSchedule" << std::endl; }
  void OnInvokeCloseAP() override { std::cout << "OnInvokeCloseAP" << std::endl; }
  void OnInVokeRemainTime(std::int32_t category, std::int32_t seconds) override {
    std::cout << "OnInVokeRemainTime " << category << " " << seconds << std::endl;
  }
};

}  // namespace

int main() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  const int signalFd = ::signalfd(-1, &stop, SFD_CLOEXEC);
  auto client = automation::ScheduleProgramClient::Connect({automation::BusChoice::kAuto, std::chrono::seconds(20)});
  if (!client) {
    std::cerr << client.error().message << "\n";
    return 1;
  }
  Printer printer;
  (*client)->Advise(&printer);
  auto ap = (*client)->Initialize();
  auto quick = (*client)->InitializeQuick();
  if (!ap || !quick || platform::Failed(ap->hr) || platform::Failed(quick->hr)) {
    std::cerr << "the roles were refused\n";
    return 1;
  }
  auto loop = platform::EventLoop::Create();
  if (!loop || !(*client)->AttachTo(**loop)) return 1;
  (void)(*loop)->WatchFd(signalFd, POLLIN, [&](short) { (*loop)->Quit(0); });
  std::cout << "ready" << std::endl;
  (void)(*loop)->Run();
  (*client)->Detach();
  return 0;
}
