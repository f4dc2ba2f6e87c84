// The command terminal against the demonstration server in-process, through the real Pivar relay client and the
// real template service, with the maker's support signed in on the broker: `ls /` and a template chip run on a
// "tilleuls" sensor, a file goes up and comes back down into the temporary HOME's Downloads, and a command
// created in the manager reaches the server; the NetworkManager block lists the sensor's profiles and a quick static
// address reaches the demo sensor's profile.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <fstream>

#include "base/json/json.h"
#include "base/net/soup_http_client.h"
#include "base/sys/machine_paths.h"
#include "tests/support/demo/demo_server.h"
#include "tests/support/drive.h"
#include "tests/support/function_ref.h"
#include "tests/tevra/support/ui_test.h"
#include "tests/ulvi_common/api/api_fixture.h"
#include "tests/ulvi_common/presentation/features/entities/shared/widgets/shell_fakes.h"
#include "tests/ulvi_common/utils/export/export_fakes.h"
#include "ulvi_common/domain/entity/network/nmcli_parser.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/kiosk_command_block.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/nm_connections_block.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/bash_template_manager_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/bash_template_service.h"
#include "ulvi_common/services/pivar_service.h"
#include "ulvi_common/services/transports/pivar_http_transport.h"

namespace ulvi::shell_widgets {
namespace {

using base::json::Json;
using ui::test::find;
using ui::test::findAll;

// A row's top in the terminal's list: rows are placed by position, not in the order of their widgets.
int demoShellRowTop(Gtk::Widget& row) {
  // `y` is a child property of the parent container, so the row must have a parent, and one that
  // places its children by coordinates.
  int y = 0;
  gtk_container_child_get(GTK_CONTAINER(row.get_parent()->gobj()), row.gobj(), "y", &y, nullptr);
  return y;
}

// The demo server listens on this machine; a proxy configured on the system would otherwise be
// asked to carry these requests.
std::shared_ptr<base::net::HttpClient> demoLoopback() {
  base::net::SoupHttpClientOptions o;
  o.useSystemProxy = false;
  return std::make_shared<base::net::SoupHttpClient>(o);
}

// Gives each test its own server, temporary home and window. Network answers arrive through the
// GLib loop while coroutines run on the manual scheduler, so waiting has to drive both: the pump
// helpers below do, and a plain runUntilIdle would not see an answer still on its way.
class ShellDemoViewTest : public api::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    tevra::demo::DemoServerOptions o;
    // A fixed time instead of the machine's clock, so that runs on different days start the server
    // alike.
    o.nowMicros = 1'772'442'000'000'000;
    o.log = [this](const std::string& line) { lines.push_back(line); };
    server = std::make_unique<tevra::demo::DemoServer>(o);
    useServers(server->logisticUrl(), server->brokerUrl(), server->openapiUrl(), server->pellamUrl());
    base::net::HttpRequest req;
    req.method = "POST";
    req.url = server->brokerUrl() + "/user/authenticate";
    req.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    req.body =
        Json{{"username", "support@karvo.demo.example"}, {"password", "demo-pass-27"}, {"organizationLabel", "*"}}
            .dump();
    auto login = pump(demoLoopback()->send(req));
    ASSERT_EQ(login.status, 200) << login.body;
    // Stored under the broker's URL in the token store that the tests later pass to their
    // services, which then act as this signed-in user.
    tokens->setUserJWT(server->brokerUrl(), Json::parse(login.body)["data"]["jwt"].get<std::string>());
    // The current paths are global to the process: the previous ones are kept to be put back in
    // TearDown, and until then Downloads lies in the temporary home.
    previousPaths = base::sys::MachinePaths::setCurrent(&paths);
    host = std::make_unique<ui::OverlayHost>(panel, scheduler_);
    window.set_default_size(1280, 800);
    window.add(*host);
    window.show_all();
  }
  // Takes things down from the inside out: dialogs, content, then the host out of the window
  // before the host is destroyed, as the window does not own it.
  void TearDown() override {
    host->closeAllDialogs();
    host->setContent(nullptr);
    window.remove();
    host.reset();
    base::sys::MachinePaths::setCurrent(previousPaths);
    // `lines` is declared after `server` and would be destroyed before it, so the server goes
    // here, while its log callback still has a vector to write to.
    server.reset();
    ApiTest::TearDown();
  }
  // A failed wait ends this helper alone: ASSERT returns from here and the test carries on with
  // its next line, so one missed condition may be followed by further failures.
  void pumpUntil(tevra::test::FunctionRef<bool()> done) {
    ASSERT_TRUE(tevra::test::pumpGlib([&] {
      // Coroutines run first and GTK is flushed after them, so `done` looks at widgets that
      // already show the new state.
      scheduler_.runUntilIdle();
      ui::test::flush();
      return done();
    }));
  }
  // Drives a task to its end and hands back its result; an exception in the task comes out of
  // get(). EXPECT is used because gtest's ASSERT macros need a function that returns void.
  template <class T>
  T pump(base::async::Task<T> task) {
    EXPECT_TRUE(tevra::test::pumpGlib([&] {
      scheduler_.runUntilIdle();
      return task.isReady();
    }));
    return T(task.get());
  }
  bool logged(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; });
  }
  // Picks by condition rather than by a fixed serial, so the demo data may change as long as one
  // such sensor remains. The result refers into the server's own state and is good while the
  // server lives; with no match, the exception fails the test.
  const tevra::demo::DemoRoom& onlineRoom() {
    for (const auto& [oid, r] : server->state().rooms)
      if (r.organizationLabel == "tilleuls" && !r.serialNumber.empty() &&
          r.condition != tevra::demo::Condition::offline)
        return r;
    throw std::runtime_error("no online room");
  }
  // New entries go on top, so the smallest y is the newest. The output is read as a single label,
  // which suits short outputs; with no rows the result is an empty string and `top` is not
  // dereferenced.
  std::string newestOutput(Gtk::Widget& b) {
    // The rows are laid out by position, not in the order of their widgets.
    auto rows = findAll(b, "kioskCommandEntry");
    auto top = std::min_element(rows.begin(), rows.end(),
                                [](auto* l, auto* r) { return demoShellRowTop(*l) < demoShellRowTop(*r); });
    return rows.empty() ? std::string() : std::string(find<Gtk::Label>(**top, "kioskCommandEntryOutput").get_text());
  }

  std::unique_ptr<tevra::demo::DemoServer> server;
  std::vector<std::string> lines;
  file_export::test::TempDir home;
  // Built from `home`, which therefore has to be declared first.
  base::sys::MachinePaths paths{"/", home.path};
  base::sys::MachinePaths* previousPaths = nullptr;
  test::EnglishTexts texts{scheduler_};
  ui::PanelController panel;
  std::unique_ptr<ui::OverlayHost> host;
  Gtk::Window window;
};

