/*
 * Builds the GTK widget in which a maker administrator picks the organization for a kiosk. Typing
 * in the search field and tapping a card only call the store. Reactions then bring its state back
 * as cards, selection marks, the line for an empty list, and the provision button's text and
 * sensitivity. A click on that button goes to the caller's callback. The view holds the store by
 * reference, so the store must outlive it.
 */
#include "ulvi_common/presentation/kiosk/provisioning/kiosk_organization_selection_view.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <vector>

#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/presentation/kiosk/provisioning/kiosk_provisioning_texts.h"
#include "ulvi_common/presentation/kiosk/provisioning/store/kiosk_provisioning_store.h"
#include "ulvi_common/presentation/ui/named.h"
#include "ulvi_common/presentation/ui/scope.h"
#include "ulvi_common/presentation/ui/tr.h"
#include "ulvi_common/presentation/widgets/karvo_text_field.h"

namespace ulvi {
namespace {

using OrganizationPtr = KioskProvisioningStore::OrganizationPtr;

// A null `cls` adds no style class. The label is managed, so the container it is packed into owns
// it.
Gtk::Label* line(const std::string& text, const char* cls) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (cls) label->get_style_context()->add_class(cls);
  return label;
}

// One organization: a check when selected, a building otherwise; its label and "OID: ...".
class OrganizationCard final : public Gtk::EventBox {
 public:
  OrganizationCard(const OrganizationPtr& organization, std::function<void()> onTap) : organization_(organization) {
    set_name("kioskProvisioningOrganization_" + organization->organizationLabel());
    get_style_context()->add_class("card");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_border_width(12);
    icon_ = Gtk::make_managed<Gtk::Image>();
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    title_ = line(organization->organizationLabel(), nullptr);
    texts->pack_start(*title_, Gtk::PACK_SHRINK);
    texts->pack_start(*line(fillIn(ui::tr("kiosk.provisioning.oid"), "oid", organization->oid()), "dim-label"),
                      Gtk::PACK_SHRINK);
    row->pack_start(*icon_, Gtk::PACK_SHRINK);
    row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
    add(*row);
    // Runs after icon_ and title_ are set because setSelected dereferences both; it also gives the
    // icon its first image.
    setSelected(false);
    // The card stays while the selection changes, so its own handler may select.
    signal_button_release_event().connect([onTap = std::move(onTap)](GdkEventButton*) {
      onTap();
      return true;
    });
  }

  const OrganizationPtr& organization() const { return organization_; }
  void setSelected(bool selected) {
    icon_->set_from_icon_name(selected ? "object-select-symbolic" : "go-home-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    // The first pair names its type so that the list has an element type; the braces after it then
    // convert `title_` to a Gtk::Widget pointer.
    for (auto [widget, cls] : {std::pair<Gtk::Widget*, const char*>{this, "selected"}, {title_, "title-bold"}}) {
      if (selected) {
        widget->get_style_context()->add_class(cls);
      } else {
        widget->get_style_context()->remove_class(cls);
      }
    }
  }
  bool selected() const { return get_style_context()->has_class("selected"); }

 private:
  OrganizationPtr organization_;
  Gtk::Image* icon_ = nullptr;
  Gtk::Label* title_ = nullptr;
};

class KioskOrganizationSelectionView final : public Gtk::Box {
 public:
  KioskOrganizationSelectionView(KioskProvisioningStore& store, std::function<void()> onProvision)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16), store_(store) {
    set_name("kioskProvisioningOrganizationSelection");
    auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* check = Gtk::make_managed<Gtk::Image>();
    check->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_DIALOG);
    auto* who = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    who->pack_start(*line(ui::tr("kiosk.provisioning.maker.connected"), "title-bold"), Gtk::PACK_SHRINK);
    userName_ = ui::named<Gtk::Label>("kioskProvisioningUserName");
    userName_->set_xalign(0);
    who->pack_start(*userName_, Gtk::PACK_SHRINK);
    header->pack_start(*check, Gtk::PACK_SHRINK);
    header->pack_start(*who, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*header, Gtk::PACK_SHRINK);

    pack_start(*line(ui::tr("kiosk.provisioning.select.title"), "title-large"), Gtk::PACK_SHRINK);
    pack_start(*line(ui::tr("kiosk.provisioning.select.text"), nullptr), Gtk::PACK_SHRINK);

    KarvoTextFieldOptions search;
    search.onChanged = [this](const std::string& text) { store_.filterOrganizations(text); };
    auto* field = karvoTextField("kioskProvisioningSearchField", std::move(search));
    field->set_placeholder_text(ui::tr("kiosk.provisioning.search"));
    field->set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
    pack_start(*field, Gtk::PACK_SHRINK);

    cards_ = ui::named<Gtk::Box>("kioskProvisioningOrganizations", Gtk::ORIENTATION_VERTICAL, 8);
    pack_start(*cards_, Gtk::PACK_SHRINK);
    empty_ = ui::named<Gtk::Label>("kioskProvisioningNoOrganization");
    empty_->get_style_context()->add_class("dim-label");
    pack_start(*empty_, Gtk::PACK_SHRINK);

