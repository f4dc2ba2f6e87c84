// The remote shell screens on a display, over a scripted transport and a fake template repository: keys in the
// terminal's input, the card's collapse, the offline state, the upload dialog with an injected picker, the
// manager's answer after a delete, and one lifetime test per view (the view goes while its work runs).
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "base/async/manual_scheduler.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/features/entities/shared/widgets/shell_fakes.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/bash_template_manager_dialog.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/kiosk_command_block.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/shell_file_transfer_dialogs.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_transfer_store.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/lazy_list.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace ulvi::shell_widgets {
namespace {

using ui::test::find;
using ui::test::findAll;

// A row's top in the terminal's list: rows are placed by position, not in the order of their widgets.
int shellRowTop(Gtk::Widget& row) {
  int y = 0;
  gtk_container_child_get(GTK_CONTAINER(row.get_parent()->gobj()), row.gobj(), "y", &y, nullptr);
  return y;
}

// Nothing here waits for real input or output: answers come from the fakes when a test gives them,
// and `settle` carries their effects through to the widgets. A test can therefore stop at a chosen
// point, such as a command that is sent but not yet answered.
class ShellViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ui::OverlayHost>(panel, scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
  }
  void TearDown() override {
    host->setContent(nullptr);
    window.remove();
    host.reset();
    // Runs whatever is still queued after the views are gone, so work that wrongly touches a
    // destroyed view shows up in the test that caused it.
    settle();
  }
  // Runs the scheduler on both sides of the GTK flush: finished tasks change widgets, and handling
  // those events may queue new tasks.
  void settle() {
    scheduler.runUntilIdle();
    ui::test::flush();
    scheduler.runUntilIdle();
  }
  // Builds the terminal from the fixture's transport and repository. Set their state before
  // calling this, as the block asks for status and templates while it starts. The picker and the
  // save dialog are left unset, and the clock is fixed.
  Gtk::Widget& block() {
    KioskCommandBlockServices s;
    s.serial = "SN1";
    s.hardware = HardwareType::orbbecPersee;
    s.transport = transport;
    s.templates = repository;
    s.timeOfDay = [] { return std::string("09:00:00"); };
    host->setContent(makeKioskCommandBlock(*host, std::move(s)));
    host->show_all();
    settle();
    return *host->content();
  }
  std::string inputText(Gtk::Widget& root) {
    return find<Gtk::TextView>(root, "kioskCommandInput").get_buffer()->get_text();
  }

  base::async::ManualScheduler scheduler;
  // Comes after `scheduler`, which it refers to, and before the members that start tasks.
  base::async::ScopedScheduler scoped{scheduler};
  test::EnglishTexts texts{scheduler};
  std::shared_ptr<test::ScriptedTransport> transport = std::make_shared<test::ScriptedTransport>();
  std::shared_ptr<test::FakeRepository> repository = std::make_shared<test::FakeRepository>();
  ui::PanelController panel;
  std::unique_ptr<ui::OverlayHost> host;
  Gtk::Window window;
};

TEST_F(ShellViewTest, EnterRunsShiftEnterBreaksTheLineAndRowsAreAddedAtTheTop) {
  auto& b = block();
  // The entries' rows from the top: they are laid out by position, not in the order of their widgets.
  auto rowsTopDown = [&b] {
    auto rows = findAll(b, "kioskCommandEntry");
    std::sort(rows.begin(), rows.end(), [](auto* l, auto* r) { return shellRowTop(*l) < shellRowTop(*r); });
    return rows;
  };
  auto& input = find<Gtk::TextView>(b, "kioskCommandInput");
  EXPECT_TRUE(find<Gtk::Label>(b, "kioskCommandEmpty").get_visible());
  input.grab_focus();
  input.get_buffer()->set_text("echo a");
  // The key goes through the window to the focused input. Shift+Return has to fall through to the
  // text view's own line break and send nothing.
  ui::test::sendKey(window, GDK_KEY_Return, GDK_SHIFT_MASK);
  settle();
  EXPECT_EQ(inputText(b), "echo a\n");
  EXPECT_TRUE(transport->sent.empty());
  input.get_buffer()->set_text("uname -a");
  ui::test::sendKey(window, GDK_KEY_Return);
  settle();
  ASSERT_EQ(transport->sent.size(), 1u);
  EXPECT_EQ(transport->sent[0].first, "uname -a");
  EXPECT_FALSE(input.get_sensitive());  // one command at a time
  // The duration is in milliseconds: 1500 is shown as "1.50s" further down.
  transport->reply({"Linux demo", "", 0, 1500});
  settle();
  EXPECT_TRUE(input.get_sensitive());
  EXPECT_EQ(inputText(b), "");
  // Kept beyond the next command, to prove by pointer that the first row's widget is reused and
  // not rebuilt.
  auto first = findAll(b, "kioskCommandEntry");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(find<Gtk::Label>(*first[0], "kioskCommandEntryDuration").get_text(), "1.50s");
  EXPECT_FALSE(find<Gtk::Label>(b, "kioskCommandEmpty").get_visible());

  input.get_buffer()->set_text("false");
  ui::test::sendKey(window, GDK_KEY_Return);
  // Replies without settling first, so this also relies on the key press sending the command at
  // once; `reply` needs one waiting. The missing duration and the empty output set up the checks
  // on the row.
  transport->reply({"", "", 1, std::nullopt});
  settle();
  auto rows = rowsTopDown();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], first[0]);  // the earlier row stays, below the new one
  EXPECT_EQ(find<Gtk::Label>(*rows[0], "kioskCommandEntryExit").get_text(), "exit: 1");
  EXPECT_EQ(find<Gtk::Label>(*rows[0], "kioskCommandEntryOutput").get_text(), "(no output)");
  // Without a duration the label is not built at all, rather than left empty.
  EXPECT_TRUE(findAll(*rows[0], "kioskCommandEntryDuration").empty());

  // The input was cleared after the run, so the text can only come from the history, whose latest
  // entry is "false".
  ui::test::sendKey(window, GDK_KEY_Up);
  EXPECT_EQ(inputText(b), "false");
}

