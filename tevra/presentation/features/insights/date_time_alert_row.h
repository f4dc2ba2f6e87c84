#pragma once

// The date, time and alert-type row of the event video dialog's header: three dimmed English captions, each
// followed by its value.

#include <string>

namespace Gtk {
class Widget;
}

namespace tevra::insights {

// A managed row named "dateTimeAlertRow"; its values are "dateTimeAlertDate", "dateTimeAlertTime" and
// "dateTimeAlertType".
Gtk::Widget* dateTimeAlertRow(const std::string& date, const std::string& time, const std::string& alertType);

}  // namespace tevra::insights
