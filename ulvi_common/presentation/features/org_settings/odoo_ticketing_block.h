#pragma once

// OdooTicketingBlock: an organization's Odoo ticketing settings, each saved on its own as it changes (no save
// button): the Odoo partners through OdooPartnerPicker, the team id, and under "Advanced" the stage and
// template ids and the three delays. It writes into the organization record its owner fetched (the JSON form
// of the enriched administration record), which the owner keeps.

#include <functional>
#include <memory>
#include <string>

#include "ulvi_common/presentation/features/org_settings/store/odoo_ticketing_store.h"

namespace Gtk {
class Widget;
}

namespace ulvi::org_settings {

struct OdooTicketingOptions {
  // Default: KarvoApiService's client under the broker base URL.
  BrokerClient broker{};
  // Opens an http or https URL outside; default: the desktop's handler.
  std::function<void(const std::string& url)> launch{};
  // The picker's timers. Default: Scheduler::current().
  base::async::Scheduler* scheduler = nullptr;
};

// Keys: "odooPartnerPicker" with "odooPartnerSearch", "odooPartnerResults" (the popover), "odooResultRow",
// "odooPartnerChip", "odooManualId", "odooPickerError" (the popover is the field's data "odoo-results"); the block
// "odooTicketingBlock" with one "odooSetting_<key>" value button per setting and "odooAdvanced".
std::unique_ptr<Gtk::Widget> makeOdooPartnerPicker(PartnerIds initialIds,
                                                   std::function<void(const PartnerIds&)> onChanged,
                                                   OdooTicketingOptions options = {});
std::unique_ptr<Gtk::Widget> makeOdooTicketingBlock(std::shared_ptr<base::json::Json> organization,
                                                    OdooTicketingOptions options = {});

// The value text of a setting row: the value, else "<default> (default)", else "—".
std::string settingText(const base::json::Json& organization, const std::string& key,
                        const std::optional<std::int64_t>& fallback);

}  // namespace ulvi::org_settings
