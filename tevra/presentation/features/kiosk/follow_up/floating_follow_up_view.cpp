/*
 * Builds the content of one floating follow-up window: a box around the shared preview section in
 * its multi form. The function from floatingFollowUpContent receives a window identifier, which is
 * a room's oid, and resolves it among the store's watched rooms. The store is held by reference
 * throughout, so it has to outlive that function and the views.
 */
#include "tevra/presentation/features/kiosk/follow_up/floating_follow_up_view.h"

#include <gtkmm/box.h>

#include "tevra/presentation/features/kiosk/follow_up/follow_up_preview.h"
#include "tevra/presentation/features/kiosk/follow_up/store/multi_follow_up_store.h"
#include "ulvi_common/core/models/observables/observable_room.h"

namespace tevra::kiosk::follow_up {

namespace {

class FloatingFollowUpView final : public Gtk::Box {
 public:
  // `sensor` can stay null because the multi form of the preview reads only `multi`.
  FloatingFollowUpView(const std::shared_ptr<ulvi::ObservableRoom>& room, MultiFollowUpStore& store)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        section_(makeFollowUpPreviewSection(room, true, {.sensor = nullptr, .multi = &store})) {
    set_name("floatingFollowUp_" + room->oid().value_or(""));
    get_style_context()->add_class("floating-follow-up");
    set_border_width(4);
    pack_start(*section_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

 private:
  // Owns the section, since packing an unmanaged widget does not hand over its ownership.
  std::unique_ptr<Gtk::Widget> section_;
};

}  // namespace

std::unique_ptr<Gtk::Widget> makeFloatingFollowUpView(std::shared_ptr<ulvi::ObservableRoom> room,
                                                      MultiFollowUpStore& store) {
  return std::make_unique<FloatingFollowUpView>(room, store);
}

FloatingFollowUpContent floatingFollowUpContent(MultiFollowUpStore& store) {
  return [&store](const std::string& identifier, const std::string&) -> std::unique_ptr<Gtk::Widget> {
    auto room = store.watchedRoom(identifier);
    if (!room) return nullptr;
    return makeFloatingFollowUpView(std::move(room), store);
  };
}

}  // namespace tevra::kiosk::follow_up
