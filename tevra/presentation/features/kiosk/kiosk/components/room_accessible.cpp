/*
 * Answers the accessibility toolkit for one room by asking the grid through `RoomPlaces`, with the
 * unit and index as the key, so no layout or content is stored here. The grid is not owned: its
 * pointer must be cleared before the grid goes, because a reader can hold a reference longer. From
 * then on the object reports itself defunct, childless and without a place.
 */
#include "tevra/presentation/features/kiosk/kiosk/components/room_accessible.h"

#include <glibmm/main.h>

#include <algorithm>
#include <memory>

namespace tevra::kiosk {

namespace {

// GObject allocates this as zeroed memory and runs no C++ constructor, so the fields stay plain;
// `parent` must come first for the casts to AtkObject.
struct TevraRoomAccessible {
  AtkObject parent;
  RoomPlaces* places;  // null once the grid let the room go
  int unit;
  int index;
};
struct TevraRoomAccessibleClass {
  AtkObjectClass parent;
};

void roomAccessibleComponentInit(AtkComponentIface* iface);

G_DEFINE_TYPE_WITH_CODE(TevraRoomAccessible, tevra_room_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, roomAccessibleComponentInit))

TevraRoomAccessible* self(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, tevra_room_accessible_get_type(), TevraRoomAccessible);
}

gint nChildren(AtkObject* object) {
  auto* room = self(object);
  return room->places && room->places->roomContent(room->unit, room->index) ? 1 : 0;
}

AtkObject* refChild(AtkObject* object, gint i) {
  auto* room = self(object);
  // ATK expects a reference the caller will release, while `roomContent` lends its pointer, so one
  // is added.
  AtkObject* content = i == 0 && room->places ? room->places->roomContent(room->unit, room->index) : nullptr;
  return content ? ATK_OBJECT(g_object_ref(content)) : nullptr;
}

gint indexInParent(AtkObject* object) {
  auto* room = self(object);
  return room->places ? room->index : -1;
}

AtkStateSet* refStateSet(AtkObject* object) {
  AtkStateSet* states = ATK_OBJECT_CLASS(tevra_room_accessible_parent_class)->ref_state_set(object);
  auto* room = self(object);
  if (!room->places) {
    atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
    return states;
  }
  for (AtkStateType s : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE}) atk_state_set_add_state(states, s);
  if (room->places->roomShowing(room->unit, room->index)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
  return states;
}

void getExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  auto* room = self(component);
  int cx = G_MININT, cy = G_MININT, cw = 0, ch = 0;
  if (room->places && !room->places->roomExtents(room->unit, room->index, coords, cx, cy, cw, ch)) {
    // A failed call may have written some of the values; the reset gives the same answer as a
    // forgotten room, the minimum position with zero size.
    cx = cy = G_MININT;
    cw = ch = 0;
  }
  if (x) *x = cx;
  if (y) *y = cy;
  if (width) *width = cw;
  if (height) *height = ch;
}

AtkLayer getLayer(AtkComponent*) { return ATK_LAYER_WIDGET; }

void roomAccessibleComponentInit(AtkComponentIface* iface) {
  iface->get_extents = getExtents;
  iface->get_layer = getLayer;
}

void tevra_room_accessible_class_init(TevraRoomAccessibleClass* klass) {
  auto* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = nChildren;
  atk->ref_child = refChild;
  atk->get_index_in_parent = indexInParent;
  atk->ref_state_set = refStateSet;
}

void tevra_room_accessible_init(TevraRoomAccessible* room) {
  room->places = nullptr;
  room->unit = room->index = 0;
}

}  // namespace

AtkObject* makeRoomAccessible(RoomPlaces& places, AtkObject* parent, int unit, int index) {
  auto* object = ATK_OBJECT(g_object_new(tevra_room_accessible_get_type(), nullptr));
  auto* room = self(object);
  room->places = &places;
  room->unit = unit;
  room->index = index;
  atk_object_set_role(object, ATK_ROLE_PUSH_BUTTON);
  atk_object_set_parent(object, parent);
  return object;
}

void moveRoomAccessible(AtkObject* object, AtkObject* parent, int unit, int index) {
  auto* room = self(object);
  room->unit = unit;
  room->index = index;
  if (atk_object_get_parent(object) != parent) atk_object_set_parent(object, parent);
}

void forgetRoomAccessible(AtkObject* object) {
  auto* room = self(object);
  if (!room->places) return;
  // Cleared before the notification, so a reader that queries back already meets the defunct
  // state. The early return above keeps a second call silent.
  room->places = nullptr;
  atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

void forgetRoomAccessiblesLater(std::vector<AtkObject*> rooms) {
  if (rooms.empty()) return;
  // All pointers are cleared in this turn, since the grid may be gone before the first idle turn.
  for (auto* object : rooms) self(object)->places = nullptr;
  constexpr std::size_t kSlice = 100;
  auto queue = std::make_shared<std::vector<AtkObject*>>(std::move(rooms));
  auto next = std::make_shared<std::size_t>(0);
  Glib::signal_idle().connect(
      [queue, next] {
        // With 250 rooms the turns cover 100, 100 and 50; the last returns false, which removes
        // the idle source. The unref follows the notification because it may free the object.
        const std::size_t end = std::min(queue->size(), *next + kSlice);
        for (; *next < end; ++*next) {
          AtkObject* object = (*queue)[*next];
          atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
          g_object_unref(object);
        }
        return *next < queue->size();
      },
      Glib::PRIORITY_LOW);
}

void roomContentChanged(AtkObject* object, AtkObject* before, AtkObject* after) {
  if (!self(object)->places) return;
  if (before) g_signal_emit_by_name(object, "children-changed::remove", 0, before);
  if (after) {
    // The parent is set before the announcement, so a reader that walks up from the new content
    // reaches this room. When a card is replaced the removal goes first; both use index 0, the
    // only one `refChild` answers.
    atk_object_set_parent(after, object);
    g_signal_emit_by_name(object, "children-changed::add", 0, after);
  }
}

}  // namespace tevra::kiosk
