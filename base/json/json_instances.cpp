// The explicit instantiations json.h declares: the one place their code is generated.
#include "base/json/json.h"

// Explicitly instantiating a class emits its ordinary members, but not its base classes or member
// templates, so the object map, the array vector, the serializer and the parser's parts are named
// separately.
template class nlohmann::basic_json<nlohmann::ordered_map>;
template struct nlohmann::ordered_map<std::string, base::json::Json>;
template class std::vector<base::json::Json>;
template class nlohmann::detail::serializer<base::json::Json>;
template class nlohmann::detail::json_sax_dom_parser<base::json::Json>;
template class nlohmann::detail::json_sax_dom_callback_parser<base::json::Json>;
// Lexer and parser are typed by their input adapter, so StringInput and CharInput each need their
// own set.
template class nlohmann::detail::lexer<base::json::Json, base::json::detail::StringInput>;
template class nlohmann::detail::parser<base::json::Json, base::json::detail::StringInput>;
// sax_parse_internal is a member template on the SAX handler, which the class instantiation above
// leaves out; the plain and the callback handler need a line each.
template bool nlohmann::detail::parser<base::json::Json, base::json::detail::StringInput>::sax_parse_internal(
    nlohmann::detail::json_sax_dom_parser<base::json::Json>*);
template bool nlohmann::detail::parser<base::json::Json, base::json::detail::StringInput>::sax_parse_internal(
    nlohmann::detail::json_sax_dom_callback_parser<base::json::Json>*);
template class nlohmann::detail::lexer<base::json::Json, base::json::detail::CharInput>;
template class nlohmann::detail::parser<base::json::Json, base::json::detail::CharInput>;
template bool nlohmann::detail::parser<base::json::Json, base::json::detail::CharInput>::sax_parse_internal(
    nlohmann::detail::json_sax_dom_parser<base::json::Json>*);
template bool nlohmann::detail::parser<base::json::Json, base::json::detail::CharInput>::sax_parse_internal(
    nlohmann::detail::json_sax_dom_callback_parser<base::json::Json>*);