    provision_ = ui::named<Gtk::Button>("kioskProvisioningProvisionButton");
    provision_->get_style_context()->add_class("suggested-action");
    pack_start(*provision_, Gtk::PACK_SHRINK);
    show_all();
    // Set after show_all so that a later show_all from an enclosing widget leaves this label
    // alone; from here on the text reaction decides whether it shows.
    empty_->set_no_show_all(true);

    scope_.connect(provision_->signal_clicked(), std::move(onProvision));
    scope_.react([this] { return store_.userName(); }, [this](const std::string& name) { userName_->set_text(name); });
    // Rebuilds the whole list when the shown organizations or their labels change; null entries
    // and organizations with an empty label get no card.
    scope_.react(
        [this] {
          std::vector<OrganizationPtr> cards;
          for (const auto& organization : store_.shown())
            // Read here, so that a renamed organization rebuilds its card.
            if (organization && !organization->organizationLabel().empty()) cards.push_back(organization);
          return cards;
        },
        [this](const std::vector<OrganizationPtr>& cards) {
          showCards(cards);
          // New cards start unselected, so the mark is put back after each rebuild. The untracked
          // read keeps the selection out of this reaction's dependencies: a rebuild on selection
          // would destroy a card inside its own tap handler.
          markSelected(base::rx::untracked([this] { return store_.selected(); }));
        });
    scope_.react([this] { return store_.selected(); }, [this](const OrganizationPtr& s) { markSelected(s); });
    scope_.react(
        [this]() -> std::string {
          // No text means the store has organizations to show, and the effect hides the label.
          // With nothing shown, an empty search gives the none_available text, while a search for
          // "abc" gives none_found with abc filled in.
          if (!store_.shown().empty()) return {};
          const auto& search = store_.searchText();
          return search.empty() ? ui::tr("kiosk.provisioning.none_available")
                                : fillIn(ui::tr("kiosk.provisioning.none_found"), "search", search);
        },
        [this](const std::string& text) {
          empty_->set_text(text);
          empty_->set_visible(!text.empty());
        });
    scope_.react(
        [this]() -> std::string {
          // Reads the label as well as the selection, so renaming the selected organization also
          // updates the button.
          const auto& selected = store_.selected();
          if (!selected) return ui::tr("kiosk.provisioning.provision_to_none");
          return fillIn(ui::tr("kiosk.provisioning.provision_to"), "label", selected->organizationLabel());
        },
        [this](const std::string& text) { provision_->set_label(text); });
    scope_.react([this] { return store_.selected() != nullptr; },
                 [this](bool selected) { provision_->set_sensitive(selected); });
  }

 private:
  void showCards(const std::vector<OrganizationPtr>& cards) {
    // Frees the old cards first; destroying a widget that is not managed also takes it out of
    // cards_, so old and new cards do not mix.
    shownCards_.clear();
    for (const auto& organization : cards) {
      // The handler holds its own shared pointer, so the organization lives as long as the card
      // even if the store drops it.
      auto card =
          std::make_unique<OrganizationCard>(organization, [this, organization] { store_.select(organization); });
      cards_->pack_start(*card, Gtk::PACK_SHRINK);
      card->show_all();
      shownCards_.push_back(std::move(card));
    }
  }
  // Compared by identifier: a list loaded again holds new records of the same organizations.
  void markSelected(const OrganizationPtr& selected) {
    // A null selection gives an empty identifier, but the test below checks the pointer first, so
    // a card with an empty oid is not marked then. With "7" selected, a card whose oid is "7" is
    // marked and the others are cleared.
    const std::string oid = selected ? base::rx::untracked([&] { return selected->oid(); }) : std::string();
    for (auto& card : shownCards_)
      card->setSelected(selected && base::rx::untracked([&] { return card->organization()->oid(); }) == oid);
  }

  KioskProvisioningStore& store_;
  Gtk::Label* userName_ = nullptr;
  Gtk::Box* cards_ = nullptr;
  Gtk::Label* empty_ = nullptr;
  Gtk::Button* provision_ = nullptr;
  // The view owns the cards, not cards_. Members are destroyed before the Gtk::Box base, so each
  // card goes before the container it sits in.
  std::vector<std::unique_ptr<OrganizationCard>> shownCards_;
  // Declared last so that it is destroyed first: no reaction may run while the cards it uses are
  // going.
  ui::Scope scope_;
};

}  // namespace

// The result is not a managed widget: the caller keeps the pointer for as long as the view is
// packed, and drops it before the store.
std::unique_ptr<Gtk::Widget> makeKioskOrganizationSelectionView(KioskProvisioningStore& store,
                                                                std::function<void()> onProvision) {
  return std::make_unique<KioskOrganizationSelectionView>(store, std::move(onProvision));
}

}  // namespace ulvi
