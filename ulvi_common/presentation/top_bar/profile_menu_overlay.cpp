/*
 * Builds the menu under the avatar and a separate list of languages. The panel holds one Observer
 * whose builder picks a page by the store's state, so a row changes page by setting that state and
 * the builder does the rest. Organizations, room sets and languages share SelectionPage, which
 * deals in plain texts: it marks, filters and reports rows by their text, and the panel's
 * callbacks turn that text back into a choice. Rows that leave the menu close it first, which
 * destroys the panel, so what they still need is copied beforehand.
 */
#include "ulvi_common/presentation/top_bar/profile_menu_overlay.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/separator.h>

#include <algorithm>
#include <cctype>

#include "base/async/task.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/localization/language_store.h"
#include "ulvi_common/core/theme/width_class.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/presentation/top_bar/store/profile_menu_store.h"
#include "ulvi_common/presentation/top_bar/store/shell_session.h"
#include "ulvi_common/presentation/top_bar/store/top_bar_model.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/styles.h"
#include "ulvi_common/presentation/ui/tr.h"

namespace ulvi {

// The first test wins: where sizeM holds the menu takes nine tenths of the window, rounded down,
// so 555 would give 499. Otherwise it is 450 wide below sizeXl and 400 from there on, where
// generalPage() also leaves out the organization and room set rows.
int profileMenuWidth(double windowWidth) {
  if (theme::sizeM(windowWidth)) return static_cast<int>(windowWidth * 0.9);
  return ui::widthClass(windowWidth) < ui::WidthClass::sizeXl ? 450 : 400;
}

namespace {

using Element = std::unique_ptr<Gtk::Widget>;

std::string lower(std::string s) {
  // Taken as unsigned char because std::tolower is undefined for a negative value, which a byte of
  // a multi-byte character can be as plain char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

Gtk::Image* icon(std::string_view asset, int size) {
  return Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(asset, size, size, std::nullopt));
}

// One entry row: icon, text, optional arrow.
Gtk::Button* entry(std::string_view key, std::string_view iconAsset, const std::string& text, bool arrow) {
  auto* b = ui::named<Gtk::Button>(key);
  b->set_relief(Gtk::RELIEF_NONE);
  b->get_style_context()->add_class("profile-menu-item");
  // The button holds a box and not a label of its own, so its name is given explicitly.
  b->get_accessible()->set_name(text);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(*icon(iconAsset, 20), Gtk::PACK_SHRINK);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
  if (arrow) row->pack_end(*icon("assets/icons/v2/arrow_right.svg", 16), Gtk::PACK_SHRINK);
  b->add(*row);
  return b;
}

// Null when no language store is registered; callers have to test it.
std::shared_ptr<LanguageStore> languages() { return di::ServiceLocator::current().tryGet<LanguageStore>(); }

// A list page: back arrow and title, an optional search, the rows with the selected ones marked. Its rows
// come from the items given when it is made and follow the search text.
class SelectionPage final : public Gtk::Box {
 public:
  struct Options {
    std::string title;
    std::vector<std::string> items;
    // Compared with `items` by exact text; an entry that matches no item marks nothing.
    std::vector<std::string> selected;
    // Receives the row's text and not its index, so two items with the same text cannot be told
    // apart.
    std::function<void(const std::string&)> onChoose;
    std::function<void()> onBack;
    bool searchable = false;
    // The search's text when the page is made, and where each change of it goes.
    std::string query;
    std::function<void(const std::string&)> onQuery;
    // A first row of its own, with an icon, outside `items`: chosen by its own action, never by its text.
    struct Lead {
      std::string text;
      std::string icon;  // asset name under assets/icons/v2
      std::function<void()> onChoose;
    };
    std::optional<Lead> lead;
  };

