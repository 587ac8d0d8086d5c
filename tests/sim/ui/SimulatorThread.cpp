/*
 * Runs a simulator daemon on its own thread for a test. The constructor binds the socket first. It
 * then serves commands through a CommandHandler over the owned hardware, and returns only after
 * Run's ready callback fires or Run ends. Stop sends STOP over a fresh connection and joins. The
 * destructor calls Stop, so the hardware and handler are still alive for as long as the thread can
 * use them.
 */
#include "tests/sim/ui/SimulatorThread.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include "platform/capture/SimulatorSocket.h"
#include "sim/SimServer.h"

namespace quorvane::testing {

SimulatorThread::SimulatorThread(std::string socket, const platform::Clock& clock, std::uint32_t seed)
    : socket_(std::move(socket)),
      hardware_(std::make_unique<sim::SimulatedHardware>(clock, seed)),
      handler_(std::make_unique<sim::CommandHandler>(*hardware_)) {
  auto server = sim::SimServer::Listen(socket_);
  if (!server.ok()) {
    std::fprintf(stderr, "SimulatorThread: %s\n", server.error().message.c_str());
    std::abort();
  }
  // Shared with the thread: it may still be inside set_value when the wait here returns.
  auto ready = std::make_shared<std::promise<void>>();
  auto started = ready->get_future();
  // The listening server moves into the thread, while the handler is reached through this, so
  // handler_ must outlive the join in Stop.
  thread_ = std::thread([this, listening = std::move(*server), ready]() mutable {
    bool told = false;
    auto status = listening.Run(*handler_, [&] {
      told = true;
      ready->set_value();
    });
    if (!status) std::fprintf(stderr, "SimulatorThread: %s\n", status.error().message.c_str());
    // If Run ends without ever calling back, the promise is still fulfilled here, so the
    // constructor's wait cannot hang.
    if (!told) ready->set_value();
  });
  started.wait();
}

SimulatorThread::~SimulatorThread() { Stop(); }

void SimulatorThread::Stop() {
  if (!thread_.joinable()) return;
  auto connection = platform::SimulatorConnection::Connect(socket_);
  if (connection.ok()) (void)connection->Exchange("STOP");
  thread_.join();
}

}  // namespace quorvane::testing
