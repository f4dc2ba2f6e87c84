// The care-unit editor on its own: what it offers and when it reports a label.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/widget.h>

#include <string>
#include <vector>

#include "base/async/manual_scheduler.h"
#include "tests/tevra/support/ui_test.h"
#include "tevra/presentation/features/admin/care_units/components/edit_room_dialog/editable_care_unit_dropdown.h"

namespace tevra::admin::care_units {
namespace {

TEST(CareUnitsToOfferTest, NeverTheCurrentOneNorStock) {
  EXPECT_EQ(careUnitsToOffer({"Unit 1", "Unit 10", "_stock", "Unit", "Unit 1"}, "Unit 1"),
            (std::vector<std::string>{"Unit 10", "Unit"}));
  EXPECT_EQ(careUnitsToOffer({"A", "_x"}, ""), (std::vector<std::string>{"A"}));
}

class EditableCareUnitDropdownTest : public ::testing::Test {
 protected:
  std::unique_ptr<Gtk::Widget> make() {
    return makeEditableCareUnitDropdown({.currentLabel = "A",
                                         .labels = {"A", "B", "C"},
                                         .onChange = [this](std::string l) { reported.push_back(std::move(l)); },
                                         .title = "title"});
  }
  void click(Gtk::Widget& root, const std::string& key) {
    ui::test::find<Gtk::Button>(root, key).clicked();
    scheduler.runUntilIdle();
  }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  std::vector<std::string> reported;
};

TEST_F(EditableCareUnitDropdownTest, ReportsOnlyAMoveToAnotherCareUnit) {
  auto editor = make();
  // Move without a pick, and a pick then Cancel: nothing.
  click(*editor, "editableCareUnitValue");
  click(*editor, "editableCareUnitMove");
  click(*editor, "editableCareUnitValue");
  click(*editor, "careUnitOption:B");
  click(*editor, "editableCareUnitCancel");
  EXPECT_TRUE(reported.empty());
  // After Cancel the next edit starts from the current label again: B is still offered.
  click(*editor, "editableCareUnitValue");
  EXPECT_EQ(ui::test::findAll(*editor, "careUnitOption:B").size(), 1u);
  click(*editor, "careUnitOption:C");
  click(*editor, "editableCareUnitMove");
  EXPECT_EQ(reported, (std::vector<std::string>{"C"}));
  // The caller's move failed (it passes the same current label): the picked label is reported again.
  click(*editor, "editableCareUnitValue");
  click(*editor, "editableCareUnitMove");
  EXPECT_EQ(reported, (std::vector<std::string>{"C", "C"}));
}

}  // namespace
}  // namespace tevra::admin::care_units
