// The forms' text field: Enter goes to the submit handler or on to the next field while it lives, the
// validator marks the field, and on a kiosk a press on it cancels the keyboard's pending hide.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include "tests/tevra/widgets/widget_view_fixture.h"
#include "ulvi_common/presentation/widgets/karvo_text_form_field.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard_text_field.h"

namespace ulvi::test {
namespace {

class KarvoTextFormFieldTest : public WidgetViewTest {};

TEST_F(KarvoTextFormFieldTest, EnterGoesToTheSubmitHandlerElseToTheNextFieldWhileItLives) {
  int submits = 0;
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // The fields are created from the target backwards, because each nextFocus needs a field that
  // already exists: email leads to password, and last leads to email. The final argument is the
  // kiosk flag.
  auto* password = karvoTextFormField("passwordField", {}, false);
  auto* email = karvoTextFormField("emailField", {.nextFocus = password}, false);
  // Both a handler and a next field are set here, to show which one Enter prefers.
  auto* last = karvoTextFormField("lastField", {.onSubmit = [&] { ++submits; }, .nextFocus = email}, false);
  for (auto* f : {email, password, last}) page->pack_start(*f, Gtk::PACK_SHRINK);
  // The page is about to be moved into the window, so a plain pointer is kept for removing the
  // password field later.
  Gtk::Box* box = page.get();
  show(std::move(page));

  email->grab_focus();
  email->activate();
  EXPECT_TRUE(password->is_focus());
  last->grab_focus();
  last->activate();
  EXPECT_EQ(submits, 1);
  EXPECT_TRUE(last->is_focus()) << "a submit handler wins over the next field";

  password->set_sensitive(false);
  email->grab_focus();
  email->activate();
  EXPECT_TRUE(email->is_focus()) << "a field that cannot take the focus is skipped";
  // The email field still names this entry as its next one. Enter must notice that it is gone
  // instead of reaching for a deleted widget.
  box->remove(*password);
  delete password;  // the next field goes: Enter does nothing
  email->activate();
  EXPECT_TRUE(email->is_focus());
}

TEST_F(KarvoTextFormFieldTest, TheValidatorMarksTheFieldOnEachChangeOrWhenAsked) {
  // A validator returns nothing for valid text and a message key otherwise.
  const auto required = [](const std::string& s) -> std::optional<std::string> {
    if (s.empty()) return "common.error.unknown";
    return std::nullopt;
  };
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  std::string seen;
  auto* live = karvoTextFormField(
      "liveField",
      {.validator = required, .validateOnChange = true, .onChanged = [&](const std::string& s) { seen = s; }}, false);
  auto* onDemand = karvoTextFormField("onDemandField", {.validator = required}, false);
  page->pack_start(*live, Gtk::PACK_SHRINK);
  page->pack_start(*onDemand, Gtk::PACK_SHRINK);
  show(std::move(page));

  // The change handler and the validator run inside set_text, so the checks need no wait.
  live->set_text("a");
  EXPECT_EQ(seen, "a");
  EXPECT_FALSE(live->get_style_context()->has_class("error"));
  live->set_text("");
  EXPECT_TRUE(live->get_style_context()->has_class("error"));
  onDemand->set_text("");
  EXPECT_FALSE(onDemand->get_style_context()->has_class("error"));
  // Asking runs the validator, returns its message and sets the mark; once the text is valid,
  // asking again returns nothing and removes the mark.
  EXPECT_EQ(validateTextFormField(*onDemand), std::optional<std::string>("common.error.unknown"));
  EXPECT_TRUE(onDemand->get_style_context()->has_class("error"));
  onDemand->set_text("b");
  EXPECT_EQ(validateTextFormField(*onDemand), std::nullopt);
  EXPECT_FALSE(onDemand->get_style_context()->has_class("error"));
}

TEST_F(KarvoTextFormFieldTest, OnTheKioskAPressCancelsTheKeyboardsHideAndFocusesTheField) {
  auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* field = karvoTextFormField("kioskField", {}, true);
  // The kiosk flag must produce the field type that works with the on-screen keyboard.
  ASSERT_NE(dynamic_cast<VirtualKeyboardTextField*>(field), nullptr);
  page->pack_start(*field, Gtk::PACK_SHRINK);
  show(std::move(page));
  auto& keyboard = VirtualKeyboardService::instance();
  click(*field);
  // The first press has to be fully handled before the hide starts; arriving late, it could cancel
  // the timer itself and the second press would prove nothing.
  ASSERT_TRUE(waitFor([&] { return field->is_focus(); }));
  // A press beside it started the hide while the field kept the focus; a press on it again keeps the keyboard.
  keyboard.startHideTimer();
  ASSERT_TRUE(keyboard.hideTimerPending());
  click(*field);
  // The press goes through the display and is handled on a later turn, so the cancelled timer is
  // waited for.
  EXPECT_TRUE(waitFor([&] { return !keyboard.hideTimerPending(); }));
  EXPECT_TRUE(field->is_focus());
}

}  // namespace
}  // namespace ulvi::test
