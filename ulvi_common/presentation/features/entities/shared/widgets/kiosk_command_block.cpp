#include "ulvi_common/presentation/features/entities/shared/widgets/kiosk_command_block.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/textview.h>
#include <pangomm/fontdescription.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/bash_template_manager_dialog.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/info_block.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/shell_file_transfer_dialogs.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/bash_template_manager_store.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/kiosk_command_block_store.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/clipboard.h"
#include "ulvi_common/presentation/ui/lazy_list.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/services/bash_template_service.h"
#include "ulvi_common/services/pivar_service.h"
#include "ulvi_common/services/transports/pivar_http_transport.h"

namespace ulvi::shell_widgets {
namespace {

Gtk::Label* plainLabel(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

Gtk::Image* icon(const char* name, Gtk::IconSize size = Gtk::ICON_SIZE_MENU) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, size);
  return image;
}

std::string chipTooltip(const BashTemplate& t) {
  if (t.description && !t.description->empty()) return t.command + "\n\n" + *t.description;
  return t.command;
}

std::string durationText(std::int64_t ms) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2fs", static_cast<double>(ms) / 1000.0);
  return buf;
}

// Above this, an entry's text is cut in parts shown in a windowed list of its own, kViewLines high.
constexpr std::size_t kLabelOutputBytes = 16 * 1024;
constexpr int kViewLines = 30;
// A part: at most this many lines and bytes.
constexpr int kPartLines = 50;
constexpr std::size_t kPartBytes = 4096;

// Lines of `text` wrapped at `columns` characters: each of its lines takes at least one, a long one one more per
// `columns` code points. An estimate: the row says its own height once it is built.
int wrappedLines(std::string_view text, int columns) {
  int lines = 0;
  int column = 0;
  for (unsigned char c : text) {
    if (c == '\n') {
      ++lines;
      column = 0;
    } else if ((c & 0xC0) != 0x80 && ++column > columns) {
      ++lines;
      column = 1;
    }
  }
  return lines + 1;
}

// An entry's output as a wrapping label that asks for no width of its own: the list gives every row its width,
// and a wrapping label works its widths out by laying its whole text out twice more (unwrapped and as narrow as
// it goes), which for kilobytes of output was most of an append's time.
class OutputLabel final : public Gtk::Label {
 public:
  explicit OutputLabel(const std::string& text) : Gtk::Label(text) {}

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 1; }
};

// A wrapping, selectable label of output.
std::unique_ptr<Gtk::Label> outputLabel(const std::string& text, bool ok) {
  auto label = std::make_unique<OutputLabel>(text);
  label->set_xalign(0);
  label->set_selectable(true);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->get_style_context()->add_class("monospace");
  label->get_style_context()->add_class(ok ? "shell-output-ok" : "shell-output-error");
  return label;
}

// `text` cut after every kPartLines lines, and within a longer line at the last character start before
// kPartBytes.
std::vector<std::string> outputParts(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  int lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t end = std::string_view::npos;
    if (text[i] == '\n' && ++lines == kPartLines) {
      end = i;  // the line feed stays out: a part's lines are its label's
    } else if (i - start == kPartBytes) {
      end = i;
      while (end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
      if (end == start) end = i;
    }
    if (end == std::string_view::npos) continue;
    parts.emplace_back(text.substr(start, end - start));
    start = text[end] == '\n' ? end + 1 : end;
    i = start - 1;
    lines = 0;
  }
  if (start < text.size() || parts.empty()) parts.emplace_back(text.substr(start));
  return parts;
}

