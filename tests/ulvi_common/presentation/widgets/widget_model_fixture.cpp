/*
 * Builds and clears what each widget test runs on: a temporary folder, preferences in it, a `sync`
 * that succeeds and a freshly reset keyboard service.
 */
#include "tests/ulvi_common/presentation/widgets/widget_model_fixture.h"

#include <stdlib.h>

#include "base/storage/preferences_file.h"
#include "ulvi_common/data/sharedpref/shared_preference_helper.h"
#include "ulvi_common/presentation/widgets/virtual_keyboard/virtual_keyboard_service.h"

namespace ulvi::test {

WidgetModelTest::WidgetModelTest() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "tevra-widgets-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  dir = tmpl;
  prefs = reopen();
  processes->respondToProgram("sync", base::sys::FakeProcessRunner::ok());
  VirtualKeyboardService::resetForTesting();
}

WidgetModelTest::~WidgetModelTest() {
  // The service goes first, then queued turns run while the folder still exists. The removal comes
  // last and takes an error code, so the destructor does not throw.
  VirtualKeyboardService::resetForTesting();
  scheduler.runUntilIdle();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::shared_ptr<SharedPreferenceHelper> WidgetModelTest::reopen() {
  return std::make_shared<SharedPreferenceHelper>(
      std::make_shared<base::storage::PreferencesFile>(dir / "shared_preferences.json"));
}

base::storage::PreferencesFile& WidgetModelTest::file() const { return *prefs->preferences(); }

}  // namespace ulvi::test
