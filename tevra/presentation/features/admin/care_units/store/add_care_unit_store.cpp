/*
 * Holds the record behind a creation form from opening to closing. initialize fills it with
 * defaults and returns the opening's number, the setters edit it through change, canSave and
 * nameError judge it, and createRoomset sends a trimmed copy. Both judgements rest on
 * careUnitNameProblem, so the message and the Save state follow the same rule. The services are
 * plain functions; registerAddCareUnitStore connects them to the locator.
 */
#include "tevra/presentation/features/admin/care_units/store/add_care_unit_store.h"

#include <utility>

#include "base/i18n/local_time.h"
#include "base/rx/batch.h"
#include "ulvi_common/core/models/observables/observable_organization.h"
#include "ulvi_common/di/locator/service_locator.h"
#include "ulvi_common/domain/store/auth/user_store.h"
#include "ulvi_common/domain/store/fleet/fleet_store.h"
#include "ulvi_common/domain/usecase/roomset/roomset_use_cases.h"
#include "ulvi_common/utils/smart_logging_extension.h"

namespace tevra::admin::care_units {

using ulvi::usecase::RoomsetCreateData;

namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  // For "  Unit 3 " first is 2 and last is 7, so 6 characters are kept: "Unit 3". Blank text has
  // already returned above, so both positions are valid here.
  return text.substr(first, last - first + 1);
}

// Both parameters are taken by value, so the coroutine's own frame keeps the use case and the data
// alive across the await.
base::async::Task<bool> createThrough(std::shared_ptr<ulvi::usecase::CreateRoomSetUseCase> useCase,
                                      RoomsetCreateData data) {
  if (!useCase) co_return false;
  auto result = co_await useCase->execute(std::move(data));
  co_return result.success;
}

}  // namespace

std::optional<std::string> careUnitNameProblem(const std::string& label, bool makerAdmin) {
  const std::string name = trimmed(label);
  if (name.empty()) return std::string();
  // The check runs on the trimmed name, so leading spaces do not hide the prefix: " _Night" is
  // refused as "_Night" is. front() is valid because the empty name has returned above.
  if (name.front() == '_' && !makerAdmin) return std::string("tevra.care_unit_name_stock_prefix");
  return std::nullopt;
}

AddCareUnitStore::AddCareUnitStore(AddCareUnitStoreServices services) : services_(std::move(services)) {}

AddCareUnitStore::~AddCareUnitStore() = default;

bool AddCareUnitStore::canSave() const {
  const auto& pending = pending_.get();
  if (!pending || pending->organizationLabel.empty()) return false;
  // An empty problem text still counts as a problem here, since only the absence of a value
  // permits saving. A missing isMakerAdmin service counts as not being a maker administrator.
  return !careUnitNameProblem(pending->label, services_.isMakerAdmin && services_.isMakerAdmin());
}

std::optional<std::string> AddCareUnitStore::nameError() const {
  const auto& pending = pending_.get();
  if (!pending) return std::nullopt;
  auto problem = careUnitNameProblem(pending->label, services_.isMakerAdmin && services_.isMakerAdmin());
  if (!problem || problem->empty()) return std::nullopt;
  return problem;
}

std::string AddCareUnitStore::currentOrganizationLabel() const {
  return services_.organizationLabel ? services_.organizationLabel() : std::string();
}

int AddCareUnitStore::initialize() {
  ++opening_;
  base::rx::action("AddCareUnitStore.initialize", [&] {
    zones_.set(services_.zoneNames ? services_.zoneNames() : base::i18n::timeZoneIds());
    RoomsetCreateData data;
    data.featureBedexitEnabled = true;
    data.featureLongTermMissingEnabled = true;
    data.featureCloseFollowUpEnabled = true;
    data.featureCloseFollowUpAlways = true;
    // The organization is fixed when the dialog opens; later edits copy the record and keep this
    // label even if the current organization changes meanwhile.
    data.organizationLabel = currentOrganizationLabel();
    pending_.set(std::move(data));
  });
  return opening_;
}

void AddCareUnitStore::endOpening(int opening) {
  // If panel 1 finishes closing after initialize has returned 2, endOpening(1) does nothing and
  // the second opening keeps its record.
  if (opening == opening_) reset();
}

void AddCareUnitStore::change(const std::function<void(RoomsetCreateData&)>& edit) {
  base::rx::action("AddCareUnitStore.change", [&] {
    // The edit works on a copy, and the whole record is then put back through set(), so a change
    // reaches the observable as one new value.
    RoomsetCreateData next;
    if (pending_.peek()) {
      next = *pending_.peek();
    } else {
      // Without a pending record, as after reset, an edit starts one with just the organization
      // filled in; the feature defaults of initialize are not applied on this path.
      next.organizationLabel = currentOrganizationLabel();
    }
    edit(next);
    pending_.set(std::move(next));
  });
}

void AddCareUnitStore::setLabel(std::string label) {
  change([&](RoomsetCreateData& d) { d.label = std::move(label); });
}
void AddCareUnitStore::setTimezone(std::string zone) {
  change([&](RoomsetCreateData& d) { d.timezone = std::move(zone); });
}
void AddCareUnitStore::setFeatureCloseFollowUpEnabled(bool enabled) {
  change([&](RoomsetCreateData& d) { d.featureCloseFollowUpEnabled = enabled; });
}
void AddCareUnitStore::setFeatureCloseFollowUpAlways(bool always) {
  change([&](RoomsetCreateData& d) { d.featureCloseFollowUpAlways = always; });
}

void AddCareUnitStore::setIsLoading(bool loading) { loading_.set(loading); }

void AddCareUnitStore::reset() {
  base::rx::action("AddCareUnitStore.reset", [&] {
    zones_.set({});
    pending_.set(std::nullopt);
    loading_.set(false);
  });
}

base::async::Task<bool> AddCareUnitStore::createRoomset() {
  if (!pending_.peek() || !canSave()) co_return false;
  // Copied before the await, so edits or a reset during the request do not alter what is sent. The
  // pending record itself keeps the untrimmed name.
  RoomsetCreateData data = *pending_.peek();
  data.label = trimmed(data.label);
  setIsLoading(true);
  bool created = false;
  try {
    created = services_.create ? co_await services_.create(std::move(data)) : false;
  } catch (...) {
    ulvi::smartPrint("AddCareUnitStore: the creation failed with an exception");
    created = false;
  }
  // Reached after success, refusal and exception alike, because the catch turns an exception into
  // false. Leaving from inside the try would keep the loading flag on.
  setIsLoading(false);
  co_return created;
}

void registerAddCareUnitStore(ulvi::di::ServiceLocator& locator) {
  locator.registerLazySingletonIfAbsent<AddCareUnitStore>([&locator] {
    AddCareUnitStoreServices s;
    // The stores are looked up at each call, so the answer follows the current organization and
    // user. The locator is held by reference and must outlive the store's use of these functions.
    s.organizationLabel = [&locator] {
      auto fleet = locator.tryGet<ulvi::FleetStore>();
      auto organization = fleet ? fleet->currentOrganization() : nullptr;
      return organization ? organization->organizationLabel() : std::string();
    };
    s.isMakerAdmin = [&locator] {
      auto users = locator.tryGet<ulvi::UserStore>();
      return users && users->isKarvoAdmin();
    };
    s.create = [&locator](RoomsetCreateData data) {
      return createThrough(locator.tryGet<ulvi::usecase::CreateRoomSetUseCase>(), std::move(data));
    };
    return std::make_shared<AddCareUnitStore>(std::move(s));
  });
}

}  // namespace tevra::admin::care_units
