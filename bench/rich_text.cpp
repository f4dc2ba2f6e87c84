// Ticket bodies on the UI loop: the whitelisting HTML reader on a 200 KB e-mail (target under 20 ms), the
// read-only view filled from it (under 50 ms), and a list of 500 ticket cards built and laid out once.
// Needs a display: run it under xvfb-run -a.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/main.h>
#include <gtkmm/offscreenwindow.h>
#include <gtkmm/scrolledwindow.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tevra/presentation/features/ticketing/components/ticket_card.h"
#include "tevra/presentation/features/ticketing/models/ticket_models.h"
#include "ulvi_common/presentation/rich_text/html_to_rich_document.h"
#include "ulvi_common/presentation/rich_text/view/rich_text_view.h"

namespace {

// A long forwarded thread: quoted replies with formatting, links, a tracking image and a script per reply.
std::string mailBody(std::size_t bytes = 200 * 1024) {
  std::string html = "<html><head><style>p{margin:0}</style></head><body>";
  int n = 0;
  while (html.size() < bytes) {
    html += "<blockquote><p>Le " + std::to_string(++n) +
            " mars, <b>l'équipe de nuit</b> a écrit :</p><p>Le capteur de la <i>chambre 104</i> signale des "
            "sorties de lit répétées. Voir <a href=\"https://karvo.demo.example/aide\">l'aide</a> et "
            "<a href=\"javascript:x()\">le rapport</a>.<img src=\"http://e.example/p.png\" alt=\"logo\"></p>"
            "<script>track()</script><ul><li>02:14</li><li>03:40</li></ul></blockquote>";
  }
  return html + "</body></html>";
}

void SanitiseMail(benchmark::State& state) {
  const std::string html = mailBody();
  std::size_t blocks = 0;
  for (auto _ : state) {
    auto document = ulvi::rich_text::htmlToRichDocument(html);
    blocks = document.blocks.size();
    benchmark::DoNotOptimize(document);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(SanitiseMail)->Unit(benchmark::kMillisecond);

void FillView(benchmark::State& state) {
  const auto document = ulvi::rich_text::htmlToRichDocument(mailBody());
  for (auto _ : state) {
    Gtk::OffscreenWindow window;
    // In a scroller of a window's size, as in the panel (an offscreen surface of the whole text would not fit).
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_size_request(800, 600);
    scroller->add(*ulvi::rich_text::makeRichTextView("body", document));
    window.add(*scroller);
    window.show_all();
    while (gtk_events_pending()) gtk_main_iteration();
  }
}
BENCHMARK(FillView)->Unit(benchmark::kMillisecond);

void TicketListLayout(benchmark::State& state) {
  std::vector<tevra::presentation::features::ticketing::Ticket> tickets(500);
  for (std::size_t i = 0; i < tickets.size(); ++i) {
    tickets[i].id = static_cast<std::int64_t>(4000 + i);
    tickets[i].subject = "Détection: ticket " + std::to_string(i);
    tickets[i].authorName = "Lotte Maes";
    tickets[i].priority = static_cast<std::int64_t>(i % 5);
  }
  for (auto _ : state) {
    Gtk::OffscreenWindow window;
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    for (const auto& t : tickets)
      list->pack_start(*tevra::presentation::features::ticketing::makeTicketCard(t, [] {}), Gtk::PACK_SHRINK);
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_size_request(1000, 700);
    scroller->add(*list);
    window.add(*scroller);
    window.show_all();
    while (gtk_events_pending()) gtk_main_iteration();
  }
}
BENCHMARK(TicketListLayout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "rich_text needs a display: run it under xvfb-run -a\n");
    return 1;
  }
  Gtk::Main::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
