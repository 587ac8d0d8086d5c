// The editor's time pickers: each change keeps start, duration and end in
// step, and the length stays within 1 minute .. 23:59.

#include "scheduler/editor/EditorTimes.h"

#include <vector>

#include "EditorFixture.h"

namespace quorvane::scheduler::testing {
namespace {

class EditorTimesTest : public EditorFixture {};

struct Step {
  enum Kind { Date, Start, Duration, End } kind;
  int a, b, c;  // date: y m d; times: h m
};

struct Expect {
  wire::Date_Time start;
  ClockTime duration;
  wire::Date_Time end;
};

TEST_F(EditorTimesTest, EachPickerKeepsTheOthersInStep) {
  struct Case {
    const char* name;
    std::int64_t start;
    int minutes;
    std::vector<Step> steps;
    Expect expect;
  };
  const std::int64_t ten = Local(2025, 3, 10, 10, 0, 5);  // seconds are kept throughout
  const Case cases[] = {
      {"nothing", ten, 30, {}, {{2025, 3, 10, 10, 0, 5}, {0, 30}, {2025, 3, 10, 10, 30, 5}}},
      {"end before start", ten, 30, {{Step::End, 9, 0, 0}}, {{2025, 3, 10, 10, 0, 5}, {0, 1}, {2025, 3, 10, 10, 1, 5}}},
      {"end equal to start", ten, 30, {{Step::End, 10, 0, 0}},
       {{2025, 3, 10, 10, 0, 5}, {0, 1}, {2025, 3, 10, 10, 1, 5}}},
      {"end later", ten, 30, {{Step::End, 12, 45, 0}}, {{2025, 3, 10, 10, 0, 5}, {2, 45}, {2025, 3, 10, 12, 45, 5}}},
      {"duration 0:00 is 0:01", ten, 30, {{Step::Duration, 0, 0, 0}},
       {{2025, 3, 10, 10, 0, 5}, {0, 1}, {2025, 3, 10, 10, 1, 5}}},
      {"duration past midnight", ten, 30, {{Step::Duration, 23, 59, 0}},
       {{2025, 3, 10, 10, 0, 5}, {23, 59}, {2025, 3, 11, 9, 59, 5}}},
      {"start moves the end", ten, 90, {{Step::Start, 22, 15, 0}},
       {{2025, 3, 10, 22, 15, 5}, {1, 30}, {2025, 3, 10, 23, 45, 5}}},
      // The end lies on the next day; a time there a day or more after the
      // start is cut to 23:59.
      {"end a day later", Local(2025, 3, 10, 23, 50), 30, {{Step::End, 23, 55, 0}},
       {{2025, 3, 10, 23, 50, 0}, {23, 59}, {2025, 3, 11, 23, 49, 0}}},
      {"end on the next day", Local(2025, 3, 10, 23, 50), 30, {{Step::End, 1, 5, 0}},
       {{2025, 3, 10, 23, 50, 0}, {1, 15}, {2025, 3, 11, 1, 5, 0}}},
      {"date keeps times and length", Local(2025, 3, 10, 23, 50), 30, {{Step::Date, 2025, 4, 2}},
       {{2025, 4, 2, 23, 50, 0}, {0, 30}, {2025, 4, 3, 0, 20, 0}}},
      {"steps in a row", ten, 30, {{Step::Duration, 2, 0, 0}, {Step::Start, 8, 30, 0}, {Step::End, 8, 0, 0}},
       {{2025, 3, 10, 8, 30, 5}, {0, 1}, {2025, 3, 10, 8, 31, 5}}},
      // Lengths the duration picker cannot show.
      {"length of a day", ten, 1440, {}, {{2025, 3, 10, 10, 0, 5}, {23, 59}, {2025, 3, 11, 9, 59, 5}}},
      {"no length", ten, 0, {}, {{2025, 3, 10, 10, 0, 5}, {0, 0}, {2025, 3, 10, 10, 0, 5}}},
      // Summer time begins at 02:00 on 30 March: the length is real time.
      {"across the spring change", Local(2025, 3, 30, 1, 30), 60, {},
       {{2025, 3, 30, 1, 30, 0}, {1, 0}, {2025, 3, 30, 3, 30, 0}}},
      {"start in the spring gap", Local(2025, 3, 30, 1, 0), 30, {{Step::Start, 2, 30, 0}},
       {{2025, 3, 30, 3, 30, 0}, {0, 30}, {2025, 3, 30, 4, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorTimes times(c.start, c.minutes);
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Date:
          times.SetDate(s.a, s.b, s.c);
          break;
        case Step::Start:
          times.SetStart({s.a, s.b});
          break;
        case Step::Duration:
          times.SetDuration({s.a, s.b});
          break;
        case Step::End:
          times.SetEnd({s.a, s.b});
          break;
      }
    }
    EXPECT_EQ(times.startFields(), c.expect.start);
    EXPECT_EQ(times.duration(), c.expect.duration);
    EXPECT_EQ(times.endFields(), c.expect.end);
    EXPECT_EQ(times.minutes(), c.expect.duration.hour * 60 + c.expect.duration.minute);
    EXPECT_EQ(times.end() - times.start(), times.minutes() * 60);
  }
}

}  // namespace
}  // namespace quorvane::scheduler::testing