  // Builds the fixed parts once, header, search and scroller; only the rows are made again later,
  // by filter().
  explicit SelectionPage(Options o) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), o_(std::move(o)) {
    set_name("profile_menu_page");
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* back = ui::named<Gtk::Button>("profile_menu_page_back");
    back->set_relief(Gtk::RELIEF_NONE);
    back->set_image(*icon("assets/icons/v2/arrow_back.svg", 20));
    back->get_accessible()->set_name(ui::tr("common.profile_menu.back"));  // an icon alone names nothing
    scope_.connect(back->signal_clicked(), [this] { o_.onBack(); });
    header->pack_start(*back, Gtk::PACK_SHRINK);
    auto* title = ui::named<Gtk::Label>("profile_menu_page_title", o_.title);
    title->get_style_context()->add_class("profile-menu-title");
    header->pack_start(*title, Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);
    if (o_.searchable) {
      auto* search = ui::named<Gtk::SearchEntry>("profile_menu_page_search");
      search->set_placeholder_text(ui::tr("common.profile_menu.search"));
      search->get_accessible()->set_name(ui::tr("common.profile_menu.search"));  // a placeholder names nothing
      search->set_text(o_.query);  // before the handler: restoring it reports nothing
      // Puts the cursor after the restored text, so typing goes on where it stopped.
      search->set_position(-1);
      scope_.connect(search->signal_changed(), [this, search] {
        const std::string text = search->get_text();
        // The query is handed out before the rows are filtered, so a page made later can start
        // from the same text.
        if (o_.onQuery) o_.onQuery(text);
        filter(text);
      });
      pack_start(*search, Gtk::PACK_SHRINK);
    }
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Never scrolls sideways. The list grows with its rows up to 340 pixels and scrolls beyond
    // that.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->set_max_content_height(340);
    scroll->set_propagate_natural_height(true);
    scroll->add(rows_);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
    // The first filling of the rows. Without a search field the query is ignored, as the user
    // could neither see nor clear it.
    filter(o_.searchable ? o_.query : std::string());
  }

 private:
  // Makes the rows anew for a search text, ignoring case; an empty text keeps them all. "nor"
  // keeps "North wing" because its lower-case form contains it. It runs from the constructor and
  // the search field, not from a row's click, so it does not destroy a button that is still
  // handling its own.
  void filter(const std::string& text) {
    rowButtons_.clear();  // destroying a row takes it out of the list
    const std::string needle = lower(text);
    // The lead row is filtered like the items, by its own text, and stays above them.
    if (o_.lead && (needle.empty() || lower(o_.lead->text).find(needle) != std::string::npos)) {
      auto* row = rowButtons_.emplace_back(std::make_unique<Gtk::Button>()).get();
      row->set_name("profile_menu_page_lead");
      row->set_relief(Gtk::RELIEF_NONE);
      row->get_accessible()->set_name(o_.lead->text);
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      box->pack_start(*icon(ui::iconAsset(o_.lead->icon), 16), Gtk::PACK_SHRINK);
      auto* label = Gtk::make_managed<Gtk::Label>(o_.lead->text);
      label->set_xalign(0);
      box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
      row->add(*box);
      scope_.connect(row->signal_clicked(), [this] { o_.lead->onChoose(); });
      rows_.pack_start(*row, Gtk::PACK_SHRINK);
    }
    for (const auto& item : o_.items) {
      if (!needle.empty() && lower(item).find(needle) == std::string::npos) continue;
      const bool selected = std::find(o_.selected.begin(), o_.selected.end(), item) != o_.selected.end();
      auto* row = rowButtons_.emplace_back(std::make_unique<Gtk::Button>()).get();
      row->set_name("profile_menu_page_item:" + item);
      row->set_relief(Gtk::RELIEF_NONE);
      auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      auto* label = Gtk::make_managed<Gtk::Label>(item);  // shown as text, whatever it holds
      label->set_xalign(0);
      box->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
      if (selected) {
        row->get_style_context()->add_class("selected");
        box->pack_end(*icon("assets/icons/v2/check.svg", 16), Gtk::PACK_SHRINK);
      }
      row->add(*box);
      scope_.connect(row->signal_clicked(), [this, item] { o_.onChoose(item); });
      rows_.pack_start(*row, Gtk::PACK_SHRINK);
    }
    // Widgets made after the page was first shown start hidden, so each refill has to show them.
    rows_.show_all();
  }

