// The NetworkManager block and its edit dialogs on a display, over a transport answering command texts: the
// quick editor's opening and answer, the full editor's changes only, the create dialog's checks, and the
// panel gone while a command runs.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/container.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/window.h>

#include <map>

#include "base/async/manual_scheduler.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/presentation/features/entities/shared/widgets/shell_fakes.h"
#include "ulvi_common/domain/entity/network/nmcli_parser.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/nm_connections_block.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/nm_edit_dialogs.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"

namespace ulvi::shell_widgets {
namespace {

using ui::test::find;
using ui::test::findAll;

// nmcli's terse form, with colons between name, id, type, device and state. The id u-b is what the
// commands below must carry, and the activated state is what leads to the apply question and the
// deactivation warning.
constexpr const char* kNmViewList = "Bureau:u-b:802-3-ethernet:eth0:activated\n";
// The values exercise the readers: mesh is a mode outside the editor's own list, MANUAL must count
// as static in spite of its capitals, -- is nmcli's sign for no value, and ipv4.dhcp-timeout has
// no field of its own and lands in the advanced part.
constexpr const char* kNmViewDetail =
    "connection.id:Bureau\n"
    "802-11-wireless.mode:mesh\n"
    "802-11-wireless-security.psk:<hidden>\n"
    "ipv4.method:MANUAL\n"
    "ipv4.addresses:10.0.0.5/24\n"
    "ipv4.gateway:--\n"
    "ipv4.dhcp-timeout:0\n";

class NmViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ui::OverlayHost>(panel, scheduler);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
    // Commands are matched by their whole text, so a changed quote or argument order finds no
    // entry and comes back as a failure with 127, the shell's code for a command not found.
    transport->answer = [this](const std::string& c) -> ShellCommandResult {
      auto it = answers.find(c);
      if (it == answers.end()) return {"", "not scripted", 127, 1};
      return it->second;
    };
    answers[std::string(NmcliParser::kListCommand)] = {kNmViewList, "", 0, 1};
    answers["nmcli -t connection show 'u-b'"] = {kNmViewDetail, "", 0, 1};
  }
  void TearDown() override {
    // The content goes first, while the host still exists; then the host leaves the window before
    // it is destroyed, and the last settle runs what this left queued.
    host->setContent(nullptr);
    window.remove();
    host.reset();
    settle();
  }
  // Events handled by GTK can queue tasks on the scheduler, so it runs once more after the flush.
  void settle() {
    scheduler.runUntilIdle();
    ui::test::flush();
    scheduler.runUntilIdle();
  }
  Gtk::Widget& block() {
    // The block asks for its list by itself; settle lets that answer in, so the tile is there when
    // this returns.
    host->setContent(NmConnectionsBlock::create(*host, {"SN1", "capteur", transport}));
    host->show_all();
    settle();
    return *host->content();
  }
  std::vector<std::string> sentCommands() const {
    std::vector<std::string> out;
    for (const auto& [c, t] : transport->sent) out.push_back(c);
    return out;
  }

  base::async::ManualScheduler scheduler;
  base::async::ScopedScheduler scoped{scheduler};
  test::EnglishTexts texts{scheduler};
  std::shared_ptr<test::ScriptedTransport> transport = std::make_shared<test::ScriptedTransport>();
  std::map<std::string, ShellCommandResult> answers;
  ui::PanelController panel;
  std::unique_ptr<ui::OverlayHost> host;
  Gtk::Window window;
};

TEST_F(NmViewTest, QuickEditorOpensOnStaticAndAnswersWithAPrefix) {
  auto& b = block();
  find<Gtk::Button>(b, "nmTile").clicked();
  settle();
  ASSERT_EQ(findAll(b, "nmDetailRow").size(), 2u);  // the method and the address; "--" shows nothing
  EXPECT_EQ(findAll(b, "nmStaticBadge").size(), 1u);
  find<Gtk::Button>(b, "nmQuickIp").clicked();
  settle();
  ASSERT_EQ(host->dialogCount(), 1);
  auto& dialog = *host->dialogFrame(0);
  EXPECT_TRUE(find<Gtk::RadioButton>(dialog, "nmIpStatic").get_active());
  find<Gtk::Entry>(dialog, "nmIpAddress").set_text("192.168.1.50");
  find<Gtk::Entry>(dialog, "nmIpGateway").set_text(" 192.168.1.1 ");
  // The address was typed without a prefix and gets /24, the gateway loses its spaces, and the
  // empty DNS field is still sent, as an empty value. The text must match exactly, as it is the
  // key of the scripted answer.
  const std::string modify =
      "nmcli connection modify 'u-b' 'ipv4.method' 'manual' 'ipv4.addresses' '192.168.1.50/24' 'ipv4.gateway' "
      "'192.168.1.1' 'ipv4.dns' ''";
  answers[modify] = {"", "", 0, 1};
  find<Gtk::Button>(dialog, "nmIpSave").clicked();
  settle();
  // The connection is active: the apply question, in the relay's words, comes next.
  ASSERT_EQ(host->dialogCount(), 1);
  find<Gtk::Button>(*host->dialogFrame(0), "nmConfirmNo").clicked();
  settle();
  // The list and the tile's detail are the first two commands, which puts the change at index 2.
  // What follows it is left open, hence "at least 3".
  const auto sent = sentCommands();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[2], modify);
}

