// The real-hardware backend driven through a fake device layer and fake
// sysfs trees: learning and sending key presses of real protocols, the
// V4L2 input, picture and occupied states, and the IR device pairing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/capture/IrPairing.h"
#include "platform/capture/IrProtocol.h"
#include "platform/capture/V4l2CaptureApi.h"
#include "tests/platform/capture/FakeDeviceIo.h"
#include "tests/platform/capture/IrPresses.h"
#include "tests/support/TempDir.h"

namespace quorvane::platform {
namespace {

namespace fs = std::filesystem;
using testing::Durations;
using testing::FakeDeviceIo;
using testing::FakeNode;

// Creates any missing parent folders first, so one call can write an attribute deep in the fake
// sysfs tree; the text gets a trailing newline, as sysfs attribute files have, so the code under
// test reads values with it.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text << "\n";
}

// A capture device with video0 and lirc0 under one USB device, a separate
// USB blaster with lirc1, and the matching fake device nodes.
class FakeHardware : public ::testing::Test {
 protected:
  // video0 and lirc0 sit under the same interface folder 1-1:1.0 of USB device 1-1, which is what
  // pairing by USB parent finds, while lirc1 sits alone under USB device 1-3 with no video node
  // beside it.
  void SetUp() override {
    sys_ = temp_.path() + "/sys";
    dev_ = temp_.path() + "/dev";
    const fs::path usb = fs::path(sys_) / "devices/pci0000:00/0000:00:14.0/usb1";
    AddUsb(usb / "1-1", "1164", "0311");
    AddClassNode("video4linux", "video0", usb / "1-1/1-1:1.0/video4linux/video0");
    AddClassNode("lirc", "lirc0", usb / "1-1/1-1:1.0/rc/rc0/lirc0");
    // The uevent file's DRV_NAME is what ListLircNodes reports as the node's driver, checked as
    // q311-ir in the pairing test.
    Write(usb / "1-1/1-1:1.0/rc/rc0/uevent", "DEV_NAME=q311\nDRV_NAME=q311-ir");
    AddUsb(usb / "1-3", "0471", "0815");
    AddClassNode("lirc", "lirc1", usb / "1-3/1-3:1.0/rc/rc1/lirc1");
    Write(usb / "1-3/1-3:1.0/rc/rc1/uevent", "DRV_NAME=mceusb");

    // The fake device layer is shared with every component made by Api, and the nodes configured
    // here sit at the same paths under dev_ that the component opens.
    io_ = std::make_shared<FakeDeviceIo>();
    auto& video = io_->Node(dev_ + "/video0");
    video.lirc = false;
    // Inputs are listed in V4L2 index order; only S-Video has status 0, so it is the only input
    // the input test expects to report a locked picture.
    video.inputs = {{"Composite", V4L2_IN_ST_NO_SIGNAL}, {"S-Video", 0}, {"Component", V4L2_IN_ST_NO_H_LOCK}};
    // The flags are added to lirc0's existing features; the learning test checks that wideband and
    // carrier measurement are switched on only while learning is armed.
    io_->Node(dev_ + "/lirc0").features |= LIRC_CAN_USE_WIDEBAND_RECEIVER | LIRC_CAN_MEASURE_CARRIER;
    // lirc1's features are replaced rather than added to, so it can only send, which is why
    // learning through it fails in the pairing test.
    io_->Node(dev_ + "/lirc1").features = LIRC_CAN_SEND_PULSE | LIRC_CAN_SET_SEND_CARRIER;
    filter_.device.backend = CaptureBackend::kV4l2;
    // The filter names the capture device by its usual /dev path; with no setting, IRInit is
    // expected to pair it with dev_ + /lirc0.
    filter_.device.location = "/dev/video0";
  }
  void AddUsb(const fs::path& dir, const std::string& vid, const std::string& pid) {
    Write(dir / "idVendor", vid);
    Write(dir / "idProduct", pid);
  }
  void AddClassNode(const std::string& klass, const std::string& node, const fs::path& target) {
    fs::create_directories(target);
    // The class folder must exist before the link can be made inside it.
    fs::create_directories(fs::path(sys_) / "class" / klass);
    fs::create_directory_symlink(target, fs::path(sys_) / "class" / klass / node);
  }

