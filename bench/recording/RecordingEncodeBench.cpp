// What recording costs: CPU seconds per recorded minute for the standard
// definition MPEG-2 encode at 8 Mbit/s constant (MP2 sound at 192 kbit/s,
// MPEG-TS) from the test pattern, by TestCmd and by the ffmpeg command line
// doing the same encode from the same lavfi source, in the same run; their
// ratio; and each one's real-time factor (recorded seconds per second of
// wall time, generated as fast as the encoder takes it). Medians over the
// runs; each run records with both, one after the other.
//   recording_encode_bench [SECONDS] [RUNS]   (defaults 60 and 3)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/TestCmd/DeviceSources.h"

extern char** environ;

namespace {

struct Cost {
  double cpuSeconds = -1;
  double wallSeconds = -1;
};

// Runs a program to its end, its output to /dev/null; the CPU time of it
// and its threads.
Cost Measure(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), std::chrono::duration<double>(end - start).count()};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using quorvane::tools::testcmd::kTestPatternAudio;
  using quorvane::tools::testcmd::kTestPatternVideo;
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::string testCmd = QUORVANE_TESTCMD;
  char pattern[] = "/tmp/quorvane-encode-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::string folder = pattern;
  const std::string limit = std::to_string(seconds);

  const std::vector<std::string> ours = {testCmd,       "-startr2:123.ts", "-startr2:bench.ts", "-limit:" + limit,
                                         "-vinput:1",   "-cbr:1",          "-vbaver:8000",      "-aoutfmt:1",
                                         "-abindex:32", "-folder:" + folder, "--test-pattern",  "--no-pacing"};
  const std::vector<std::string> theirs = {
      "ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", kTestPatternVideo, "-f", "lavfi", "-i",
      kTestPatternAudio, "-t", limit, "-c:v", "mpeg2video", "-b:v", "8000k", "-minrate", "8000k", "-maxrate", "8000k",
      "-bufsize", "1835008", "-g", "12", "-bf", "2", "-flags", "+cgop", "-sc_threshold", "1000000000", "-c:a", "mp2",
      "-b:a", "192k", "-ar", "48000", "-ac", "2", "-f", "mpegts", "-y", folder + "/ffmpeg.ts"};

  std::printf("recording_encode_bench: %d s of 720x576 25 frame/s MPEG-2 8000 kbit/s CBR + MP2 192 kbit/s, %d run(s)\n",
              seconds, runs);
  std::vector<double> ourCpu, theirCpu, ratio, ourSpeed, theirSpeed;
  for (int run = 1; run <= runs; ++run) {
    const Cost a = Measure(ours);
    const Cost b = Measure(theirs);
    if (a.cpuSeconds < 0 || b.cpuSeconds < 0) {
      std::fprintf(stderr, "run %d: %s failed\n", run, a.cpuSeconds < 0 ? "TestCmd" : "ffmpeg");
      std::filesystem::remove_all(folder);
      return 1;
    }
    const double perMinute = 60.0 / seconds;
    ourCpu.push_back(a.cpuSeconds * perMinute);
    theirCpu.push_back(b.cpuSeconds * perMinute);
    ratio.push_back(a.cpuSeconds / b.cpuSeconds);
    ourSpeed.push_back(seconds / a.wallSeconds);
    theirSpeed.push_back(seconds / b.wallSeconds);
    std::printf("  run %d: TestCmd %.2f CPU s/min (%.1fx real time), ffmpeg %.2f CPU s/min (%.1fx real time), "
                "ratio %.3f; files %ju and %ju bytes\n",
                run, ourCpu.back(), ourSpeed.back(), theirCpu.back(), theirSpeed.back(), ratio.back(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(folder + "/bench.ts")),
                static_cast<std::uintmax_t>(std::filesystem::file_size(folder + "/ffmpeg.ts")));
  }
  std::printf("TestCmd: %.2f CPU s per recorded minute, %.1fx real time (median)\n", Median(ourCpu),
              Median(ourSpeed));
  std::printf("ffmpeg:  %.2f CPU s per recorded minute, %.1fx real time (median)\n", Median(theirCpu),
              Median(theirSpeed));
  std::printf("ratio TestCmd/ffmpeg: %.3f (median; goal at most 1.1)\n", Median(ratio));
  std::filesystem::remove_all(folder);
  return 0;
}
