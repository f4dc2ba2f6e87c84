#include "tevra/presentation/features/calibration/calibration_dialog.h"

#include <atkmm/object.h>
#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <gdkmm/pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "base/async/scheduler.h"
#include "tevra/presentation/features/calibration/calibration_image_widget.h"
#include "tevra/presentation/features/calibration/store/calibration_store.h"
#include "tevra/presentation/features/kiosk/follow_up/store/preview_frame.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tevra_dialog_manager.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace tevra::calibration {

namespace {

using base::async::Millis;

constexpr int kCompactBelow = 760;
const char* const kEnvironments[] = {"room", "toilet", "common_room", "corridor"};

struct ToolLook {
  const char* hintKey;
  const char* icon;
};

ToolLook toolLook(CalibrationPointType type) {
  switch (type) {
    case CalibrationPointType::floorIn:
      return {"calibration.hint.floor_in", "list-add-symbolic"};
    case CalibrationPointType::floorOut:
      return {"calibration.hint.floor_out", "list-remove-symbolic"};
    case CalibrationPointType::bedIn:
      return {"calibration.hint.bed_in", "object-select-symbolic"};
    case CalibrationPointType::bedOut:
      return {"calibration.hint.bed_out", "edit-delete-symbolic"};
    case CalibrationPointType::anchor:
      break;
  }
  return {"calibration.hint.anchor", "mark-location-symbolic"};
}

const char* toolKey(CalibrationPointType type) {
  switch (type) {
    case CalibrationPointType::floorIn:
      return "calibrationTool.floorIn";
    case CalibrationPointType::floorOut:
      return "calibrationTool.floorOut";
    case CalibrationPointType::bedIn:
      return "calibrationTool.bedIn";
    case CalibrationPointType::bedOut:
      return "calibrationTool.bedOut";
    case CalibrationPointType::anchor:
      break;
  }
  return "calibrationTool.anchor";
}

// The class that gives a tool or statistics row its type's colour (the stylesheet holds the colours).
const char* typeClass(CalibrationPointType type) {
  switch (type) {
    case CalibrationPointType::floorIn:
      return "calibration-type-floor-in";
    case CalibrationPointType::floorOut:
      return "calibration-type-floor-out";
    case CalibrationPointType::bedIn:
      return "calibration-type-bed-in";
    case CalibrationPointType::bedOut:
      return "calibration-type-bed-out";
    case CalibrationPointType::anchor:
      break;
  }
  return "calibration-type-anchor";
}

// The picture with its corners cut round (a Gtk::Image does not clip to the stylesheet's radius).
Glib::RefPtr<Gdk::Pixbuf> withRoundedCorners(const Glib::RefPtr<Gdk::Pixbuf>& picture, double radius) {
  const int w = picture->get_width(), h = picture->get_height();
  auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  auto* cr = cairo_create(surface);
  const double r = std::min({radius, w / 2.0, h / 2.0});
  cairo_new_sub_path(cr);
  cairo_arc(cr, w - r, r, r, -G_PI / 2, 0);
  cairo_arc(cr, w - r, h - r, r, 0, G_PI / 2);
  cairo_arc(cr, r, h - r, r, G_PI / 2, G_PI);
  cairo_arc(cr, r, r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
  gdk_cairo_set_source_pixbuf(cr, picture->gobj(), 0, 0);
  cairo_fill(cr);
  cairo_destroy(cr);
  auto rounded = Glib::wrap(gdk_pixbuf_get_from_surface(surface, 0, 0, w, h));
  cairo_surface_destroy(surface);
  return rounded ? rounded : picture;
}

Gtk::Label* calText(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

std::string replacedFirst(std::string text, const std::string& what, const std::string& with) {
  if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

class CalibrationDialogView final : public Gtk::Box {
 public:
  CalibrationDialogView(ui::OverlayHost& host, ui::DialogHandle handle, std::shared_ptr<CalibrationStore> store,
                        std::string roomOid, std::string roomLabel)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        host_(host),
        handle_(std::move(handle)),
        store_(std::move(store)),
        roomOid_(std::move(roomOid)),
        compact_(ui::contextWidth(host) < kCompactBelow),
        hasFrame_([s = store_] { return s->previewImage() != nullptr; }, "_CalibrationDialogState.hasFrame") {
    set_name("calibrationDialog");
    get_style_context()->add_class("calibration-dialog");
    // The window's width is the dialog's (show); the picture takes what the tools leave.
    set_vexpand(true);
    pack_start(*header(roomLabel), Gtk::PACK_SHRINK);
    auto* body = Gtk::make_managed<ui::Observer>([this] { return buildBody(); });
    pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*footer(), Gtk::PACK_SHRINK);
    show_all();
    store_->loadPreviewImage(roomOid_).detach();
  }
  ~CalibrationDialogView() override { store_->reset(); }

 private:
  Gtk::Widget* header(const std::string& roomLabel) {
    auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    band->get_style_context()->add_class("calibration-header");
    band->set_border_width(compact_ ? 8 : 14);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("preferences-system-symbolic", compact_ ? Gtk::ICON_SIZE_BUTTON : Gtk::ICON_SIZE_DND);
    band->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->pack_start(*calText(ui::tr("calibration.title"), {"title-medium", "calibration-header-title"}),
                      Gtk::PACK_SHRINK);
    auto* sub = calText(roomLabel, {"calibration-header-sub"});
    sub->set_line_wrap(false);
    sub->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*sub, Gtk::PACK_SHRINK);
    band->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    auto* close = ui::named<Gtk::Button>("calibrationClose");
    close->set_image_from_icon_name("window-close-symbolic");
    close->set_relief(Gtk::RELIEF_NONE);
    close->get_accessible()->set_name(ui::tr("calibration.close"));
    close->set_tooltip_text(ui::tr("calibration.close"));
    scope_.connect(close->signal_clicked(), [h = handle_] { h.close(); });
    band->pack_end(*close, Gtk::PACK_SHRINK);
    return band;
  }

  std::unique_ptr<Gtk::Widget> buildBody() {
    // Once a frame exists the work area stays: later frames and errors do not rebuild it.
    bodyScope_ = std::make_unique<ui::Scope>();  // the old toolbar's reactions go before its widgets
    const bool hasFrame = hasFrame_.get();
    const bool loading = !hasFrame && store_->isLoading();
    const auto error = hasFrame ? std::nullopt : store_->errorMessage();
    if (loading) {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
      box->set_valign(Gtk::ALIGN_CENTER);
      box->set_size_request(-1, 320);
      auto* spinner = ui::named<Gtk::Spinner>("calibrationLoading");
      spinner->start();
      box->pack_start(*spinner, Gtk::PACK_SHRINK);
      auto* text = calText(ui::tr("calibration.loading"));
      text->set_xalign(0.5);
      box->pack_start(*text, Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }
    if (error) {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
      box->set_valign(Gtk::ALIGN_CENTER);
      box->set_size_request(-1, 320);
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("dialog-error-symbolic", Gtk::ICON_SIZE_DIALOG);
      box->pack_start(*icon, Gtk::PACK_SHRINK);
      auto* text = calText(*error, {"error-text"});
      text->set_name("calibrationLoadError");
      text->set_xalign(0.5);
      text->set_justify(Gtk::JUSTIFY_CENTER);
      box->pack_start(*text, Gtk::PACK_SHRINK);
      auto* retry = ui::named<Gtk::Button>("calibrationRetry", ui::tr("calibration.retry"));
      retry->set_image_from_icon_name("view-refresh-symbolic");
      retry->set_always_show_image(true);
      retry->set_halign(Gtk::ALIGN_CENTER);
      retry->signal_clicked().connect([s = store_, oid = roomOid_] { s->loadPreviewImage(oid).detach(); });
      box->pack_start(*retry, Gtk::PACK_SHRINK);
      box->show_all();
      return box;
    }
    auto area = std::make_unique<Gtk::Box>(compact_ ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 0);
    area->set_name(compact_ ? "calibrationCompact" : "calibrationWide");
    auto* image = imageColumn(hasFrame);
    auto* tools = Gtk::manage(new ui::Observer([this] { return buildTools(); }));
    auto* toolsScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    toolsScroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    toolsScroll->add(*tools);
    toolsScroll->get_style_context()->add_class("calibration-tools");
    if (compact_) {
      image->set_size_request(-1, static_cast<int>(ui::contextWidth(host_) * 3 / 4));
      area->pack_start(*image, Gtk::PACK_SHRINK);
      area->pack_start(*toolsScroll, Gtk::PACK_EXPAND_WIDGET);
    } else {
      toolsScroll->set_size_request(280, -1);
      area->pack_start(*toolsScroll, Gtk::PACK_SHRINK);
      area->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
      area->pack_start(*image, Gtk::PACK_EXPAND_WIDGET);
    }
    area->show_all();
    return area;
  }

  Gtk::Box* imageColumn(bool hasFrame) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    column->pack_start(*toolbar(*bodyScope_), Gtk::PACK_SHRINK);
    auto* dark = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    dark->get_style_context()->add_class("calibration-image-area");
    if (hasFrame) {
      dark->pack_start(*Gtk::manage(makeCalibrationImageWidget(store_).release()), Gtk::PACK_EXPAND_WIDGET);
    } else {
      auto* none = calText(ui::tr("calibration.no_image"), {"calibration-muted"});
      none->set_xalign(0.5);
      dark->pack_start(*none, Gtk::PACK_EXPAND_WIDGET);
    }
    column->pack_start(*dark, Gtk::PACK_EXPAND_WIDGET);
    return column;
  }

  // Built once; its texts follow the store (frames can come many times a second).
  Gtk::Widget* toolbar(ui::Scope& scope) {
    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
    bar->get_style_context()->add_class("calibration-toolbar");
    bar->set_border_width(6);
    auto* pause = ui::named<Gtk::Button>("calibrationPause", ui::tr("calibration.pause"));
    pause->set_always_show_image(true);
    scope.connect(pause->signal_clicked(), [s = store_] { s->togglePause(); });
    bar->pack_start(*pause, Gtk::PACK_SHRINK);
    auto* fetch = calText("", {"calibration-pill"});
    fetch->set_name("calibrationFetch");
    fetch->set_size_request(110, -1);
    bar->pack_start(*fetch, Gtk::PACK_SHRINK);
    // The frame's age, drawn rather than a label: its text changes four times a second, and a label's text
    // changes each reach the accessibility bus (enough of them starve a screen reader's or a test's lookups).
    auto* age = ui::named<Gtk::DrawingArea>("calibrationAge");
    age->get_style_context()->add_class("calibration-pill");
    age->set_size_request(110, -1);
    age->get_accessible()->set_name(ui::tr("calibration.age"));
    age->signal_draw().connect([age, s = store_](const Cairo::RefPtr<Cairo::Context>& cr) {
      auto layout = age->create_pango_layout(calibrationAgeText(s->lastFrameAt(), s->scheduler().now()));
      int w = 0, h = 0;
      layout->get_pixel_size(w, h);
      const auto colour = age->get_style_context()->get_color(age->get_state_flags());
      cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
      cr->move_to(0, (age->get_allocated_height() - h) / 2.0);
      layout->show_in_cairo_context(cr);
      return true;
    });
    bar->pack_start(*age, Gtk::PACK_SHRINK);
    auto* size = calText("", {"calibration-pill"});
    size->set_name("calibrationSize");
    bar->pack_end(*size, Gtk::PACK_SHRINK);
    // The age counts on between frames; the timer goes with the toolbar.
    scope.keep(store_->scheduler().every(Millis(250), [age] { age->queue_draw(); }));
    scope.react([s = store_] { return s->previewImage() != nullptr; },
                [age](bool hasFrame) {
                  age->set_visible(hasFrame);
                  age->queue_draw();
                });
    scope.react(
        [s = store_] {
          return std::pair{s->isPaused(), s->previewImage() != nullptr};
        },
        [pause](const std::pair<bool, bool>& state) {
          const auto [paused, hasFrame] = state;
          pause->set_label(ui::tr(paused ? "calibration.resume" : "calibration.pause"));
          pause->set_image_from_icon_name(paused ? "media-playback-start-symbolic" : "media-playback-pause-symbolic");
          pause->set_sensitive(hasFrame);
        });
    scope.react(
        [s = store_] {
          const auto fetch = s->lastFetchDuration();
          const auto frame = s->previewImage();
          return std::pair{fetch ? std::optional<long long>(fetch->count()) : std::nullopt,
                           frame ? std::optional<std::size_t>(frame->size()) : std::nullopt};
        },
        [fetch, size](const std::pair<std::optional<long long>, std::optional<std::size_t>>& state) {
          fetch->set_visible(state.second.has_value());
          size->set_visible(state.second.has_value());
          fetch->set_text(ui::tr("calibration.fetch") + " " + formatCalibrationDuration(state.first));
          char text[32];
          std::snprintf(text, sizeof text, "%.1f KB", state.second.value_or(0) / 1024.0);
          size->set_text(text);
        });
    return bar;
  }

  Gtk::Widget* banner(const std::string& key, const std::string& text, const char* icon, const char* look) {
    auto* box = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_HORIZONTAL, 8);
    box->get_style_context()->add_class(look);
    box->set_border_width(8);
    auto* i = Gtk::make_managed<Gtk::Image>();
    i->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    box->pack_start(*i, Gtk::PACK_SHRINK);
    box->pack_start(*calText(text), Gtk::PACK_EXPAND_WIDGET);
    return box;
  }

  std::unique_ptr<Gtk::Widget> buildTools() {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    box->set_border_width(12);
    const auto error = store_->errorMessage();
    const auto success = store_->successMessage();
    const bool noBed = store_->noBed();
    const auto selected = store_->selectedPointType();
    const auto& points = store_->points();
    (void)store_->pointsRevision();
    (void)toolsTick_.get();
    if (error) box->pack_start(*banner("calibrationErrorBanner", *error, "dialog-error-symbolic", "banner-error"));
    if (success) box->pack_start(*banner("calibrationSuccessBanner", *success, "emblem-ok-symbolic", "banner-success"));
    if (const auto result = store_->calibratedImage()) {
      box->pack_start(*calText(ui::tr("calibration.result"), {"semibold"}), Gtk::PACK_SHRINK);
      auto* picture = ui::named<Gtk::Image>("calibrationResult");
      try {
        const auto decoded = kioskDecode(*result);
        if (decoded) picture->set(withRoundedCorners(decoded, 8));
      } catch (const std::exception&) {
      }
      box->pack_start(*picture, Gtk::PACK_SHRINK);
      box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    }
    box->pack_start(*calText(ui::tr("calibration.tools"), {"semibold"}), Gtk::PACK_SHRINK);
    box->pack_start(*calText(ui::tr("calibration.section.floor"), {"semibold"}), Gtk::PACK_SHRINK);
    for (auto t : {CalibrationPointType::floorIn, CalibrationPointType::floorOut})
      box->pack_start(*tool(t, selected == t), Gtk::PACK_SHRINK);
    box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    if (!noBed) {
      box->pack_start(*calText(ui::tr("calibration.section.bed"), {"semibold"}), Gtk::PACK_SHRINK);
      for (auto t : {CalibrationPointType::bedIn, CalibrationPointType::bedOut, CalibrationPointType::anchor})
        box->pack_start(*tool(t, selected == t), Gtk::PACK_SHRINK);
    }
    auto* check = ui::named<Gtk::CheckButton>("calibrationNoBed", ui::tr("calibration.no_bed"));
    check->set_active(noBed);
    check->set_tooltip_text(ui::tr("calibration.no_bed.sub"));
    check->signal_toggled().connect([s = store_] { s->toggleNoBed(); });
    box->pack_start(*check, Gtk::PACK_SHRINK);
    box->pack_start(*calText(ui::tr("calibration.no_bed.sub"), {"secondary-text"}), Gtk::PACK_SHRINK);
    box->pack_start(*environmentField(), Gtk::PACK_SHRINK);
    box->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);

    auto* stats = ui::named<Gtk::Box>("calibrationStats", Gtk::ORIENTATION_VERTICAL, 4);
    stats->get_style_context()->add_class("calibration-stats");
    stats->set_border_width(8);
    std::vector<CalibrationPointType> rows{CalibrationPointType::floorIn, CalibrationPointType::floorOut};
    if (!noBed)
      rows.insert(rows.end(),
                  {CalibrationPointType::bedIn, CalibrationPointType::bedOut, CalibrationPointType::anchor});
    for (auto t : rows) {
      const auto n = t == CalibrationPointType::anchor ? (store_->anchorPoint() ? 1 : 0) : store_->pointsOf(t).size();
      stats->pack_start(*statRow(std::string("calibrationCount.") + pointTypeText(t).substr(21), pointTypeLabel(t), n,
                                 false, typeClass(t)),
                        Gtk::PACK_SHRINK);
    }
    stats->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    stats->pack_start(
        *statRow("calibrationCount.total", ui::tr("calibration.total"), points.size(), true, "calibration-type-total"),
        Gtk::PACK_SHRINK);
    box->pack_start(*stats, Gtk::PACK_SHRINK);
    auto* clear = ui::named<Gtk::Button>("calibrationClear", ui::tr("calibration.clear"));
    clear->get_style_context()->add_class("destructive-action");
    clear->set_sensitive(!points.empty());
    clear->signal_clicked().connect([s = store_] { s->clearPoints(); });
    box->pack_start(*clear, Gtk::PACK_SHRINK);
    box->show_all();
    return box;
  }