  Options o_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL};
  // Owns the buttons, which are not managed: clearing the vector is what destroys the rows.
  std::vector<std::unique_ptr<Gtk::Button>> rowButtons_;
  // Declared last and so destroyed first, before the rows and callbacks its handlers use.
  ui::Scope scope_;
};

class ProfileMenuPanel final : public Gtk::Box {
 public:
  // The context's model and store are used without a test and must be set. Only the search is
  // reset here: the first page is the one the store's state names at that moment.
  explicit ProfileMenuPanel(ProfileMenuContext c) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), c_(std::move(c)) {
    set_name("profile_menu");
    // Laid over the page below the avatar: a menu to a screen reader.
    get_accessible()->set_role(Atk::ROLE_MENU);
    get_style_context()->add_class("profile-menu");
    set_size_request(profileMenuWidth(c_.windowWidth), -1);
    c_.store->setSearchQuery("");  // a menu opened afresh starts with an empty search
    // Made here, once the scope its rows connect through exists.
    page_ = std::make_unique<ui::Observer>([this] { return buildPage(); });
    pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
    // Started last and not waited for: the menu shows at once, and the PIN row joins it if the
    // answer is yes.
    checkPin().detach();
  }

 private:
  ShellModel& model() const { return *c_.model; }

  // Runs inside the Observer, so reading the state here is what makes a later setState() change
  // the page.
  Element buildPage() {
    switch (c_.store->state()) {
      case ProfileMenuState::organizations:
        return organizationsPage();
      case ProfileMenuState::roomsets:
        return roomsetsPage();
      case ProfileMenuState::language:
        return languagePage();
      case ProfileMenuState::general:
        // The general page is returned after the switch, which also covers a value outside the
        // cases.
        break;
    }
    return generalPage();
  }

  Element generalPage() {
    auto page = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    page->set_name("profile_menu_general");
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    header->pack_start(*ui::named<Gtk::Label>("profile_menu_user_name", model().userName()), Gtk::PACK_SHRINK);
    auto* chip = ui::named<Gtk::Label>("profile_menu_role_chip", ui::tr(model().roleChipKey()));
    chip->get_style_context()->add_class("role-chip");
    header->pack_end(*chip, Gtk::PACK_SHRINK);
    page->pack_start(*header, Gtk::PACK_SHRINK);
    if (ui::widthClass(c_.windowWidth) < ui::WidthClass::sizeXl) {
      if (model().showOrganizationChoice()) {
        auto name = model().currentOrganizationName();
        // The name is shown only when the organizations are ready and there is a current one; in
        // any other case the row carries the general word.
        const std::string text = model().organizationsReady() && name ? *name : ui::tr("organization");
        auto* org = entry("profile_menu_organization_item", "assets/icons/v2/organization_icon.svg", text, true);
        scope_.connect(org->signal_clicked(), [this] { c_.store->setState(ProfileMenuState::organizations); });
        page->pack_start(*org, Gtk::PACK_SHRINK);
      }
      if (c_.showRoomsetSelector) {
        auto* rs =
            entry("profile_menu_roomsets_item", "assets/icons/v2/roomset_icon.svg", ui::tr("tevra.roomsets"), true);
        scope_.connect(rs->signal_clicked(), [this] { c_.store->setState(ProfileMenuState::roomsets); });
        page->pack_start(*rs, Gtk::PACK_SHRINK);
      }
      page->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    }
    auto store = languages();
    // Without a store the row names English, through the key "common.language.en".
    const std::string locale = store ? store->locale() : "en";
    auto* language = entry("profile_menu_language_item", "assets/icons/v2/language_icon.svg",
                           ui::tr("tevra.language") + " (" + ui::tr("common.language." + locale) + ")", true);
    // What happens is up to the context's action. The rows here set the states for organizations
    // and room sets but not the one for languages, so languagePage() appears only if that state is
    // set elsewhere.
    scope_.connect(language->signal_clicked(), [this] { c_.languageAction(); });
    page->pack_start(*language, Gtk::PACK_SHRINK);
    auto* password = entry("profile_menu_change_password_item", "assets/icons/v2/lock_icon.svg",
                           ui::tr("common.change_password"), false);
    scope_.connect(password->signal_clicked(), [this] {
      // Copied to the stack because close() takes c_ and its functions along; the action then runs
      // with the menu already gone.
      auto action = c_.changePassword;
      c_.close();  // destroys this panel: nothing of it is touched after
      if (action) action();
    });
    page->pack_start(*password, Gtk::PACK_SHRINK);
    // Read while building, so the change made by checkPin() rebuilds the page with this row. Until
    // then it is false and the row is absent.
    if (pinAvailable_.get()) {
      auto* pin =
          entry("profile_menu_change_pin_item", "assets/icons/v2/pattern_icon.svg", ui::tr("common.change_pin"), false);
      scope_.connect(pin->signal_clicked(), [this] {
        auto action = c_.changePin;
        c_.close();
        if (action) action();
      });
      page->pack_start(*pin, Gtk::PACK_SHRINK);
    }
    page->pack_start(*Gtk::make_managed<Gtk::Separator>(), Gtk::PACK_SHRINK);
    auto* logout =
        entry("profile_menu_logout_item", "assets/icons/v2/logout_icon.svg", ui::tr("common.action.logout"), false);
    scope_.connect(logout->signal_clicked(), [this] {
      ShellModel model = *c_.model;  // the panel goes with the close
      c_.close();
      // The lambda captures nothing and takes the model as a parameter, which the coroutine's
      // frame keeps. A capture would live in the temporary lambda, gone after this statement while
      // logout() may still be suspended.
      [](ShellModel m) -> base::async::Task<void> { co_await m.logout(); }(std::move(model)).detach();
    });
    page->pack_start(*logout, Gtk::PACK_SHRINK);
    page->show_all();
    return page;
  }

  Element organizationsPage() {
    SelectionPage::Options o;
    o.title = ui::tr("common.kiosk_organization");
    // Until both hold, the page has its title and back arrow but no rows.
    if (model().organizationsReady() && model().currentOrganization()) {
      o.items = model().organizationItems();
      if (model().offersOrganizationSelector())
        o.lead = SelectionPage::Options::Lead{.text = ui::tr("common.organization_selector"),
                                              .icon = std::string(ShellModel::kOrganizationSelectorIcon),
                                              .onChoose = [this] { model().chooseOrganizationSelector(); }};
      // Marks the row whose text equals the current name; without a name none is marked.
      if (auto name = model().currentOrganizationName()) o.selected = {*name};
    }
    o.onChoose = [this](const std::string& item) { model().chooseOrganizationItem(item); };
    o.onBack = [this] { c_.store->setState(ProfileMenuState::general); };
    o.searchable = model().services().session->isKarvoAdmin();
    // Kept across the page's rebuilds (a choice rebuilds it) without rebuilding it at each key.
    o.query = base::rx::untracked([this] { return c_.store->searchQuery(); });
    // Holds its own copy of the store pointer and so does not go through the panel.
    o.onQuery = [store = c_.store](const std::string& text) { store->setSearchQuery(text); };
    auto page = std::make_unique<SelectionPage>(std::move(o));
    page->show_all();
    return page;
  }

  // Several rows can be marked here. The handler itself neither closes the menu nor changes the
  // page; the back arrow returns to the general one.
  Element roomsetsPage() {
    SelectionPage::Options o;
    o.title = ui::tr("tevra.care_units");
    o.items = model().roomsetItems();
    o.selected = model().selectedRoomsetItems(ui::tr("tevra.error"));
    o.onChoose = [this](const std::string& label) { model().chooseRoomsetItem(label); };
    o.onBack = [this] { c_.store->setState(ProfileMenuState::general); };
    auto page = std::make_unique<SelectionPage>(std::move(o));
    page->show_all();
    return page;
  }

  Element languagePage() {
    SelectionPage::Options o;
    o.title = ui::tr("tevra.language");
    auto store = languages();
    if (store) {
      auto supported = store->supportedLanguages();
      for (const auto& l : supported) o.items.push_back(l.name);
      const std::string locale = store->locale();
      // The store knows the language by code, the page by name. With English (en) and Français
      // (fr), locale "fr" marks "Français"; a locale not in the list marks the first language,
      // here "English".
      auto it = std::find_if(supported.begin(), supported.end(), [&](const Language& l) { return l.code == locale; });
      if (it != supported.end()) {
        o.selected = {it->name};
      } else if (!supported.empty()) {
        o.selected = {supported.front().name};
      }
    }
    // Turns the chosen name back into its code; if two languages shared a name, the first would be
    // taken. The captured pointer keeps the store alive for the handler.
    o.onChoose = [store](const std::string& name) {
      if (!store) return;
      for (const auto& l : store->supportedLanguages())
        if (l.name == name) {
          store->changeLanguage(l.code).detach();
          return;
        }
    };
    o.onBack = [this] { c_.store->setState(ProfileMenuState::general); };
    auto page = std::make_unique<SelectionPage>(std::move(o));
    page->show_all();
    return page;
  }

  // The panel can be destroyed while the answer is awaited. The token and the copy of the model
  // are therefore taken before the wait and live in the coroutine's frame, and no member is
  // touched after it until the token has been tested.
  base::async::Task<void> checkPin() {
    auto alive = scope_.token();
    ShellModel model = *c_.model;
    const bool available = co_await model.changePinAvailable();
    if (!alive) co_return;  // the menu closed meanwhile
    pinAvailable_.set(available);
  }

  ProfileMenuContext c_;
  base::rx::Observable<bool> pinAvailable_{false};
  // Declared after c_ and pinAvailable_, which its builder reads, so it is destroyed before them.
  std::unique_ptr<ui::Observer> page_;
  // The last member, so it goes first, ahead of the page whose rows connect through it. This is
  // also why the page is made in the constructor's body.
  ui::Scope scope_;
};

