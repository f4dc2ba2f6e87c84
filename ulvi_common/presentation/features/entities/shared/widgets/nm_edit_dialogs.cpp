#include "ulvi_common/presentation/features/entities/shared/widgets/nm_edit_dialogs.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/expander.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/spinner.h>
#include <gtkmm/switch.h>

#include <algorithm>
#include <any>
#include <utility>
#include <vector>

#include "ulvi_common/core/localization/localization_extension.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_edit_dialog_stores.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/nm_settings_schema.h"
#include "ulvi_common/presentation/features/entities/shared/widgets/store/shell_text.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/overlay_host.h"
#include "ulvi_common/presentation/ui/scope.h"

namespace ulvi::shell_widgets {
namespace {

ui::DialogOptions nmEditPlacement(const char* barrier) {
  ui::DialogOptions options;
  options.placement = ulvi::DialogPlacement::centred;
  options.fitContent = true;
  options.barrierLabel = barrier;
  return options;
}

Gtk::Label* nmEditLabel(const std::string& text, std::initializer_list<const char*> classes = {}) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_xalign(0);
  l->set_line_wrap(true);
  for (const char* c : classes) l->get_style_context()->add_class(c);
  return l;
}

// A labelled entry: the label above, the refusal (hidden until set) below.
struct NmLabelledEntry {
  Gtk::Box* box = nullptr;
  Gtk::Entry* entry = nullptr;
  Gtk::Label* error = nullptr;
};

NmLabelledEntry nmEntry(const std::string& key, const std::string& label, const std::string& hint, bool mono,
                        const std::string& errorKey = {}) {
  NmLabelledEntry out;
  out.box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  out.box->pack_start(*nmEditLabel(label, {"secondary-text"}), Gtk::PACK_SHRINK);
  out.entry = ui::named<Gtk::Entry>(key);
  out.entry->set_placeholder_text(hint);
  out.entry->get_accessible()->set_name(label);
  if (mono) out.entry->get_style_context()->add_class("monospace");
  out.box->pack_start(*out.entry, Gtk::PACK_SHRINK);
  if (!errorKey.empty()) {
    out.error = ui::named<Gtk::Label>(errorKey);
    out.error->set_xalign(0);
    out.error->get_style_context()->add_class("error-text");
    out.error->set_no_show_all(true);
    out.box->pack_start(*out.error, Gtk::PACK_SHRINK);
  }
  return out;
}

void nmShowRefusal(Gtk::Label* error, const std::optional<std::string>& key) {
  if (!error) return;
  if (key) {
    error->set_text(ulvi::tr(*key));
    error->show();
  } else {
    error->hide();
  }
}

// Two linked toggle buttons, one of them active.
std::pair<Gtk::RadioButton*, Gtk::RadioButton*> nmSegments(Gtk::Box& into, const char* keyA, const std::string& a,
                                                           const char* keyB, const std::string& b, bool firstActive) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->get_style_context()->add_class("linked");
  auto* first = ui::named<Gtk::RadioButton>(keyA, a);
  auto* second = ui::named<Gtk::RadioButton>(keyB, b);
  second->join_group(*first);
  for (auto* r : {first, second}) {
    r->set_mode(false);
    row->pack_start(*r, Gtk::PACK_EXPAND_WIDGET);
  }
  (firstActive ? first : second)->set_active(true);
  into.pack_start(*row, Gtk::PACK_SHRINK);
  return {first, second};
}

Gtk::Box* nmButtonRow(Gtk::Button* cancel, Gtk::Button* ok) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  ok->get_style_context()->add_class("suggested-action");
  row->pack_end(*ok, Gtk::PACK_SHRINK);
  row->pack_end(*cancel, Gtk::PACK_SHRINK);
  return row;
}

// ---- quick IPv4 editor ----

