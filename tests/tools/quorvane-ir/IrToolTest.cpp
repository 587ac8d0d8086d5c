// quorvane-ir on a fake device layer and fake sysfs: conversions, learning
// and sending, one clear line per error, and the help of every command.

#include "tools/quorvane-ir/IrTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/keydb/KeyFile.h"
#include "platform/files/BoundedRead.h"
#include "tests/platform/capture/FakeDeviceIo.h"
#include "tests/platform/capture/IrPresses.h"
#include "tests/support/TempDir.h"
#include "tools/quorvane-ir/IrText.h"

namespace quorvane::tools {
namespace {

namespace fs = std::filesystem;
using testing::FakeDeviceIo;

// The exit status and the text written to each stream during one in-process run.
struct ToolRun {
  int status;
  std::string out, err;
};

class IrToolTest : public ::testing::Test {
 protected:
  // Builds a fake sysfs where lirc0 and video0 sit under interfaces of the same USB device 1-1,
  // reached through class symlinks. It also makes /dev/lirc0 known to the fake device layer.
  void SetUp() override {
    env_.io = io_;
    env_.sysfs_root = temp_.path() + "/sys";
    env_.dev_root = temp_.path() + "/dev";
    // With zero learn timeout and poll interval, a learn that gets no press fails at once instead
    // of waiting.
    env_.learn_timeout = std::chrono::milliseconds(0);
    env_.poll_interval = std::chrono::milliseconds(0);
    const fs::path usb = fs::path(env_.sysfs_root) / "devices/usb1/1-1";
    fs::create_directories(usb / "1-1:1.0/rc/rc0/lirc0");
    fs::create_directories(usb / "1-1:1.0/video4linux/video0");
    std::ofstream(usb / "idVendor") << "1164\n";
    std::ofstream(usb / "idProduct") << "0311\n";
    fs::create_directories(fs::path(env_.sysfs_root) / "class/lirc");
    fs::create_directories(fs::path(env_.sysfs_root) / "class/video4linux");
    // The class entries are links into the device tree, so resolving them leads to the shared USB
    // device folder.
    fs::create_directory_symlink(usb / "1-1:1.0/rc/rc0/lirc0", fs::path(env_.sysfs_root) / "class/lirc/lirc0");
    fs::create_directory_symlink(usb / "1-1:1.0/video4linux/video0",
                                 fs::path(env_.sysfs_root) / "class/video4linux/video0");
    io_->Node(env_.dev_root + "/lirc0");
  }
  ToolRun Tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    // Runs the tool in the test process with this fixture's environment, so the fake node state
    // carries over between calls in one test.
    const int status = RunIrTool(args, out, err, env_);
    return {status, out.str(), err.str()};
  }
  std::string File(const std::string& name) { return temp_.File(name); }
  // Reads at most 64 KiB (1 << 16). value() throws when the read fails, which fails the test.
  std::string Read(const std::string& path) { return platform::files::ReadRegularFile(path, 1 << 16).value(); }
  void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  testing::TempDir temp_;
  std::shared_ptr<FakeDeviceIo> io_ = std::make_shared<FakeDeviceIo>();
  IrToolEnvironment env_;
};

TEST_F(IrToolTest, ConversionsRoundTripExactly) {
  using namespace testing;
  // Four inputs: a NEC frame whose generated first 14 characters (the length of "carrier 38000\n")
  // are replaced by that line, a jittered RC5 frame at 36000, a Sony frame with carrier 0, and the
  // extreme durations 1 and 65535.
  const std::string texts[] = {
      "carrier 38000\n" + ToIrCtlText({38000, NecFrame(4, 17)}).substr(14),
      ToIrCtlText({36000, Jitter(Rc5Frame(0, 1, true), 2)}),
      ToIrCtlText({0, SonyFrame(1, 21)}),
      "+1 -65535 +65535\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    WriteText(File("in.txt"), text);
    ASSERT_EQ(Tool({"convert", File("in.txt"), File("code.bin")}).status, 0);
    // Each binary code file is 512 bytes, whatever the frame length.
    EXPECT_EQ(Read(File("code.bin")).size(), 512u);
    ASSERT_EQ(Tool({"convert", File("code.bin"), File("out.txt")}).status, 0);
    // Text to binary to text must give back the exact input, and converting again must give the
    // same binary, so neither direction loses or changes anything.
    EXPECT_EQ(Read(File("out.txt")), text);
    ASSERT_EQ(Tool({"convert", File("out.txt"), File("code2.bin")}).status, 0);
    EXPECT_EQ(Read(File("code2.bin")), Read(File("code.bin")));
  }
  // ir-ctl's other spelling reads the same.
  WriteText(File("long.txt"), "# learned\ncarrier 36000\npulse 889\nspace 889\npulse 1778\n");
  ASSERT_EQ(Tool({"convert", File("long.txt"), File("long.bin")}).status, 0);
  ASSERT_EQ(Tool({"convert", File("long.bin"), File("short.txt")}).status, 0);
  EXPECT_EQ(Read(File("short.txt")), "carrier 36000\n+889 -889 +1778\n");
}

TEST_F(IrToolTest, LearnWritesTheCodeAndSendReplaysIt) {
  const auto press = testing::Jitter(testing::NecFrame(4, 17), 3);
  // The press comes after learning has started (what waited before is dropped).
  io_->Queue(env_.dev_root + "/lirc0", {LIRC_MODE2_PULSE | 500, LIRC_MODE2_TIMEOUT});
  // The pulse and timeout were queued before learning began, so learn discards them and, with its
  // zero timeout, fails with status 1.
  ASSERT_EQ(Tool({"learn", File("stale.bin")}).status, 1);
  // One quiet read comes first, so the queued press arrives after learning has begun and is kept.
  io_->Node(env_.dev_root + "/lirc0").quiet_reads = 1;
  io_->Queue(env_.dev_root + "/lirc0", FakeDeviceIo::Mode2(press, 38000));
  ToolRun learned = Tool({"learn", File("key.bin")});
  ASSERT_EQ(learned.status, 0) << learned.err;
  // Learn prints the decoded protocol as a comment line, followed by the ir-ctl text of what it
  // received.
  EXPECT_NE(learned.out.find("# nec address 4 command 17"), std::string::npos) << learned.out;
  EXPECT_NE(learned.out.find(ToIrCtlText({38000, press})), std::string::npos);

  ASSERT_EQ(Tool({"send", "--device", "lirc0", File("key.bin")}).status, 0);
  const auto& node = io_->Node(env_.dev_root + "/lirc0");
  // The fake node records each transmission, so exactly one frame must have been sent: the learned
  // press at carrier 38000.
  ASSERT_EQ(node.sent.size(), 1u);
  EXPECT_EQ(node.sent[0], press);
  EXPECT_EQ(node.sent_carriers[0], 38000u);

  // A key file: position 1 sends, the filler at 0 does not.
  keydb::CRemoteKeyList list;
  // Position 0 is a filler with id 99 and no code. Position 1 gets the learned 512 bytes copied
  // into its code array.
  list.Append(keydb::CKeyList{99, {}});
  std::string code = Read(File("key.bin"));
  keydb::CKeyList learned_key{1, {}};
  std::copy(code.begin(), code.end(), learned_key.code.begin());
  list.Append(learned_key);
  ASSERT_EQ(keydb::WriteKeyFile(File("10001.txt"), list).outcome, keydb::KeyFileWriteOutcome::Written);
  // --key selects by position in the list, not by id, so "1" means the learned key.
  ASSERT_EQ(Tool({"send", File("10001.txt"), "--key", "1"}).status, 0);
  EXPECT_EQ(node.sent.size(), 2u);
  ToolRun shown = Tool({"show", File("10001.txt")});
  ASSERT_EQ(shown.status, 0);
  // show lists every position, including the empty filler, and then the ir-ctl text of each key
  // that has a code.
  EXPECT_EQ(shown.out, "# key 0 id 99: empty\n# key 1 id 1: nec address 4 command 17\n" + ToIrCtlText({38000, press}));
}

TEST_F(IrToolTest, EachErrorIsOneClearLine) {
  // Trailing text on a line, a space before any pulse, and a zero duration each break a different
  // parse rule.
  WriteText(File("bad.txt"), "+500 -600 oops\n");
  WriteText(File("odd.txt"), "-500 +600\n");
  WriteText(File("zero.txt"), "+0\n");
  fs::create_directory(File("folder"));
  keydb::CRemoteKeyList list;
  list.Append(keydb::CKeyList{99, {}});
  ASSERT_EQ(keydb::WriteKeyFile(File("filler.txt"), list).outcome, keydb::KeyFileWriteOutcome::Written);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"convert", File("bad.txt"), File("x")}, 1, "line 1: unexpected \"oops\""},
      {{"convert", File("odd.txt"), File("x")}, 1, "pulse first"},
      {{"convert", File("zero.txt"), File("x")}, 1, "allowed 1..65535"},
      {{"convert", File("missing"), File("x")}, 1, "missing"},
      {{"convert", File("folder"), File("x")}, 1, "folder"},
      {{"send", File("filler.txt"), "--key", "0"}, 1, "holds no code"},
      {{"send", File("filler.txt"), "--key", "5"}, 1, "no key at position 5"},
      {{"send", File("filler.txt"), "--key", "x"}, 1, "expected a key position"},
      {{"learn", File("out.bin")}, 1, "no key press within 0 s"},
      {{"learn", "--device", "lirc7", File("out.bin")}, 1, "lirc7: no such device"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"show"}, 2, "show takes one file"},
      {{"send", "--device"}, 2, "--device needs a value"},
  };
  // Each case needs stderr to start with "quorvane-ir: ", hold exactly one newline and contain the
  // phrase. Status is 1 when a valid command fails and 2 on wrong usage.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("quorvane-ir: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  // No permission: the message names the group that grants it.
  io_->Node(env_.dev_root + "/lirc0").open_error = EACCES;
  io_->Node(env_.dev_root + "/lirc0").group = "video";
  const ToolRun denied = Tool({"learn", File("out.bin")});
  EXPECT_EQ(denied.status, 1);
  EXPECT_NE(denied.err.find("add your account to the group 'video'"), std::string::npos) << denied.err;
}

