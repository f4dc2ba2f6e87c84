#pragma once

#include <string>
#include <string_view>

namespace base::json {

// The text as toValidUtf8 gives it, with NUL and every other C0 control but TAB, LF and CR replaced by U+FFFD
// too: what an XML or HTML reader and a workbook cell take. XML allows no such character, so a reader stops at
// one or drops what follows it, and a workbook holding one does not open.
std::string toDocumentText(std::string_view text);

}  // namespace base::json