class NmIpEditView final : public Gtk::Box {
 public:
  NmIpEditView(const NmConnectionDetail& detail, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), handle_(std::move(handle)) {
    set_name("nmIpEdit");
    set_border_width(20);
    set_size_request(420, -1);
    const auto initial = nmIpEditInitial(detail);
    pack_start(*nmEditLabel(ulvi::tr("nm.ip.title"), {"title-medium"}), Gtk::PACK_SHRINK);
    auto [dhcp, manual] =
        nmSegments(*this, "nmIpDhcp", ulvi::tr("nm.ip.dhcp"), "nmIpStatic", ulvi::tr("nm.ip.static"), initial.dhcp);
    dhcp_ = dhcp;
    note_ = ui::named<Gtk::Label>("nmIpAutoNote", ulvi::tr("nm.ip.auto_note"));
    note_->set_xalign(0);
    note_->get_style_context()->add_class("secondary-text");
    pack_start(*note_, Gtk::PACK_SHRINK);
    fields_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    address_ = nmEntry("nmIpAddress", ulvi::tr("nm.ip.address"), "192.168.1.50/24", true, "nmIpAddressError");
    gateway_ = nmEntry("nmIpGateway", ulvi::tr("nm.ip.gateway"), "192.168.1.1", true);
    dns_ = nmEntry("nmIpDns", ulvi::tr("nm.ip.dns"), "8.8.8.8 1.1.1.1", true);
    address_.entry->set_text(initial.address);
    gateway_.entry->set_text(initial.gateway);
    dns_.entry->set_text(initial.dns);
    for (auto* b : {address_.box, gateway_.box, dns_.box}) fields_->pack_start(*b, Gtk::PACK_SHRINK);
    pack_start(*fields_, Gtk::PACK_SHRINK);
    auto* cancel = ui::named<Gtk::Button>("nmIpCancel", ulvi::tr("nm.cancel"));
    auto* save = ui::named<Gtk::Button>("nmIpSave", ulvi::tr("nm.save"));
    pack_start(*nmButtonRow(cancel, save), Gtk::PACK_SHRINK);
    show_all();
    note_->set_no_show_all(true);
    fields_->set_no_show_all(true);
    sync();
    // The fields keep their text while the choice goes back and forth.
    scope_.connect(dhcp_->signal_toggled(), [this] { sync(); });
    scope_.connect(address_.entry->signal_changed(), [this] { nmShowRefusal(address_.error, std::nullopt); });
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(); });
    scope_.connect(save->signal_clicked(), [this] { submit(); });
    handle_.onPopAttempt([h = handle_] { h.close(); });
  }

 private:
  void sync() {
    const bool auto_ = dhcp_->get_active();
    note_->set_visible(auto_);
    fields_->set_visible(!auto_);
    if (!auto_) fields_->show_all();
    nmShowRefusal(address_.error, std::nullopt);
  }
  void submit() {
    NmIpEditState state{dhcp_->get_active(), address_.entry->get_text(), gateway_.entry->get_text(),
                        dns_.entry->get_text()};
    if (!state.dhcp) {
      const auto refusal = nmAddressRefusal(state.address);
      nmShowRefusal(address_.error, refusal);
      if (refusal) return;
    }
    handle_.close(nmIpEditAnswer(state));
  }

  ui::DialogHandle handle_;
  Gtk::RadioButton* dhcp_ = nullptr;
  Gtk::Label* note_ = nullptr;
  Gtk::Box* fields_ = nullptr;
  NmLabelledEntry address_, gateway_, dns_;
  ui::Scope scope_;  // last
};

// ---- create dialog ----

