#include "launcher/window_state.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

class WindowStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tevra-window-state-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = launcher::windowStatePath(dir_.string());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(WindowStateTest, WrittenStateReadsBackAndUnlikelySizesAreLeftAlone) {
  EXPECT_EQ(path_, (dir_ / "tevra" / "window-state.ini").string());
  EXPECT_FALSE(launcher::readWindowState(path_));  // no file yet: the program's own size
  const launcher::WindowState state{1500, 900, true};
  ASSERT_TRUE(launcher::writeWindowState(path_, state));  // the folder is made on the way
  EXPECT_EQ(launcher::readWindowState(path_), state);

  for (const char* text : {"[window]\nwidth=100\nheight=900\n", "[window]\nwidth=1500\nheight=90000\n",
                           "[window]\nwidth=wide\nheight=900\n", "not a key file"}) {
    std::ofstream(path_) << text;
    EXPECT_FALSE(launcher::readWindowState(path_)) << text;
  }
}

// A window opens at the size it was left at, maximised when it was.
TEST_F(WindowStateTest, AWindowTakesTheKeptState) {
  ASSERT_TRUE(launcher::writeWindowState(path_, {1400, 850, false}));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  launcher::keepWindowState(GTK_WINDOW(window), path_);
  int width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(window), &width, &height);
  EXPECT_EQ(width, 1400);
  EXPECT_EQ(height, 850);
  gtk_widget_destroy(window);
  EXPECT_EQ(launcher::readWindowState(path_), (launcher::WindowState{1400, 850, false}));
}

}  // namespace
