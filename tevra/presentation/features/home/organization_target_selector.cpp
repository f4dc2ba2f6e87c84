/*
 * Draws the searchable list of organizations, used both as a dialog's content and as the body of a
 * page. The search field writes the query to the store, and the list is built from what the store
 * returns, so the widget does no filtering of its own. An observer calls buildList(), which makes
 * a spinner, an empty note or one tile per organization. A tapped tile passes its organization to
 * the store's select(), and from there the result reaches whoever created the store. The store is
 * started at the end of the constructor, when all widgets and subscriptions exist.
 */
#include "tevra/presentation/features/home/organization_target_selector.h"

#include <atkmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <string>
#include <utility>

#include "tevra/presentation/features/home/home_texts.h"
#include "tevra/presentation/features/home/store/organization_target_selector_store.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/presentation/ui/bind.h"
#include "ulvi_common/presentation/ui/cached_svg_icons.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/observer.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"

namespace tevra::home {

namespace {

// The image is managed, so the container it is packed into owns it and callers need not keep the
// pointer.
Gtk::Widget* icon(const char* asset, int size) {
  return Gtk::make_managed<Gtk::Image>(ui::CachedSvgIcons::instance().pixbuf(asset, size));
}

// _StatChip: an icon and a text in one colour (a style class), on that colour at 10 %, with a tooltip.
Gtk::Widget* statChip(const char* key, const char* asset, const std::string& text, const std::string& tooltip,
                      const char* colour) {
  auto* chip = ui::named<Gtk::Box>(key, Gtk::ORIENTATION_HORIZONTAL, 4);
  auto style = chip->get_style_context();
  style->add_class("stat-chip");
  style->add_class(colour);
  chip->set_tooltip_text(tooltip);
  chip->pack_start(*icon(asset, 14), Gtk::PACK_SHRINK);
  chip->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
  return chip;
}

// _OrganizationTile: a card that selects its organization when tapped. Without sensors it is drawn inactive.
Gtk::Widget* organizationTile(const ulvi::ObservableOrganization& organization, std::function<void()> onTap) {
  const std::string label = organization.organizationLabel();
  const auto customer = organization.erpCustomerName();
  // One set of figures feeds both the inactive style and the three chips, so a tile drawn inactive
  // also shows a sensor count of 0.
  const auto figures = organizationFigures(roomsetFacts(organization));
  auto* tile = ui::named<Gtk::Button>("organizationTile_" + label);
  auto style = tile->get_style_context();
  style->add_class("organization-tile");
  // This is style only: the button stays sensitive, and an organization without sensors can still
  // be chosen.
  if (figures.sensors == 0) style->add_class("inactive");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(*icon("assets/icons/v2/org-business.svg", 32), Gtk::PACK_SHRINK);

  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  // The customer name is the title when there is one. If it is absent or empty the label takes its
  // place, and title and subtitle then read the same.
  auto* title = Gtk::make_managed<Gtk::Label>(customer && !customer->empty() ? *customer : label);
  title->get_style_context()->add_class("organization-tile-title");
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_xalign(0);
  auto* subtitle = Gtk::make_managed<Gtk::Label>(label);
  subtitle->get_style_context()->add_class("organization-tile-subtitle");
  subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
  subtitle->set_xalign(0);
  names->pack_start(*title, Gtk::PACK_SHRINK);
  names->pack_start(*subtitle, Gtk::PACK_SHRINK);
  // The flag picks text and colour together: "ulvicore" in brown when migrated, "openapi" in dark
  // green otherwise. Both words are shown untranslated; only the tooltip is translated.
  const bool migrated = organization.orgIsMigrated();
  auto* api = Gtk::make_managed<Gtk::Box>();
  api->pack_start(*statChip("organizationTileApi", "assets/icons/v2/link.svg", migrated ? "ulvicore" : "openapi",
                            ui::tr("tevra.home.selector.api_type"), migrated ? "brown" : "dark-green"),
                  Gtk::PACK_SHRINK);
  names->pack_start(*api, Gtk::PACK_SHRINK);
  row->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);