  // A component with one reference, released by the fixture.
  V4l2CaptureApi* Api(const std::string& setting = "") {
    // The component gets the shared fake device layer, the fake sysfs and /dev roots, and the
    // optional IR device setting, a lirc node name or path as in the pairing test.
    api_ = new V4l2CaptureApi({io_, sys_, dev_, setting});
    return api_;
  }
  void TearDown() override {
    // Released rather than deleted because the component is reference counted; tests that released
    // it themselves left api_ null.
    if (api_) api_->Release();
  }

  // Queues one press and polls until a code arrives.
  IrCodeBytes Learn(V4l2CaptureApi& api, const std::vector<std::uint32_t>& samples) {
    // Each call re-arms learning, so one component can learn several presses in turn; the samples
    // always go to lirc0.
    EXPECT_EQ(api.StartLearning(), S_OK);
    IrCodeBytes bytes{};
    EXPECT_EQ(api.GetLearnedCode(bytes.data(), kIrCodeSize), S_OK);
    // A code present before any samples were queued would be one left over from the previous
    // press.
    EXPECT_TRUE(IsNoCapturedCode(bytes)) << "a code before any press";
    io_->Queue(dev_ + "/lirc0", samples);
    EXPECT_EQ(api.GetLearnedCode(bytes.data(), kIrCodeSize), S_OK);
    return bytes;
  }

  testing::TempDir temp_;
  std::string sys_, dev_;
  std::shared_ptr<FakeDeviceIo> io_;
  CaptureFilter filter_;
  V4l2CaptureApi* api_ = nullptr;
};

struct ProtocolCase {
  const char* name;
  Durations first;
  Durations second;  // the same key pressed again
  Durations other;   // another key
  IrProtocol protocol;
  std::uint32_t expected_carrier;  // measured or the protocol's own
  std::uint32_t measured;          // carrier the receiver reports, 0 = none
};

TEST_F(FakeHardware, LearningTheSameKeyTwiceGivesEqualCodesForEveryProtocol) {
  using namespace testing;
  // The two presses of a key go through Jitter with different second arguments, and the toggled
  // RC5 and RC6 cases also flip the toggle between presses, yet CompareCode must still call them
  // the same key; the other key differs in command or address.
  const ProtocolCase cases[] = {
      {"nec", Jitter(NecFrame(0x04, 0x11), 1), Jitter(NecFrame(0x04, 0x11), 2), NecFrame(0x04, 0x12),
       IrProtocol::kNec, 38000, 0},
      {"nec measured", Jitter(NecFrame(0x20, 0x01), 3), Jitter(NecFrame(0x20, 0x01), 4), NecFrame(0x21, 0x01),
       IrProtocol::kNec, 37900, 37900},
      {"rc5 toggled", Jitter(Rc5Frame(0, 1, false), 1), Jitter(Rc5Frame(0, 1, true), 2), Rc5Frame(0, 2, false),
       IrProtocol::kRc5, 36000, 0},
      {"rc5 same toggle", Jitter(Rc5Frame(5, 12, true), 5), Jitter(Rc5Frame(5, 12, true), 6), Rc5Frame(5, 13, true),
       IrProtocol::kRc5, 36000, 0},
      {"rc6 toggled", Jitter(Rc6Frame(0, 0x0C, false), 1), Jitter(Rc6Frame(0, 0x0C, true), 2),
       Rc6Frame(0, 0x0D, false), IrProtocol::kRc6, 36000, 0},
      {"sony", Jitter(SonyFrame(1, 21), 1), Jitter(SonyFrame(1, 21), 2), SonyFrame(1, 20), IrProtocol::kSony, 40000,
       0},
  };
  for (const ProtocolCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh component per case keeps learned state from carrying over; it is released at the end
    // of the loop body.
    V4l2CaptureApi& api = *Api();
    ASSERT_EQ(api.IRInit(&filter_), S_OK);
    EXPECT_EQ(api.IrDevicePath(), dev_ + "/lirc0");
    // Only the first two presses pass the measured carrier to Mode2; the other key uses Mode2's
    // default.
    const IrCodeBytes a = Learn(api, FakeDeviceIo::Mode2(c.first, c.measured));
    const IrCodeBytes b = Learn(api, FakeDeviceIo::Mode2(c.second, c.measured));
    const IrCodeBytes other = Learn(api, FakeDeviceIo::Mode2(c.other));
    auto code = DecodeIrCode(a);
    ASSERT_TRUE(code.ok()) << code.error().message;
    // The stored code keeps the jittered durations exactly as received rather than rounding them
    // to the protocol's nominal timing.
    EXPECT_EQ(code->durations, c.first) << "the durations as received";
    // With no measurement the carrier is the protocol's own, 38000 for nec; with 37900 measured,
    // the code keeps 37900.
    EXPECT_EQ(code->carrier_hz, c.expected_carrier);
    // Recognising the stored durations as a frame of the expected protocol shows the learned code
    // is one whole frame.
    auto frame = RecogniseFrame(code->durations);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->protocol, c.protocol);

    // Preset to -1 so a CompareCode that leaves the result unwritten fails both checks below.
    std::int32_t same = -1;
    ASSERT_EQ(api.CompareCode(a.data(), 512, b.data(), 512, &same), S_OK);
    EXPECT_EQ(same, 1);
    ASSERT_EQ(api.CompareCode(a.data(), 512, other.data(), 512, &same), S_OK);
    EXPECT_EQ(same, 0);
    EXPECT_TRUE(io_->Node(dev_ + "/lirc0").rec_mode == LIRC_MODE_MODE2);
    api_->Release();
    // Reset so TearDown does not release the same component twice.
    api_ = nullptr;
  }
  EXPECT_EQ(io_->open_handles, 0) << "every node closed with its component";
}

