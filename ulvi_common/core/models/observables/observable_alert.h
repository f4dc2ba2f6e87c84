#pragma once

// One alert as one server instance reported it (no per-server map: the record remembers its generation and
// instance). hasVideo, videoAvailable, date, twilioList and video are virtual so that the core server's
// alert kinds can give their own; every reader goes through these accessors.
//
// The fields share one atom: a derivation that reads any of them depends on the alert once, and any write of a
// different value notifies it. An organization's alerts are held by the hundred thousand and the events screen's
// filtered view reads several fields of each; a cell per field cost an atom and a dependency each (4 KB an
// alert). The derived values (captureId, isReviewing, ...) are read through the same atom, not cached. The
// texts many alerts repeat (room, care unit and its oid, organization, server, status) are held once for the
// process and pointed to.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "base/rx/graph.h"
#include "ulvi_common/constants/alert_type.h"
#include "ulvi_common/constants/api_type.h"
#include "ulvi_common/core/models/observables/alert_status.h"
#include "ulvi_common/data/network/wire/date_time.h"

namespace ulvi {

class ObservableAlert;
using AlertList = std::vector<std::shared_ptr<ObservableAlert>>;
using TwilioList = std::vector<base::json::Json>;

// The constructor's values; the optional ones default to absent.
struct AlertInit {
  ApiType apiType = ApiType::unknown;
  std::optional<AlertList> children{};
  wire::DateTime date{};
  std::string id{};
  std::string instanceUrl{};
  bool isTest = false;
  std::string organizationLabel{};
  std::optional<std::string> room{};
  std::string roomset{};
  std::string roomsetOid{};
  std::optional<std::string> status{};
  std::optional<TwilioList> twilioList{};
  AlertType type{};
  std::optional<wire::DateTime> alertHandlingCreatedAt{};
  std::optional<wire::DateTime> endedAt{};
  std::optional<std::string> endedBy{};
  std::optional<std::string> fallId{};
  std::optional<std::string> handledBy{};
  std::optional<std::int64_t> handledCode{};
  std::optional<bool> moderationResult{};
  std::optional<wire::DateTime> snoozedAt{};
  std::optional<std::string> snoozedBy{};
  std::optional<wire::DateTime> takenInChargeAt{};
  // The server gave no readable date: `date` is a stand-in, and the record names no event of its own.
  bool undated = false;
};

#define TEVRA_ALERT_SHARED_CELL(Type, name, Setter) \
 public:                                            \
  const Type& name() const {                        \
    atom_.reportObserved();                         \
    return *name##_;                                \
  }                                                 \
  void Setter(Type v) { writeShared(name##_, v); }  \
                                                    \
 private:                                           \
  const Type* name##_;

#define TEVRA_ALERT_CELL(Type, name, Setter) \
 public:                                     \
  const Type& name() const {                 \
    atom_.reportObserved();                  \
    return name##_;                          \
  }                                          \
  void Setter(Type v) { write(name##_, v); } \
                                             \
 private:                                    \
  Type name##_;

class ObservableAlert {
 public:
  explicit ObservableAlert(AlertInit init);
  ObservableAlert(const ObservableAlert&) = delete;
  ObservableAlert& operator=(const ObservableAlert&) = delete;
  virtual ~ObservableAlert();

  // ---- overridable fields ----
  virtual bool hasVideo() const { return observed(hasVideo_); }
  void setHasVideo(bool v) { write(hasVideo_, v); }
  virtual bool videoAvailable() const { return observed(videoAvailable_); }
  void setVideoAvailable(bool v) { write(videoAvailable_, v); }
  virtual wire::DateTime date() const { return observed(date_); }
  void setDate(wire::DateTime v) { write(date_, v); }
  virtual std::optional<TwilioList> twilioList() const { return observed(twilioList_); }
  void setTwilioList(std::optional<TwilioList> v) { write(twilioList_, v); }
  // The key the alert's video is looked up by.
  virtual std::string video() const { return captureId(); }

  // ---- plain fields (written by the core server's alert reader only) ----
  const std::optional<std::string>& roomOid() const { return roomOid_; }
  void setRoomOid(std::optional<std::string> v) { roomOid_ = std::move(v); }
  const std::optional<std::string>& coveringAlertId() const { return coveringAlertId_; }
  void setCoveringAlertId(std::optional<std::string> v) { coveringAlertId_ = std::move(v); }
  bool isValidated() const { return isValidated_; }
  void setIsValidated(bool v) { isValidated_ = v; }
  bool isUndated() const { return undated_; }

  // ---- derived values ----
  // The changes of every alert's cells so far: a view derived ahead of time from alerts is still true while the
  // count stands.
  static std::uint64_t changeCount() noexcept { return changes_.load(std::memory_order_relaxed); }
  // A count that moves on at every alert's making and at every change of a field; an alert's revision is its value
  // at the alert's making or last change. An alert made or changed after the count read R has a revision above R.
  static std::uint64_t revisionNow() noexcept { return revisions_.load(std::memory_order_relaxed); }
  std::uint64_t revision() const noexcept { return revision_; }

  std::string captureId() const { return ulvicoreCaptureId().value_or(id()); }
  bool isReviewing() const;
  bool isListableType() const;
  bool isVisibleInEventList() const;
  bool isClientHidden() const { return clientHiddenAt().has_value(); }
  // Whether `other` holds what this alert holds: a record of the same kind, every field equal (through the
  // overridable readers too), and children holding the same as this alert's, one for one. A merge that keeps this
  // alert for `other` then changes nothing anyone reads.
  bool holdsSameAs(const ObservableAlert& other) const;
  // English name of the type, for exports.
  std::string getTypeString() const;
  // One "name: value" line per value, joined by a comma and a line break.
  std::string toString() const;

  TEVRA_ALERT_CELL(std::string, id, setId)
  TEVRA_ALERT_CELL(AlertType, type, setType)
  TEVRA_ALERT_SHARED_CELL(std::string, roomset, setRoomset)
  TEVRA_ALERT_SHARED_CELL(std::string, roomsetOid, setRoomsetOid)
  TEVRA_ALERT_SHARED_CELL(std::optional<std::string>, room, setRoom)
  TEVRA_ALERT_SHARED_CELL(std::string, organizationLabel, setOrganizationLabel)
  TEVRA_ALERT_SHARED_CELL(std::optional<std::string>, status, setStatus)
  TEVRA_ALERT_CELL(bool, isTest, setIsTest)
  TEVRA_ALERT_CELL(std::optional<AlertList>, children, setChildren)
  TEVRA_ALERT_CELL(ApiType, apiType, setApiType)
  TEVRA_ALERT_SHARED_CELL(std::string, instanceUrl, setInstanceUrl)
  TEVRA_ALERT_CELL(std::optional<std::string>, fallId, setFallId)
  TEVRA_ALERT_CELL(std::optional<std::string>, groupKey, setGroupKey)
  TEVRA_ALERT_CELL(std::optional<wire::DateTime>, clientHiddenAt, setClientHiddenAt)
  TEVRA_ALERT_CELL(std::optional<std::string>, clientHiddenBy, setClientHiddenBy)
  TEVRA_ALERT_CELL(std::optional<wire::DateTime>, alertHandlingCreatedAt, setAlertHandlingCreatedAt)
  TEVRA_ALERT_CELL(std::optional<wire::DateTime>, takenInChargeAt, setTakenInChargeAt)
  TEVRA_ALERT_CELL(std::optional<std::string>, handledBy, setHandledBy)
  TEVRA_ALERT_CELL(std::optional<std::int64_t>, handledCode, setHandledCode)
  TEVRA_ALERT_CELL(std::optional<wire::DateTime>, endedAt, setEndedAt)
  TEVRA_ALERT_CELL(std::optional<std::string>, endedBy, setEndedBy)
  TEVRA_ALERT_CELL(std::optional<wire::DateTime>, snoozedAt, setSnoozedAt)
  TEVRA_ALERT_CELL(std::optional<std::string>, snoozedBy, setSnoozedBy)
  TEVRA_ALERT_CELL(std::optional<bool>, moderationResult, setModerationResult)
  TEVRA_ALERT_CELL(std::optional<std::string>, ulvicoreAlertId, setUlvicoreAlertId)
  TEVRA_ALERT_CELL(std::optional<std::string>, ulvicoreCaptureId, setUlvicoreCaptureId)

 protected:
  // The values a record kind adds beyond the overridable readers, against `other` of the same kind.
  virtual bool sameOwnValues(const ObservableAlert& /*other*/) const { return true; }

 private:
  template <class T>
  const T& observed(const T& field) const {
    atom_.reportObserved();
    return field;
  }
  // The process's one copy of `v`; copies live as long as the process (there are as many as distinct values).
  static const std::string* shared(std::string v);
  static const std::optional<std::string>* shared(std::optional<std::string> v);
  template <class T>
  void writeShared(const T*& field, T& v) {
    const T* held = shared(std::move(v));
    if (held == field) return;
    field = held;
    changed();
  }
  // Writes `v` into `field`; an equal value notifies nothing.
  template <class T>
  void write(T& field, T& v) {
    if (base::rx::detail::equalValues(field, v)) return;
    field = std::move(v);
    changed();
  }

  void changed() {
    changes_.fetch_add(1, std::memory_order_relaxed);
    revision_ = revisions_.fetch_add(1, std::memory_order_relaxed) + 1;
    atom_.reportChanged();
  }

  // Atomic: records are made and filled off the loop too (decoding).
  static inline std::atomic<std::uint64_t> changes_{0};
  static inline std::atomic<std::uint64_t> revisions_{0};
  std::uint64_t revision_ = revisions_.fetch_add(1, std::memory_order_relaxed) + 1;
  bool undated_ = false;
  bool hasVideo_ = false;
  bool videoAvailable_ = false;
  wire::DateTime date_;
  std::optional<TwilioList> twilioList_;
  std::optional<std::string> roomOid_;
  std::optional<std::string> coveringAlertId_;
  bool isValidated_ = false;
  base::rx::detail::Atom atom_;
};

#undef TEVRA_ALERT_CELL
#undef TEVRA_ALERT_SHARED_CELL

}  // namespace ulvi
