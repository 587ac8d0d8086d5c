// The TestCmd program as the service starts it, recording for real: what
// ffprobe and FFmpeg's decoders find in its recordings, pieces, SIGTERM,
// its exit codes, and the simulator's picture of the tuned channel.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "tests/support/TempDir.h"
#include "tools/TestCmd/LibavInput.h"
#include "tools/TestCmd/SimulatorPicture.h"

namespace {

namespace fs = std::filesystem;
using quorvane::testing::TempDir;
using namespace quorvane::tools::testcmd;

// Spawn leaves pid and both descriptors at -1 when it cannot create its pipes.
struct Child {
  pid_t pid = -1;
  int out = -1;  // the child's stdout
  int err = -1;  // the child's stderr
};

struct SpawnOptions {
  std::map<std::string, std::string> env;
  rlim_t fileSizeLimit = RLIM_INFINITY;
};

// Forks and execs program with args used unchanged as argv, so args[0] becomes the child's
// argv[0]. The child's stdout and stderr are piped back, and the env entries are set on top of the
// inherited environment in the child only. An exec failure exits with 127, which Wait then
// reports.
Child Spawn(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options = {}) {
  Child child;
  int outPipe[2], errPipe[2];
  // O_CLOEXEC closes both original ends in the child at exec, while the copies on 1 and 2 survive;
  // the parent closes its write ends below so reads see end of file once the child exits.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return child;
  }
  // The argv pointers point into the caller's strings, which stay alive until exec copies them.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
    // The limit is set in the child after the fork, so this test process keeps no file size limit.
    if (options.fileSizeLimit != RLIM_INFINITY) {
      // A write past the limit fails as on a full disk instead of killing.
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  child.pid = pid;
  child.out = outPipe[0];
  child.err = errPipe[0];
  return child;
}

// Reads `fd` until `text` has come (or the end, or `patience` without
// output).
std::string ReadUntil(int fd, const std::string& text, int patienceMs = 60000) {
  std::string data;
  char buffer[4096];
  while (text.empty() || data.find(text) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // A timeout or a poll error ends the wait with whatever has arrived so far.
    if (::poll(&p, 1, patienceMs) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

// Reaps the child, retrying on EINTR, and closes both pipe ends, so the caller must not read them
// afterwards. The result is the exit code, or 128 plus the signal number, for example 137 for
// SIGKILL.
int Wait(Child& child) {
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::close(child.out);
  ::close(child.err);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Finished {
  int status = -1;
  std::string out, err;
};

// Reads all of stdout to its end, then all of stderr, and only then reaps the child.
Finished RunToEnd(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options = {}) {
  Child child = Spawn(program, args, options);
  Finished done;
  done.out = ReadUntil(child.out, "");
  done.err = ReadUntil(child.err, "");
  done.status = Wait(child);
  return done;
}

// A missing variable records a failure but returns an empty string, so the test goes on.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) ADD_FAILURE() << name << " is not set";
  return value ? value : "";
}

// Wraps text in single quotes for the shell and turns each ' into '\'' ; for example, it's becomes
// 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The standard output of a shell command; its errors are kept apart.
std::string Shell(const std::string& command, std::string* errors = nullptr) {
  // The stderr file lives in a TempDir of its own, which is removed when Shell returns.
  TempDir dir;
  const std::string errFile = dir.File("err");
  FILE* pipe = ::popen((command + " 2>" + Quote(errFile)).c_str(), "r");
  std::string output;
  char buffer[4096];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  if (pipe != nullptr) ::pclose(pipe);
  if (errors != nullptr) {
    std::ifstream in(errFile);
    std::ostringstream text;
    text << in.rdbuf();
    *errors = text.str();
  }
  return output;
}

// "key=value" lines of ffprobe into a map; a key seen twice keeps the first.
std::map<std::string, std::string> Probe(const std::string& path, const std::string& selection,
                                         const std::string& entries) {
  std::map<std::string, std::string> values;
  // The default writer prints one key=value per line; an empty selection probes the whole file, as
  // the format duration check does.
  std::istringstream lines(Shell("ffprobe -v error " + selection + " -show_entries " + entries +
                                 " -of default=noprint_wrappers=1 " + Quote(path)));
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) values.emplace(line.substr(0, equals), line.substr(equals + 1));
  }
  return values;
}

double Number(const std::map<std::string, std::string>& values, const std::string& key) {
  const auto found = values.find(key);
  // A missing key gives -1, and a value atof cannot read, such as N/A, gives 0.
  return found == values.end() ? -1 : std::atof(found->second.c_str());
}

// What a recording holds, as ffprobe and the decoders see it.
struct Recording {
  std::map<std::string, std::string> video, audio;
  double videoSeconds = 0;     // from the first to past the last picture
  double videoBitRate = 0;     // bits of the picture packets per second
  long pictures = 0;         // picture packets
  long decodedPictures = 0;  // pictures the decoder puts out
  bool firstIsKey = false;
  std::string decodeErrors;    // what FFmpeg reports decoding it all
};

// Reads the stream fields, then takes one CSV line per video packet in the form
// pts_time,size,flags. Packets without a time are skipped, and the first counted packet decides
// firstIsKey by its K flag.
Recording Inspect(const std::string& path) {
  Recording r;
  r.video = Probe(path, "-select_streams v:0", "stream=codec_name,width,height,avg_frame_rate");
  r.audio = Probe(path, "-select_streams a:0", "stream=codec_name,sample_rate,channels,bit_rate");
  std::istringstream packets(
      Shell("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,size,flags -of csv=p=0 " +
            Quote(path)));
  std::string line;
  // The starting values are replaced by the first packet's time, since any real time lies between
  // them.
  double first = 1e9, last = -1e9;
  long bytes = 0;
  while (std::getline(packets, line)) {
    std::istringstream fields(line);
    std::string pts, size, flags;
    std::getline(fields, pts, ',');
    std::getline(fields, size, ',');
    std::getline(fields, flags, ',');
    if (pts.empty() || pts == "N/A") continue;
    if (r.pictures == 0) r.firstIsKey = flags.find('K') != std::string::npos;
    ++r.pictures;
    first = std::min(first, std::atof(pts.c_str()));
    last = std::max(last, std::atof(pts.c_str()));
    bytes += std::atol(size.c_str());
  }
  if (r.pictures > 0) {
    // Adds one picture's length at 25 pictures per second; for example, 250 pictures timed 0 to
    // 9.96 give 10.0 seconds.
    r.videoSeconds = last - first + 0.04;
    // For example, 10,000,000 packet bytes over 10 seconds give 8,000,000 bit/s.
    r.videoBitRate = bytes * 8 / r.videoSeconds;
  }
  // Decodes everything into the null muxer; any line FFmpeg prints at the error level ends up in
  // decodeErrors.
  Shell("ffmpeg -nostdin -v error -i " + Quote(path) + " -f null -", &r.decodeErrors);
  // -count_frames decodes the stream to count its pictures; empty output makes atol return 0.
  r.decodedPictures = std::atol(Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                      "stream=nb_read_frames -of default=nw=1:nk=1 " + Quote(path)).c_str());
  return r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TestCmdProcess : public ::testing::Test {
 protected:
  // The binary under test comes from the environment, so a missing variable fails each test at its
  // first run.
  void SetUp() override {
    testCmd_ = Env("QUORVANE_TESTCMD");
    // No device of this machine takes part: an empty sysfs and, until a
    // test starts one, no simulator.
    base_.env["QUORVANE_SYSFS_ROOT"] = temp_.File("sys");
    // The simulator listens on this socket only after StartSimulator has run; until then nothing
    // is there.
    base_.env["QUORVANE_SIM_SOCKET"] = temp_.File("sim/q311-sim.sock");
    base_.env["TZ"] = "Europe/Berlin";
  }
  // Stops and reaps a simulator that a test started; tests without one leave pid at -1.
  void TearDown() override {
    if (simulator_.pid > 0) {
      ::kill(simulator_.pid, SIGTERM);
      Wait(simulator_);
    }
  }

  // Fixes the argument order so that -vinput sits at index 3, which
  // TheSimulatorRecordingShowsTheTunedChannel overwrites; extra options come before the folder,
  // which always comes last.
  std::vector<std::string> Args(const std::string& name, int limit, int kbps, bool constant, int audioCode,
                                std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"-startr2:123.ts", "-startr2:" + name + ".ts", "-limit:" + std::to_string(limit),
                                     "-vinput:1", std::string("-cbr:") + (constant ? "1" : "0"),
                                     "-vbaver:" + std::to_string(kbps), "-aoutfmt:1",
                                     "-abindex:" + std::to_string(audioCode)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("-folder:" + Folder());
    return args;
  }
  std::string Folder() const { return temp_.File("Videos"); }
  std::string Path(const std::string& file) const { return Folder() + "/" + file; }

  // Waits for serving on in the server's output before sending configure, so the configuration
  // reaches a listening server. The configuration is split on whitespace into arguments, and a
  // failing ASSERT here ends only this helper.
  void StartSimulator(const std::string& configuration) {
    const std::string sim = Env("Q311_SIM_BINARY");
    simulator_ = Spawn(sim, {sim, "serve"}, base_);
    ASSERT_GT(simulator_.pid, 0);
    const std::string ready = ReadUntil(simulator_.out, "serving on");
    ASSERT_NE(ready.find("serving on"), std::string::npos) << ready;
    std::vector<std::string> args = {sim, "configure"};
    std::istringstream words(configuration);
    for (std::string word; words >> word;) args.push_back(word);
    const Finished configured = RunToEnd(sim, args, base_);
    ASSERT_EQ(configured.status, 0) << configured.err;
  }
  // The command's arguments follow the binary, which is passed as argv[0].
  void Simulator(const std::vector<std::string>& command) {
    const std::string sim = Env("Q311_SIM_BINARY");
    std::vector<std::string> args = {sim};
    args.insert(args.end(), command.begin(), command.end());
    ASSERT_EQ(RunToEnd(sim, args, base_).status, 0);
  }

  TempDir temp_;
  std::string testCmd_;
  SpawnOptions base_;
  Child simulator_;
};

TEST_F(TestCmdProcess, TenSecondsRecordAsMpeg2AndMp2AtTheAskedRates) {
  struct Case {
    const char* what;
    bool simulator;
    int kbps;
    bool constant;
    int audioCode;
    int audioKbps;
  };
  const Case cases[] = {
      {"test pattern, 8000 kbit/s constant", false, 8000, true, 32, 192},
      {"test pattern, 5000 kbit/s variable", false, 5000, false, 8, 128},
      {"simulator picture, 6000 kbit/s constant", true, 6000, true, 64, 224},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The simulator is started once, for the first case that needs it, and kept for any later
    // cases.
    if (c.simulator && simulator_.pid < 0) StartSimulator("power=on channel=12 input=1");
    // Without pacing, the ten-second recording runs as fast as it can be encoded.
    std::vector<std::string> extra = {"--no-pacing"};
    if (!c.simulator) extra.push_back("--test-pattern");
    const std::string name = std::string("Rec ") + std::to_string(c.kbps);
    std::vector<std::string> args = Args(name, 10, c.kbps, c.constant, c.audioCode, extra);
    const Finished done = RunToEnd(testCmd_, args, base_);
    ASSERT_EQ(done.status, 0) << done.err << done.out;

    Recording r = Inspect(Path(name + ".ts"));
    EXPECT_EQ(r.video["codec_name"], "mpeg2video");
    EXPECT_EQ(r.video["width"], "720");
    EXPECT_EQ(r.video["height"], "576");
    EXPECT_EQ(r.video["avg_frame_rate"], "25/1");
    EXPECT_EQ(r.audio["codec_name"], "mp2");
    EXPECT_EQ(r.audio["sample_rate"], "48000");
    EXPECT_EQ(r.audio["channels"], "2");
    // The expected audio rate is in kbit/s, so it is multiplied by 1000 to compare with ffprobe's
    // bit_rate.
    EXPECT_EQ(Number(r.audio, "bit_rate"), c.audioKbps * 1000.0);
    EXPECT_NEAR(r.videoSeconds, 10.0, 0.2) << "within 2 %";
    // Checks the container's duration as well as the span of the video packets.
    EXPECT_NEAR(Number(Probe(Path(name + ".ts"), "", "format=duration"), "duration"), 10.0, 0.2);
    if (c.constant) {
      // For the 8000 kbit/s case this allows 7200 to 8800 kbit/s.
      EXPECT_NEAR(r.videoBitRate, c.kbps * 1000.0, c.kbps * 100.0) << "within 10 %";
    } else {
      // Variable rate only has to land between 60 and 140 percent, which is 3000 to 7000 kbit/s
      // for the 5000 case.
      EXPECT_GE(r.videoBitRate, c.kbps * 600.0);
      EXPECT_LE(r.videoBitRate, c.kbps * 1400.0);
    }
    EXPECT_EQ(r.decodeErrors, "");
    // 10 seconds at 25 pictures per second.
    EXPECT_EQ(r.decodedPictures, 250);
    // Without a split size the recording stays in one piece.
    EXPECT_FALSE(fs::exists(Path(name + "-2.ts")));
  }
}

TEST_F(TestCmdProcess, EveryAudioCodeRecordsItsRate) {
  // Each audio code paired with the rate it must give in kbit/s; code 0 is expected to give 128,
  // the same as code 8.
  const std::pair<int, int> codes[] = {{1, 64},   {2, 96},    {4, 112},   {8, 128},   {16, 160}, {32, 192},
                                       {64, 224}, {128, 256}, {256, 320}, {512, 384}, {0, 128}};
  for (const auto& [code, kbps] : codes) {
    const std::string name = "Code " + std::to_string(code);
    const Finished done = RunToEnd(testCmd_, Args(name, 2, 4000, true, code, {"--test-pattern", "--no-pacing"}), base_);
    ASSERT_EQ(done.status, 0) << done.err;
    const auto audio = Probe(Path(name + ".ts"), "-select_streams a:0", "stream=codec_name,bit_rate");
    EXPECT_EQ(audio.at("codec_name"), "mp2") << code;
    EXPECT_EQ(Number(audio, "bit_rate"), kbps * 1000.0) << "code " << code;
  }
}

TEST_F(TestCmdProcess, SplitPiecesEachDecodeOnTheirOwn) {
  const Finished done = RunToEnd(
      testCmd_, Args("Split", 10, 8000, true, 32, {"--test-pattern", "--no-pacing", "-splitsize:3000000"}), base_);
  ASSERT_EQ(done.status, 0) << done.err;
  long pictures = 0;
  int pieces = 0;
  // The pieces are named Split.ts, Split-2.ts, Split-3.ts and so on, and counting stops at the
  // first missing name.
  for (int piece = 1; fs::exists(Path(piece == 1 ? "Split.ts" : "Split-" + std::to_string(piece) + ".ts")); ++piece) {
    const std::string path = Path(piece == 1 ? "Split.ts" : "Split-" + std::to_string(piece) + ".ts");
    SCOPED_TRACE(path);
    ++pieces;
    Recording r = Inspect(path);
    EXPECT_TRUE(r.firstIsKey) << "starts at a key picture";
    EXPECT_EQ(r.decodeErrors, "") << "decodes alone";
    EXPECT_EQ(r.decodedPictures, r.pictures) << "every picture decodes without the piece before";
    EXPECT_EQ(r.audio["codec_name"], "mp2");
    pictures += r.pictures;
    const auto size = fs::file_size(path);
    // Only pieces followed by another one must have reached the split size; the last piece can be
    // shorter.
    if (fs::exists(Path("Split-" + std::to_string(piece + 1) + ".ts"))) {
      // Reached the split size, then went on to the next key picture
      // (half a second at 8 Mbit/s at most).
      EXPECT_GE(size, 3000000u);
      // Half a second at 8 Mbit/s is 500,000 bytes, and the bound allows 600,000 above the split
      // size.
      EXPECT_LE(size, 3000000u + 600000u);
    }
  }
  // 10 s at 8 Mbit/s in pieces of 3 MB.
  EXPECT_EQ(pieces, 4);
  EXPECT_EQ(pictures, 250) << "no picture lost or doubled at the splits";
  EXPECT_NE(done.out.find("in 4 piece(s)"), std::string::npos) << done.out;
}

TEST_F(TestCmdProcess, SigtermAfterFiveSecondsLeavesARecordingThatDecodesToItsEnd) {
  // A one-hour limit with pacing on, so only the SIGTERM below ends the recording.
  Child child = Spawn(testCmd_, Args("Late Show", 3600, 8000, true, 32, {"--test-pattern"}), base_);
  ASSERT_GT(child.pid, 0);
  const std::string started = ReadUntil(child.out, "writing ");
  ASSERT_NE(started.find("writing " + Path("Late Show.ts")), std::string::npos) << started;
  // Five seconds of real-time recording: no output comes meanwhile.
  const std::string meanwhile = ReadUntil(child.out, "\n", 5000);
  ::kill(child.pid, SIGTERM);
  // After the signal, reads until the child closes stdout.
  const std::string rest = ReadUntil(child.out, "");
  EXPECT_EQ(Wait(child), 0);
  EXPECT_NE(rest.find("stopped (SIGTERM) after "), std::string::npos) << rest;
  // The log file must hold exactly what the program wrote to stdout, in order.
  EXPECT_EQ(ReadFile(Path("Late Show.log")), started + meanwhile + rest);

  const Recording r = Inspect(Path("Late Show.ts"));
  EXPECT_EQ(r.decodeErrors, "");
  EXPECT_GE(r.videoSeconds, 4.9);
  // About five seconds passed in real time, so a paced recording cannot hold much more than that.
  EXPECT_LE(r.videoSeconds, 8.0) << "paced to real time";
  // Sound to the last picture, and every picture decodes.
  const double audioSeconds = Number(Probe(Path("Late Show.ts"), "-select_streams a:0", "stream=duration"), "duration");
  EXPECT_NEAR(audioSeconds, r.videoSeconds, 0.1);
  EXPECT_EQ(r.decodedPictures, r.pictures);
}

TEST_F(TestCmdProcess, FailuresGiveOneLineAndAnExitCode) {
  // occupy on makes the simulated device busy for every case below.
  StartSimulator("power=on channel=5 input=1");
  Simulator({"occupy", "on"});
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    rlim_t fileSizeLimit;
    int status;
    std::string line;
    std::vector<std::string> left;  // files of the recording left in the folder
  };
  const Case cases[] = {
      {"busy device", {}, RLIM_INFINITY, 3,
       "recording failed: the simulated capture device is busy: another program holds it", {}},
      {"full disk", {"--test-pattern", "--no-pacing"}, 2000000, 1,
       "recording failed: cannot write " + Path("Full disk.ts") + ": File too large; the unfinished piece is kept as " +
           Path("Full disk.ts.partial"),
       {"Full disk.ts.partial"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case copies base_, so one case's file size limit does not carry over to the next.
    SpawnOptions options = base_;
    options.fileSizeLimit = c.fileSizeLimit;
    // The file name is chosen by the first letter of the case's description.
    const std::string name = c.what[0] == 'b' ? "Busy device" : "Full disk";
    const Finished done = RunToEnd(testCmd_, Args(name, 60, 8000, true, 32, c.extra), options);
    EXPECT_EQ(done.status, c.status) << done.err;
    const std::string log = ReadFile(Path(name + ".log"));
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_EQ(log.find("recording ended"), std::string::npos);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(Folder())) {
      const std::string file = entry.path().filename().string();
      // Collects the recording's files by name prefix, leaving out its log.
      if (file.rfind(name, 0) == 0 && file != name + ".log") left.push_back(file);
    }
    EXPECT_EQ(left, c.left);
  }
}

// The Y, U and V planes of a decoded picture.
struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> planes[3];
};

// Returns the video picture at a zero-based index, or nothing if the stream ends first or cannot
// be read. Each row is copied without its linesize padding, and the U and V planes are read at
// half width and half height.
std::optional<DecodedPicture> DecodePicture(const std::string& path, int index) {
  AvDictionary options;
  auto input = LibavInput::Open("mpegts", path, options, false, path);
  if (!input) {
    ADD_FAILURE() << input.error().message;
    return std::nullopt;
  }
  AvFrame frame = MakeFrame();
  for (int seen = 0;;) {
    auto next = (*input)->Next(frame.get());
    if (!next || *next == SourceFrame::kEnd) return std::nullopt;
    // seen counts every video picture, so pictures are skipped until seen has passed index.
    if (*next != SourceFrame::kVideo || seen++ < index) continue;
    DecodedPicture picture;
    picture.width = frame->width;
    picture.height = frame->height;
    for (int plane = 0; plane < 3; ++plane) {
      const int width = plane == 0 ? frame->width : frame->width / 2;
      const int height = plane == 0 ? frame->height : frame->height / 2;
      for (int row = 0; row < height; ++row) {
        const std::uint8_t* line = frame->data[plane] + row * frame->linesize[plane];
        picture.planes[plane].insert(picture.planes[plane].end(), line, line + width);
      }
    }
    return picture;
  }
}

// Paints the expected scene into empty 720 by 576 planes, with U and V at 360 by 288, in the
// layout that DecodePicture returns.
DecodedPicture Paint(const SimulatorScene& scene) {
  DecodedPicture picture;
  picture.width = 720;
  picture.height = 576;
  picture.planes[0].resize(720 * 576);
  picture.planes[1].resize(360 * 288);
  picture.planes[2].resize(360 * 288);
  YuvImage image;
  for (int plane = 0; plane < 3; ++plane) {
    image.planes[plane] = picture.planes[plane].data();
    image.strides[plane] = plane == 0 ? 720 : 360;
  }
  image.width = 720;
  image.height = 576;
  PaintSimulatorScene(image, scene);
  return picture;
}

// Peak signal-to-noise ratio of the luma in `area`, in dB.
double Psnr(const DecodedPicture& a, const DecodedPicture& b, Rect area) {
  double sum = 0;
  long count = 0;
  for (int row = area.y; row < area.y + area.height; ++row) {
    for (int column = area.x; column < area.x + area.width; ++column) {
      const double d = double(a.planes[0][row * 720 + column]) - b.planes[0][row * 720 + column];
      sum += d * d;
      ++count;
    }
  }
  const double mse = sum / count;
  // Identical areas give 99; a mean squared error of 1 gives 10 log10(65025), about 48.1 dB.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(TestCmdProcess, TheSimulatorRecordingShowsTheTunedChannel) {
  StartSimulator("power=on channel=12 input=1");
  struct Case {
    const char* what;
    std::string configuration;  // applied before the recording
    int videoInput;
    SimulatorScene expected;
    SimulatorScene other;  // a scene the recording must not match
  };
  const Case cases[] = {
      {"box on channel 12", "channel=12", 1, {true, "12", "Evening News", ""}, {true, "13", "Evening News", ""}},
      {"box on channel 407", "channel=407", 1, {true, "407", "Evening News", ""}, {true, "401", "Evening News", ""}},
      {"box off", "power=off", 1, {false, "", "", ""}, {true, "12", "Evening News", ""}},
      {"another input", "power=on channel=12", 2, {false, "", "", ""}, {true, "12", "Evening News", ""}},
  };
  // The layout gives the clock's position, which marks the bottom of the compared area.
  const SimulatorLayout layout = LayoutFor(720, 576);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> configure = {"configure"};
    std::istringstream words(c.configuration);
    for (std::string word; words >> word;) configure.push_back(word);
    Simulator(configure);
    // Removing the folder makes sure the file decoded below is this case's recording.
    fs::remove_all(Folder());
    std::vector<std::string> args = Args("Evening News", 10, 8000, true, 32, {"--no-pacing"});
    // Index 3 is where Args puts -vinput.
    args[3] = "-vinput:" + std::to_string(c.videoInput);
    const Finished done = RunToEnd(testCmd_, args, base_);
    ASSERT_EQ(done.status, 0) << done.err << done.out;

    // Picture 125 is five seconds into the ten-second recording.
    const auto decoded = DecodePicture(Path("Evening News.ts"), 125);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->width, 720);
    // The clock runs with the recording; everything above it is compared.
    const Rect aboveClock{0, 0, 720, layout.clock.y};
    const double match = Psnr(*decoded, Paint(c.expected), aboveClock);
    const double mismatch = Psnr(*decoded, Paint(c.other), aboveClock);
    EXPECT_GT(match, 35.0) << "the painted picture came through the encoder";
    // The right scene has to beat the wrong one by at least 10 dB.
    EXPECT_LT(mismatch, match - 10.0) << "and differs from the picture of another state";
    // The program's output has to name the channel it saw, or report no signal.
    EXPECT_NE(done.out.find(c.expected.signal ? "picture: channel " + c.expected.channel : "picture: no signal"),
              std::string::npos)
        << done.out;
  }
}

}  // namespace
