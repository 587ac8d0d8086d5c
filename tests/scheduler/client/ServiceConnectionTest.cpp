// The scheduler's side of the service: the event sink and the connection's
// start and end, without a service (the real one is in the list window's
// and the editor's GUI tests).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/log/Log.h"
#include "platform/debug/DebugOutput.h"
#include "platform/loop/EventLoop.h"
#include "scheduler/app/SchedulerMessages.h"
#include "scheduler/client/CScheduleServEvent.h"
#include "scheduler/client/ScheduleServiceConnection.h"

namespace quorvane::scheduler {
namespace {

struct RecordingQueue final : ListWindowQueue {
  std::vector<platform::WindowMessage> messages;
  std::vector<ActiveProgram> programs;
  void PostToListWindow(const platform::WindowMessage& message, ActiveProgram program) override {
    messages.push_back(message);
    programs.push_back(std::move(program));
  }
};

// Builds a program box whose ID is "SI_" followed by the description, so "News" gets the ID
// "SI_News"; every other field stays zero from the value-initialisation.
wire::SCHEDULE_PROGRAM_BOX Recording(const std::string& description) {
  wire::SCHEDULE_PROGRAM_BOX box{};
  wire::SetText(box.ID, "SI_" + description);
  wire::SetText(box.description, description);
  return box;
}

TEST(ScheduleServEventTest, EventsBecomeMessagesForTheListWindow) {
  RecordingQueue queue;
  CScheduleServEvent sink(&queue);
  sink.OnActiveSchedule2(Recording("News"));
  // Taken before the second event, so the check on "News" below shows that the sink replaces its
  // active program rather than overwriting the one it already handed out.
  const ActiveProgram first = sink.activeProgram();
  sink.OnActiveSchedule2(Recording("Film"));
  sink.OnInVokeRemainTime(1, 30);  // not the scheduler's business
  sink.OnStopSchedule();
  sink.OnInvokeCloseAP();

  // Five callbacks give four messages, because the remaining-time callback posts nothing.
  ASSERT_EQ(queue.messages.size(), 4u);
  EXPECT_EQ(queue.messages[0].message, WM_SCHEDULE_ACTIVE);
  EXPECT_EQ(queue.messages[1].message, WM_SCHEDULE_ACTIVE);
  EXPECT_EQ(queue.messages[2].message, WM_SCHEDULE_STOPPED);
  EXPECT_EQ(queue.messages[3].message, platform::kCloseMessage);
  // Only the two active-schedule posts are checked for a program.
  ASSERT_TRUE(queue.programs[0] && queue.programs[1]);
  EXPECT_EQ(queue.programs[1]->GetDescription(), "Film");
  // The first program stays alive for whoever still holds it after the
  // sink has moved on to the next.
  EXPECT_EQ(first->GetDescription(), "News");
  // The sink's current program is the one it posted last.
  EXPECT_EQ(sink.activeProgram(), queue.programs[1]);
}

// With no queue, every callback is taken without posting, and the sink does not keep the program
// either, so activeProgram stays empty.
TEST(ScheduleServEventTest, WithoutAListWindowNothingIsQueued) {
  CScheduleServEvent sink(nullptr);
  sink.OnActiveSchedule2(Recording("News"));
  sink.OnStopSchedule();
  sink.OnInvokeCloseAP();
  EXPECT_FALSE(sink.activeProgram());
}

TEST(ScheduleServiceConnectionTest, WithoutTheServiceEveryCallIsSkippedAndTheFailureLogged) {
  std::vector<std::string> lines;
  // Debug output is gathered into lines, and the earlier sink is put back at the end so that later
  // tests are not affected.
  const auto previous = platform::SetDebugSink([&](std::string_view line) { lines.emplace_back(line); });
  TESKTV::LOG::Logger* logger = TESKTV::LOG::InitConsoleLog(4);
  auto loop = platform::EventLoop::Create();
  ASSERT_TRUE(loop.ok());
  RecordingQueue queue;
  {
    // The factory always fails, so InitScheduleServ gets no client. The UnInitScheduleServ entry
    // line is expected although no call to it is made here, so it comes from the connection ending
    // when this block closes, before the logger is released.
    ScheduleServiceConnection connection(&queue, **loop, logger, [] {
      return platform::Result<std::unique_ptr<automation::ScheduleProgramClient>>(
          platform::MakeError("no service"));
    });
    EXPECT_FALSE(connection.InitScheduleServ());
    EXPECT_EQ(connection.service(), nullptr);
    EXPECT_EQ(connection.sink(), nullptr);
  }
  TESKTV::LOG::ReleaseLogger(logger);
  platform::SetDebugSink(previous);
  // Matches on a substring of any line that was gathered.
  const auto has = [&](const std::string& text) {
    for (const auto& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("[Entry][InitScheduleServ] "));
  EXPECT_TRUE(has("[Entry][UnInitScheduleServ] "));
  EXPECT_TRUE(has("CoCreateInstance(CLSID_ScheduleProgramCtrl) failed!!"));
  EXPECT_TRUE(queue.messages.empty());
}

}  // namespace
}  // namespace quorvane::scheduler
