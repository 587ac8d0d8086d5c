/*
 * Implements platform::DeviceIo in memory. Each path maps to a FakeNode whose fields a test sets
 * beforehand and reads afterwards. Open hands out integer handles tied to a path, and Read, Write
 * and Ioctl find the node through that handle, so a node must be opened first. Lirc nodes serve
 * mode2 samples from a queue and record pulse writes together with the carrier in force; other
 * nodes answer a small set of V4L2 input ioctls. Mode2 builds, and Queue appends, the sample
 * stream a test wants read.
 */
#pragma once
// A stand-in for the kernel's lirc and V4L2 device nodes: the ioctls the
// capture backend makes, with what a test queues (mode2 samples, input
// status) and what the backend sent (pulse writes, carrier, input choice).

#include <errno.h>
#include <linux/lirc.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/capture/DeviceIo.h"

namespace quorvane::testing {

struct FakeInput {
  std::string name;
  std::uint32_t status = 0;
  std::uint64_t standards = V4L2_STD_NTSC;
};

// One device node; `lirc` picks which set of ioctls it answers.
struct FakeNode {
  bool lirc = true;
  int open_error = 0;  // errno Open answers
  std::string group = "video";
  // lirc
  std::uint32_t features = LIRC_CAN_SEND_PULSE | LIRC_CAN_REC_MODE2 | LIRC_CAN_SET_SEND_CARRIER;
  std::deque<std::uint32_t> samples;
  int quiet_reads = 0;  // reads that find nothing before the samples arrive
  // The words of each accepted Write; the carrier current at that moment sits at the same index of
  // sent_carriers.
  std::vector<std::vector<std::uint32_t>> sent;
  std::vector<std::uint32_t> sent_carriers;
  std::uint32_t carrier = 0;
  std::uint32_t rec_mode = 0;
  bool wideband = false;
  bool measure = false;
  // V4L2
  std::vector<FakeInput> inputs;
  int current = 0;
  // While set, changing the input or requesting buffers fails with EBUSY.
  bool streaming_elsewhere = false;
  int open_count = 0;
};

class FakeDeviceIo final : public platform::DeviceIo {
 public:
  std::map<std::string, FakeNode> nodes;
  int open_handles = 0;

  // Creates a default node when the path is new, which makes it openable.
  FakeNode& Node(const std::string& path) { return nodes[path]; }

  // Mode2 samples of one key press: alternating durations, then the
  // receiver's timeout.
  static std::vector<std::uint32_t> Mode2(const std::vector<std::uint32_t>& durations, std::uint32_t carrier = 0) {
    std::vector<std::uint32_t> out{LIRC_MODE2_SPACE | 50000};
    if (carrier) out.push_back(LIRC_MODE2_FREQUENCY | carrier);
    for (std::size_t i = 0; i < durations.size(); ++i) {
      // Even indexes become pulses and odd ones spaces: {9000, 4500, 560} gives pulse 9000, space
      // 4500, pulse 560.
      out.push_back((i % 2 == 0 ? LIRC_MODE2_PULSE : LIRC_MODE2_SPACE) | durations[i]);
    }
    out.push_back(LIRC_MODE2_TIMEOUT | 125000);
    return out;
  }
  void Queue(const std::string& path, const std::vector<std::uint32_t>& samples) {
    auto& q = nodes[path].samples;
    q.insert(q.end(), samples.begin(), samples.end());
  }

  int Open(const std::string& path) override {
    auto it = nodes.find(path);
    // An unknown path answers -ENOENT, and a set open_error answers its negation; neither case
    // takes a handle.
    if (it == nodes.end()) return -ENOENT;
    if (it->second.open_error) return -it->second.open_error;
    ++it->second.open_count;
    ++open_handles;
    handles_[next_] = path;
    // Handles start at 3 and only grow, so the number of a closed handle is never handed out
    // again.
    return next_++;
  }
  void Close(int handle) override {
    // An unknown or already closed handle is ignored.
    if (handles_.erase(handle)) --open_handles;
  }
  // Uses operator[], so asking about a new path creates its node.
  std::string OwnerGroup(const std::string& path) override { return nodes[path].group; }