  // The result picture at the panel's width.
  static Glib::RefPtr<Gdk::Pixbuf> kioskDecode(const Bytes& bytes) {
    const auto frame = kiosk::follow_up::decodePreviewBytes(bytes, 256);
    return Glib::wrap(frame->picture.get(), true);
  }

  Gtk::Widget* statRow(const std::string& key, const std::string& label, std::size_t count, bool total,
                       const char* colour) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    row->get_style_context()->add_class(colour);
    row->pack_start(*calText("●", {"calibration-dot"}), Gtk::PACK_SHRINK);
    row->pack_start(*calText(label, {total ? "semibold" : "calibration-stat"}), Gtk::PACK_EXPAND_WIDGET);
    auto* n = calText(std::to_string(count), {"semibold"});
    n->set_name(key);
    row->pack_end(*n, Gtk::PACK_SHRINK);
    return row;
  }

  Gtk::Widget* tool(CalibrationPointType type, bool selected) {
    const auto look = toolLook(type);
    auto* button = ui::named<Gtk::Button>(toolKey(type));
    button->get_style_context()->add_class("calibration-tool");
    button->get_style_context()->add_class(typeClass(type));
    if (selected) button->get_style_context()->add_class("calibration-tool-selected");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(look.icon, Gtk::ICON_SIZE_BUTTON);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    texts->pack_start(*calText(pointTypeLabel(type), {"semibold", "calibration-type-label"}), Gtk::PACK_SHRINK);
    texts->pack_start(*calText(ui::tr(look.hintKey), {"secondary-text"}), Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    if (selected) {
      auto* check = Gtk::make_managed<Gtk::Image>();
      check->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_BUTTON);
      row->pack_end(*check, Gtk::PACK_SHRINK);
    }
    button->add(*row);
    button->get_accessible()->set_name(pointTypeLabel(type));
    button->signal_clicked().connect([s = store_, type, selected] {
      s->setSelectedPointType(selected ? std::nullopt : std::optional<CalibrationPointType>(type));
    });
    return button;
  }

  // Starts with no value: the room's stored environment is not read, so any choice is sent.
  Gtk::Widget* environmentField() {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    box->pack_start(*calText(ui::tr("calibration.environment"), {"field-label"}), Gtk::PACK_SHRINK);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* combo = ui::named<Gtk::ComboBoxText>("calibrationEnvironment");
    combo->get_accessible()->set_name(ui::tr("calibration.environment"));
    for (const char* e : kEnvironments) combo->append(e, e);
    if (environment_) combo->set_active_id(*environment_);
    combo->set_sensitive(!environmentBusy_);
    line->pack_start(*combo, Gtk::PACK_EXPAND_WIDGET);
    if (environmentBusy_) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      line->pack_start(*spinner, Gtk::PACK_SHRINK);
    }
    box->pack_start(*line, Gtk::PACK_SHRINK);
    if (environmentError_) {
      auto* error = calText(*environmentError_, {"error-text"});
      error->set_name("calibrationEnvironmentError");
      box->pack_start(*error, Gtk::PACK_SHRINK);
    }
    combo->signal_changed().connect([this, combo] {
      const std::string value = combo->get_active_id();
      if (value.empty() || value == environment_) return;
      // Applied after the handler: the tools panel is rebuilt while it runs.
      scope_.keep(host_.scheduler().post([this, value, alive = scope_.token()] {
        if (alive) applyEnvironment(value).detach();
      }));
    });
    return box;
  }

  base::async::Task<void> applyEnvironment(std::string value) {
    if (roomOid_.empty() || environmentBusy_) co_return;
    auto alive = scope_.token();
    auto store = store_;
    auto& host = host_;
    environmentBusy_ = true;
    environmentError_.reset();
    refreshTools();
    std::optional<std::string> failure;
    try {
      if (!store->services().setEnvironment)
        throw std::runtime_error("Exception: " + ui::tr("common.broker_unavailable"));
      auto sending = store->services().setEnvironment(roomOid_, value);
      const auto answer = co_await std::move(sending);
      if (answer.status < 200 || answer.status > 299)
        failure = "Exception: HTTP " + std::to_string(answer.status) + ": " + answer.error.value_or("null");
    } catch (const std::exception& e) {
      failure = calibrationFailureText(e);
    }
    if (!alive) co_return;
    environmentBusy_ = false;
    if (failure) {
      environmentError_ = failure;
    } else {
      environment_ = value;
      host.showSnackBarText(replacedFirst(ui::tr("calibration.environment.set"), "{0}", value),
                            ui::SnackBarKind::success);
    }
    refreshTools();
  }

  void refreshTools() { toolsTick_.set(toolsTick_.peek() + 1); }

  Gtk::Widget* footer() {
    auto* band = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    band->get_style_context()->add_class("calibration-footer");
    band->set_border_width(10);
    auto* cancel = ui::named<Gtk::Button>("calibrationCancel", ui::tr("calibration.cancel"));
    scope_.connect(cancel->signal_clicked(), [h = handle_] { h.close(); });
    auto* submit = ui::named<Gtk::Button>("calibrationSubmit");
    submit->get_style_context()->add_class("suggested-action");
    auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("mail-send-symbolic", Gtk::ICON_SIZE_BUTTON);
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    auto* caption = Gtk::make_managed<Gtk::Label>(ui::tr("calibration.submit"));
    inner->pack_start(*icon, Gtk::PACK_SHRINK);
    inner->pack_start(*spinner, Gtk::PACK_SHRINK);
    inner->pack_start(*caption, Gtk::PACK_SHRINK);
    submit->add(*inner);
    spinner->set_no_show_all(true);
    // Enabled only with a calibration worth sending: a press can never replace one with nothing.
    scope_.react(
        [s = store_] {
          return std::pair{s->isSubmitting(), s->canSubmit()};
        },
        [submit, icon, spinner, caption](const std::pair<bool, bool>& state) {
          const auto [busy, ready] = state;
          submit->set_sensitive(!busy && ready);
          icon->set_visible(!busy);
          spinner->set_visible(busy);
          if (busy) {
            spinner->start();
          } else {
            spinner->stop();
          }
          caption->set_text(ui::tr(busy ? "calibration.submitting" : "calibration.submit"));
          submit->get_accessible()->set_name(caption->get_text());
        });
    scope_.connect(submit->signal_clicked(), [this] { onSubmit().detach(); });
    band->pack_end(*submit, Gtk::PACK_SHRINK);
    band->pack_end(*cancel, Gtk::PACK_SHRINK);
    return band;
  }

  base::async::Task<void> onSubmit() {
    if (store_->isSubmitting() || !store_->canSubmit()) co_return;
    auto alive = scope_.token();
    auto store = store_;
    auto& host = host_;
    auto submitting = store->submitCalibration(roomOid_);
    const bool ok = co_await std::move(submitting);
    if (ok && alive) host.showSnackBar("calibration.done", ui::SnackBarKind::success, Millis(4000));
  }

  ui::OverlayHost& host_;
  ui::DialogHandle handle_;
  std::shared_ptr<CalibrationStore> store_;
  std::string roomOid_;
  bool compact_ = false;
  std::optional<std::string> environment_;
  bool environmentBusy_ = false;
  std::optional<std::string> environmentError_;
  base::rx::Computed<bool> hasFrame_;
  std::unique_ptr<ui::Scope> bodyScope_;
  base::rx::Observable<int> toolsTick_{0, "_EnvironmentFieldState.tick"};
  ui::Scope scope_;  // last
};

}  // namespace