class NmCreateView final : public Gtk::Box {
 public:
  explicit NmCreateView(ui::DialogHandle handle) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), handle_(std::move(handle)) {
    set_name("nmCreate");
    set_border_width(20);
    set_size_request(420, -1);
    pack_start(*nmEditLabel(ulvi::tr("nm.create.title"), {"title-medium"}), Gtk::PACK_SHRINK);
    auto [wifi, ethernet] = nmSegments(*this, "nmCreateWifi", ulvi::tr("nm.create.wifi"), "nmCreateEthernet",
                                       ulvi::tr("nm.create.ethernet"), true);
    wifi_ = wifi;
    name_ = nmEntry("nmCreateName", ulvi::tr("nm.create.name"), "", false, "nmCreateNameError");
    ssid_ = nmEntry("nmCreateSsid", ulvi::tr("nm.create.ssid"), "", false, "nmCreateSsidError");
    pack_start(*name_.box, Gtk::PACK_SHRINK);
    pack_start(*ssid_.box, Gtk::PACK_SHRINK);
    auto* note = ui::named<Gtk::Label>("nmCreateNote", ulvi::tr("nm.create.note"));
    note->set_xalign(0);
    note->set_line_wrap(true);
    note->set_max_width_chars(50);
    note->get_style_context()->add_class("secondary-text");
    pack_start(*note, Gtk::PACK_SHRINK);
    auto* cancel = ui::named<Gtk::Button>("nmCreateCancel", ulvi::tr("nm.cancel"));
    auto* ok = ui::named<Gtk::Button>("nmCreateOk", ulvi::tr("nm.create.create"));
    pack_start(*nmButtonRow(cancel, ok), Gtk::PACK_SHRINK);
    show_all();
    ssid_.box->set_no_show_all(true);
    scope_.connect(wifi_->signal_toggled(), [this] { ssid_.box->set_visible(wifi_->get_active()); });
    // A refusal stands for what was given: typing in its field answers it.
    for (NmLabelledEntry* field : {&name_, &ssid_})
      scope_.connect(field->entry->signal_changed(), [error = field->error] { nmShowRefusal(error, std::nullopt); });
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(); });
    scope_.connect(ok->signal_clicked(), [this] { create(); });
    handle_.onPopAttempt([h = handle_] { h.close(); });
  }

 private:
  void create() {
    const std::string type = wifi_->get_active() ? "wifi" : "ethernet";
    const std::string name = name_.entry->get_text();
    const std::string ssid = ssid_.entry->get_text();
    nmShowRefusal(name_.error, nmRequiredRefusal(name));
    nmShowRefusal(ssid_.error, type == "wifi" ? nmRequiredRefusal(ssid) : std::nullopt);
    if (auto answer = nmCreateAnswer(type, name, ssid)) handle_.close(*answer);
  }

  ui::DialogHandle handle_;
  Gtk::RadioButton* wifi_ = nullptr;
  NmLabelledEntry name_, ssid_;
  ui::Scope scope_;  // last
};

// ---- full editor ----

