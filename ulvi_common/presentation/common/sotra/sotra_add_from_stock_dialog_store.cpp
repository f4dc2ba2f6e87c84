/*
 * Holds the state of a dialog that adds stock sensors to a care unit. start loads the pending
 * orders, pickOrder settles the choice and sizes the form, and submit sends the trimmed serials
 * and keeps the answer. The phase is not stored but worked out from these fields, so changing one
 * of them is what moves the dialog on.
 */
#include "ulvi_common/presentation/common/sotra/sotra_add_from_stock_dialog_store.h"

#include <utility>

#include "base/rx/batch.h"
#include "ulvi_common/presentation/common/sotra/sotra_swap_dialog_store.h"

namespace ulvi::sotra {

// start and submit call shared_from_this, which works only on an object held by a shared_ptr, so
// instances are made here.
std::shared_ptr<SotraAddFromStockDialogStore> SotraAddFromStockDialogStore::create(
    std::string roomsetOid, std::shared_ptr<const SotraApi> api) {
  if (!api) api = std::make_shared<SotraApi>();
  return std::shared_ptr<SotraAddFromStockDialogStore>(
      new SotraAddFromStockDialogStore(std::move(roomsetOid), std::move(api)));
}

SotraAddFromStockDialogStore::SotraAddFromStockDialogStore(std::string roomsetOid, std::shared_ptr<const SotraApi> api)
    : roomsetOid_(std::move(roomsetOid)),
      api_(std::move(api)),
      serials_(
          [this] {
            std::vector<std::string> out;
            for (const auto& row : rows_.toVector()) {
              auto serial = trimSerial(row->text.get());
              if (!serial.empty()) out.push_back(std::move(serial));
            }
            return out;
          },
          "_SotraAddFromStockDialogState._serials") {
  addRow();
}

SotraAddFromStockDialogStore::~SotraAddFromStockDialogStore() = default;

SotraAddFromStockDialogStore::Phase SotraAddFromStockDialogStore::phase() const {
  // The order of the tests matters: a result wins over everything else, and loading hides the
  // order choice until the orders are in.
  if (result_.get()) return Phase::report;
  if (loading_.get()) return Phase::loading;
  if (!orders_.get().empty() && !choiceMade_.get()) return Phase::orderChoice;
  return Phase::form;
}

bool SotraAddFromStockDialogStore::canConfirm() const {
  return phase() == Phase::form && !submitting_.get() && !serials().empty();
}

bool SotraAddFromStockDialogStore::closeValue() const {
  // False also while there is no result yet; "partial" gives true.
  const auto& r = result_.get();
  return r && r->overall != "error";
}

base::async::Task<void> SotraAddFromStockDialogStore::start() {
  // Keeps the store alive across the await, even if its last outside owner lets go meanwhile.
  auto self = shared_from_this();
  auto orders = co_await api_->pendingOrders(roomsetOid_);
  if (disposed_) co_return;
  base::rx::action("_SotraAddFromStockDialogState._loadOrders", [&] {
    const bool none = orders.empty();
    orders_.set(std::move(orders));
    loading_.set(false);
    // Without orders there is nothing to choose, so phase goes from loading straight to form.
    if (none) choiceMade_.set(true);
  });
}

void SotraAddFromStockDialogStore::pickOrder(std::optional<std::size_t> index) {
  if (disposed_) return;
  std::optional<SotraPendingOrder> order;
  // An index past the end counts as no order.
  if (index && *index < orders_.peek().size()) order = orders_.peek()[*index];
  base::rx::action("_SotraAddFromStockDialogState._pickOrder", [&] {
    // Read before the order is moved away below. A total of 3 with 1 row present adds 2 rows.
    const std::int64_t wanted = order ? order->totalQuantity() : 1;
    chosenOrder_.set(std::move(order));
    choiceMade_.set(true);
    while (static_cast<std::int64_t>(rows_.peek().size()) < wanted) addRow();
  });
}

void SotraAddFromStockDialogStore::setRowText(int rowId, std::string text) {
  for (const auto& row : rows_.peek()) {
    if (row->id == rowId) row->text.set(std::move(text));
  }
}

void SotraAddFromStockDialogStore::addRow() {
  auto row = std::make_shared<SotraSerialRow>();
  row->id = ++nextRowId_;
  rows_.push_back(std::move(row));
}

void SotraAddFromStockDialogStore::removeRow(int rowId) {
  base::rx::action("_SotraAddFromStockDialogState._removeRow", [&] {
    for (std::size_t i = 0; i < rows_.peek().size(); ++i) {
      if (rows_.peek()[i]->id == rowId) {
        rows_.removeAt(i);
        break;
      }
    }
    if (rows_.peek().empty()) addRow();
  });
}

base::async::Task<void> SotraAddFromStockDialogStore::submit() {
  // canConfirm is false while submitting_ is set, so a second call during the request sends
  // nothing.
  if (disposed_ || !canConfirm()) co_return;
  auto self = shared_from_this();
  auto serials = this->serials();
  std::optional<std::string> origin;
  if (chosenOrder_.peek()) origin = chosenOrder_.peek()->origin;
  submitting_.set(true);
  auto result = co_await api_->addFromStock(roomsetOid_, std::move(serials), std::move(origin));
  if (disposed_) co_return;
  base::rx::action("_SotraAddFromStockDialogState._submit", [&] {
    result_.set(std::move(result));
    submitting_.set(false);
  });
}

// A running request is not cancelled; start and submit check the flag when they resume and drop
// the answer.
void SotraAddFromStockDialogStore::dispose() { disposed_ = true; }

}  // namespace ulvi::sotra
