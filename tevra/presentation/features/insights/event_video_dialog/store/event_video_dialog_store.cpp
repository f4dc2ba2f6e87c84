/*
 * Finds, orders and names the videos of an alert group and holds the state behind the dialog. The
 * free functions pick the alerts with a video, build the shared link and the file name, and try
 * one API after another for a video known only by its id. EventVideoDialogStore keeps the alert,
 * the selected one and the services; start marks the alert as watched, then has missing
 * notification lists looked up in the background. Lookups work on the alert objects they are
 * given, so observers of the same alerts see what changes.
 */
#include "tevra/presentation/features/insights/event_video_dialog/store/event_video_dialog_store.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <utility>

#include "base/net/url.h"
#include "base/sys/clock.h"
#include "ulvi_common/core/extensions/date_time_helper.h"
#include "ulvi_common/core/models/observables/observable_alert.h"
#include "ulvi_common/core/stores/popup_store.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/message/message_store.h"
#include "ulvi_common/domain/usecase/alert/get_video_url_use_case.h"
#include "ulvi_common/utils/export/file_names.h"
#include "ulvi_common/utils/karvo_app.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::insights::video {

namespace {

using ulvi::usecase::GetVideoUrlParams;
using ulvi::usecase::GetVideoUrlResult;

// -1 marks a character that is no hex digit. Both cases are accepted: 'b' and 'B' give 11.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" decoded byte by byte; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      // Nothing is consumed until both digits prove valid: "%2F" gives 2 * 16 + 15 = 47, a slash,
      // while "%G1" is copied unchanged. Skipping 2 here plus the loop's own step passes all three
      // characters.
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The last segment of the URL's path, none when the URL has no "scheme://" or no path segment.
std::optional<std::string> lastPathSegment(std::string_view url) {
  const auto scheme = url.find("://");
  // A URL that begins with "://" has an empty scheme and is refused as well.
  if (scheme == std::string_view::npos || scheme == 0) return std::nullopt;
  std::string_view rest = url.substr(scheme + 3);
  const auto end = rest.find_first_of("?#");
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view path = rest.substr(slash);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // A path of slashes alone is empty by now, so rfind gives npos; npos + 1 wraps to 0 and the
  // segment comes out empty, which is refused below.
  const auto last = path.rfind('/');
  const std::string_view segment = path.substr(last + 1);
  if (segment.empty()) return std::nullopt;
  return std::string(segment);
}

// Local time as 15 characters, which fit the buffer with their terminator. tm_year counts from
// 1900 and tm_mon from 0, so 125 and 0 print as 2025 and 01.
std::string stampOf(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

}  // namespace

// The alert itself and its children, as far as they have a video, oldest first. A null alert gives
// an empty list.
std::vector<AlertPtr> videoAlertsOf(const AlertPtr& alert) {
  std::vector<AlertPtr> videos;
  if (!alert) return videos;
  if (!alert->video().empty()) videos.push_back(alert);
  if (const auto& children = alert->children()) {
    for (const auto& child : *children) {
      if (!child) continue;
      // Children take on the parent's instance URL even when they have no video, so this call
      // changes the alerts it is given.
      child->setInstanceUrl(alert->instanceUrl());
      if (!child->video().empty()) videos.push_back(child);
    }
  }
  // Stable, so alerts with the same time keep their order: the parent first, then the children as
  // listed.
  std::stable_sort(videos.begin(), videos.end(),
                   [](const AlertPtr& a, const AlertPtr& b) { return a->date().micros < b->date().micros; });
  return videos;
}

// Announces the first selection from within the constructor, so whatever onSelect uses must be
// ready before this object is built. With no videos nothing is announced.
VideoSectionState::VideoSectionState(const AlertPtr& alert, std::function<void(const AlertPtr&)> onSelect)
    : videos_(videoAlertsOf(alert)), onSelect_(std::move(onSelect)) {
  if (index_ >= videos_.size()) index_ = 0;
  if (!videos_.empty() && onSelect_) onSelect_(videos_[index_]);
}

// True only when the selection changed. An index past the end and the current index are both
// refused without calling onSelect, so choosing the same video twice notifies once.
bool VideoSectionState::choose(std::size_t index) {
  if (index >= videos_.size() || index == index_) return false;
  index_ = index;
  if (onSelect_) onSelect_(videos_[index_]);
  return true;
}

// Splits at each single space and keeps the first two pieces: "03.05 14:07" gives the date "03.05"
// and the time "14:07". Further pieces are dropped, and without a space only the date is set.
DateParts splitAlertDate(std::string_view date) {
  DateParts parts;
  std::vector<std::string_view> pieces;
  std::size_t from = 0;
  // After a trailing space, from equals the size; substr accepts that and gives one last empty
  // piece, which ends the loop.
  while (from <= date.size()) {
    const auto space = date.find(' ', from);
    pieces.push_back(date.substr(from, space == std::string_view::npos ? std::string_view::npos : space - from));
    if (space == std::string_view::npos) break;
    from = space + 1;
  }
  if (!pieces.empty()) parts.date = std::string(pieces[0]);
  if (pieces.size() > 1) parts.time = std::string(pieces[1]);
  return parts;
}

// Each value is encoded for its own place, path segment or query value, so a slash or ampersand in
// it does not alter the link's structure. Video "v1" and label "org" give the web URL followed by
// "/video/v1?o=org".
std::string sharedVideoLink(std::string_view webUrl, std::string_view video, std::string_view organizationLabel) {
  return std::string(webUrl) + "/video/" + base::net::encodePathSegment(video) +
         "?o=" + base::net::encodeQueryValue(organizationLabel);
}

std::string videoFileName(std::string_view url, std::chrono::system_clock::time_point now) {
  if (auto segment = lastPathSegment(url)) {
    const std::string decoded = percentDecoded(*segment);
    // The dot is sought in the decoded name, so "clip%2Emp4" counts as a file name. Decoding can
    // also bring in a slash from "%2F", which is why safeFileComponent comes after it. A segment
    // without a dot falls through to the stamped name.
    if (decoded.find('.') != std::string::npos) return ulvi::file_export::safeFileComponent(decoded);
  }
  return "video_" + stampOf(now) + ".mp4";
}

// The order here is the order in which findVideoById tries them. The last two share the type
// ulvicore and differ by URL. A null edition or one with no enabled API gives an empty list, and
// the search then ends without a request.
std::vector<VideoCandidate> videoCandidates(const ulvi::KarvoApp* edition) {
  std::vector<VideoCandidate> candidates;
  if (!edition) return candidates;
  if (edition->enable_API_openapi()) candidates.push_back({ulvi::ApiType::openAPI, edition->API_openapi_url()});
  if (edition->enable_API_ulvicoreLogistic())
    candidates.push_back({ulvi::ApiType::ulvicore, edition->API_ulvicoreLogistic_url()});
  if (edition->enable_API_ulvicoreBrokerEu())
    candidates.push_back({ulvi::ApiType::ulvicore, edition->API_ulvicoreBrokerEu_url()});
  return candidates;
}

std::string videoNotFoundMessage(const std::string& id) { return "Unable to load video " + id + " from any API"; }

// The first candidate that answers with a non-empty URL wins and the rest are not asked. The
// parameters are taken by value because the coroutine can be suspended after the caller's own
// variables are gone.
base::async::Task<std::optional<FoundVideo>> findVideoById(std::string id, std::string organizationLabel,
                                                           std::vector<VideoCandidate> candidates, VideoLookup lookup) {
  for (const auto& candidate : candidates) {
    // A fresh alert for each candidate, so nothing written by a failed lookup carries over to the
    // next.
    ulvi::AlertInit init;
    init.id = id;
    init.apiType = candidate.type;
    init.instanceUrl = candidate.url;
    init.type = ulvi::AlertType::fall;
    // Now (shown on the local clock); the lookup puts the event's date in when the server tells it.
    const auto now = base::sys::Clock::current().now();
    init.date = ulvi::wire::DateTime{
        .micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count(), .utc = true};
    init.status = "active";
    init.roomset = organizationLabel;
    init.organizationLabel = organizationLabel;
    init.twilioList = ulvi::TwilioList{};
    auto alert = std::make_shared<ulvi::ObservableAlert>(std::move(init));
    std::optional<GetVideoUrlResult> result;
    try {
      auto looking = lookup(GetVideoUrlParams{.alert = alert});
      result = co_await looking;
    } catch (...) {
      // A lookup that throws counts as not found on this API alone; the next candidate is still
      // tried.
      ulvi::smartPrint("EventVideoDialog: lookup failed on " + base::net::redactUrl(candidate.url));
      continue;
    }
    if (!result->success || !result->videoUrl || result->videoUrl->empty()) continue;
    // The item is filled only after the lookup, so the values it changed in the alert reach the
    // item.
    FoundVideo found{.alert = alert, .item = {}};
    auto& item = found.item;
    item.iconPath = alertTypeIconPath(alert->type());
    item.type = alert->type().getName();
    item.date = ulvi::DateTimeHelper::formatUtcToLocalVeryShort(alert->date());
    item.careUnit = alert->roomset();
    item.room = alert->room().value_or("");
    // The alert itself plus its children, with or without a video: two children give 3, an absent
    // list gives 1.
    item.videoCount = static_cast<int>(alert->children().value_or(ulvi::AlertList{}).size()) + 1;
    item.canWatchVideo = true;
    item.isTest = alert->isTest();
    item.isReviewing = alert->isReviewing();
    item.hasVideo = alert->hasVideo();
    co_return found;
  }
  co_return std::nullopt;
}

EventVideoDialogStore::Services EventVideoDialogStore::Services::fromLocator(ulvi::di::ServiceLocator& locator) {
  Services s;
  s.popup = locator.tryGet<ulvi::PopupStore>();
  // The lambda captures nothing, so the coroutine depends on no lambda state once suspended. The
  // use case is fetched from the locator current at the call, not from the one passed in here.
  s.lookup = [](GetVideoUrlParams params) -> base::async::Task<GetVideoUrlResult> {
    auto useCase = ulvi::di::ServiceLocator::current().get<ulvi::usecase::GetVideoUrlUseCase>();
    co_return co_await useCase->execute(std::move(params));
  };
  // Without a message store markWatched stays empty, and start skips it.
  if (auto messages = locator.tryGet<ulvi::MessageStore>())
    s.markWatched = [messages](const std::string& id) { messages->markAlertAsWatched(id); };
  return s;
}

// selected_ starts from alert_, as the parameter has been moved from; this needs alert_ to be
// declared before it.
EventVideoDialogStore::EventVideoDialogStore(AlertPtr alert, Services services)
    : alert_(std::move(alert)), services_(std::move(services)), selected_(alert_, "EventVideoDialog.selectedAlert") {
  // A popup store of its own fills the gap, so users of the store's popup need no null check.
  if (!services_.popup) services_.popup = std::make_shared<ulvi::PopupStore>();
}

EventVideoDialogStore::~EventVideoDialogStore() = default;

// Reads alert_ unchecked, so the store needs a non-null alert; null children are left out. Unlike
// videoAlertsOf it keeps alerts without a video and does not sort.
std::vector<AlertPtr> EventVideoDialogStore::groupAlerts() const {
  std::vector<AlertPtr> alerts{alert_};
  if (const auto& children = alert_->children())
    for (const auto& child : *children)
      if (child) alerts.push_back(child);
  return alerts;
}

void EventVideoDialogStore::start() {
  if (services_.markWatched) services_.markWatched(alert_->captureId());
  // Detached, so start does not wait for the lookups. The coroutine's body uses only its own
  // copies of the alerts and the lookup, so it does not depend on the store staying alive.
  if (services_.lookup) enrich(groupAlerts(), services_.lookup).detach();
}

// Goes through the alerts one at a time, each lookup starting after the one before has ended.
base::async::Task<void> EventVideoDialogStore::enrich(std::vector<AlertPtr> alerts, VideoLookup lookup) {
  for (const auto& alert : alerts) {
    const auto list = alert->twilioList();
    // A missing list and an empty one both call for a lookup; a filled one is left alone.
    if (list && !list->empty()) continue;
    // The result is dropped, as only what the lookup does to the alert matters here. An exception
    // is swallowed so that the alerts after this one still get their turn.
    try {
      auto looking = lookup(GetVideoUrlParams{.alert = alert});
      (void)co_await looking;
    } catch (...) {
    }
  }
}

}  // namespace tevra::insights::video
