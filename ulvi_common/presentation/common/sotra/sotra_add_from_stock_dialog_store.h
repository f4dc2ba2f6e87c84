#pragma once

// The add-from-stock dialog's state: loading (the care unit's pending orders) → order choice (only when there
// are orders) → form (one serial row per sensor) → report (the server's steps per serial). It shows the report
// as soon as the add has answered, whatever the answer, and never goes back.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/rx/computed.h"
#include "base/rx/observable.h"
#include "base/rx/observable_list.h"
#include "ulvi_common/presentation/common/sotra/sotra_api.h"

namespace ulvi::sotra {

// One serial row of the form; the view edits `text`, the row list changes only when rows come and go.
struct SotraSerialRow {
  int id = 0;
  base::rx::Observable<std::string> text{std::string(), "_SotraAddFromStockDialogState.row"};
};

class SotraAddFromStockDialogStore : public std::enable_shared_from_this<SotraAddFromStockDialogStore> {
 public:
  enum class Phase { loading, orderChoice, form, report };

  // `api` null: a SotraApi of its own on the locator's services.
  static std::shared_ptr<SotraAddFromStockDialogStore> create(std::string roomsetOid,
                                                              std::shared_ptr<const SotraApi> api = nullptr);
  ~SotraAddFromStockDialogStore();
  SotraAddFromStockDialogStore(const SotraAddFromStockDialogStore&) = delete;
  SotraAddFromStockDialogStore& operator=(const SotraAddFromStockDialogStore&) = delete;

  // ---- tracked reads ----
  Phase phase() const;
  bool loading() const { return loading_.get(); }
  const std::vector<SotraPendingOrder>& orders() const { return orders_.get(); }
  bool choiceMade() const { return choiceMade_.get(); }
  const std::optional<SotraPendingOrder>& chosenOrder() const { return chosenOrder_.get(); }
  const base::rx::ObservableList<std::shared_ptr<SotraSerialRow>>& rows() const { return rows_; }
  bool submitting() const { return submitting_.get(); }
  const std::optional<SotraAddResult>& result() const { return result_.get(); }
  // The rows' trimmed texts in row order, empty ones left out, duplicates kept (cached while observed).
  std::vector<std::string> serials() const { return serials_.get(); }
  bool canConfirm() const;
  // True unless the add's overall is "error".
  bool closeValue() const;

  // ---- actions ----
  // Loads the pending orders (the dialog's start).
  base::async::Task<void> start();
  // An order of orders() by index, or none for a spontaneous add; rows are added up to the order's total
  // quantity (1 without an order), never removed.
  void pickOrder(std::optional<std::size_t> index);
  void setRowText(int rowId, std::string text);
  void addRow();
  // The last row removed leaves one empty row.
  void removeRow(int rowId);
  base::async::Task<void> submit();
  void dispose();

 private:
  SotraAddFromStockDialogStore(std::string roomsetOid, std::shared_ptr<const SotraApi> api);

  std::string roomsetOid_;
  std::shared_ptr<const SotraApi> api_;
  bool disposed_ = false;
  int nextRowId_ = 0;

  base::rx::Observable<bool> loading_{true, "_SotraAddFromStockDialogState.loadingOrders"};
  base::rx::Observable<std::vector<SotraPendingOrder>> orders_{{}, "_SotraAddFromStockDialogState.orders"};
  base::rx::Observable<bool> choiceMade_{false, "_SotraAddFromStockDialogState.orderChoiceMade"};
  base::rx::Observable<std::optional<SotraPendingOrder>> chosenOrder_{std::nullopt,
                                                                      "_SotraAddFromStockDialogState.pickedOrder"};
  base::rx::ObservableList<std::shared_ptr<SotraSerialRow>> rows_{"_SotraAddFromStockDialogState.serialCtrls"};
  base::rx::Observable<bool> submitting_{false, "_SotraAddFromStockDialogState.submitting"};
  base::rx::Observable<std::optional<SotraAddResult>> result_{std::nullopt, "_SotraAddFromStockDialogState.result"};
  base::rx::Computed<std::vector<std::string>> serials_;
};

}  // namespace ulvi::sotra
