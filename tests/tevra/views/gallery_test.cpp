/*
 * Builds the gallery window, checks that each listed element is there exactly once, and writes its
 * screenshots below a folder taken from the environment, or "artifacts" when the variable is not
 * set.
 */
#include "tests/tevra/gallery/gallery.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cstdlib>

#include "base/async/manual_scheduler.h"
#include "tests/tevra/support/ui_test.h"

namespace {

// Builds every shared element in one window and keeps screenshots of it (CI keeps the folder).
TEST(GalleryTest, ShowsEachSharedElementAndWritesItsScreenshots) {
  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler installed(scheduler);
  const char* dir = std::getenv("TEVRA_ARTIFACTS_DIR");
  const std::filesystem::path folder = std::filesystem::path(dir ? dir : "artifacts") / "gallery";
  {
    ui::gallery::Gallery gallery(scheduler);
    for (const char* key : {"galleryButton", "galleryTextButton", "gallerySection", "gallerySwitchOn", "galleryFooter"})
      EXPECT_EQ(ui::test::findAll(gallery.window(), key).size(), 1u) << key;
    EXPECT_EQ(gallery.shoot(folder), 5);
    scheduler.runUntilIdle();
  }
  // The inner scope has destroyed the gallery by now, so this run finishes work queued by its
  // destruction.
  scheduler.runUntilIdle();
  EXPECT_TRUE(std::filesystem::exists(folder / "gallery-side-dialog.png"));
}

}  // namespace