TEST_F(ShellDemoViewTest, CommandsTemplatesTransfersAndTheManagerReachTheDemoSensor) {
  const auto& room = onlineRoom();
  PivarService::Options po;
  po.endpoints = {server->pellamUrl(), server->openapiUrl(), server->brokerUrl()};
  po.tokens = tokens;
  po.pellamClient = demoLoopback();
  po.commandClient = demoLoopback();
  po.commandSpacing = base::async::Millis(0);  // the manual scheduler's time does not pass by itself
  auto pivar = PivarService::create(std::move(po));
  BashTemplateService::Options bo;
  bo.pellamUrl = server->pellamUrl();
  bo.tokens = tokens;
  bo.client = demoLoopback();
  auto picker = std::make_shared<test::FakePicker>();
  picker->file = PickedFile{"note.txt", {'h', 'e', 'l', 'l', 'o'}};
  KioskCommandBlockServices s;
  s.serial = room.serialNumber;
  s.hardware = HardwareType::orbbecPersee;
  s.transport = std::make_shared<PivarHttpTransport>(room.serialNumber, pivar);
  s.templates = serviceRepository(BashTemplateService::create(std::move(bo)));
  s.picker = picker;
  // The save dialog is set up with a dismissed answer, yet the download further down is expected
  // in Downloads, under the temporary home.
  s.saveDialog = std::make_shared<file_export::test::FakeSaveDialog>(file_export::test::dismissed());
  host->setContent(makeKioskCommandBlock(*host, std::move(s)));
  host->show_all();
  auto& b = *host->content();
  // The state and the chips both depend on the server's answers, so the test waits for the two of
  // them before it types or looks for a chip.
  pumpUntil([&] { return find<Gtk::Label>(b, "kioskCommandState").get_text() == "ONLINE"; });
  pumpUntil([&] { return !findAll(b, "kioskCommandChip").empty(); });

  auto& input = find<Gtk::TextView>(b, "kioskCommandInput");
  // The key is sent to the window, which passes it to the focused widget; without the focus Return
  // would not reach the input.
  input.grab_focus();
  input.get_buffer()->set_text("ls /");
  ui::test::sendKey(window, GDK_KEY_Return);
  pumpUntil([&] { return findAll(b, "kioskCommandEntry").size() == 1; });
  EXPECT_NE(newestOutput(b).find("bin\nboot\n"), std::string::npos);

  Gtk::Button* uptime = nullptr;
  // Found by its label, since the number and order of the chips are up to the server's templates.
  for (auto* w : findAll(b, "kioskCommandChip"))
    if (static_cast<Gtk::Button*>(w)->get_label() == "Uptime") uptime = static_cast<Gtk::Button*>(w);
  ASSERT_TRUE(uptime);
  uptime->clicked();
  // Entries accumulate, so the growing count tells that the second command has finished and not
  // that the first is still shown.
  pumpUntil([&] { return findAll(b, "kioskCommandEntry").size() == 2; });
  EXPECT_NE(newestOutput(b).find("up 3 days"), std::string::npos);

  // Up, then back down into Downloads.
  find<Gtk::Button>(b, "kioskCommandUpload").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  auto& upload = *host->dialogFrame(0);
  find<Gtk::Button>(upload, "shellUploadPick").clicked();
  // The dialog proposes a target of /tmp/ plus the picked file's name.
  pumpUntil([&] { return find<Gtk::Entry>(upload, "shellUploadPath").get_text() == "/tmp/note.txt"; });
  find<Gtk::Button>(upload, "shellUploadSend").clicked();
  // Waits for either outcome, so a failed upload ends the wait at once and the next check prints
  // its error text.
  pumpUntil([&] {
    return find<Gtk::Label>(upload, "shellUploadSuccess").get_visible() ||
           find<Gtk::Label>(upload, "shellUploadError").get_visible();
  });
  EXPECT_EQ(find<Gtk::Label>(upload, "shellUploadError").get_text(), "");
  // substr on a Glib::ustring counts characters, so the arrow is one: 24 up to the end of the
  // path, 1 for the line break and 5 for "md5: " make 30. The digest itself is left out of the
  // comparison.
  EXPECT_EQ(find<Gtk::Label>(upload, "shellUploadSuccess").get_text().substr(0, 30), "Sent 5 B → /tmp/note.txt\nmd5: ");
  find<Gtk::Button>(upload, "shellUploadClose").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });

  find<Gtk::Button>(b, "kioskCommandDownload").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  auto& download = *host->dialogFrame(0);
  find<Gtk::Entry>(download, "shellDownloadPath").set_text("/tmp/note.txt");
  // activate() does what Enter in the field does, so this also covers starting a download without
  // its button.
  find<Gtk::Entry>(download, "shellDownloadPath").activate();
  pumpUntil([&] { return find<Gtk::Label>(download, "shellDownloadSaved").get_visible(); });
  std::ifstream saved(home.path / "Downloads" / "note.txt");
  // A file that is not there reads as an empty string, so this check fails plainly instead of
  // stopping the test.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "hello");
  find<Gtk::Button>(download, "shellDownloadClose").clicked();
  pumpUntil([&] { return host->dialogCount() == 0; });

  // A new command, made in the manager, is on the server and in the quick bar.
  find<Gtk::Button>(b, "kioskCommandManage").clicked();
  pumpUntil([&] { return host->dialogCount() == 1 && !findAll(*host->dialogFrame(0), "bashTemplateRow").empty(); });
  find<Gtk::Button>(*host->dialogFrame(0), "bashTemplateNew").clicked();
  // The editor opens above the manager, which stays at index 0; the editor is therefore frame 1,
  // and a count back at 1 means it has closed.
  pumpUntil([&] { return host->dialogCount() == 2; });
  auto& editor = *host->dialogFrame(1);
  find<Gtk::Entry>(editor, "bashTemplateLabel").set_text("Hostname");
  find<Gtk::TextView>(editor, "bashTemplateCommand").get_buffer()->set_text("cat /etc/hostname");
  find<Gtk::Button>(editor, "bashTemplateSave").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  // The line comes from the server's log, so it proves that the request arrived, where the closed
  // editor alone would not.
  EXPECT_TRUE(logged("bash template created: Hostname | cat /etc/hostname"));
  find<Gtk::Button>(*host->dialogFrame(0), "bashTemplateManagerClose").clicked();
  // The chips are looked up again on each pass, because the bar may replace its buttons when it
  // reloads the templates.
  pumpUntil([&] {
    for (auto* w : findAll(b, "kioskCommandChip"))
      if (static_cast<Gtk::Button*>(w)->get_label() == "Hostname") return true;
    return false;
  });
}

