#pragma once
// A window of another program on the test's session bus (the scheduler,
// Media Center, a running Keywise's tray) that records the messages it
// gets.

#include <poll.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/winmsg/WindowEndpoint.h"

namespace quorvane::testing {

struct RecordingWindow {
  std::vector<platform::WindowMessage> received;
  std::unique_ptr<platform::WindowEndpoint> endpoint;

  RecordingWindow(const char* className, std::string title) {
    auto registered =
        platform::WindowEndpoint::Register(className, std::move(title), [this](const platform::WindowMessage& m) {
          received.push_back(m);
          return 0;
        });
    if (registered.ok()) endpoint = std::move(*registered);
  }
  bool ok() const { return endpoint != nullptr; }

  // Reads the bus until `count` messages came or 20 s passed.
  const std::vector<platform::WindowMessage>& WaitFor(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
      if (!endpoint->Process().ok()) break;
      pollfd watch{endpoint->Fd(), endpoint->Events(), 0};
      ::poll(&watch, 1, 50);
    }
    return received;
  }
  // Reads what has arrived by now (a message posted before this call was
  // queued on the bus before it, so a short look is enough).
  const std::vector<platform::WindowMessage>& Drain() {
    for (int i = 0; i < 5; ++i) {
      (void)endpoint->Process();
      pollfd watch{endpoint->Fd(), endpoint->Events(), 0};
      ::poll(&watch, 1, 20);
    }
    return received;
  }
};

}  // namespace quorvane::testing