  ssize_t Read(int handle, void* buffer, std::size_t size) override {
    // at() throws for a handle that was never opened or has been closed.
    FakeNode& n = nodes[handles_.at(handle)];
    if (n.quiet_reads > 0) {
      --n.quiet_reads;
      return -EAGAIN;
    }
    if (n.samples.empty()) return -EAGAIN;
    std::size_t count = std::min(size / 4, n.samples.size());
    // Hand samples out in small reads, as a driver does.
    count = std::min<std::size_t>(count, 7);
    auto* out = static_cast<std::uint32_t*>(buffer);
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = n.samples.front();
      n.samples.pop_front();
    }
    return static_cast<ssize_t>(count * 4);
  }
  ssize_t Write(int handle, const void* buffer, std::size_t size) override {
    FakeNode& n = nodes[handles_.at(handle)];
    // Accepts only whole 32-bit words in an odd count, so a write starts and ends with a pulse: 12
    // bytes pass, while 8 or 10 bytes give -EINVAL.
    if (size % 4 || (size / 4) % 2 == 0) return -EINVAL;
    const auto* in = static_cast<const std::uint32_t*>(buffer);
    n.sent.emplace_back(in, in + size / 4);
    n.sent_carriers.push_back(n.carrier);
    return static_cast<ssize_t>(size);
  }

  int Ioctl(int handle, unsigned long request, void* arg) override {
    FakeNode& n = nodes[handles_.at(handle)];
    // For every lirc request, arg is taken as a pointer to one 32-bit value.
    auto u32 = [&]() -> std::uint32_t& { return *static_cast<std::uint32_t*>(arg); };
    // A lirc node answers only lirc requests; anything else gives -ENOTTY.
    if (n.lirc) {
      switch (request) {
        case LIRC_GET_FEATURES: u32() = n.features; return 0;
        case LIRC_SET_REC_MODE:
          if (!(n.features & LIRC_CAN_REC_MODE2)) return -ENOTTY;
          n.rec_mode = u32();
          return 0;
        case LIRC_SET_SEND_MODE: return (n.features & LIRC_CAN_SEND_PULSE) ? 0 : -ENOTTY;
        case LIRC_SET_SEND_CARRIER:
          if (!(n.features & LIRC_CAN_SET_SEND_CARRIER)) return -ENOTTY;
          n.carrier = u32();
          return 0;
        case LIRC_SET_WIDEBAND_RECEIVER: n.wideband = u32() != 0; return 0;
        case LIRC_SET_MEASURE_CARRIER_MODE: n.measure = u32() != 0; return 0;
        default: return -ENOTTY;
      }
    }
    switch (request) {
      case VIDIOC_QUERYCAP: {
        auto* caps = static_cast<v4l2_capability*>(arg);
        std::memset(caps, 0, sizeof *caps);
        caps->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_DEVICE_CAPS;
        caps->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        return 0;
      }
      case VIDIOC_ENUMINPUT: {
        auto* input = static_cast<v4l2_input*>(arg);
        // An index past the last input gives -EINVAL, which is how an enumeration ends.
        if (input->index >= n.inputs.size()) return -EINVAL;
        const FakeInput& f = n.inputs[input->index];
        // The name is cut to fit the field and always terminated.
        std::snprintf(reinterpret_cast<char*>(input->name), sizeof input->name, "%s", f.name.c_str());
        input->status = f.status;
        input->std = f.standards;
        return 0;
      }
      case VIDIOC_G_INPUT: *static_cast<int*>(arg) = n.current; return 0;
      case VIDIOC_S_INPUT: {
        const int want = *static_cast<int*>(arg);
        if (want < 0 || static_cast<std::size_t>(want) >= n.inputs.size()) return -EINVAL;
        // While another stream is active, choosing the current input again still succeeds; only a
        // change is refused.
        if (n.streaming_elsewhere && want != n.current) return -EBUSY;
        n.current = want;
        return 0;
      }
      case VIDIOC_REQBUFS: return n.streaming_elsewhere ? -EBUSY : 0;
      default: return -ENOTTY;
    }
  }

 private:
  std::map<int, std::string> handles_;
  int next_ = 3;
};

}  // namespace quorvane::testing