std::string calibrationAgeText(std::optional<base::async::TimePoint> frameAt, base::async::TimePoint now) {
  if (!frameAt) return "—";
  const auto age = std::chrono::duration_cast<Millis>(now - *frameAt).count();
  return replacedFirst(ui::tr("calibration.ago"), "{0}", formatCalibrationDuration(std::max<long long>(0, age)));
}

std::string formatCalibrationDuration(std::optional<long long> millis) {
  if (!millis) return "—";
  const long long ms = *millis;
  if (ms < 1000) return std::to_string(ms) + " ms";
  if (ms < 60000) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    return text;
  }
  return std::to_string(ms / 60000) + " min " + std::to_string((ms % 60000) / 1000) + " s";
}

base::async::Task<void> CalibrationDialog::show(ui::OverlayHost& host, std::string roomOid, std::string roomLabel,
                                                std::shared_ptr<CalibrationStore> store) {
  if (!store) store = CalibrationStore::create();
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.barrierLabel = "CalibrationDialog";
  // Full width on a narrow screen; otherwise at most 1400 wide, 16 px from the edges.
  const double width = ui::contextWidth(host);
  options.width = width < kCompactBelow ? width : std::min(1400.0, width - 32);
  if (width < kCompactBelow) options.borderRadius = 0;
  auto opening = ui::TevraDialogManager::showDialog(
      host,
      [&host, store, roomOid, roomLabel](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
        return std::make_unique<CalibrationDialogView>(host, std::move(handle), store, roomOid, roomLabel);
      },
      options);
  (void)co_await std::move(opening);
}

}  // namespace tevra::calibration
