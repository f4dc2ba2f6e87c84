#pragma once

namespace Gtk {
class Widget;
}
namespace ulvi {
class ObservableOrganization;
}

namespace ulvi::debug_overlay {

// DataTreeView: the organization, source by source, as nested expanders, all collapsed at first: each server's
// roomsets (with the references it made and the records held) and each roomset's rooms from that server. A
// picture taken when it is made (managed widget); the Stores tab makes it again when the organization changes.
Gtk::Widget* makeDataTreeView(const ObservableOrganization& organization);

}  // namespace ulvi::debug_overlay