TEST_F(FakeHardware, RepeatFramesAreNoKey) {
  using namespace testing;
  V4l2CaptureApi& api = *Api();
  ASSERT_EQ(api.IRInit(&filter_), S_OK);
  // A held key seen from its second frame on: repeats only.
  IrCodeBytes bytes = Learn(api, FakeDeviceIo::Mode2({9000, 2250, 560, 96000, 9000, 2250, 560}));
  EXPECT_TRUE(IsNoCapturedCode(bytes));
  // The whole held key: the frame counts, its repeats do not.
  Durations held = NecFrame(0x04, 0x08);
  held.push_back(40000);
  for (std::uint32_t d : NecRepeat()) held.push_back(d);
  held.push_back(96000);
  for (std::uint32_t d : NecRepeat()) held.push_back(d);
  // Queued with no new StartLearning: the press that gave no code left learning armed.
  io_->Queue(dev_ + "/lirc0", FakeDeviceIo::Mode2(held));
  ASSERT_EQ(api.GetLearnedCode(bytes.data(), kIrCodeSize), S_OK);
  auto code = DecodeIrCode(bytes);
  ASSERT_TRUE(code.ok());
  EXPECT_EQ(code->durations, NecFrame(0x04, 0x08));
  // Lost samples spoil a press.
  bytes = Learn(api, {LIRC_MODE2_PULSE | 9000, LIRC_MODE2_OVERFLOW, LIRC_MODE2_SPACE | 4500, LIRC_MODE2_TIMEOUT});
  EXPECT_TRUE(IsNoCapturedCode(bytes));
}

TEST_F(FakeHardware, LearningUsesWidebandAndMeasurementOnlyWhileArmed) {
  V4l2CaptureApi& api = *Api();
  ASSERT_EQ(api.IRInit(&filter_), S_OK);
  const FakeNode& node = io_->Node(dev_ + "/lirc0");
  ASSERT_EQ(api.StartLearning(), S_OK);
  EXPECT_TRUE(node.wideband);
  EXPECT_TRUE(node.measure);
  io_->Queue(dev_ + "/lirc0", FakeDeviceIo::Mode2(testing::NecFrame(1, 2)));
  IrCodeBytes bytes{};
  ASSERT_EQ(api.GetLearnedCode(bytes.data(), kIrCodeSize), S_OK);
  EXPECT_FALSE(IsNoCapturedCode(bytes));
  // Wideband reception is switched off again once the code has been taken.
  EXPECT_FALSE(node.wideband);
  // Taken once: nothing more until learning starts again.
  io_->Queue(dev_ + "/lirc0", FakeDeviceIo::Mode2(testing::NecFrame(1, 3)));
  ASSERT_EQ(api.GetLearnedCode(bytes.data(), kIrCodeSize), S_OK);
  EXPECT_TRUE(IsNoCapturedCode(bytes));
}