class LanguagesList final : public Gtk::Box {
 public:
  explicit LanguagesList(std::function<void()> afterChoice)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2), afterChoice_(std::move(afterChoice)) {
    set_name("languages_overlay");
    get_style_context()->add_class("languages-list");
    set_size_request(200, -1);
    if (auto store = languages()) {
      for (const auto& l : store->supportedLanguages()) {
        if (!l.enabled) continue;
        auto* row = ui::named<Gtk::Button>("languages_overlay_item:" + l.code, l.name);
        row->set_relief(Gtk::RELIEF_NONE);
        scope_.connect(row->signal_clicked(), [this, store, code = l.code] {
          // The change runs on by itself; the callback below does not wait for it.
          store->changeLanguage(code).detach();
          // Called through a copy on the stack, since destroying the list would destroy
          // afterChoice_ in the middle of its own call.
          auto after = afterChoice_;
          if (after) after();  // may destroy this list
        });
        pack_start(*row, Gtk::PACK_SHRINK);
      }
    }
    show_all();
  }

 private:
  // May be empty; a choice then only changes the language.
  std::function<void()> afterChoice_;
  ui::Scope scope_;
};

}  // namespace

// The caller owns the panel, and the context's close() is expected to destroy it.
std::unique_ptr<Gtk::Widget> makeProfileMenuPanel(ProfileMenuContext context) {
  return std::make_unique<ProfileMenuPanel>(std::move(context));
}

std::unique_ptr<Gtk::Widget> makeLanguagesList(std::function<void()> afterChoice) {
  return std::make_unique<LanguagesList>(std::move(afterChoice));
}

}  // namespace ulvi
