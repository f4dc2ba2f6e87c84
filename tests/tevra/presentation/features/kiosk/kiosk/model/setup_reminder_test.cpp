/*
 * Runs setupReminder over a table of inputs and compares each optional result with the expected
 * one, then passes two of those expected values to setupReminderText. The rows go from having no
 * project, through set-up, to the later phases, and cross the phase with the role flags and the
 * reader's own tasks.
 */
#include "tevra/presentation/features/kiosk/kiosk/model/setup_reminder.h"

#include <gtest/gtest.h>

#include "base/json/json.h"

namespace tevra::kiosk {
namespace {

ulvicore::OnboardingProjectDto project(ulvicore::OnboardingPhase phase, base::json::Json tasks = nullptr) {
  ulvicore::OnboardingProjectDto p;
  p.phase = phase;
  // A null argument leaves taskAssignments unset, which is a different input from a map that holds
  // an empty list for the user.
  if (!tasks.is_null()) p.taskAssignments = ulvi::wire::JsonObject(tasks);
  return p;
}

TEST(SetupReminder, WhoSeesItAndWhichTexts) {
  using P = ulvicore::OnboardingPhase;
  // Three tasks for u1 give the expected taskCount of 3; the empty list of u2 must give the plain
  // text, not a count of zero.
  const base::json::Json tasks = {{"u1", {"wifi", "mount", "calibrate"}}, {"u2", base::json::Json::array()}};
  struct Case {
    const char* name;
    SetupReminderInputs in;
    std::optional<SetupReminder> out;
  };
  const SetupReminder notStarted{"sotra.setup.banner.not_started.title", "sotra.setup.banner.not_started.subtitle",
                                 "sotra.setup.action.init_project", std::nullopt};
  const SetupReminder inSetup{"sotra.setup.banner.in_setup.title", "sotra.setup.banner.in_setup.subtitle",
                              "sotra.setup.banner.action.open", std::nullopt};
  SetupReminder withCount = inSetup;
  withCount.textKey = "sotra.setup.banner.in_setup.subtitle_with_count";
  withCount.taskCount = 3;
  const Case cases[] = {
      {"a carer never", {.project = project(P::setup, tasks), .userOid = "u1"}, std::nullopt},
      {"no project: maker administrators only", {.isKarvoAdmin = true}, notStarted},
      {"no project, an administrator", {.isAdmin = true}, std::nullopt},
      {"in set-up", {.isAdmin = true, .project = project(P::setup)}, inSetup},
      {"in set-up with own tasks", {.isAdmin = true, .project = project(P::setup, tasks), .userOid = "u1"}, withCount},
      {"no task of one's own", {.isAdmin = true, .project = project(P::setup, tasks), .userOid = "u2"}, inSetup},
      {"no user oid", {.isAdmin = true, .project = project(P::setup, tasks), .userOid = ""}, inSetup},
      {"commissioning", {.isKarvoAdmin = true, .project = project(P::commissioning)}, std::nullopt},
      {"live", {.isAdmin = true, .project = project(P::live)}, std::nullopt},
  };
  // The rows share this one assertion, so the name tells which of them failed.
  for (const auto& c : cases) EXPECT_EQ(setupReminder(c.in), c.out) << c.name;

  // The stub ignores its key and returns the placeholder twice. With a count of 3 the first one is
  // replaced and the second stays; without a count the text comes back unchanged.
  const auto tr = [](const std::string&) -> std::string { return "{count} tasks ({count})"; };
  EXPECT_EQ(setupReminderText(withCount, tr), "3 tasks ({count})");
  EXPECT_EQ(setupReminderText(inSetup, tr), "{count} tasks ({count})");
}

}  // namespace
}  // namespace tevra::kiosk