  auto* infrastructure = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  infrastructure->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr("tevra.home.selector.infrastructure")),
                             Gtk::PACK_SHRINK);
  // A FlowBox moves chips to a further line when the tile is narrow. Selection is off because the
  // chips only display figures.
  auto* chips = Gtk::make_managed<Gtk::FlowBox>();
  chips->set_selection_mode(Gtk::SELECTION_NONE);
  chips->set_column_spacing(4);
  chips->set_row_spacing(4);
  chips->add(*statChip("organizationTileRoomsets", "assets/icons/v2/roomset_icon.svg",
                       fill(ui::tr("tevra.home.selector.roomsets"), {{"count", std::to_string(figures.roomsets)}}),
                       ui::tr("tevra.home.selector.roomsets_tooltip"), "blue"));
  chips->add(*statChip("organizationTileRooms", "assets/icons/v2/care_units_icon.svg",
                       fill(ui::tr("tevra.home.selector.rooms"), {{"count", std::to_string(figures.rooms)}}),
                       ui::tr("tevra.home.selector.rooms_tooltip"), "blue"));
  // With 12 sensors of which 9 are online, "{online}" becomes 9 and "{count}" becomes 12. The
  // translation must use exactly these placeholder names.
  chips->add(*statChip("organizationTileSensors", "assets/icons/v2/icon-sensor-enabled.svg",
                       fill(ui::tr("tevra.home.selector.sensors"), {{"online", std::to_string(figures.onlineSensors)},
                                                                    {"count", std::to_string(figures.sensors)}}),
                       ui::tr("tevra.home.selector.sensors_tooltip"), "green"));
  infrastructure->pack_start(*chips, Gtk::PACK_SHRINK);
  row->pack_start(*infrastructure, Gtk::PACK_SHRINK);
  row->pack_start(*icon("assets/icons/v2/arrow_right.svg", 24), Gtk::PACK_SHRINK);
  tile->add(*row);
  // A button holding a box takes no name from its labels: the organization's is what a screen reader reads.
  tile->get_accessible()->set_name(title->get_text());
  tile->signal_clicked().connect(std::move(onTap));
  return tile;
}

// One class serves both factories at the end; the dialog and the page differ only in their title
// keys and in whether `onCancel` is given. Its callbacks capture `this`, so the members they use
// must outlive them, which the order of the fields ensures.
class OrganizationTargetSelector final : public Gtk::Box {
 public:
  // Without `onCancel`, no footer.
  OrganizationTargetSelector(std::shared_ptr<OrganizationTargetSelectorStore> store, std::function<void()> onCancel,
                             const std::string& titleKey, const std::string& subtitleKey)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(std::move(store)) {
    // The name for the dialog; the organization selector page sets its own name over it.
    set_name("organizationTargetSelector");
    get_style_context()->add_class("organization-target-selector");
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    header->pack_start(*logo(), Gtk::PACK_SHRINK);
    auto* title = ui::named<Gtk::Label>("organizationTargetSelectorTitle", ui::tr(titleKey));
    title->get_style_context()->add_class("screen-title");
    header->pack_start(*title, Gtk::PACK_SHRINK);
    header->pack_start(*Gtk::make_managed<Gtk::Label>(ui::tr(subtitleKey)), Gtk::PACK_SHRINK);
    pack_start(*header, Gtk::PACK_SHRINK);

    auto* search = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    search->pack_start(*icon("assets/icons/v2/search.svg", 20), Gtk::PACK_SHRINK);
    ulvi::KarvoTextFieldOptions searchOptions;
    // Goes straight to the store on each reported change; the list and the clear button then
    // follow the store's query, not the field.
    searchOptions.onChanged = [this](const std::string& text) { store_->setQuery(text); };
    field_ = ulvi::karvoTextField("organizationTargetSearch", std::move(searchOptions));
    field_->set_placeholder_text(ui::tr("tevra.home.selector.search_hint"));
    field_->get_accessible()->set_name(ui::tr("tevra.home.selector.search_hint"));  // a placeholder names nothing
    search->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
    auto* clear = ui::named<Gtk::Button>("organizationTargetSearchClear");
    auto* cross = icon("assets/icons/v2/close.svg", 16);
    clear->add(*cross);
    cross->show();  // the button is left out of show_all, and its cross with it
    clear->set_tooltip_text(ui::tr("tevra.home.selector.search_clear"));
    clear->get_accessible()->set_name(ui::tr("tevra.home.selector.search_clear"));
    // Keeps the show_all() below from showing the button while the search is empty; the reaction
    // on the query controls it instead.
    clear->set_no_show_all(true);
    search->pack_start(*clear, Gtk::PACK_SHRINK);
    pack_start(*search, Gtk::PACK_SHRINK);

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // There is no horizontal scrolling: long tile names are ellipsized to fit the width, and only
    // the height scrolls.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroll->set_vexpand(true);
    // The observer is not a managed widget: list_ owns it and the scroller merely displays it. It
    // must therefore go on living in the member after the constructor returns.
    list_ = std::make_unique<ui::Observer>([this] { return buildList(); });
    scroll->add(*list_);
    pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);