// Copies go here instead of the display's clipboard.
class RecordingClipboard final : public ui::Clipboard {
 public:
  void setText(const std::string& text) override { last = text; }
  std::string last;
};

// A long output shows in parts of a list of its own, only those in sight built; the copy button still takes
// all of it, beyond what is shown.
TEST_F(ShellViewTest, AHugeOutputShowsInPartsAndItsCopyTakesAllOfIt) {
  auto& b = block();
  std::string output;
  // Stops at the first line that brings the text to 300 KiB, which is more than the 256 KiB the
  // row shows; the copy check depends on that surplus.
  for (int i = 0; output.size() < 300 * 1024; ++i) output += "line " + std::to_string(i) + " of the log\n";
  auto& input = find<Gtk::TextView>(b, "kioskCommandInput");
  input.grab_focus();
  input.get_buffer()->set_text("cat big.log");
  ui::test::sendKey(window, GDK_KEY_Return);
  settle();
  ASSERT_EQ(transport->sent.size(), 1u);
  transport->reply({output, "", 0, 10});
  settle();
  // The list builds what is in sight once it has a size: lay the window out now rather than wait for a frame,
  // which comes on the display's clock.
  window.check_resize();
  settle();
  // A long output is a LazyList under the name that belongs to a plain label in the other tests,
  // so looking it up as a Gtk::Label would not work here.
  auto& parts = find<ui::LazyList>(find<Gtk::Widget>(b, "kioskCommandEntry"), "kioskCommandEntryOutput");
  // About 12,400 of these lines fit in 256 KiB, which makes roughly 248 parts of 50 lines; the
  // limit of 100 leaves room for changes in the wording.
  EXPECT_GT(parts.size(), 100u);  // 256 KiB shown, 50 lines a part
  EXPECT_GT(parts.liveWidgets(), 0u);
  // The upper limit is what proves the laziness: with all parts built there would be hundreds of
  // widgets.
  EXPECT_LT(parts.liveWidgets(), 10u);
  auto* first = dynamic_cast<Gtk::Label*>(parts.widgetAt(0));
  ASSERT_NE(first, nullptr);
  const std::string text = first->get_text();
  EXPECT_EQ(text.substr(0, 19), "line 0 of the log\nl");
  // 50 lines joined by 49 breaks: the break after the last line of a part is dropped, or the label
  // would end in an empty line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 49);

  RecordingClipboard clipboard;
  auto* previous = ui::Clipboard::setCurrent(&clipboard);
  find<Gtk::Button>(b, "kioskCommandEntryCopy").clicked();
  // Put back before the check, because `clipboard` is a local and must not stay current once the
  // test ends.
  ui::Clipboard::setCurrent(previous);
  EXPECT_EQ(clipboard.last, output);
}

TEST_F(ShellViewTest, TheCollapsedCardKeepsItsState) {
  auto& b = block();
  // Text that was typed and not sent exists nowhere but in the widget, so it survives only if
  // collapsing hides the terminal instead of rebuilding it.
  find<Gtk::TextView>(b, "kioskCommandInput").get_buffer()->set_text("half typed");
  auto& header = find<Gtk::Button>(b, "infoBlockHeader");
  auto& terminal = find<Gtk::Widget>(b, "kioskCommandBlock");
  header.clicked();
  EXPECT_FALSE(terminal.get_visible());
  header.clicked();
  EXPECT_TRUE(terminal.get_visible());
  EXPECT_EQ(inputText(b), "half typed");
}

