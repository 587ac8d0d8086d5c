#pragma once
// A service host run on a thread of the test process until the object goes.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "service/host/ServiceHost.h"

namespace quorvane::testing {

class RunningHost {
 public:
  explicit RunningHost(TESKTV::SERVICE::HostOptions options) {
    std::promise<void> ready;
    auto readyFuture = ready.get_future();
    options.onReady = [&ready] { ready.set_value(); };
    options.eventLog = [](std::string_view) {};
    host_ = std::make_unique<TESKTV::SERVICE::ServiceHost>(std::move(options));
    thread_ = std::thread([this] { exitCode_ = host_->Run(); });
    started_ = readyFuture.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  }
  ~RunningHost() {
    host_->Stop();
    thread_.join();
  }
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  bool started() const { return started_; }
  // Runs `task` on the host's loop and waits until it has run.
  void OnWindow(const std::function<void(TESKTV::SERVICE::CScheduleWnd&)>& task) {
    std::promise<void> done;
    host_->Post([&](TESKTV::SERVICE::CScheduleWnd* window) {
      if (window != nullptr) task(*window);
      done.set_value();
    });
    done.get_future().wait();
  }

 private:
  std::unique_ptr<TESKTV::SERVICE::ServiceHost> host_;
  std::thread thread_;
  int exitCode_ = -1;
  bool started_ = false;
};

}  // namespace quorvane::testing
