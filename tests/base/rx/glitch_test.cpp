// Diamonds: A feeds B and C, B and C feed D. A reaction on D never sees B and C disagree,
// and D computes once per change of A.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rx/batch.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/reaction.h"

using namespace base::rx;

namespace {

TEST(Glitch, ADiamondIsNeverSeenHalfUpdated) {
  Observable<int> a(1, "A");
  Computed<int> b([&] { return a.get() * 2; }, "B");
  Computed<int> c([&] { return a.get() * 3; }, "C");
  int dRuns = 0;
  Computed<std::string> d(
      [&] {
        // Counts computations, since running D twice for one change could still end in the right
        // text.
        ++dRuns;
        const int vb = b.get();
        const int vc = c.get();
        // B = 2A and C = 3A, so 3B == 2C whenever both come from the same A.
        if (3 * vb != 2 * vc) ADD_FAILURE() << "glitch: B=" << vb << " C=" << vc;
        return std::to_string(vb) + "+" + std::to_string(vc);
      },
      "D");
  std::vector<std::string> seen;
  // Reads B directly, then D, then C, so the reaction would notice if one path were updated before
  // the other.
  auto r = autorun([&] {
    const int vb = b.get();
    const std::string vd = d.get();
    const int vc = c.get();
    if (3 * vb != 2 * vc) ADD_FAILURE() << "reaction saw B=" << vb << " C=" << vc;
    seen.push_back(vd);
  });
  EXPECT_EQ(dRuns, 1);
  for (int v = 2; v <= 5; ++v) a.set(v);
  // One computation for the first run and one for each of the four changes, 2 to 5.
  EXPECT_EQ(dRuns, 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"2+3", "4+6", "6+9", "8+12", "10+15"}));
}

TEST(Glitch, AnUnchangedMiddleStopsPropagation) {
  Observable<int> a(1);
  Computed<bool> positive([&] { return a.get() > 0; });
  int downstreamRuns = 0;
  Computed<std::string> label([&] {
    ++downstreamRuns;
    return std::string(positive.get() ? "up" : "down");
  });
  int reactionRuns = 0;
  auto r = autorun([&] {
    label.get();
    ++reactionRuns;
  });
  // positive stays true for 2 and 3, so neither label nor the reaction runs again; -1 flips it and
  // each runs once more.
  a.set(2);
  a.set(3);
  EXPECT_EQ(downstreamRuns, 1);
  EXPECT_EQ(reactionRuns, 1);
  a.set(-1);
  EXPECT_EQ(downstreamRuns, 2);
  EXPECT_EQ(reactionRuns, 2);
}

TEST(Glitch, DeepChainsAndWideFansStayConsistent) {
  Observable<int> root(0);
  std::vector<std::unique_ptr<Computed<int>>> chain;
  chain.push_back(std::make_unique<Computed<int>>([&] { return root.get() + 1; }));
  for (int i = 1; i < 50; ++i) {
    // Each link captures the plain pointer to its predecessor. It stays valid while the vector
    // grows, because the unique_ptr moves but the computed value does not.
    auto* prev = chain.back().get();
    chain.push_back(std::make_unique<Computed<int>>([prev] { return prev->get() + 1; }));
  }
  std::vector<std::unique_ptr<Computed<int>>> fan;
  for (int i = 0; i < 20; ++i) fan.push_back(std::make_unique<Computed<int>>([&] { return root.get(); }));
  int runs = 0;
  auto r = autorun([&] {
    const int tail = chain.back()->get();
    for (auto& f : fan) {
      // The chain adds 1 in each of its 50 links, so its tail is root + 50, while each fan member
      // is root itself.
      if (f->get() + 50 != tail) ADD_FAILURE() << "inconsistent fan";
    }
    ++runs;
  });
  for (int v = 1; v <= 10; ++v) {
    Batch b;
    root.set(v);
    // Only the second write of a batch may be seen. Ten batches and the first run make 11, and the
    // last root of 1000 gives a tail of 1050.
    root.set(v * 100);
  }
  EXPECT_EQ(runs, 11);
  EXPECT_EQ(chain.back()->get(), 1050);
}

}  // namespace