TEST_F(ShellViewTest, OfflineShowsTheBannerAndDisablesTransfersWithoutDownloadSupportNoDownloadButton) {
  // The transport and the repository are prepared before block(), which reads them as it starts.
  transport->online = false;
  transport->capabilities.supportsDownload = false;
  repository->templates = {test::bashTemplate("1", "Uptime", "uptime", HardwareType::orbbecPersee, 2000)};
  auto& b = block();
  EXPECT_TRUE(find<Gtk::Widget>(b, "kioskCommandOfflineBanner").get_visible());
  EXPECT_EQ(find<Gtk::Label>(b, "kioskCommandState").get_text(), "OFFLINE");
  // Upload stays visible but disabled, since being offline may pass; download is hidden, since the
  // transport does not offer it.
  EXPECT_FALSE(find<Gtk::Button>(b, "kioskCommandUpload").get_sensitive());
  EXPECT_FALSE(find<Gtk::Button>(b, "kioskCommandDownload").get_visible());
  auto& chip = find<Gtk::Button>(b, "kioskCommandChip");
  EXPECT_EQ(chip.get_label(), "Uptime");
  chip.clicked();
  settle();
  ASSERT_EQ(transport->sent.size(), 1u);  // sent all the same
  // The template's timeout of 2000 ms goes out as 5000.
  EXPECT_EQ(transport->sent[0], (std::pair<std::string, std::int64_t>{"uptime", 5000}));
  // The chip is looked up again instead of using `chip`, as the bar may have been rebuilt. It is
  // disabled because its command is still waiting for an answer.
  EXPECT_FALSE(find<Gtk::Button>(b, "kioskCommandChip").get_sensitive());
  transport->reply({"up 3 days", "", 0, 5});  // the run ends, so nothing is left waiting
  settle();
}

TEST_F(ShellViewTest, TheBlockGoingWhileACommandRunsLeavesNothingBehind) {
  auto& b = block();
  find<Gtk::TextView>(b, "kioskCommandInput").get_buffer()->set_text("sleep 5");
  find<Gtk::TextView>(b, "kioskCommandInput").grab_focus();
  ui::test::sendKey(window, GDK_KEY_Return);
  // No settle before this: the key press alone must have sent the command, so the block goes while
  // the answer is outstanding.
  ASSERT_EQ(transport->pending.size(), 1u);
  host->setContent(nullptr);
  settle();
  // Resumes the coroutine after its widgets are destroyed. Nothing is compared afterwards: the
  // test passes by getting through this without a crash, which a memory checker makes stricter.
  transport->reply({"late", "", 0, 1});
  settle();
  SUCCEED();
}

TEST_F(ShellViewTest, UploadWithAPickedFileEndsOnItsDigest) {
  auto files = std::make_shared<std::map<std::string, std::string>>();
  transport->answer = test::fileDevice(files);
  auto picker = std::make_shared<test::FakePicker>();
  picker->file = PickedFile{"a.txt", {'Z'}};
  // The store is built by hand and the dialog's content is placed straight in the host, so the
  // upload is tested without the terminal around it.
  auto store = ShellUploadStore::create(transport, picker);
  host->setContent(ShellUploadDialog::content(store, {}));
  host->show_all();
  auto& d = *host->content();
  // Nothing has been picked yet, so there is nothing to send.
  EXPECT_FALSE(find<Gtk::Button>(d, "shellUploadSend").get_sensitive());
  EXPECT_FALSE(find<Gtk::Widget>(d, "shellUploadProgressText").get_visible());
  find<Gtk::Button>(d, "shellUploadPick").clicked();
  settle();
  EXPECT_EQ(find<Gtk::Entry>(d, "shellUploadPath").get_text(), "/tmp/a.txt");
  EXPECT_EQ(find<Gtk::Button>(d, "shellUploadPick").get_label(), "a.txt  (1 B)");
  find<Gtk::Button>(d, "shellUploadSend").clicked();
  settle();
  // The one byte needs a single chunk; the finalize step counts as well, hence 2 of 2.
  EXPECT_EQ(find<Gtk::Label>(d, "shellUploadProgressText").get_text(), "Chunk 2 / 2");
  // 25 characters, with the arrow counted as one: 21 up to the end of the path, the line break,
  // and "md5".
  EXPECT_EQ(find<Gtk::Label>(d, "shellUploadSuccess").get_text().substr(0, 25), "Sent 1 B → /tmp/a.txt\nmd5");
  // The fake device rebuilt this from the Base64 it was sent: "Wg==" decodes to "Z".
  EXPECT_EQ(files->at("/tmp/a.txt"), "Z");
}