class NmFullEditView final : public Gtk::Box {
 public:
  NmFullEditView(std::shared_ptr<NmFullEditStore> store, ui::DialogHandle handle)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), store_(std::move(store)), handle_(std::move(handle)) {
    set_name("nmFullEdit");
    set_size_request(600, 640);
    auto* s = store_.get();
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->set_border_width(12);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("document-edit-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    header->pack_start(*icon, Gtk::PACK_SHRINK);
    header->pack_start(*nmEditLabel(trWith("nm.full.title", {{"name", s->name()}}), {"semibold"}),
                       Gtk::PACK_EXPAND_WIDGET);
    auto* close = ui::named<Gtk::Button>("nmFullClose");
    auto* closeIcon = Gtk::make_managed<Gtk::Image>();
    closeIcon->set_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
    close->set_image(*closeIcon);
    close->set_relief(Gtk::RELIEF_NONE);
    close->get_accessible()->set_name(ulvi::tr("nm.close"));
    header->pack_end(*close, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);
    pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* body = Gtk::make_managed<ui::Observer>([this] { return buildBody(); });
    pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
    auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    footer->set_border_width(12);
    auto* cancel = ui::named<Gtk::Button>("nmFullCancel", ulvi::tr("nm.cancel"));
    auto* save = ui::named<Gtk::Button>("nmFullSave", ulvi::tr("nm.save"));
    save->get_style_context()->add_class("suggested-action");
    footer->pack_end(*save, Gtk::PACK_SHRINK);
    footer->pack_end(*cancel, Gtk::PACK_SHRINK);
    pack_start(*footer, Gtk::PACK_SHRINK);
    show_all();
    scope_.react([s] { return std::make_pair(s->loading(), s->saving()); },
                 [close, cancel, save](const std::pair<bool, bool>& state) {
                   close->set_sensitive(!state.second);
                   cancel->set_sensitive(!state.second);
                   save->set_sensitive(!state.first && !state.second);
                   if (state.second) {
                     auto* spinner = Gtk::make_managed<Gtk::Spinner>();
                     spinner->start();
                     save->set_label("");
                     save->set_image(*spinner);
                     save->set_always_show_image(true);
                   } else {
                     save->set_image(*Gtk::make_managed<Gtk::Image>());
                     save->set_always_show_image(false);
                     save->set_label(ulvi::tr("nm.save"));
                   }
                 });
    scope_.connect(close->signal_clicked(), [this] { handle_.close(false); });
    scope_.connect(cancel->signal_clicked(), [this] { handle_.close(false); });
    scope_.connect(save->signal_clicked(), [this] { saveNow().detach(); });
    handle_.onPopAttempt([this, s] {
      if (!s->saving()) handle_.close(false);
    });
  }
  ~NmFullEditView() override { store_->close(); }

 private:
  std::unique_ptr<Gtk::Widget> buildBody() {
    auto* s = store_.get();
    if (s->loading()) {
      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      auto* spinner = ui::named<Gtk::Spinner>("nmFullSpinner");
      spinner->start();
      spinner->set_size_request(32, 32);
      box->set_center_widget(*spinner);
      box->show_all();
      return box;
    }
    if (s->error()) {
      auto label = std::make_unique<Gtk::Label>(trWith("nm.error", {{"text", *s->error()}}));
      label->set_name("nmFullError");
      label->set_line_wrap(true);
      label->get_style_context()->add_class("error-text");
      label->show();
      return label;
    }
    auto scroller = std::make_unique<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller->set_vexpand(true);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    list->set_border_width(12);
    for (const auto& [setting, properties] : s->groups())
      list->pack_start(*buildGroup(setting, properties), Gtk::PACK_SHRINK);
    scroller->add(*list);
    scroller->show_all();
    return scroller;
  }

  Gtk::Widget* buildGroup(const std::string& setting, const NmOrderedMap& properties) {
    auto* section = ui::named<Gtk::Expander>("nmFullSection");
    auto* title = nmEditLabel(nmSettingLabel(setting), {"semibold"});
    section->set_label_widget(*title);
    section->set_expanded(setting == "connection" || setting == "ipv4" || setting == "802-11-wireless");
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    content->set_margin_start(12);
    const std::string prefix = setting + ".";
    auto has = [&properties](std::string_view name) {
      return std::any_of(properties.begin(), properties.end(), [name](const auto& p) { return p.first == name; });
    };
    for (const auto& spec : nmSchema()) {
      if (spec.key.rfind(prefix, 0) != 0 || !has(std::string_view(spec.key).substr(prefix.size()))) continue;
      content->pack_start(*buildField(spec), Gtk::PACK_SHRINK);
    }
    std::vector<std::string> others;
    for (const auto& [property, v] : properties)
      if (!nmSchemaEntry(prefix + property)) others.push_back(property);
    std::sort(others.begin(), others.end());
    if (!others.empty()) {
      auto* advanced = ui::named<Gtk::Expander>("nmFullAdvanced");
      advanced->set_label_widget(
          *nmEditLabel(trWith("nm.full.advanced", {{"count", std::to_string(others.size())}}), {"secondary-text"}));
      auto* raw = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
      for (const auto& property : others) raw->pack_start(*buildRawField(prefix + property), Gtk::PACK_SHRINK);
      advanced->add(*raw);
      content->pack_start(*advanced, Gtk::PACK_SHRINK);
    }
    section->add(*content);
    return section;
  }

  Gtk::Label* helpLabel(const std::string& text) {
    auto* help = nmEditLabel(text, {"secondary-text", "caption"});
    help->set_lines(4);
    help->set_ellipsize(Pango::ELLIPSIZE_END);
    help->set_max_width_chars(60);
    return help;
  }

  Gtk::Widget* textField(const std::string& key, const std::string& label, const std::optional<std::string>& help,
                         bool secret, bool numeric, bool mono) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    box->pack_start(*nmEditLabel(label, {"secondary-text"}), Gtk::PACK_SHRINK);
    auto* entry = ui::named<Gtk::Entry>("nmField." + key);
    entry->set_text(store_->value(key));
    entry->get_accessible()->set_name(label);
    if (mono) entry->get_style_context()->add_class("monospace");
    if (secret) {
      entry->set_visibility(false);
      entry->set_invisible_char(U'•');
    }
    if (numeric) entry->set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
    std::weak_ptr<NmFullEditStore> weak = store_;
    entry->signal_changed().connect([weak, entry, key] {
      if (auto st = weak.lock()) st->setValue(key, entry->get_text());
    });
    box->pack_start(*entry, Gtk::PACK_SHRINK);
    if (help) box->pack_start(*helpLabel(*help), Gtk::PACK_SHRINK);
    return box;
  }

  Gtk::Widget* buildField(const NmFieldSpec& spec) {
    const std::string label = ulvi::tr(spec.labelKey);
    const std::string help = ulvi::tr(spec.helpKey);
    std::weak_ptr<NmFullEditStore> weak = store_;
    const std::string key = spec.key;
    switch (spec.kind) {
      case NmFieldKind::text:
      case NmFieldKind::secret:
      case NmFieldKind::integer:
        return textField(key, label, help, spec.kind == NmFieldKind::secret, spec.kind == NmFieldKind::integer, false);
      case NmFieldKind::boolean: {
        auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
        auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        texts->pack_start(*nmEditLabel(label), Gtk::PACK_SHRINK);
        texts->pack_start(*helpLabel(help), Gtk::PACK_SHRINK);
        row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
        auto* toggle = ui::named<Gtk::Switch>("nmField." + key);
        toggle->set_valign(Gtk::ALIGN_CENTER);
        toggle->set_active(store_->value(key) == "yes");
        toggle->get_accessible()->set_name(label);
        toggle->property_active().signal_changed().connect([weak, toggle, key] {
          if (auto st = weak.lock()) st->setValue(key, toggle->get_active() ? "yes" : "no");
        });
        row->pack_end(*toggle, Gtk::PACK_SHRINK);
        return row;
      }
      case NmFieldKind::options: {
        auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
        box->pack_start(*nmEditLabel(label, {"secondary-text"}), Gtk::PACK_SHRINK);
        auto* combo = ui::named<Gtk::ComboBoxText>("nmField." + key);
        combo->get_accessible()->set_name(label);
        std::vector<std::string> items = spec.options;
        const std::string current = store_->value(key);
        // A value the device holds outside the list stays choosable, first.
        if (!current.empty() && std::find(items.begin(), items.end(), current) == items.end())
          items.insert(items.begin(), current);
        for (const auto& item : items) combo->append(item, item);
        if (!current.empty()) combo->set_active_id(current);
        combo->signal_changed().connect([weak, combo, key] {
          if (auto st = weak.lock()) st->setValue(key, combo->get_active_id());
        });
        box->pack_start(*combo, Gtk::PACK_SHRINK);
        box->pack_start(*helpLabel(help), Gtk::PACK_SHRINK);
        return box;
      }
    }
    return Gtk::make_managed<Gtk::Box>();
  }

  Gtk::Widget* buildRawField(const std::string& key) {
    return textField(key, key.substr(key.find('.') + 1), nmAdvancedHelpFor(key), false, false, true);
  }

  base::async::Task<void> saveNow() {
    auto alive = scope_.token();
    auto store = store_;
    auto handle = handle_;
    auto saving = store->save();
    const auto answer = co_await std::move(saving);
    if (!alive || !answer) co_return;
    handle.close(*answer);
  }

  std::shared_ptr<NmFullEditStore> store_;
  ui::DialogHandle handle_;
  ui::Scope scope_;  // last
};

}  // namespace

