#pragma once

// Country flags from the system's flag set (iso-flags-svg, "country-4x3/<code>.svg"), rendered once per code
// and width. A missing flag (or a missing set) is a blank picture, logged once.

#include <gdkmm/pixbuf.h>

#include <string_view>

namespace tevra::admin::notifications {

Glib::RefPtr<Gdk::Pixbuf> flagImage(std::string_view countryCode, int width);

}  // namespace tevra::admin::notifications