TEST_F(ShellViewTest, TransferDialogsGoingWhileBusyLeaveNothingBehind) {
  auto picker = std::make_shared<test::FakePicker>();
  picker->file = PickedFile{"a.txt", {'Z'}};
  auto up = ShellUploadStore::create(transport, picker);
  host->setContent(ShellUploadDialog::content(up, {}));
  find<Gtk::Button>(*host->content(), "shellUploadPick").clicked();
  settle();
  find<Gtk::Button>(*host->content(), "shellUploadSend").clicked();
  // `answer` is not set in this test, so the first command stays in the queue and the dialog can
  // go in the middle of the upload.
  ASSERT_EQ(transport->pending.size(), 1u);
  host->setContent(nullptr);
  transport->reply({"::OK::", "", 0, 1});
  transport->reply({"x\n::OK::", "", 0, 1});
  settle();
  // `up` keeps the store alive past its view. The answers arrived after the view went, and the
  // progress has stayed at 0.
  EXPECT_EQ(up->stepsDone(), 0);

  ShellDownloadStore::Options o;
  o.transport = transport;
  o.saveDialog = std::make_shared<file_export::test::FakeSaveDialog>();
  auto down = ShellDownloadStore::create(o);
  host->setContent(ShellDownloadDialog::content(down, {}));
  find<Gtk::Entry>(*host->content(), "shellDownloadPath").set_text("/etc/hostname");
  find<Gtk::Entry>(*host->content(), "shellDownloadPath").activate();
  ASSERT_EQ(transport->pending.size(), 1u);
  host->setContent(nullptr);
  // Answers the size probe as for an absent file. With the dialog gone, the store must not record
  // that as an error.
  transport->reply({"MISSING", "", 0, 1});
  settle();
  EXPECT_FALSE(down->error());
}

TEST_F(ShellViewTest, TheManagerAnswersTrueAfterADeleteAndItsEditorMayGoWhileSaving) {
  repository->templates = {test::bashTemplate("k1", "Disk", "df -h", HardwareType::kiosk, 1000)};
  // Opened for unknown hardware although the template is a kiosk one; the manager falls back to
  // the kiosk list, as the call checked below shows.
  auto shown = BashTemplateManagerDialog::show(*host, repository, HardwareType::unknown);
  settle();
  ASSERT_EQ(host->dialogCount(), 1);
  auto& manager = *host->dialogFrame(0);
  find<Gtk::Button>(manager, "bashTemplateDelete").clicked();
  settle();
  // The confirmation lies above the manager, at index 1, and the manager stays open beneath it.
  ASSERT_EQ(host->dialogCount(), 2);
  find<Gtk::Button>(*host->dialogFrame(1), "bashTemplateDeleteConfirm").clicked();
  settle();
  // The last call is a reload after the delete. Its log text has no " cached" and no " active", so
  // the list was asked for past the cache and without a filter on active templates.
  EXPECT_EQ(repository->calls.back(), "get Kiosk");
  EXPECT_EQ(find<Gtk::Label>(*host->dialogFrame(0), "bashTemplateEmpty").get_text(), "No command for this hardware.");
  find<Gtk::Button>(*host->dialogFrame(0), "bashTemplateManagerClose").clicked();
  settle();
  ASSERT_TRUE(shown.isReady());
  // True tells the opener that something changed, so that it can reload its own templates.
  EXPECT_TRUE(shown.get());

  // Set only now, so the calls of the first half went straight through and the save below is the
  // one that waits.
  repository->hold = true;
  auto editing = BashTemplateManagerDialog::showEditor(*host, repository, HardwareType::kiosk, std::nullopt);
  settle();
  auto& editor = *host->dialogFrame(0);
  find<Gtk::Entry>(editor, "bashTemplateLabel").set_text("Uptime");
  find<Gtk::TextView>(editor, "bashTemplateCommand").get_buffer()->set_text("uptime");
  find<Gtk::Button>(editor, "bashTemplateSave").clicked();
  settle();
  // Disabled while the save is held, so a second click cannot create the template twice.
  EXPECT_FALSE(find<Gtk::Button>(editor, "bashTemplateSave").get_sensitive());
  host->closeAllDialogs();
  settle();
  // The held create goes on after its editor has closed, and still adds the template to the
  // repository.
  repository->release();
  settle();
  ASSERT_TRUE(editing.isReady());
  // Closing the editor has settled its answer as false; the save that finishes afterwards does not
  // turn it into true.
  EXPECT_FALSE(editing.get());
}

}  // namespace
}  // namespace ulvi::shell_widgets
