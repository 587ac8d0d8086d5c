#pragma once
// A q311-sim daemon inside the test: the real socket server on a thread of
// its own, over hardware on the test's clock, so the windows and their
// links talk the real protocol while the test sets the hardware directly.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/clock/Clock.h"
#include "sim/CommandHandler.h"
#include "sim/SimulatedHardware.h"

namespace quorvane::testing {

class SimulatorThread {
 public:
  // Listens on `socket` before returning; aborts the test program when it
  // cannot, since nothing after would mean anything.
  SimulatorThread(std::string socket, const platform::Clock& clock, std::uint32_t seed = 7);
  ~SimulatorThread();
  SimulatorThread(const SimulatorThread&) = delete;
  SimulatorThread& operator=(const SimulatorThread&) = delete;

  sim::SimulatedHardware& hardware() { return *hardware_; }
  const std::string& socket() const { return socket_; }

  // Ends the daemon as "q311-sim stop" does; the socket file goes with it.
  void Stop();

 private:
  std::string socket_;
  std::unique_ptr<sim::SimulatedHardware> hardware_;
  std::unique_ptr<sim::CommandHandler> handler_;
  std::thread thread_;
};

}  // namespace quorvane::testing
