#pragma once

// The production MdnsClient: the Avahi daemon through libavahi-client, its events on the GLib loop
// (libavahi-glib's poll). Each lookup is a record browser read until the daemon says "all for now", plus a
// grace of 2 s for late answers, and at most 10 s in all. Avahi answers from its cache, so a host that went
// silent keeps being reported until its records expire there.

#include <memory>

#include "tevra/services/discovery/sources/mdns_client.h"

namespace tevra::services::discovery {

// A client for the system's Avahi daemon; none when the program was built without Avahi. Its start throws
// when no daemon answers.
std::shared_ptr<MdnsClient> makeAvahiMdnsClient();

}  // namespace tevra::services::discovery
