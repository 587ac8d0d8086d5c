// TestCmd's parts and its program on a simulated clock: quality settings,
// the painted picture, device lookup in sysfs, pacing, and what the
// program writes and reports.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/capture/CaptureDeviceFinder.h"
#include "platform/clock/ClockThread.h"
#include "platform/clock/SimulatedClock.h"
#include "tests/support/TempDir.h"
#include "tools/TestCmd/DeviceSources.h"
#include "tools/TestCmd/EncodingSettings.h"
#include "tools/TestCmd/Pacer.h"
#include "tools/TestCmd/PictureCanvas.h"
#include "tools/TestCmd/RecordingFiles.h"
#include "tools/TestCmd/SimulatorPicture.h"
#include "tools/TestCmd/TestCmdProgram.h"

namespace quorvane::tools::testcmd {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Reads the whole file as bytes; a missing or unreadable file gives an empty string, which then
// fails any comparison that uses it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each power of two from 1 to 512 is a code with its own rate, rising from 64 to 384 kbit/s; zero,
// negatives, 1024 and a sum of two codes such as 3 have none.
TEST(EncodingSettings, AudioCodesGiveTheQualityDialogsRates) {
  const std::pair<int, std::optional<int>> cases[] = {
      {1, 64},   {2, 96},   {4, 112},  {8, 128},  {16, 160},          {32, 192},          {64, 224},
      {128, 256}, {256, 320}, {512, 384}, {0, std::nullopt}, {3, std::nullopt}, {1024, std::nullopt},
      {-1, std::nullopt}};
  for (const auto& [code, kbps] : cases) EXPECT_EQ(AudioKbpsForCode(code), kbps) << "code " << code;
}

TEST(EncodingSettings, VideoRateControlForConstantAndVariableRates) {
  struct Case {
    std::int64_t kbps;
    bool constant;
    VideoRateControl expected;
  };
  // Input is in kbit/s, results in bit/s. Constant rates set minimum, average and maximum alike;
  // variable ones span 60 % to 140 % of the average, so 5000 gives 3 to 7 Mbit/s. 1 is raised to
  // 1000 kbit/s and 1000000 cut to 50000, both marked adjusted. 15000 constant peaks at exactly 15
  // Mbit/s and keeps the smaller buffer, while 11000 variable peaks at 15.4 Mbit/s and gets the
  // larger one.
  const Case cases[] = {
      {8000, true, {8000000, 8000000, 8000000, 1835008, false}},
      {5000, false, {5000000, 3000000, 7000000, 1835008, false}},
      // A peak above main level's 15 Mbit/s takes high level's buffer.
      {11000, false, {11000000, 6600000, 15400000, 9781248, false}},
      {15000, true, {15000000, 15000000, 15000000, 1835008, false}},
      {1, true, {1000000, 1000000, 1000000, 1835008, true}},
      {1000000, true, {50000000, 50000000, 50000000, 9781248, true}},
  };
  // Fields are compared one by one so that a failure names both the field and the rate.
  for (const Case& c : cases) {
    const VideoRateControl rate = VideoRateFor(c.kbps, c.constant);
    EXPECT_EQ(rate.averageBps, c.expected.averageBps) << c.kbps;
    EXPECT_EQ(rate.minimumBps, c.expected.minimumBps) << c.kbps;
    EXPECT_EQ(rate.maximumBps, c.expected.maximumBps) << c.kbps;
    EXPECT_EQ(rate.bufferBits, c.expected.bufferBits) << c.kbps;
    EXPECT_EQ(rate.adjusted, c.expected.adjusted) << c.kbps;
  }
}

TEST(RecordingFiles, NamesAndPlainWordsForWriteErrors) {
  // The first piece has no number and each later piece gets "-n" after the name; a trailing slash
  // on the folder is not doubled. ENOSPC and EDQUOT get plain words, and any other error falls
  // back to the system text.
  EXPECT_EQ(PiecePath("/v", "News", 1), "/v/News.ts");
  EXPECT_EQ(PiecePath("/v/", "News", 2), "/v/News-2.ts");
  EXPECT_EQ(PiecePath("/v", "News", 12), "/v/News-12.ts");
  EXPECT_EQ(LogPath("/v", "News"), "/v/News.log");
  EXPECT_EQ(WriteErrorText(ENOSPC), "the disk is full");
  EXPECT_EQ(WriteErrorText(EDQUOT), "the disk quota is used up");
  EXPECT_EQ(WriteErrorText(EIO), std::strerror(EIO));
}

TEST(TestSwitches, AreTakenOutAndUnknownOnesRefused) {
  std::vector<std::string> args = {"--test-pattern", "-startr2:a.ts", "--no-pacing", "-limit:1", "--test-pattern"};
  // Known switches are removed from args in place wherever they stand after the first entry, and a
  // repeated --test-pattern is accepted.
  auto switches = TakeTestSwitches(args);
  ASSERT_TRUE(switches) << switches.error().message;
  EXPECT_TRUE(switches->testPattern);
  EXPECT_TRUE(switches->noPacing);
  // argv[0] stays whatever it is: the program's path or the first option.
  EXPECT_EQ(args, (std::vector<std::string>{"--test-pattern", "-startr2:a.ts", "-limit:1"}));

  std::vector<std::string> plain = {"TestCmd", "-startr2:a.ts"};
  switches = TakeTestSwitches(plain);
  ASSERT_TRUE(switches);
  EXPECT_FALSE(switches->testPattern);
  EXPECT_FALSE(switches->noPacing);

  // An unknown double-dash word fails the whole call with a message naming it, rather than being
  // passed on to the program.
  std::vector<std::string> unknown = {"TestCmd", "--fast"};
  switches = TakeTestSwitches(unknown);
  ASSERT_FALSE(switches);
  EXPECT_EQ(switches.error().message, "unknown switch --fast");
}

// A 720 x 576 picture in plain memory.
struct Picture {
  // The two chroma planes are half the luma width and height. All planes start zeroed, which the
  // edge-drawing test relies on.
  Picture() : y(720 * 576), u(360 * 288), v(360 * 288) {
    image.planes[0] = y.data();
    image.planes[1] = u.data();
    image.planes[2] = v.data();
    image.strides[0] = 720;
    image.strides[1] = image.strides[2] = 360;
    image.width = 720;
    image.height = 576;
  }
  // Counts the luma bytes that differ inside area. Nothing is clipped and the stride of 720 is
  // fixed, so callers keep the area within 720 x 576.
  int DifferingLuma(const Picture& other, Rect area) const {
    int count = 0;
    for (int row = area.y; row < area.y + area.height; ++row) {
      for (int column = area.x; column < area.x + area.width; ++column) {
        count += y[row * 720 + column] != other.y[row * 720 + column];
      }
    }
    return count;
  }
  std::vector<std::uint8_t> y, u, v;
  YuvImage image;
};

TEST(SimulatorPicture, ShowsTheChannelTheDescriptionAndTheClockWhereTheLayoutSays) {
  const SimulatorLayout layout = LayoutFor(720, 576);
  const SimulatorScene base{true, "12", "Evening News", "20:15:00"};
  Picture reference;
  PaintSimulatorScene(reference.image, base);

  struct Case {
    const char* what;
    SimulatorScene scene;
    Rect changed;  // the only area that differs from the reference
  };
  const Case cases[] = {
      {"another channel", {true, "13", "Evening News", "20:15:00"}, layout.channel},
      {"another description", {true, "12", "Late News", "20:15:00"}, layout.description},
      {"another second", {true, "12", "Evening News", "20:15:01"}, layout.clock},
  };
  for (const Case& c : cases) {
    Picture picture;
    PaintSimulatorScene(picture.image, c.scene);
    // More than 200 differing luma bytes inside the layout area show that the change is drawn. An
    // equal count over the whole picture shows that nothing outside that area moved.
    EXPECT_GT(picture.DifferingLuma(reference, c.changed), 200) << c.what;
    EXPECT_EQ(picture.DifferingLuma(reference, {0, 0, 720, 576}), picture.DifferingLuma(reference, c.changed))
        << c.what << ": only its own area changes";
  }

  // Without a signal the channel is gone and the screen is black.
  Picture dark;
  // With no signal the background turns from deep blue to black, and the scene's text is ignored.
  // Two dark scenes with different channels and descriptions therefore paint identical luma.
  PaintSimulatorScene(dark.image, {false, "12", "Evening News", "20:15:00"});
  EXPECT_EQ(dark.y[0], kBlack.y);
  EXPECT_EQ(reference.y[0], kDeepBlue.y);
  EXPECT_EQ(dark.u[0], kBlack.u);
  Picture darkOther;
  PaintSimulatorScene(darkOther.image, {false, "99", "Other", "20:15:00"});
  EXPECT_EQ(dark.DifferingLuma(darkOther, {0, 0, 720, 576}), 0);
}

TEST(SimulatorPicture, GlyphsAndPrintableText) {
  // '1' of the font: a stem with a foot.
  const std::uint8_t one[] = {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E};
  EXPECT_TRUE(std::equal(one, one + kGlyphRows, GlyphRows('1')));
  // Lower case draws with the upper-case glyph, and a character outside the font, such as '@',
  // draws as '?'.
  EXPECT_TRUE(std::equal(GlyphRows('a'), GlyphRows('a') + kGlyphRows, GlyphRows('A')));
  EXPECT_TRUE(std::equal(GlyphRows('@'), GlyphRows('@') + kGlyphRows, GlyphRows('?')));

  // Printable keeps plain ASCII. A tab, or any non-ASCII character whatever its byte length,
  // becomes one '?'.
  const std::pair<std::string, std::string> cases[] = {
      {"News 24", "News 24"}, {"Caf\xc3\xa9", "Caf?"}, {"a\tb", "a?b"}, {"\xe6\x97\xa5\xe6\x9c\xac", "??"}, {"", ""}};
  for (const auto& [text, shown] : cases) EXPECT_EQ(Printable(text), shown) << text;

  // Each glyph takes kGlyphAdvance units and the text loses one unit at its end, all times the
  // scale: two glyphs at scale 20 give (2 × advance − 1) × 20 pixels.
  EXPECT_EQ(TextWidth("12", 20), (2 * kGlyphAdvance - 1) * 20);
  // FitText keeps the longest prefix that fits the width; here that is exactly three glyphs at
  // scale 4.
  EXPECT_EQ(FitText("ABCDEFGHIJ", 4, TextWidth("ABC", 4)), "ABC");

  // Drawing at the picture's edge stays inside it.
  Picture picture;
  // At scale 10, text starting at column 700 and row 560 runs past the 720 x 576 picture, and the
  // rectangle starts at −20, −20. Both must be clipped rather than write outside the planes.
  DrawText(picture.image, 700, 560, 10, "88", kWhite);
  FillRect(picture.image, {-20, -20, 30, 30}, kWhite);
  EXPECT_EQ(picture.y[0], kWhite.y);
  EXPECT_EQ(picture.y[565 * 720 + 715], kWhite.y) << "the top of the first 8, clipped";
  EXPECT_EQ(picture.y[575 * 720 + 715], 0) << "the middle of the 8 is empty";
}

TEST(DeviceLookup, PicksTheV4l2InputOfTheSuitesInputNumber) {
  const std::vector<std::string> card = {"Composite", "S-Video", "Component (YPbPr)"};
  const std::vector<std::string> unnamed = {"Input 1", "Input 2"};
  struct Case {
    const std::vector<std::string>* names;
    int videoInput;
    int expected;
  };
  // Suite numbers start at 1. On the three-input card, 1 and 2 pick the first two entries and 3 or
  // 4 the component one. With unnamed inputs, 2 picks the second, while 4 and 0, which match no
  // input, fall back to the first.
  const Case cases[] = {{&card, 1, 0},    {&card, 2, 1},    {&card, 4, 2}, {&card, 3, 2},
                        {&unnamed, 2, 1}, {&unnamed, 4, 0}, {&unnamed, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(PickV4l2Input(*c.names, c.videoInput), c.expected) << c.videoInput;
}

TEST(DeviceLookup, FindsTheSoundCardOnTheSameUsbDevice) {
  testing::TempDir root;
  const fs::path sys = root.path();
  // usbDevice makes a USB device folder with its id files. hang gives a class node a device link
  // into an interface folder below such a device.
  const auto usbDevice = [&](const std::string& port) {
    fs::create_directories(sys / "devices/usb1" / port);
    std::ofstream(sys / "devices/usb1" / port / "idVendor") << "1164\n";
    std::ofstream(sys / "devices/usb1" / port / "idProduct") << "0311\n";
  };
  const auto hang = [&](const std::string& classFolder, const std::string& node, const std::string& device) {
    fs::create_directories(sys / "devices/usb1" / device);
    fs::create_directories(sys / "class" / classFolder / node);
    fs::create_symlink(sys / "devices/usb1" / device, sys / "class" / classFolder / node / "device");
  };
  // video0 and card3 share 1-1, and video1 and card1 share 1-2, so each video node must find the
  // card on its own device, not the first one listed. controlC3 is another sound node on 1-1 that
  // must not change the answer.
  usbDevice("1-1");
  usbDevice("1-2");
  hang("video4linux", "video0", "1-1/1-1:1.0");
  hang("video4linux", "video1", "1-2/1-2:1.0");
  hang("sound", "card1", "1-2/1-2:1.1");
  hang("sound", "card3", "1-1/1-1:1.2");
  hang("sound", "controlC3", "1-1/1-1:1.2");
  fs::create_directories(sys / "class/video4linux/video2");  // no device at all

  // The card number from the node name becomes the ALSA name, with device 0.
  EXPECT_EQ(AlsaDeviceBeside(sys, "/dev/video0"), "plughw:3,0");
  EXPECT_EQ(AlsaDeviceBeside(sys, "/dev/video1"), "plughw:1,0");
  // video2 has no device link and video7 no folder at all; both give no answer rather than an
  // error.
  EXPECT_EQ(AlsaDeviceBeside(sys, "/dev/video2"), std::nullopt);
  EXPECT_EQ(AlsaDeviceBeside(sys, "/dev/video7"), std::nullopt);
}

TEST(Pacer, WaitsForEachOffsetOnTheClockUntilStopped) {
  platform::SimulatedClock clock;
  Pacer pacer(clock, true);
  pacer.Start();
  std::vector<bool> results;
  // The waits run on a ClockThread so that this thread can advance the simulated clock while they
  // block.
  platform::ClockThread thread(clock, [&] {
    for (int i = 0; i < 3; ++i) results.push_back(pacer.WaitUntilOffset(i * 40ms));
    results.push_back(pacer.WaitUntilOffset(10s));
  });
  // At 79 ms the offsets 0 and 40 ms have passed but 80 ms has not; one more millisecond releases
  // the third wait.
  clock.Advance(79ms);
  EXPECT_EQ(results, (std::vector<bool>{true, true})) << "the third waits for 80 ms";
  clock.Advance(1ms);
  EXPECT_EQ(results.size(), 3u);
  // Stop releases the pending 10 s wait with false, and every later wait returns false at once.
  pacer.Stop();
  thread.Join();
  EXPECT_EQ(results, (std::vector<bool>{true, true, true, false}));
  EXPECT_FALSE(pacer.WaitUntilOffset(0ms)) << "stays stopped";

  Pacer unpaced(clock, false);
  unpaced.Start();
  EXPECT_TRUE(unpaced.WaitUntilOffset(1h)) << "returns at once";
}

class TestCmdProgramTest : public ::testing::Test {
 protected:
  // TZ is fixed so that the local times in the log do not depend on the machine running the tests.
  void SetUp() override {
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // No capture device anywhere: no V4L2 devices, no simulator.
    ::setenv("QUORVANE_SYSFS_ROOT", temp.File("sys").c_str(), 1);
    ::setenv("QUORVANE_SIM_SOCKET", temp.File("no-simulator.sock").c_str(), 1);
  }

  std::string Folder() const { return temp.File("rec"); }
  std::string Path(const std::string& file) const { return Folder() + "/" + file; }

  // Nine options come first, so the extras start at index 9. The later tests rely on index 5 being
  // -vbaver and index 7 being -abindex.
  std::vector<std::string> Args(int limit, std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"-startr2:123.ts", "-startr2:News.ts", "-limit:" + std::to_string(limit),
                                     "-vinput:1", "-cbr:1", "-vbaver:4000", "-aoutfmt:1", "-abindex:32",
                                     "-folder:" + Folder()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  testing::TempDir temp;
  platform::SimulatedClock clock;
  std::ostringstream out, err;
  // Declared last, so the temp folder, clock and streams it is given are built before it and
  // destroyed after it.
  TestCmdProgram program{clock, out, err};
};

TEST_F(TestCmdProgramTest, APacedRecordingFollowsTheClockAndStopsCleanly) {
  int status = -1;
  // A limit of 3600 s is never reached here, so only Stop ends the run.
  platform::ClockThread thread(clock, [&] { status = program.Run(Args(3600, {"--test-pattern"})); });
  // Picture 37 is due at 1480 ms, picture 38 at 1520 ms.
  clock.Advance(1500ms);
  program.Stop("SIGTERM");
  thread.Join();
  ASSERT_EQ(status, kExitRecorded) << err.str() << out.str();
  // The reported 1.520 s is the due time of picture 38, the next one after the 1500 ms the clock
  // showed when Stop came.
  EXPECT_NE(out.str().find("stopped (SIGTERM) after 1.520 s: "), std::string::npos) << out.str();
  EXPECT_GT(fs::file_size(Path("News.ts")), 100000u);
  EXPECT_EQ(ReadFile(Path("News.log")), out.str());
}

TEST_F(TestCmdProgramTest, LogsItsArgumentsSettingsAndPiecesBesideTheRecording) {
  // --no-pacing lets one second of recording finish without advancing the clock. Twelve arguments
  // result: nine from Args plus three extras.
  ASSERT_EQ(program.Run(Args(1, {"--test-pattern", "--no-pacing", "-splitsize:1"})), kExitRecorded) << err.str();
  const std::string log = ReadFile(Path("News.log"));
  EXPECT_EQ(log, out.str());
  // Each line is searched for, not compared in order, so other lines may stand between them.
  for (const std::string& line : std::vector<std::string>{
       "2026-01-01 01:00:00 TestCmd started with 12 argument(s)\n", "argument 0: -startr2:123.ts\n",
        "argument 1: -startr2:News.ts\n", "argument 8: -folder:" + Folder() + "\n", "argument 9: --test-pattern\n",
        "for 1 s at 4000 kbit/s (constant bit rate, video input 1, audio format 1, audio bit rate code 32)\n",
        "source: the test pattern", "encoding MPEG-2 video 720x576 at 25.00 frame/s, 4000 kbit/s constant",
        "48000 Hz stereo, 192 kbit/s\n", "writing " + Path("News.ts") + "\n", "writing " + Path("News-2.ts") + "\n",
        "recording ended after 1.000 s: "}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  // A piece per group of pictures: 25 pictures in groups of 12.
  EXPECT_TRUE(fs::exists(Path("News-3.ts")));
  EXPECT_FALSE(fs::exists(Path("News-4.ts")));
}

TEST_F(TestCmdProgramTest, OddRatesAreLoggedAndReplaced) {
  std::vector<std::string> args = Args(0, {"--test-pattern"});
  args[5] = "-vbaver:200";
  args[7] = "-abindex:3";
  ASSERT_EQ(program.Run(args), kExitRecorded) << err.str();
  // 200 kbit/s is raised to the lower bound of 1000, and code 3 falls back to 128 kbit/s. With
  // limit 0 the recording lasts 0.000 s.
  EXPECT_NE(out.str().find("video bit rate 200 kbit/s is outside 1000 to 50000 kbit/s: recording at 1000 kbit/s"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("audio bit rate code 3 is no code: recording at 128 kbit/s"), std::string::npos);
  EXPECT_NE(out.str().find("recording ended after 0.000 s: "), std::string::npos);
}

TEST_F(TestCmdProgramTest, FailuresBeforeTheRecordingLeaveNoRecording) {
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> prepare;
    std::vector<std::string> extra;
    int status;
    std::string message;  // on the error output
    bool logged;          // also in the log
  };
  // Each case sets up an obstacle and runs a fresh program. It then checks the status, the error
  // text, whether the failure is logged, that no regular recording file exists, and that a link's
  // target is untouched.
  const Case cases[] = {
      {"no capture device", [](const std::string&) {}, {}, kExitDeviceFailed,
       "TestCmd: no capture device found: no Q311 video device, and no simulator answers on ", true},
      {"a link at the log's name",
       [this](const std::string& folder) {
         fs::create_directories(folder);
         std::ofstream(temp.File("target")) << "keep";
         // The log's name is a link to a file outside the folder. The run must refuse it and leave
         // "keep" in the target; since no log is written, nothing is checked there.
         fs::create_symlink(temp.File("target"), folder + "/News.log");
       },
       {"--test-pattern"}, kExitWriteFailed, "a link stands at its name", false},
      {"a FIFO at the recording's name",
       [](const std::string& folder) {
         fs::create_directories(folder);
         // A FIFO at the recording's name is refused as well. The log can still be written here,
         // so the failure is also checked there.
         ASSERT_EQ(::mkfifo((folder + "/News.ts").c_str(), 0600), 0);
       },
       {"--test-pattern"}, kExitWriteFailed, "something other than a regular file stands at its name", true},
      {"a folder that is a file",
       [this](const std::string&) { std::ofstream(temp.File("rec")) << "x"; }, {"--test-pattern"}, kExitWriteFailed,
       "TestCmd: cannot create the folder", false},
      {"a malformed line", [](const std::string&) {}, {"-vbaver:fast"}, kExitBadCommandLine,
       "TestCmd: option -vbaver needs a whole number", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string folder = dir.File("rec");
    // Both paths are cleared on each round so that one case's file or link cannot affect the next.
    fs::remove_all(temp.File("rec"));
    fs::remove_all(temp.File("target"));
    c.prepare(folder);
    std::vector<std::string> args = {"TestCmd", "-startr2:News.ts", "-limit:5", "-folder:" + folder};
    if (c.what == std::string("a folder that is a file")) args.back() = "-folder:" + temp.File("rec") + "/sub";
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::ostringstream output, errors;
    TestCmdProgram run(clock, output, errors);
    EXPECT_EQ(run.Run(args), c.status) << errors.str();
    EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
    if (c.logged) {
      // substr(9) drops "TestCmd: ", nine characters, so the log must hold the same message after
      // "recording failed: ".
      EXPECT_NE(ReadFile(folder + "/News.log").find("recording failed: " + errors.str().substr(9)), std::string::npos)
          << ReadFile(folder + "/News.log");
    }
    std::error_code ec;
    // ec keeps is_regular_file from throwing, and a FIFO at that name does not count as a regular
    // file.
    EXPECT_FALSE(fs::is_regular_file(folder + "/News.ts", ec)) << "no recording file";
    if (fs::exists(temp.File("target"))) {
      EXPECT_EQ(ReadFile(temp.File("target")), "keep");
    }
  }
}

}  // namespace
}  // namespace quorvane::tools::testcmd