TEST_F(IrToolTest, ListShowsFeaturesAndPairing) {
  // Adds the wideband bit, so list shows it after send, receive and carrier.
  io_->Node(env_.dev_root + "/lirc0").features |= LIRC_CAN_USE_WIDEBAND_RECEIVER;
  // Naming lirc0 in the IrDevice setting makes list mark the pairing as coming from that setting.
  env_.ir_setting = "lirc0";
  const ToolRun run = Tool({"list"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The paired video node is the video0 that SetUp placed under the same USB device as lirc0.
  EXPECT_EQ(run.out, env_.dev_root + "/lirc0  features send receive carrier wideband  pairs with " + env_.dev_root +
                         "/video0  (IrDevice setting)\n");
}

TEST_F(IrToolTest, HelpForEveryCommand) {
  const ToolRun general = Tool({"--help"});
  EXPECT_EQ(general.status, 0);
  // The general help lists each command indented by two spaces. Each command's own help goes to
  // stdout, starts with its usage line and leaves stderr empty.
  for (const char* command : {"list", "learn", "send", "show", "convert"}) {
    SCOPED_TRACE(command);
    EXPECT_NE(general.out.find(std::string("  ") + command), std::string::npos);
    const ToolRun help = Tool({command, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string("usage: quorvane-ir ") + command, 0), 0u) << help.out;
    EXPECT_TRUE(help.err.empty());
  }
  EXPECT_NE(general.out.find("Exit status: 0 on success, 1 on failure, 2 on a usage error."), std::string::npos);
}

// Wrong usage is one line naming the help to read, exit status 2, and
// touches no device; a valid command that fails is 1.
TEST_F(IrToolTest, VersionAndUsageErrors) {
  // This file is never created. The final check shows that no case, including the failing send and
  // show, wrote to it.
  const std::string code = File("code.bin");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // contained in stdout
    std::string err;  // stderr exactly, or its start for a failure (1)
  } cases[] = {
      {{"--version"}, 0, "quorvane-ir 0.", ""},
      {{"-h"}, 0, "usage: quorvane-ir COMMAND [ARGS]\n", ""},
      {{"send", "x", "-h"}, 0, "usage: quorvane-ir send [--device D] CODE\n", ""},
      {{}, 2, "", "quorvane-ir: no command given (see 'quorvane-ir --help')\n"},
      {{"frob"}, 2, "", "quorvane-ir: unknown command \"frob\" (see 'quorvane-ir --help')\n"},
      {{"--bogus"}, 2, "", "quorvane-ir: unknown command \"--bogus\" (see 'quorvane-ir --help')\n"},
      {{"list", "extra"}, 2, "", "quorvane-ir: list takes no arguments (see 'quorvane-ir list --help')\n"},
      {{"list", "--device", "lirc0"}, 2, "", "quorvane-ir: list takes no --device (see 'quorvane-ir list --help')\n"},
      {{"learn"}, 2, "", "quorvane-ir: learn takes one file (see 'quorvane-ir learn --help')\n"},
      {{"learn", "--device"}, 2, "", "quorvane-ir: --device needs a value (see 'quorvane-ir learn --help')\n"},
      {{"learn", "--verbose", code}, 2, "", "quorvane-ir: unknown option --verbose (see 'quorvane-ir learn --help')\n"},
      {{"show", code, "--key", "1"}, 2, "", "quorvane-ir: show takes no --key (see 'quorvane-ir show --help')\n"},
      {{"convert", code}, 2, "", "quorvane-ir: convert takes two files (see 'quorvane-ir convert --help')\n"},
      {{"co\nnvert"}, 2, "", "quorvane-ir: unknown command \"co?nvert\" (see 'quorvane-ir --help')\n"},
      // After "--" a name starting with '-' is a file; a missing file fails (1).
      {{"show", "--", "-missing"}, 1, "", "quorvane-ir: "},
      {{"send", code, "--key", "14"}, 1, "", "quorvane-ir: --key 14: expected a key position 0-13\n"},
  };
  // Cases include "-h" after other arguments, which still prints help with status 0. A line break
  // in a command name is shown as '?' so the message stays on one line. "--" makes "-missing" a
  // file name.
  for (const auto& c : cases) {
    std::string what;
    for (const auto& arg : c.args) what += " " + arg;
    const ToolRun run = Tool(c.args);
    EXPECT_EQ(run.status, c.status) << what << "\n" << run.err;
    EXPECT_NE(run.out.find(c.out), std::string::npos) << what << "\n" << run.out;
    // For a failure only the start of stderr is fixed, since the rest carries detail, but it must
    // still be exactly one line.
    if (c.status == 1) {
      EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << what << "\n" << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << "\n" << run.err;
    } else {
      // Usage errors must match stderr exactly, and successes must leave it empty.
      EXPECT_EQ(run.err, c.err) << what;
    }
  }
  EXPECT_FALSE(fs::exists(code));
}

}  // namespace
}  // namespace quorvane::tools
