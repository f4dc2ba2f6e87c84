#pragma once

// What a screen reader finds of a room in the kiosk grid, whether its card is built or not: a button named
// after the room, with the room's state as its description, placed where the room's cell is, holding the
// card's content while the card is built. The grid builds only the cards near the screen, so these objects
// stand for every room, and stay the same object while the room's card comes and goes.

#include <atk/atk.h>

#include <vector>

namespace tevra::kiosk {

// What the room's object asks of the grid that places it; `unit` and `index` say which room.
class RoomPlaces {
 public:
  // The room's cell, in `coords` (screen or window); false when it is not laid out.
  virtual bool roomExtents(int unit, int index, AtkCoordType coords, int& x, int& y, int& width, int& height) = 0;
  // Whether any of the cell is in the visible part of the page.
  virtual bool roomShowing(int unit, int index) = 0;
  // The built card's accessible content (not referenced), null while the card is not built.
  virtual AtkObject* roomContent(int unit, int index) = 0;

 protected:
  ~RoomPlaces() = default;
};

// A new object (one reference, the caller's) for room `index` of `unit`, a child of `parent`.
AtkObject* makeRoomAccessible(RoomPlaces& places, AtkObject* parent, int unit, int index);
// The room moved (the grid's units or their rooms changed).
void moveRoomAccessible(AtkObject* room, AtkObject* parent, int unit, int index);
// The grid let the room go: the object answers no more and says it is gone.
void forgetRoomAccessible(AtkObject* room);
// The grid went: every object of `rooms` (their references, handed over) answers no more at once; telling the
// readers so and letting the objects go is done a slice a turn at low priority (2,000 rooms told gone in the
// turn that let the page go held the loop for a good part of its 250 ms with a screen reader listening).
void forgetRoomAccessiblesLater(std::vector<AtkObject*> rooms);
// The card's content came (or went): the object tells its readers.
void roomContentChanged(AtkObject* room, AtkObject* before, AtkObject* after);

}  // namespace tevra::kiosk
