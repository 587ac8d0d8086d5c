#pragma once
// The q311-sim command line: "serve" runs the daemon; the other commands
// are the front end for people and scripts, talking to a running daemon.

#include <ostream>

namespace quorvane::sim {

// Returns the exit status: 0 on success, 1 when no simulator runs or it
// refuses the request, 2 on a usage error.
int RunSimCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace quorvane::sim