base::async::Task<std::optional<NmIpEditResult>> NmIpEditDialog::show(ui::OverlayHost& host,
                                                                      NmConnectionDetail detail) {
  auto build = [detail](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NmIpEditView>(detail, std::move(handle));
  };
  auto opening = host.openDialog(std::move(build), nmEditPlacement("NmIpEditDialog"));
  const std::any answer = co_await std::move(opening);
  if (const auto* r = std::any_cast<NmIpEditResult>(&answer)) co_return *r;
  co_return std::nullopt;
}

base::async::Task<bool> NmFullEditDialog::show(ui::OverlayHost& host, std::shared_ptr<RemoteShellTransport> transport,
                                               std::string uuid, std::string name) {
  ui::OverlayHost* where = &host;
  auto store =
      NmFullEditStore::create({std::move(transport), std::move(uuid), std::move(name),
                               [where](std::string text) { where->showSnackBarText(text, ui::SnackBarKind::error); }});
  store->fetch().detach();
  auto build = [store](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NmFullEditView>(store, std::move(handle));
  };
  auto opening = host.openDialog(std::move(build), nmEditPlacement("NmFullEditDialog"));
  const std::any answer = co_await std::move(opening);
  store->close();
  const bool* saved = std::any_cast<bool>(&answer);
  co_return saved&&* saved;
}

base::async::Task<std::optional<NmCreateResult>> NmCreateDialog::show(ui::OverlayHost& host) {
  auto build = [](ui::DialogHandle handle) -> std::unique_ptr<Gtk::Widget> {
    return std::make_unique<NmCreateView>(std::move(handle));
  };
  auto opening = host.openDialog(std::move(build), nmEditPlacement("NmCreateDialog"));
  const std::any answer = co_await std::move(opening);
  if (const auto* r = std::any_cast<NmCreateResult>(&answer)) co_return *r;
  co_return std::nullopt;
}

}  // namespace ulvi::shell_widgets