// One output entry: its header line and its (capped) text `shown`; `copy` puts the whole text on the clipboard.
std::unique_ptr<Gtk::Widget> entryRow(const PivarCommandHistoryEntry& e, const std::string& shown, int width,
                                      std::pair<int, int> metrics, std::function<void()> copyText) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  row->set_name("kioskCommandEntry");
  row->get_style_context()->add_class("shell-entry");
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  head->pack_start(*plainLabel("[" + e.finishedAt + "] $ ", {"monospace", "secondary-text"}), Gtk::PACK_SHRINK);
  auto* command = plainLabel(displayOutput(e.command, trWith("shell.terminal.more")), {"monospace", "semibold"});
  command->set_selectable(true);
  command->set_line_wrap(true);
  command->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  head->pack_start(*command, Gtk::PACK_EXPAND_WIDGET);
  // untranslated: the shell's own word
  auto* exit = ui::named<Gtk::Label>("kioskCommandEntryExit", "exit: " + std::to_string(e.exitCode));
  exit->set_valign(Gtk::ALIGN_CENTER);
  exit->get_style_context()->add_class("shell-badge");
  exit->get_style_context()->add_class(e.exitCode == 0 ? "shell-badge-ok" : "shell-badge-error");
  head->pack_start(*exit, Gtk::PACK_SHRINK);
  if (e.durationMs) {
    auto* duration = ui::named<Gtk::Label>("kioskCommandEntryDuration", durationText(*e.durationMs));
    duration->set_valign(Gtk::ALIGN_CENTER);
    duration->get_style_context()->add_class("shell-badge");
    head->pack_start(*duration, Gtk::PACK_SHRINK);
  }
  auto* copy = ui::named<Gtk::Button>("kioskCommandEntryCopy");
  copy->set_image(*icon("edit-copy-symbolic"));
  copy->set_relief(Gtk::RELIEF_NONE);
  copy->set_tooltip_text(trWith("shell.terminal.copy"));
  copy->get_accessible()->set_name(trWith("shell.terminal.copy"));
  // The button goes with the row: its handler holds no widget.
  copy->signal_clicked().connect(std::move(copyText));
  head->pack_end(*copy, Gtk::PACK_SHRINK);
  row->pack_start(*head, Gtk::PACK_SHRINK);
  const bool ok = e.exitCode == 0;
  Gtk::Widget* packed = nullptr;
  if (shown.size() <= kLabelOutputBytes) {
    packed = Gtk::manage(outputLabel(shown, ok).release());
  } else {
    // A long text in parts, only those in sight as labels: one label would lay all of it out at once, and a
    // text view lays out thousands of lines in steps that each hold the loop for a frame or more.
    // Named, not a structured binding: the lambda below captures them (clang 14 refuses bindings there).
    const int charWidth = metrics.first;
    const int lineHeight = metrics.second;
    auto parts = std::make_shared<const std::vector<std::string>>(outputParts(shown));
    auto* list = Gtk::make_managed<ui::LazyList>(
        [parts, ok](std::size_t i, int) -> std::unique_ptr<Gtk::Widget> { return outputLabel((*parts)[i], ok); });
    list->setMeasureBuilt(true);
    list->set_size_request(-1, kViewLines * lineHeight);
    auto heightsAt = [parts, charWidth, lineHeight](int w) {
      std::vector<int> heights;
      heights.reserve(parts->size());
      for (const auto& part : *parts) heights.push_back(wrappedLines(part, std::max(1, w / charWidth)) * lineHeight);
      return heights;
    };
    list->onWidthChanged = [list, heightsAt](int w) { list->setEntries(heightsAt(w)); };
    list->setEntries(heightsAt(width));
    packed = list;
  }
  packed->set_name("kioskCommandEntryOutput");
  row->pack_start(*packed, Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

class KioskCommandBlockView final : public Gtk::Box {
 public:
  KioskCommandBlockView(ui::OverlayHost& host, std::shared_ptr<KioskCommandBlockStore> store,
                        std::shared_ptr<BashTemplateRepository> templates, KioskCommandBlockServices dialogs)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10),
        host_(host),
        store_(std::move(store)),
        templates_(std::move(templates)),
        dialogs_(std::move(dialogs)) {
    set_name("kioskCommandBlock");
    auto* s = store_.get();
    const std::string noun = s->noun();

    // 1. Offline banner.
    auto* banner = ui::named<Gtk::Box>("kioskCommandOfflineBanner", Gtk::ORIENTATION_HORIZONTAL, 8);
    banner->get_style_context()->add_class("shell-offline-banner");
    banner->pack_start(*icon("network-offline-symbolic"), Gtk::PACK_SHRINK);
    auto* bannerText = plainLabel(trWith("shell.terminal.offline", {{"noun", noun}}));
    bannerText->set_line_wrap(true);
    banner->pack_start(*bannerText, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*banner, Gtk::PACK_SHRINK);

    // 2. Quick command bar.
    auto* quickHead = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    quickHead->pack_start(*icon("weather-storm-symbolic"), Gtk::PACK_SHRINK);
    quickHead->pack_start(*plainLabel(trWith("shell.terminal.quick"), {"semibold"}), Gtk::PACK_EXPAND_WIDGET);
    auto* templatesSpinner = ui::named<Gtk::Spinner>("kioskCommandTemplatesSpinner");
    auto* refresh = ui::named<Gtk::Button>("kioskCommandTemplatesRefresh");
    refresh->set_image(*icon("view-refresh-symbolic"));
    refresh->set_relief(Gtk::RELIEF_NONE);
    refresh->set_tooltip_text(trWith("shell.terminal.refresh"));
    refresh->get_accessible()->set_name(trWith("shell.terminal.refresh"));
    auto* manage = ui::named<Gtk::Button>("kioskCommandManage", trWith("shell.terminal.manage"));
    manage->set_image(*icon("preferences-system-symbolic"));
    manage->set_always_show_image(true);
    quickHead->pack_end(*manage, Gtk::PACK_SHRINK);
    quickHead->pack_end(*refresh, Gtk::PACK_SHRINK);
    quickHead->pack_end(*templatesSpinner, Gtk::PACK_SHRINK);
    pack_start(*quickHead, Gtk::PACK_SHRINK);
    auto* chips = Gtk::make_managed<ui::Observer>([this] { return buildChips(); });
    pack_start(*chips, Gtk::PACK_SHRINK);

    // 3. Transfers and time-out.
    auto* controls = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* download = ui::named<Gtk::Button>("kioskCommandDownload");
    download->set_image(*icon("folder-download-symbolic"));
    download->get_accessible()->set_name(trWith("shell.terminal.download_tip", {{"noun", noun}}));
    auto* upload = ui::named<Gtk::Button>("kioskCommandUpload");
    upload->set_image(*icon("document-send-symbolic"));
    upload->get_accessible()->set_name(trWith("shell.terminal.upload_tip", {{"noun", noun}}));
    controls->pack_start(*download, Gtk::PACK_SHRINK);
    controls->pack_start(*upload, Gtk::PACK_SHRINK);
    controls->pack_start(*plainLabel("Timeout:"), Gtk::PACK_SHRINK);
    auto* slider = ui::named<Gtk::Scale>("kioskCommandTimeout", Gtk::ORIENTATION_HORIZONTAL);
    slider->set_range(KioskCommandBlockStore::kMinTimeoutSeconds, KioskCommandBlockStore::kMaxTimeoutSeconds);
    slider->set_increments(5, 5);
    slider->set_digits(0);
    slider->set_draw_value(false);
    slider->set_size_request(220, -1);
    slider->get_accessible()->set_name(trWith("shell.terminal.timeout"));
    controls->pack_start(*slider, Gtk::PACK_EXPAND_WIDGET);
    auto* timeoutText = ui::named<Gtk::Label>("kioskCommandTimeoutText");
    controls->pack_start(*timeoutText, Gtk::PACK_SHRINK);
    pack_start(*controls, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

    // 5. The terminal.
    auto* terminal = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    terminal->get_style_context()->add_class("shell-terminal");
    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    bar->pack_start(*icon("utilities-terminal-symbolic"), Gtk::PACK_SHRINK);
    // untranslated: a name
    bar->pack_start(*plainLabel("Pivar Shell - " + s->serial(), {"semibold", "monospace"}), Gtk::PACK_EXPAND_WIDGET);
    auto* state = ui::named<Gtk::Label>("kioskCommandState");
    state->set_valign(Gtk::ALIGN_CENTER);
    state->get_style_context()->add_class("shell-badge");
    bar->pack_end(*state, Gtk::PACK_SHRINK);
    terminal->pack_start(*bar, Gtk::PACK_SHRINK);
    auto* inputRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    inputRow->pack_start(*plainLabel("$ ", {"monospace"}), Gtk::PACK_SHRINK);
    input_ = ui::named<Gtk::TextView>("kioskCommandInput");
    input_->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    input_->set_accepts_tab(false);
    input_->get_style_context()->add_class("monospace");
    input_->get_style_context()->add_class("shell-input");
    input_->set_tooltip_text(trWith("shell.terminal.hint"));
    input_->get_accessible()->set_name(trWith("shell.terminal.hint"));
    inputRow->pack_start(*input_, Gtk::PACK_EXPAND_WIDGET);
    auto* running = ui::named<Gtk::Spinner>("kioskCommandRunning");
    inputRow->pack_end(*running, Gtk::PACK_SHRINK);
    terminal->pack_start(*inputRow, Gtk::PACK_SHRINK);
    empty_ = ui::named<Gtk::Label>("kioskCommandEmpty", trWith("shell.terminal.empty1") + "\n" +
                                                            trWith("shell.terminal.empty2") + "\n" +
                                                            trWith("shell.terminal.empty3"));
    empty_->set_justify(Gtk::JUSTIFY_CENTER);
    empty_->get_style_context()->add_class("secondary-text");
    terminal->pack_start(*empty_, Gtk::PACK_SHRINK);
    // Newest first; only the rows in sight are widgets, so an append costs the same after thousands of entries.
    list_ = Gtk::make_managed<ui::LazyList>([this](std::size_t i, int width) { return buildRow(i, width); });
    list_->setMeasureBuilt(true);
    // Shown while empty too, so that it has its width when the first entry comes.
    list_->set_min_content_height(1);
    list_->onWidthChanged = [this](int width) { reestimate(width); };
    terminal->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*terminal, Gtk::PACK_EXPAND_WIDGET);
    show_all();

    banner->set_no_show_all(true);
    download->set_no_show_all(true);
    templatesSpinner->set_no_show_all(true);
    refresh->set_no_show_all(true);
    manage->set_no_show_all(true);
    running->set_no_show_all(true);
    empty_->set_no_show_all(true);

    ui::bind(scope_, banner->property_visible(), [s] { return !s->online(); });
    scope_.react([s] { return s->online(); },
                 [state](bool online) {
                   state->set_text(trWith(online ? "shell.terminal.online" : "shell.terminal.offline_state"));
                   auto ctx = state->get_style_context();
                   ctx->remove_class(online ? "shell-badge-error" : "shell-badge-ok");
                   ctx->add_class(online ? "shell-badge-ok" : "shell-badge-error");
                 });
    scope_.react([s] { return s->templatesLoading(); },
                 [templatesSpinner, refresh, manage](bool loading) {
                   templatesSpinner->set_visible(loading);
                   if (loading)
                     templatesSpinner->start();
                   else
                     templatesSpinner->stop();
                   refresh->set_visible(!loading);
                   manage->set_visible(!loading);
                 });
    ui::bind(scope_, manage->property_sensitive(), [s] { return !s->running(); });
    ui::bind(scope_, download->property_visible(), [s] { return s->supportsDownload(); });
    scope_.react([s] { return s->transfersEnabled(); },
                 [download, upload, noun](bool enabled) {
                   download->set_sensitive(enabled);
                   upload->set_sensitive(enabled);
                   download->set_tooltip_text(enabled ? trWith("shell.terminal.download_tip", {{"noun", noun}})
                                                      : trWith("shell.terminal.transfer_unavailable"));
                   upload->set_tooltip_text(enabled ? trWith("shell.terminal.upload_tip", {{"noun", noun}})
                                                    : trWith("shell.terminal.transfer_unavailable"));
                 });
    scope_.react([s] { return s->timeoutSeconds(); },
                 [slider, timeoutText](int seconds) {
                   if (static_cast<int>(slider->get_value()) != seconds) slider->set_value(seconds);
                   timeoutText->set_text(std::to_string(seconds) + "s");
                 });
    scope_.connect(slider->signal_value_changed(), [this, slider] {
      // Steps of 5 s.
      const int v = static_cast<int>((slider->get_value() + 2.5) / 5.0) * 5;
      store_->setTimeoutSeconds(v);
    });
    scope_.react([s] { return s->running(); },
                 [this, running](bool busy) {
                   input_->set_sensitive(!busy);
                   running->set_visible(busy);
                   if (busy)
                     running->start();
                   else
                     running->stop();
                   if (!busy) input_->grab_focus();
                 });
    // The input and the store's text, both ways.
    auto buffer = input_->get_buffer();
    auto changed = std::make_shared<sigc::connection>(
        buffer->signal_changed().connect([this] { store_->setInput(input_->get_buffer()->get_text()); }));
    scope_.keep(*changed);
    scope_.react([s] { return s->input(); },
                 [this, changed](const std::string& text) {
                   auto b = input_->get_buffer();
                   if (b->get_text() == text) return;
                   changed->block();
                   b->set_text(text);
                   b->place_cursor(b->end());
                   changed->unblock();
                 });
    scope_.keep(input_->signal_key_press_event().connect(sigc::mem_fun(*this, &KioskCommandBlockView::onKey), false));
    scope_.react([s] { return s->entriesVersion(); }, [this](std::uint64_t) { syncEntries(); });
    scope_.connect(refresh->signal_clicked(), [this] { store_->loadTemplates().detach(); });
    scope_.connect(manage->signal_clicked(), [this] { openManager().detach(); });
    scope_.connect(upload->signal_clicked(),
                   [this] { ShellUploadDialog::show(host_, store_->transport(), dialogs_.picker).detach(); });
    scope_.connect(download->signal_clicked(), [this] {
      ShellDownloadDialog::show(host_, store_->transport(), store_->noun(), dialogs_.saveDialog).detach();
    });
  }

 private:
  bool onKey(GdkEventKey* event) {
    const bool shift = (event->state & GDK_SHIFT_MASK) != 0;
    switch (event->keyval) {
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
        if (shift) return false;  // the text view breaks the line
        store_->execute().detach();
        return true;
      case GDK_KEY_Up:
        store_->recall(true);
        return true;
      case GDK_KEY_Down:
        store_->recall(false);
        return true;
      default:
        return false;
    }
  }

  std::unique_ptr<Gtk::Widget> buildChips() {
    auto* s = store_.get();
    const bool loading = s->templatesLoading();
    const auto& list = s->templates();
    const bool running = s->running();
    auto box = std::make_unique<Gtk::FlowBox>();
    box->set_selection_mode(Gtk::SELECTION_NONE);
    box->set_max_children_per_line(8);
    box->set_column_spacing(6);
    box->set_row_spacing(6);
    if (!loading && list.empty()) {
      auto* note = ui::named<Gtk::Label>("kioskCommandNoTemplates", trWith("shell.terminal.no_templates"));
      note->set_line_wrap(true);
      note->get_style_context()->add_class("italic");
      box->add(*note);
    }
    for (const auto& t : list) {
      auto* chip = ui::named<Gtk::Button>("kioskCommandChip", t.label);
      chip->set_image(*icon("utilities-terminal-symbolic"));
      chip->set_always_show_image(true);
      chip->set_tooltip_text(chipTooltip(t));
      chip->set_sensitive(!running);
      chip->get_style_context()->add_class("shell-chip");
      chip->signal_clicked().connect([this, t] { store_->runTemplate(t).detach(); });
      box->add(*chip);
    }
    box->show_all();
    return box;
  }

  // The entry shown at `i`: the newest at 0.
  std::unique_ptr<Gtk::Widget> buildRow(std::size_t i, int width) {
    const std::size_t k = shown_.size() - 1 - i;
    std::weak_ptr<KioskCommandBlockStore> store = store_;
    return entryRow(store_->entries()[k], shown_[k], width, metrics(), [store, k] {
      if (auto s = store.lock(); s && k < s->entries().size())
        ui::Clipboard::current().setText(s->entries()[k].result());
    });
  }

  // The output font's (character width, line height) in pixels.
  std::pair<int, int> metrics() {
    if (charWidth_ == 0) {
      auto context = list_->get_pango_context();
      auto font = context->get_font_description();
      font.set_family("monospace");
      // The C call, released here: pangomm's wrapper keeps a reference of its own to the metrics.
      PangoFontMetrics* m = pango_context_get_metrics(context->gobj(), font.gobj(), nullptr);
      charWidth_ = std::max(1, pango_font_metrics_get_approximate_char_width(m) / PANGO_SCALE);
      lineHeight_ = std::max(1, (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / PANGO_SCALE);
      pango_font_metrics_unref(m);
    }
    return {charWidth_, lineHeight_};
  }

  // An entry's height before its row is built: the header and its lines wrapped at the list's width.
  int estimate(const std::string& shown, int width) {
    const auto [charWidth, lineHeight] = metrics();
    constexpr int kHeader = 40;  // the copy button's line, the spacing and the row's padding
    if (shown.size() > kLabelOutputBytes) return kHeader + kViewLines * lineHeight;
    return kHeader + wrappedLines(shown, std::max(1, width / charWidth)) * lineHeight;
  }

  int listWidth() const { return std::max(200, list_->get_allocated_width()); }

  void reestimate(int width) {
    std::vector<int> heights;
    heights.reserve(shown_.size());
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) heights.push_back(estimate(*it, width));
    list_->setEntries(std::move(heights));
  }

  // Adds the entries past those shown, each at the top; a shorter list (clear) drops them all.
  void syncEntries() {
    const auto& list = store_->entries();
    if (list.size() < shown_.size()) {
      shown_.clear();
      list_->setEntries({});
    }
    const int width = listWidth();
    for (std::size_t i = shown_.size(); i < list.size(); ++i) {
      // Only the head of a huge output is shown: it alone is copied out of the entry.
      shown_.push_back(displayOutput(list[i].result(kShownOutputBytes + 4), trWith("shell.terminal.more"),
                                     kShownOutputBytes, list[i].resultSize()));
      list_->insert(0, estimate(shown_.back(), width));
    }
    empty_->set_visible(list.empty());
    fitHeight();
  }

  // The list as tall as its entries, 600 px at most (then it scrolls).
  void fitHeight() { list_->set_min_content_height(std::min(600, std::max(1, list_->contentHeight()))); }

  base::async::Task<void> openManager() {
    auto alive = scope_.token();
    auto store = store_;
    auto opening = BashTemplateManagerDialog::show(host_, templates_, store->hardware());
    const bool changed = co_await std::move(opening);
    if (!alive) co_return;
    if (changed) store->loadTemplates().detach();
  }

  ui::OverlayHost& host_;
  std::shared_ptr<KioskCommandBlockStore> store_;
  std::shared_ptr<BashTemplateRepository> templates_;
  KioskCommandBlockServices dialogs_;
  Gtk::TextView* input_ = nullptr;
  Gtk::Label* empty_ = nullptr;
  ui::LazyList* list_ = nullptr;
  std::vector<std::string> shown_;  // the entries' texts as displayed (capped), in order of execution
  int charWidth_ = 0;
  int lineHeight_ = 0;
  ui::Scope scope_;  // last
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeKioskCommandBlock(ui::OverlayHost& host, KioskCommandBlockServices services) {
  auto& locator = di::ServiceLocator::current();
  if (!services.transport)
    services.transport = std::make_shared<PivarHttpTransport>(services.serial, locator.get<PivarService>());
  if (!services.templates) services.templates = serviceRepository(locator.get<BashTemplateService>());
  KioskCommandBlockStore::Options o;
  o.serial = services.serial;
  o.hardware = services.hardware;
  o.noun = services.noun;
  o.transport = services.transport;
  o.timeOfDay = services.timeOfDay;
  auto repository = services.templates;
  o.templates = [repository](HardwareType hardware) { return repository->getTemplates(hardware, true, true); };
  auto store = KioskCommandBlockStore::create(std::move(o));
  store->loadTemplates().detach();
  store->refreshStatus().detach();
  auto view = std::make_unique<KioskCommandBlockView>(host, store, repository, std::move(services));
  return makeInfoBlock("Pivar Remote Terminal", "utilities-terminal-symbolic", "accent-deep-purple", std::move(view));
}

}  // namespace ulvi::shell_widgets