TEST_F(FakeHardware, SendingWritesTheCodesDurationsAndCarrier) {
  using namespace testing;
  struct Case {
    const char* name;
    Durations durations;
    std::uint32_t carrier;
  } cases[] = {
      {"nec", NecFrame(4, 17), 38000},
      {"rc5", Rc5Frame(0, 1, true), 36000},
      {"sony", SonyFrame(1, 21), 40000},
      {"trailing space dropped", {500, 600, 700, 800}, 56000},
  };
  V4l2CaptureApi& api = *Api();
  ASSERT_EQ(api.IRInit(&filter_), S_OK);
  const FakeNode& node = io_->Node(dev_ + "/lirc0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IrCode code;
    code.durations = c.durations;
    code.carrier_hz = c.carrier;
    const IrCodeBytes bytes = EncodeIrCode(code).value();
    ASSERT_EQ(api.SendIRCode(bytes.data(), 512), S_OK);
    Durations expected = c.durations;
    // A mode2 transmission must end with a pulse, so a code with an even count loses its final
    // space: for 500, 600, 700, 800 only 500, 600, 700 are written.
    if (expected.size() % 2 == 0) expected.pop_back();
    EXPECT_EQ(node.sent.back(), expected);
    // The carrier is set on every send, not only once.
    EXPECT_EQ(node.sent_carriers.back(), c.carrier);
  }
  const std::size_t sent = node.sent.size();
  const IrCodeBytes empty{};
  EXPECT_EQ(api.SendIRCode(empty.data(), 512), E_INVALIDARG) << "an empty key slot";
  // A buffer one byte shorter than the 512 used above is refused as well.
  EXPECT_EQ(api.SendIRCode(empty.data(), 511), E_INVALIDARG);
  EXPECT_EQ(node.sent.size(), sent);
}

TEST_F(FakeHardware, DevicesWithoutSendOrReceiveOrAccessSayWhy) {
  struct Case {
    const char* name;
    std::uint32_t features;
    int open_error;
    const char* expected;  // part of the message
    bool fails_at_init, fails_to_learn, fails_to_send;
  } cases[] = {
      {"receiver only", LIRC_CAN_REC_MODE2, 0, "cannot send", false, false, true},
      {"sender only", LIRC_CAN_SEND_PULSE, 0, "cannot receive", false, true, false},
      {"no permission", 0, EACCES, "group 'video'", true, true, true},
      {"unplugged", 0, ENOENT, "no such device", true, true, true},
  };
  IrCode code;
  code.durations = testing::NecFrame(1, 1);
  const IrCodeBytes bytes = EncodeIrCode(code).value();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The one shared node is reconfigured for each case before a new component opens it.
    FakeNode& node = io_->Node(dev_ + "/lirc0");
    node.features = c.features;
    node.open_error = c.open_error;
    V4l2CaptureApi& api = *Api();
    EXPECT_EQ(Failed(api.IRInit(&filter_)), c.fails_at_init);
    // Learning and sending are tried only after a successful init; otherwise only the init message
    // is checked.
    if (!c.fails_at_init) {
      EXPECT_EQ(Failed(api.StartLearning()), c.fails_to_learn);
      EXPECT_EQ(Failed(api.SendIRCode(bytes.data(), 512)), c.fails_to_send);
    }
    // LastError keeps the last failure even after a later success: for sender only, the send
    // succeeds after StartLearning failed and the message still says cannot receive.
    EXPECT_NE(api.LastError().find(c.expected), std::string::npos) << api.LastError();
    EXPECT_NE(api.LastError().find(dev_ + "/lirc0"), std::string::npos) << api.LastError();
    EXPECT_EQ(api.LastError().find('\n'), std::string::npos) << "one line";
    api_->Release();
    api_ = nullptr;
  }
}

