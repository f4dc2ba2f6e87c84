// The spy hook sees cell changes, actions and reaction runs, with their debug names.
#include "base/rx/spy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/async/errors.h"
#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_map.h"
#include "base/rx/reaction.h"

using namespace base::rx;

namespace {

// Turns an event into text of its own, so the record stays valid after the callback and a test can
// compare a whole sequence in one go. `error` is read only for ReactionError.
std::string describe(const SpyEvent& e) {
  switch (e.kind) {
    case SpyEventKind::Changed:
      return "changed " + std::string(e.name);
    case SpyEventKind::ComputedChanged:
      return "computed " + std::string(e.name);
    case SpyEventKind::ActionStart:
      return "action " + std::string(e.name);
    case SpyEventKind::ActionEnd:
      return "end " + std::string(e.name);
    case SpyEventKind::ReactionRun:
      return "reaction " + std::string(e.name);
    case SpyEventKind::ReactionError:
      return "error " + std::string(e.name) + ": " + base::async::describeError(e.error);
  }
  // Reached only by a kind not listed above. The switch has no default, so compilers that check
  // enum switches can point out a missing one.
  return "?";
}

TEST(Spy, SeesChangesActionsAndReactionsByName) {
  Observable<int> oid(0, "_ObservableRoomset.oid");
  Computed<int> twice([&] { return oid.get() * 2; }, "_ObservableRoomset.twice");
  ObservableMap<std::string, int> refs("_ObservableRoomset.SourceDTO_RoomRefs");
  // Set up before the spy is installed, so its first run is not among the events.
  auto d = reaction([&] { return twice.get() + static_cast<int>(refs.size()); }, [](int) {}, {.name = "roomset.watch"});
  std::vector<std::string> events;
  {
    ScopedSpy spy([&](const SpyEvent& e) { events.push_back(describe(e)); });
    // The action holds the reaction back until both writes are done, so two changes lead to one
    // run. `twice` is recomputed when the reaction reads it, after the run has started, and its
    // result moves from 0 to 3, so the effect fires. All of this comes before the action's own end
    // event.
    action("Roomset.update", [&] {
      oid.set(1);
      refs.set("u", 1);
    });
  }
  oid.set(2);  // spy removed: nothing more
  EXPECT_EQ(events, (std::vector<std::string>{"action Roomset.update", "changed _ObservableRoomset.oid",
                                              "changed _ObservableRoomset.SourceDTO_RoomRefs", "reaction roomset.watch",
                                              "computed _ObservableRoomset.twice",
                                              // the effect runs as an action named after its reaction
                                              "action roomset.watch", "end roomset.watch", "end Roomset.update"}));
}

TEST(Spy, SeesReactionErrors) {
  std::vector<std::string> events;
  ScopedSpy spy([&](const SpyEvent& e) {
    // The run itself may be reported too; only the error matters here.
    if (e.kind == SpyEventKind::ReactionError) events.push_back(describe(e));
  });
  // The error goes to the unhandled-error sink as well as to the spy; this one swallows it.
  base::async::ScopedUnhandledErrorSink sink([](std::exception_ptr) {});
  auto d = autorun([] { throw std::runtime_error("boom"); }, {.name = "exploding"});
  EXPECT_EQ(events, (std::vector<std::string>{"error exploding: boom"}));
}

TEST(Spy, SetSpyReturnsThePreviousOne) {
  int calls = 0;
  auto previous = setSpy([&](const SpyEvent&) { ++calls; });
  // Holds only if whatever ran earlier took its spy out again.
  EXPECT_FALSE(previous);
  Observable<int> a(0);
  a.set(1);
  // Hands back the installed spy and leaves none, so set(2) is not counted. It also has to go
  // before the test returns, because it refers to the local `calls`.
  auto mine = setSpy(nullptr);
  EXPECT_TRUE(mine);
  a.set(2);
  EXPECT_EQ(calls, 1);
}

}  // namespace