    if (onCancel) {
      auto* footer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
      footer->set_halign(Gtk::ALIGN_END);
      auto* cancel = ui::named<Gtk::Button>("organizationTargetCancel", ui::tr("tevra.home.cancel"));
      // Cancel alone: a tile's press is the choice (the change screen asks for the confirmation), so a
      // Confirm here could never apply anything.
      footer->pack_start(*cancel, Gtk::PACK_SHRINK);
      pack_start(*footer, Gtk::PACK_SHRINK);
      // Moved only here, after the test above has decided on the footer. The parameter is empty
      // from this line on.
      scope_.connect(cancel->signal_clicked(), std::move(onCancel));
    }
    show_all();

    // The store's query is cleared directly as well, so the reset does not depend on the field
    // reporting a change made by code.
    scope_.connect(clear->signal_clicked(), [this] {
      field_->set_text("");
      store_->setQuery("");
    });
    scope_.react([this] { return !store_->query().empty(); }, [clear](bool shown) { clear->set_visible(shown); });
    // Comes last, so that whatever the store changes when it starts meets finished widgets and
    // connected reactions.
    store_->start();
  }

 private:
  // Loading is tested before emptiness: a list that has not arrived yet must appear as a spinner
  // and not as "none found".
  std::unique_ptr<Gtk::Widget> buildList() {
    if (store_->loading()) {
      auto spinner = std::make_unique<Gtk::Spinner>();
      spinner->set_name("organizationTargetLoading");
      spinner->start();
      // This branch returns before the show_all() at the end, so the spinner has to be shown here.
      spinner->show();
      return spinner;
    }
    const auto organizations = store_->organizations();
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
    // Reached only when loading is over, so an empty result really means that there is nothing to
    // offer for the present query.
    if (organizations.empty()) {
      box->set_name("organizationTargetEmpty");
      box->set_valign(Gtk::ALIGN_CENTER);
      box->pack_start(*icon("assets/icons/v2/search.svg", 48), Gtk::PACK_SHRINK);
      auto* none = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.home.selector.none_found"));
      none->get_style_context()->add_class("screen-title");
      box->pack_start(*none, Gtk::PACK_SHRINK);
      auto* hint = Gtk::make_managed<Gtk::Label>(ui::tr("tevra.home.selector.none_found_hint"));
      hint->get_style_context()->add_class("dim-label");
      box->pack_start(*hint, Gtk::PACK_SHRINK);
    } else {
      box->set_name("organizationTargetList");
      // The tiles hold the store weakly, so a tile cannot keep it alive and a tap after it has
      // gone does nothing. The organization is captured by copy, one per tile, because the loop
      // variable ends with its iteration.
      std::weak_ptr<OrganizationTargetSelectorStore> weak = store_;
      for (const auto& organization : organizations) {
        box->pack_start(*organizationTile(*organization,
                                          [weak, organization] {
                                            if (auto store = weak.lock()) store->select(organization);
                                          }),
                        Gtk::PACK_SHRINK);
      }
    }
    // Shows the box and all its descendants, the tiles included; organizationTile() returns its
    // button without showing it.
    box->show_all();
    return box;
  }

  std::shared_ptr<OrganizationTargetSelectorStore> store_;
  Gtk::Entry* field_ = nullptr;
  // Declared after store_ and therefore destroyed before it, since buildList() reads the store.
  std::unique_ptr<ui::Observer> list_;
  // Last of the fields, so it is destroyed before the observer, the field pointer and the store
  // that its callbacks use.
  ui::Scope scope_;
};

}  // namespace

// The dialog form. An empty `onCancel` would leave out the footer here too.
std::unique_ptr<Gtk::Widget> makeOrganizationTargetSelector(std::shared_ptr<OrganizationTargetSelectorStore> store,
                                                            std::function<void()> onCancel) {
  return std::make_unique<OrganizationTargetSelector>(std::move(store), std::move(onCancel),
                                                      "tevra.home.selector.title", "tevra.home.selector.subtitle");
}

std::unique_ptr<Gtk::Widget> makeOrganizationList(std::shared_ptr<OrganizationTargetSelectorStore> store,
                                                  std::string titleKey, std::string subtitleKey) {
  // The null callback is what makes the constructor leave out the footer with Cancel.
  return std::make_unique<OrganizationTargetSelector>(std::move(store), nullptr, titleKey, subtitleKey);
}

}  // namespace tevra::home
