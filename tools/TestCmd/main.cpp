#include <pthread.h>
#include <signal.h>

#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tools/TestCmd/TestCmdProgram.h"

extern "C" {
#include <libavutil/log.h>
}

int main(int argc, char** argv) {
  // SIGTERM and SIGINT are taken by a thread of their own, which asks the
  // recording to end; SIGUSR1 only releases that thread at the end.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A closed output (the starter went away) must not end the recording.
  signal(SIGPIPE, SIG_IGN);

  quorvane::tools::testcmd::TestCmdProgram program(quorvane::platform::RealClock(), std::cout, std::cerr);
  std::thread watcher([&program, signals] {
    int signal = 0;
    while (sigwait(&signals, &signal) == 0) {
      if (signal == SIGUSR1) return;
      program.Stop(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    }
  });

  // FFmpeg's own chatter stays out of the output; its errors come back as
  // values and are logged by the program.
  av_log_set_level(AV_LOG_ERROR);
  std::vector<std::string> args(argv, argv + argc);
  const int status = program.Run(std::move(args));

  pthread_kill(watcher.native_handle(), SIGUSR1);
  watcher.join();
  return status;
}
