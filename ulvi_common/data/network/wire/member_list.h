#pragma once

// One member list for a record family: the record the server sends, the request the program sends and the
// request's changes (copyWith's argument), declared from one list so that a field is written once per server
// generation. A list is a macro over three macros, one per kind of member, each given (Type, name):
//
//   #define ULVICORE_BADGE_MEMBERS(FIELD, LIST, KEPT) \
//     KEPT(std::optional<std::string>, oid)           \
//     FIELD(std::optional<std::string>, label)        \
//     LIST(std::vector<std::string>, tags)
//
//   FIELD  the same type in the record, the request and the changes;
//   LIST   a list that reads as [] when absent: the record holds Type, the request and the changes
//          std::optional<Type>, so a body the program builds may leave it unset and then does not write it;
//   KEPT   in the record and the request, never in the changes: a copy always keeps it (identifier, version).
//
//   struct Badge { ULVICORE_BADGE_MEMBERS(ULVI_WIRE_MEMBER, ULVI_WIRE_MEMBER, ULVI_WIRE_MEMBER) ULVI_WIRE_RECORD(Badge)
//   }; struct PutBadge {
//     ULVICORE_BADGE_MEMBERS(ULVI_WIRE_MEMBER, ULVI_WIRE_OPTIONAL_MEMBER, ULVI_WIRE_MEMBER)
//     struct Changes { ULVICORE_BADGE_MEMBERS(ULVI_WIRE_MEMBER, ULVI_WIRE_OPTIONAL_MEMBER, ULVI_WIRE_NO_MEMBER) };
//     PutBadge copyWith(Changes changes) const;
//     ULVI_WIRE_RECORD(PutBadge)
//   };
//
// and in the .cpp (record_definition.h, copy_with.h):
//
//   ULVI_WIRE_FIELD_LIST(Badge, ULVICORE_BADGE_MEMBERS)
//   ULVI_WIRE_FIELD_LIST(PutBadge, ULVICORE_BADGE_MEMBERS)
//   ULVI_WIRE_COPY_WITH(PutBadge, ULVICORE_BADGE_MEMBERS)
//
// Each member's JSON key is its name, and the list's order is the writer order. A Type must not hold a comma
// at the top level (give a map an alias first).
#include <optional>

#define ULVI_WIRE_MEMBER(Type, name) Type name{};
#define ULVI_WIRE_OPTIONAL_MEMBER(Type, name) std::optional<Type> name{};
#define ULVI_WIRE_NO_MEMBER(Type, name)
