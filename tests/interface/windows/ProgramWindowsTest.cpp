#include "interface/windows/ProgramWindows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace quorvane::windows {
namespace {

TEST(ProgramWindowsTest, EveryMessageOnceWithItsNumberAndWindow) {
  std::set<std::pair<std::string, std::uint32_t>> seen;
  for (const ProgramMessage& message : ProgramMessages()) {
    EXPECT_TRUE(seen.insert({std::string(message.windowClass), message.number}).second)
        << message.name << " shares its number with another message to the same window";
    // Numbers below WM_USER belong to the system's own messages, except
    // the fixed private ones the programs have always used.
    EXPECT_GT(message.number, 0x0400u) << message.name;
    EXPECT_TRUE(message.windowClass == kSchedulerClass || message.windowClass == kLearningTrayClass) << message.name;
  }
}

}  // namespace
}  // namespace quorvane::windows
