/*
 * Drags a pointer over a real pattern input and collects what its completion callback hands over.
 * The coordinates rest on a square of 350 pixels, where the dot centres stand at 105, 175 and 245
 * on both axes and are numbered 0 to 8 row by row.
 */
#include "ulvi_common/presentation/login/smart/pattern_input.h"

#include <gtest/gtest.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <utility>
#include <vector>

#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/login/smart/pattern_drag.h"

namespace {

using tevra::test::drag;

class PatternInputView : public ::testing::Test {
 protected:
  PatternInputView() {
    input_ = ulvi::makePatternInput({.onComplete = [this](std::vector<int> p) { patterns_.push_back(p); }});
    window_.add(*input_);
    window_.show_all();
    ui::test::flush();
  }

  Gtk::Window window_;
  std::unique_ptr<Gtk::Widget> input_;
  std::vector<std::vector<int>> patterns_;
};

TEST_F(PatternInputView, ADragOverDotsHandsTheirIndicesOverInOrderOnce) {
  ASSERT_EQ(input_->get_allocated_width(), 350);
  ASSERT_EQ(input_->get_name(), "pattern_input");
  // 0 → 4 → 8, passing back over 4 and through the gaps between dots.
  drag(*input_, {{105, 105}, {140, 140}, {175, 175}, {210, 210}, {175, 175}, {245, 245}});
  EXPECT_EQ(patterns_, (std::vector<std::vector<int>>{{0, 4, 8}}));

  // Nothing is kept from one drag to the next; a drag over no dot hands on nothing.
  drag(*input_, {{10, 10}, {140, 10}, {340, 340}});
  drag(*input_, {{245, 105}, {245, 175}});
  EXPECT_EQ(patterns_, (std::vector<std::vector<int>>{{0, 4, 8}, {2, 5}}));
}

TEST_F(PatternInputView, LeavingTheSquareEndsThePatternAtTheLastDot) {
  // The point at y 400 lies below the square and ends the pattern at 0, 1; the later point on dot
  // 8 must not be added to it.
  drag(*input_, {{105, 105}, {175, 105}, {175, 400}, {245, 245}}, false);
  EXPECT_EQ(patterns_, (std::vector<std::vector<int>>{{0, 1}}));
}

TEST_F(PatternInputView, ATapKeepsItsDotForTheNextDrag) {
  drag(*input_, {{175, 175}});
  EXPECT_TRUE(patterns_.empty());
  // Dot 4 from the tap stands in front of this drag's own dots 6 and 8.
  drag(*input_, {{105, 245}, {245, 245}});
  EXPECT_EQ(patterns_, (std::vector<std::vector<int>>{{4, 6, 8}}));
}

}  // namespace
