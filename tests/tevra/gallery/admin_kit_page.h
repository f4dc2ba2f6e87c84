#pragma once

// The gallery's page of the administration form kit, with what its controls reported (the view tests read
// it).

#include <memory>
#include <string>
#include <vector>

namespace Gtk {
class Widget;
}

namespace ui::gallery {

struct AdminKitReports {
  std::vector<bool> emailValidity;
  std::vector<std::string> chosenCareUnits{"Unit A"};
  std::vector<std::string> offeredCareUnits{"Unit A", "Unit B", "Unit C"};
  std::string timezone = "Europe/Brussels";
  bool featureOn = true;
  std::string phoneCountry;
  std::string phoneNumber;
  bool phoneValid = false;
};

std::unique_ptr<Gtk::Widget> adminKitPage(AdminKitReports& reports);

}  // namespace ui::gallery