TEST_F(NmViewTest, QuickEditorRefusesAnAddressWithoutADot) {
  auto& b = block();
  find<Gtk::Button>(b, "nmTile").clicked();
  settle();
  find<Gtk::Button>(b, "nmQuickIp").clicked();
  settle();
  auto& dialog = *host->dialogFrame(0);
  find<Gtk::Entry>(dialog, "nmIpAddress").set_text("abcdef");
  find<Gtk::Button>(dialog, "nmIpSave").clicked();
  settle();
  // One dialog would also be there if the save had gone on to the apply question, so it is the
  // error label in this same dialog that proves the refusal.
  EXPECT_EQ(host->dialogCount(), 1);
  EXPECT_EQ(find<Gtk::Label>(dialog, "nmIpAddressError").get_text(), "Invalid address");
  EXPECT_TRUE(find<Gtk::Label>(dialog, "nmIpAddressError").get_visible());
  // Typing answers the refusal: it does not stay beside a corrected address.
  find<Gtk::Entry>(dialog, "nmIpAddress").set_text("192.168.1.5");
  EXPECT_FALSE(find<Gtk::Label>(dialog, "nmIpAddressError").get_visible());
}

TEST_F(NmViewTest, FullEditorSendsOnlyTheTypedPropertyAndKeepsAForeignModeFirst) {
  // Starts as true so that the false below can only come from the dialog.
  bool saved = true;
  auto showing = NmFullEditDialog::show(*host, transport, "u-b", "Bureau");
  settle();
  auto& dialog = *host->dialogFrame(0);
  // The combo box takes in a mode it does not offer itself; otherwise opening the editor would
  // lose the value, and saving could change it unasked.
  auto& mode = find<Gtk::ComboBoxText>(dialog, "nmField.802-11-wireless.mode");
  EXPECT_EQ(mode.get_active_id(), "mesh");
  mode.set_active(0);
  EXPECT_EQ(mode.get_active_id(), "mesh");  // "mesh" is the first item
  EXPECT_FALSE(find<Gtk::Entry>(dialog, "nmField.802-11-wireless-security.psk").get_visibility());
  EXPECT_EQ(findAll(dialog, "nmFullAdvanced").size(), 1u);  // dhcp-timeout
  // Unchanged: closes with nothing sent.
  find<Gtk::Button>(dialog, "nmFullSave").clicked();
  settle();
  ASSERT_TRUE(showing.isReady());
  saved = showing.get();
  EXPECT_FALSE(saved);
  EXPECT_EQ(sentCommands(), (std::vector<std::string>{"nmcli -t connection show 'u-b'"}));

  auto again = NmFullEditDialog::show(*host, transport, "u-b", "Bureau");
  settle();
  auto& second = *host->dialogFrame(0);
  // The -- is shown as an empty field, so it is neither displayed nor sent back as a gateway.
  EXPECT_EQ(find<Gtk::Entry>(second, "nmField.ipv4.gateway").get_text(), "");
  find<Gtk::Entry>(second, "nmField.ipv4.gateway").set_text("10.0.0.1");
  // Only the gateway is scripted: a command that also carried the untouched mode or the hidden key
  // would find no answer.
  answers["nmcli connection modify 'u-b' 'ipv4.gateway' '10.0.0.1'"] = {"", "", 0, 1};
  find<Gtk::Button>(second, "nmFullSave").clicked();
  settle();
  ASSERT_TRUE(again.isReady());
  EXPECT_TRUE(again.get());
  EXPECT_EQ(sentCommands().back(), "nmcli connection modify 'u-b' 'ipv4.gateway' '10.0.0.1'");
}

TEST_F(NmViewTest, CreateDialogNeedsAnSsidOnlyForWifi) {
  auto showing = NmCreateDialog::show(*host);
  settle();
  auto& dialog = *host->dialogFrame(0);
  find<Gtk::Entry>(dialog, "nmCreateName").set_text("Guest");
  find<Gtk::Entry>(dialog, "nmCreateSsid").set_text("   ");
  find<Gtk::Button>(dialog, "nmCreateOk").clicked();
  settle();
  EXPECT_FALSE(showing.isReady());
  EXPECT_EQ(find<Gtk::Label>(dialog, "nmCreateSsidError").get_text(), "Required");
  find<Gtk::Entry>(dialog, "nmCreateSsid").set_text("Guest-5G");
  EXPECT_FALSE(find<Gtk::Label>(dialog, "nmCreateSsidError").get_visible());
  // With the SSID blank again, the acceptance below shows that the check depends on the type. The
  // spaces do not reach the result, whose SSID is empty.
  find<Gtk::Entry>(dialog, "nmCreateSsid").set_text("   ");
  find<Gtk::RadioButton>(dialog, "nmCreateEthernet").set_active(true);
  find<Gtk::Button>(dialog, "nmCreateOk").clicked();
  settle();
  ASSERT_TRUE(showing.isReady());
  EXPECT_EQ(showing.get(), (NmCreateResult{"ethernet", "Guest", ""}));
}