TEST_F(ShellDemoViewTest, TheNetworkConnectionsOfADemoSensorLoadAndAQuickStaticAddressReachesItsProfile) {
  const auto& room = onlineRoom();
  PivarService::Options po;
  po.endpoints = {server->pellamUrl(), server->openapiUrl(), server->brokerUrl()};
  po.tokens = tokens;
  po.pellamClient = demoLoopback();
  po.commandClient = demoLoopback();
  po.commandSpacing = base::async::Millis(0);
  auto pivar = PivarService::create(std::move(po));
  host->setContent(NmConnectionsBlock::create(
      *host, {room.serialNumber, "capteur", std::make_shared<PivarHttpTransport>(room.serialNumber, pivar)}));
  host->show_all();
  auto& b = *host->content();
  // The demo sensor has two profiles, and the checks after the change count on the same number.
  pumpUntil([&] { return findAll(b, "nmTile").size() == 2; });
  // The Ethernet profile, inactive: no apply question after the change.
  Gtk::Button* wired = nullptr;
  // The tile is picked by its accessible name, so this also fails if the name is no longer exposed
  // to assistive tools.
  for (auto* w : findAll(b, "nmTile"))
    if (w->get_accessible()->get_name() == "Filaire bureau") wired = static_cast<Gtk::Button*>(w);
  ASSERT_TRUE(wired);
  wired->clicked();
  pumpUntil([&] { return !findAll(b, "nmDetailRow").empty(); });
  find<Gtk::Button>(b, "nmQuickIp").clicked();
  pumpUntil([&] { return host->dialogCount() == 1; });
  auto& editor = *host->dialogFrame(0);
  EXPECT_TRUE(find<Gtk::RadioButton>(editor, "nmIpStatic").get_active());
  find<Gtk::Entry>(editor, "nmIpAddress").set_text("192.168.1.50");
  find<Gtk::Button>(editor, "nmIpSave").clicked();
  // Needs both the closed dialog and the logged command: either alone could hold before the other
  // half of the work is done.
  pumpUntil([&] { return host->dialogCount() == 0 && logged("nmcli connection modify"); });
  // Asks the sensor directly, past the block and the relay, so a stale or optimistic display
  // cannot satisfy the checks. A command without output becomes an empty text and then a list of
  // the wrong size, which stops the test before list[1] is read.
  const auto list = NmcliParser::parseConnectionList(
      server->runOnSensor(room.oid, std::string(NmcliParser::kListCommand)).value_or(""));
  ASSERT_EQ(list.size(), 2u);
  const auto detail = NmcliParser::parseConnectionDetail(
      server->runOnSensor(room.oid, NmcliParser::detailCommand(list[1].uuid)).value_or(""));
  EXPECT_EQ(detail.ipv4Addresses(), "192.168.1.50/24");
  EXPECT_EQ(detail.ipv4Method(), "manual");
  // The block reads the profile again after the change: the panel shows the new address once it has.
  pumpUntil([&] {
    for (auto* row : findAll(b, "nmDetailRow"))
      for (auto* child : static_cast<Gtk::Box*>(row)->get_children())
        if (auto* text = dynamic_cast<Gtk::Label*>(child); text && text->get_text() == "192.168.1.50/24") return true;
    return false;
  });
}

}  // namespace
}  // namespace ulvi::shell_widgets
