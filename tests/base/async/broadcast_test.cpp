/*
 * Checks how a broadcast delivers to its listeners: add, addError and close only post, and the
 * listeners hear the events once the scheduler runs. Each test records what was heard as text and
 * compares the whole list, so a missing, extra or misplaced event fails it.
 */
#include "base/async/broadcast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"

using namespace base::async;

namespace {

// Puts data, errors and the end into one list, so their order relative to each other can be
// compared. The callbacks capture this object, so it must stay in place while its subscription is
// active.
struct Recorder {
  std::vector<std::string> events;
  Subscription listen(Broadcast<int>& b) {
    return b.listen([this](const int& v) { events.push_back(std::to_string(v)); },
                    [this](std::exception_ptr e) { events.push_back("error:" + describeError(e)); },
                    [this] { events.push_back("done"); });
  }
};

}  // namespace

TEST(Broadcast, DeliversAfterAddReturnsInOrderWithoutReplay) {
  ManualScheduler s;
  Broadcast<int> b(s);
  Recorder early, late;
  auto se = early.listen(b);
  b.add(1);
  EXPECT_TRUE(early.events.empty()) << "delivery is posted";
  auto sl = late.listen(b);  // joins after 1 was added: never hears it
  b.add(2);
  b.addError(std::make_exception_ptr(std::runtime_error("bad")));
  b.close();
  // The repeated close must not bring a second "done".
  b.close();
  b.add(3);  // after close: nothing
  s.runUntilIdle();
  EXPECT_EQ(early.events, (std::vector<std::string>{"1", "2", "error:bad", "done"}));
  EXPECT_EQ(late.events, (std::vector<std::string>{"2", "error:bad", "done"}));
  EXPECT_TRUE(b.isClosed());
  Recorder afterClose;
  // Listening after the close gives an inactive subscription, which does not even hear "done".
  auto sa = afterClose.listen(b);
  s.runUntilIdle();
  EXPECT_TRUE(afterClose.events.empty());
  EXPECT_FALSE(sa.active());
}

TEST(Broadcast, CancelledSubscriptionHearsNothingMoreDoneIncluded) {
  ManualScheduler s;
  Broadcast<int> b(s);
  Recorder r, other;
  auto sub = r.listen(b);
  auto keep = other.listen(b);
  b.add(1);
  // Cancelling also drops what was added earlier but not yet delivered: the 1 is lost to this
  // listener, while the other one still hears it.
  sub.cancel();  // before the posted delivery ran
  b.close();
  s.runUntilIdle();
  EXPECT_TRUE(r.events.empty());
  EXPECT_EQ(other.events, (std::vector<std::string>{"1", "done"}));
}

TEST(Broadcast, AThrowingListenerDoesNotStarveTheOthers) {
  ManualScheduler s;
  std::vector<std::string> errors;
  ScopedUnhandledErrorSink sink([&](std::exception_ptr e) { errors.push_back(describeError(e)); });
  Broadcast<int> b(s);
  // This listener joins first, so its exception comes before the good one's turn. The error has to
  // land in the sink, and the 5 must still arrive.
  auto bad = b.listen([](const int&) { throw std::runtime_error("listener"); });
  Recorder good;
  auto sub = good.listen(b);
  b.add(5);
  s.runUntilIdle();
  EXPECT_EQ(good.events, (std::vector<std::string>{"5"}));
  EXPECT_EQ(errors, (std::vector<std::string>{"listener"}));
}

// A batch listener hears each delivery's unbroken run of data in one call, where the run's first event stands
// among a plain listener's; an error or the end breaks the run.
TEST(Broadcast, BatchListenerHearsEachDeliveredRunInOneCall) {
  ManualScheduler s;
  Broadcast<int> b(s);
  std::vector<std::string> heard;
  auto batches = b.listenBatches(
      [&](const std::vector<const int*>& run) {
        std::string text = "batch:";
        for (const int* v : run) text += std::to_string(*v);
        heard.push_back(text);
      },
      [&](std::exception_ptr e) { heard.push_back("batch error:" + describeError(e)); },
      [&] { heard.push_back("batch done"); });
  auto plain = b.listen([&](const int& v) { heard.push_back("plain:" + std::to_string(v)); });
  // The error splits the three values into the runs 1, 2 and 3. The batch listener hears "12" at
  // the place of the 1, before the plain listener hears 1 and 2 one by one; after the error, 3
  // makes a batch of its own. The plain listener has no error or end callback, so it adds no lines
  // for those.
  b.add(1);
  b.add(2);
  b.addError(std::make_exception_ptr(std::runtime_error("bad")));
  b.add(3);
  s.runUntilIdle();
  // No error stands between 3 and 4, yet they are not joined, because the first runUntilIdle had
  // already delivered the 3.
  b.add(4);  // a later delivery: a call of its own
  b.close();
  s.runUntilIdle();
  EXPECT_EQ(heard, (std::vector<std::string>{"batch:12", "plain:1", "plain:2", "batch error:bad", "batch:3", "plain:3",
                                             "batch:4", "plain:4", "batch done"}));
}
