// The command terminal's output list: one command appended (its row built, laid out and drawn) with 0, 1,000
// and 2,000 entries of 4 KiB already shown, so a rebuild of the list would show as a time growing with the
// count; and one entry of 10 MiB (shown capped) against the 16 ms of a frame. Run under Xvfb:
// `xvfb-run -a build/bench/terminal_block`. A report only; nothing is asserted.
// Debug, Xvfb, a loaded 8-core machine: 12.9 ms after 0 entries, 9.3 ms after 1,000, 10.1 ms after 2,000 (flat:
// only the rows in sight are widgets); the 10 MiB entry 40-47 ms (before the windowed list: 140 ms, 530 ms after
// 1,000, and 364 ms).
#include <benchmark/benchmark.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/container.h>
#include <gtkmm/main.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ulvi_common/presentation/features/entities/shared/widgets/kiosk_command_block.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/bash_template_manager_store.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/panel_controller.h"
#include "ulvi_common/services/remote_shell_transport.h"

namespace {

using namespace ulvi;

// `bytes` of log-like text: lines of 79 characters and a line feed.
std::string logText(std::size_t bytes) {
  std::string line(79, 'x');
  for (std::size_t i = 8; i < line.size(); i += 9) line[i] = ' ';
  line += '\n';
  std::string out;
  out.reserve(bytes);
  while (out.size() + line.size() <= bytes) out += line;
  out.append(bytes - out.size(), 'x');
  return out;
}

// Answers every command at once with `output`, made before the command (`prepare`): the copy of a 10 MiB
// answer is the transport's, not the terminal's.
class EchoTransport final : public RemoteShellTransport {
 public:
  std::string output;
  std::string next;
  void prepare() { next = output; }
  base::async::Task<ShellCommandResult> sendCommand(std::string, std::int64_t) override {
    co_return ShellCommandResult{std::move(next), "", 0, 12};
  }
  base::async::Task<void> refreshStatus() override { co_return; }
  bool isOnline() const override { return true; }
  std::string displayName() const override { return "bench"; }
  ShellCapabilities caps() const override { return {true, 8 << 20, 32768}; }
};

class NoTemplates final : public shell_widgets::BashTemplateRepository {
 public:
  base::async::Task<std::vector<BashTemplate>> getTemplates(HardwareType, std::optional<bool>, bool) override {
    co_return std::vector<BashTemplate>{};
  }
  base::async::Task<std::optional<BashTemplate>> createTemplate(std::string, std::string, HardwareType,
                                                                std::optional<std::string>, std::int64_t,
                                                                bool) override {
    co_return std::nullopt;
  }
  base::async::Task<std::optional<BashTemplate>> updateTemplate(std::string, std::string, std::string, HardwareType,
                                                                std::optional<std::string>, std::int64_t,
                                                                bool) override {
    co_return std::nullopt;
  }
  base::async::Task<bool> deleteTemplate(std::string) override { co_return true; }
};

Gtk::Widget* findNamed(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return &root;
  if (auto* c = dynamic_cast<Gtk::Container*>(&root))
    for (auto* child : c->get_children())
      if (auto* found = findNamed(*child, name)) return found;
  return nullptr;
}

// What GTK does before the next frame: the pending events and idles, a bounded number of them (an animation
// keeps the queue busy).
void drain() {
  for (int i = 0; i < 200 && gtk_events_pending(); ++i) gtk_main_iteration_do(false);
}

struct Terminal {
  explicit Terminal(std::string output) {
    transport->output = std::move(output);
    host = std::make_unique<ui::OverlayHost>(panel);
    window.set_default_size(1280, 800);
    window.add(*host);
    shell_widgets::KioskCommandBlockServices s;
    s.serial = "BENCH";
    s.transport = transport;
    s.templates = std::make_shared<NoTemplates>();
    s.timeOfDay = [] { return std::string("12:00:00"); };
    host->setContent(shell_widgets::makeKioskCommandBlock(*host, std::move(s)));
    window.show_all();
    drain();
    input = dynamic_cast<Gtk::TextView*>(findNamed(*host->content(), "kioskCommandInput"));
  }
  ~Terminal() {
    host->setContent(nullptr);
    window.remove();
  }
  // One command as typed: its text, then Enter, then what GTK does before the next frame.
  // Its time in seconds.
  double run() {
    transport->prepare();
    const auto start = std::chrono::steady_clock::now();
    input->get_buffer()->set_text("cat /var/log/big.log");
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(input->gobj()))));
    event->key.keyval = GDK_KEY_Return;
    gtk_widget_event(GTK_WIDGET(input->gobj()), event);
    gdk_event_free(event);
    drain();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  ui::PanelController panel;
  Gtk::Window window;
  std::unique_ptr<ui::OverlayHost> host;
  std::shared_ptr<EchoTransport> transport = std::make_shared<EchoTransport>();
  Gtk::TextView* input = nullptr;
};

void appendAfter(benchmark::State& state) {
  Terminal t(logText(4096));
  for (int i = 0; i < state.range(0); ++i) t.run();
  for (auto _ : state) {
    state.SetIterationTime(t.run());
  }
}

void hugeEntry(benchmark::State& state) {
  Terminal t(logText(10 << 20));
  for (auto _ : state) {
    state.SetIterationTime(t.run());
  }
}

BENCHMARK(appendAfter)->Arg(0)->Arg(1000)->Arg(2000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(hugeEntry)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "terminal_block needs a display: run it under xvfb-run -a\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
