#pragma once

// The params and results of the room moves: a room, the roomset (care unit) it goes to and its
// organization, and for the move-and-rename variant the room's new label.

#include <memory>
#include <optional>
#include <string>

#include "base/json/json.h"

namespace ulvi {
class ObservableRoom;
class ObservableRoomset;
class ObservableOrganization;
}  // namespace ulvi

namespace ulvi::usecase {

struct MoveRoomToRoomsetParameters {
  std::shared_ptr<ObservableRoom> room{};
  std::shared_ptr<ObservableRoomset> targetRoomset{};
  std::shared_ptr<ObservableOrganization> currentOrganization{};

  std::string toString() const;
  friend bool operator==(const MoveRoomToRoomsetParameters&, const MoveRoomToRoomsetParameters&) = default;
};

struct MoveAndRenameRoomToRoomsetParameters {
  std::shared_ptr<ObservableRoom> room{};
  std::shared_ptr<ObservableRoomset> targetRoomset{};
  std::shared_ptr<ObservableOrganization> currentOrganization{};
  std::string newRoomLabel{};

  std::string toString() const;
  friend bool operator==(const MoveAndRenameRoomToRoomsetParameters&,
                         const MoveAndRenameRoomToRoomsetParameters&) = default;
};

struct MoveRoomToRoomsetResult {
  bool success = false;
  std::string message;
  // The answer's JSON object, when it was one.
  std::optional<base::json::Json> responseData{};

  static MoveRoomToRoomsetResult succeeded(std::string message, std::optional<base::json::Json> data = {}) {
    return {true, std::move(message), std::move(data)};
  }
  static MoveRoomToRoomsetResult failure(std::string message, std::optional<base::json::Json> data = {}) {
    return {false, std::move(message), std::move(data)};
  }
  // "success" and "message" always, "responseData" only when set.
  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const MoveRoomToRoomsetResult&, const MoveRoomToRoomsetResult&) = default;
};

struct MoveAndRenameRoomToRoomsetResult {
  bool success = false;
  std::string message;

  static MoveAndRenameRoomToRoomsetResult succeeded(std::string message) { return {true, std::move(message)}; }
  static MoveAndRenameRoomToRoomsetResult failure(std::string message) { return {false, std::move(message)}; }
  base::json::Json toJson() const;
  std::string toString() const;
  friend bool operator==(const MoveAndRenameRoomToRoomsetResult&, const MoveAndRenameRoomToRoomsetResult&) = default;
};

}  // namespace ulvi::usecase