TEST_F(FakeHardware, InputSelectionPictureAndOccupiedThroughV4l2) {
  V4l2CaptureApi& api = *Api();
  std::int32_t locked = -1, format = -1, occupied = -1;
  // Input selection needs Init first and is refused with E_UNEXPECTED before it.
  EXPECT_EQ(api.SetInputSource(1), E_UNEXPECTED) << "before Init";
  ASSERT_EQ(api.Init(&filter_), S_OK);
  EXPECT_EQ(api.SetFuncMode(1), S_OK);
  struct Case {
    int input;
    HRESULT hr;
    int locked;
  } cases[] = {{1, S_OK, 0}, {2, S_OK, 1}, {3, S_OK, 0}, {0, E_INVALIDARG, 0}, {4, E_INVALIDARG, 0}};
  FakeNode& video = io_->Node(dev_ + "/video0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(api.SetInputSource(c.input), c.hr);
    if (Failed(c.hr)) continue;
    EXPECT_EQ(video.current, c.input - 1);
    ASSERT_EQ(api.DetectInputVideoFmt(&locked, &format), S_OK);
    EXPECT_EQ(locked, c.locked);
    // An unlocked input reports format 0; S-Video, locked with no standard set, reports 1.
    EXPECT_EQ(format, c.locked ? 1 : 0);
  }
  // A PAL picture reports the 50-field format.
  video.inputs[1].standards = V4L2_STD_PAL;
  ASSERT_EQ(api.SetInputSource(2), S_OK);
  ASSERT_EQ(api.DetectInputVideoFmt(&locked, &format), S_OK);
  EXPECT_EQ(format, 2);

  ASSERT_EQ(api.IsDeviceOccupied(&occupied), S_OK);
  EXPECT_EQ(occupied, 0);
  // Another program streaming from the node makes the device occupied, and input selection then
  // fails.
  video.streaming_elsewhere = true;
  ASSERT_EQ(api.IsDeviceOccupied(&occupied), S_OK);
  EXPECT_EQ(occupied, 1);
  EXPECT_EQ(api.SetInputSource(1), E_FAIL);
  EXPECT_NE(api.LastError().find("another program"), std::string::npos) << api.LastError();
}

TEST_F(FakeHardware, PairingByUsbParentOrBySetting) {
  struct Case {
    const char* name;
    std::string video;
    std::string setting;
    std::string expected;  // path, or "!" + part of the error
  } cases[] = {
      {"same USB device", "video0", "", dev_ + "/lirc0"},
      {"separate blaster by name", "video0", "lirc1", dev_ + "/lirc1"},
      {"separate blaster by path", "video0", dev_ + "/lirc1", dev_ + "/lirc1"},
      {"setting is no lirc node", "video0", "/etc/passwd", "!names no lirc device"},
      {"setting climbs out", "video0", dev_ + "/../lirc1", "!names no lirc device"},
      {"video without IR", "video9", "", "!IrDevice"},
  };
  // video9 is a USB webcam with no IR.
  const fs::path usb = fs::path(sys_) / "devices/pci0000:00/0000:00:14.0/usb1";
  AddUsb(usb / "1-4", "046d", "0825");
  AddClassNode("video4linux", "video9", usb / "1-4/1-4:1.0/video4linux/video9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With an empty setting the lirc node is found through the video node's USB device; otherwise
    // the setting names the node by name or by path under dev_.
    auto path = PairedLircPath(sys_, dev_, c.video, c.setting);
    if (c.expected[0] == '!') {
      ASSERT_FALSE(path.ok()) << *path;
      EXPECT_NE(path.error().message.find(c.expected.substr(1)), std::string::npos) << path.error().message;
    } else {
      ASSERT_TRUE(path.ok()) << path.error().message;
      EXPECT_EQ(*path, c.expected);
    }
  }
  const auto nodes = ListLircNodes(sys_, dev_);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].driver, "q311-ir");
  // Only video0 shares lirc0's USB device; the blaster lirc1 shares one with no capture node.
  EXPECT_EQ(CaptureNodesSharingUsb(sys_, nodes[0]), std::vector<std::string>{"video0"});
  EXPECT_TRUE(CaptureNodesSharingUsb(sys_, nodes[1]).empty());

  // Through the component: the setting's blaster sends, and cannot learn.
  V4l2CaptureApi& api = *Api("lirc1");
  ASSERT_EQ(api.IRInit(&filter_), S_OK);
  EXPECT_EQ(api.IrDevicePath(), dev_ + "/lirc1");
  EXPECT_EQ(api.StartLearning(), E_FAIL);
}