TEST_F(NmViewTest, APanelClosedWhileACommandRunsShowsNoSnack) {
  auto& b = block();
  find<Gtk::Button>(b, "nmTile").clicked();
  settle();
  // Without an answer function the scripted transport keeps the command in pending until reply is
  // called, which lets the panel close in between.
  transport->answer = nullptr;  // the next command waits
  find<Gtk::Button>(b, "nmToggleActive").clicked();
  settle();
  find<Gtk::Button>(*host->dialogFrame(0), "nmConfirmYes").clicked();
  settle();
  ASSERT_EQ(transport->pending.size(), 1u);
  EXPECT_EQ(transport->sent.back().first, "nmcli connection down 'u-b'");
  // The block goes while its command is still waiting, so b must not be used from here on. The
  // reply then resumes that work, which has to notice that the panel is gone before it shows a
  // snack or reloads.
  host->setContent(nullptr);
  settle();
  transport->reply({"", "", 0, 1});
  settle();
  EXPECT_EQ(host->snackBar(), nullptr);
  EXPECT_TRUE(transport->pending.empty());  // and no reload
}

// The scripted transport under another name: the name alone says whether the link is out of band.
class NmNamedTransport final : public RemoteShellTransport {
 public:
  NmNamedTransport(std::shared_ptr<test::ScriptedTransport> inner, std::string name)
      : inner_(std::move(inner)), name_(std::move(name)) {}
  // Commands still go to the shared scripted transport, so its answers and its sent list work
  // under either name.
  base::async::Task<ShellCommandResult> sendCommand(std::string command, std::int64_t timeoutMs) override {
    return inner_->sendCommand(std::move(command), timeoutMs);
  }
  base::async::Task<void> refreshStatus() override { return inner_->refreshStatus(); }
  bool isOnline() const override { return true; }
  std::string displayName() const override { return name_; }
  ShellCapabilities caps() const override { return {}; }

 private:
  std::shared_ptr<test::ScriptedTransport> inner_;
  std::string name_;
};

TEST_F(NmViewTest, TheDeactivationWarningFollowsTheLink) {
  // Over Bluetooth the link survives the deactivation, so the text is mild and the button plain;
  // the broker link may depend on this very connection and gets the red button. start is only the
  // beginning of the text, and the rest is not compared.
  const struct {
    const char* name;
    const char* start;
    bool red;
  } cases[] = {
      {"Bluetooth · AA:BB", "“Bureau” is active. You are on Bluetooth (out of band)", false},
      {"Pivar broker · SN1", "“Bureau” is active. If it is the sensor's uplink", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host->setContent(
        NmConnectionsBlock::create(*host, {"SN1", "capteur", std::make_shared<NmNamedTransport>(transport, c.name)}));
    host->show_all();
    settle();
    auto& b = *host->content();
    find<Gtk::Button>(b, "nmTile").clicked();
    settle();
    find<Gtk::Button>(b, "nmToggleActive").clicked();
    settle();
    ASSERT_EQ(host->dialogCount(), 1);
    auto& dialog = *host->dialogFrame(0);
    bool found = false;
    // Walks the whole widget tree with its own stack, since the warning is looked for by its text
    // in whichever label holds it.
    std::vector<Gtk::Widget*> stack{&dialog};
    while (!stack.empty()) {
      auto* w = stack.back();
      stack.pop_back();
      if (auto* l = dynamic_cast<Gtk::Label*>(w); l && l->get_text().find(c.start) == 0) found = true;
      if (auto* container = dynamic_cast<Gtk::Container*>(w))
        for (auto* child : container->get_children()) stack.push_back(child);
    }
    EXPECT_TRUE(found);
    auto& yes = find<Gtk::Button>(dialog, "nmConfirmYes");
    // destructive-action is GTK's style class for buttons with harmful effects, which the default
    // theme draws in red.
    EXPECT_EQ(yes.get_style_context()->has_class("destructive-action"), c.red);
    // Answering No leaves no dialog behind, so the next round can again expect exactly one.
    find<Gtk::Button>(dialog, "nmConfirmNo").clicked();
    settle();
  }
}

}  // namespace
}  // namespace ulvi::shell_widgets