TEST(IrProtocol, FlippingTheToggleKeepsTheKey) {
  using namespace testing;
  struct Case {
    const char* name;
    Durations press;
    Durations flipped;  // the same key with the other toggle
  } cases[] = {
      {"rc5 0->1", Jitter(Rc5Frame(0, 1, false), 3), Rc5Frame(0, 1, true)},
      {"rc5 1->0", Rc5Frame(3, 63, true), Rc5Frame(3, 63, false)},
      {"rc6 0->1", Jitter(Rc6Frame(0, 1, false), 2), Rc6Frame(0, 1, true)},
      {"rc6 1->0", Rc6Frame(0x80, 0xFE, true), Rc6Frame(0x80, 0xFE, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IrCode code;
    code.durations = c.press;
    code.carrier_hz = 36000;
    ASSERT_TRUE(HasFlippableToggle(code));
    auto flipped = FlipToggle(code);
    ASSERT_TRUE(flipped.ok()) << flipped.error().message;
    // A jittered press flips to the clean frame, so FlipToggle produces nominal timing rather than
    // editing the received durations.
    EXPECT_EQ(flipped->durations, c.flipped);
    EXPECT_EQ(flipped->carrier_hz, 36000u);
    EXPECT_TRUE(SameKeyIgnoringToggle(code, *flipped));
    EXPECT_NE(RecogniseFrame(code.durations)->toggle, RecogniseFrame(flipped->durations)->toggle);
  }
  IrCode nec;
  nec.durations = NecFrame(1, 2);
  // NEC frames have no toggle, and FlipToggle then returns an error.
  EXPECT_FALSE(HasFlippableToggle(nec));
  EXPECT_FALSE(FlipToggle(nec).ok());
}

TEST(IrProtocol, MarkedPulseDistanceToggleFlipsToTheOtherSpace) {
  IrCode code;
  code.durations = {9000, 4500, 560, 560, 560, 1690, 560, 560, 560, 1690, 560};
  // Header, then pulse and space pairs: toggle_first 6 and toggle_count 2 mark durations[6], a 560
  // pulse, and durations[7], a 560 space, as the toggle bit.
  code.toggle_first = 6;
  code.toggle_count = 2;
  auto flipped = FlipToggle(code);
  ASSERT_TRUE(flipped.ok());
  // The marked space changes from 560 to 1690, the other space length in the code, and
  // toggle_value becomes true; a second flip restores the original.
  EXPECT_EQ(flipped->durations[7], 1690u);
  EXPECT_TRUE(flipped->toggle_value);
  auto back = FlipToggle(*flipped);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->durations, code.durations);
  // Bits of a single space length leave nothing to flip to.
  code.durations = {9000, 4500, 560, 560, 560, 560, 560, 560, 560};
  EXPECT_FALSE(FlipToggle(code).ok());
}

TEST(IrProtocol, RecognisesOnlyWholeFrames) {
  using namespace testing;
  Durations cut = NecFrame(1, 2);
  // Keeps only the first 40 durations, so the NEC frame is incomplete.
  cut.resize(40);
  Durations rc5 = Rc5Frame(1, 2, false);
  rc5[3] = 2600;  // no Manchester half-bit fits
  for (const Durations& d : {cut, rc5, Durations{500}, Durations{}}) {
    EXPECT_FALSE(RecogniseFrame(d).has_value()) << d.size();
  }
  // A bare NEC repeat is recognised, as a protocol of its own.
  EXPECT_EQ(RecogniseFrame(NecRepeat())->protocol, IrProtocol::kNecRepeat);
  auto nec = RecogniseFrame(NecFrame(0x04, 0x11));
  ASSERT_TRUE(nec);
  EXPECT_EQ(nec->address, 0x04u);
  EXPECT_EQ(nec->command, 0x11u);
  auto sony = RecogniseFrame(SonyFrame(1, 21));
  ASSERT_TRUE(sony);
  EXPECT_EQ(sony->address, 1u);
  EXPECT_EQ(sony->command, 21u);
}

}  // namespace
}  // namespace quorvane::platform
