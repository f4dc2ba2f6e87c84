#include "ulvi_common/data/network/wire/wire_enum.h"

#include <cmath>

#include "base/json/json.h"
#include "base/json/json_dom.h"
#include "ulvi_common/data/network/wire/dom_value.h"
#include "ulvi_common/data/network/wire/read_error.h"
#include "ulvi_common/data/network/wire/value_access.h"

namespace ulvi::wire {

namespace {

bool doubleEquals(double d, std::int64_t wire) {
  return d >= -0x1p63 && d < 0x1p63 && std::trunc(d) == d && static_cast<std::int64_t>(d) == wire;
}

bool numberEquals(const Json& v, std::int64_t wire) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return v.get<std::int64_t>() == wire;
    case Json::value_t::number_unsigned:
      return wire >= 0 && v.get<std::uint64_t>() == static_cast<std::uint64_t>(wire);
    case Json::value_t::number_float:
      return doubleEquals(v.get<double>(), wire);
    default:
      return false;
  }
}

bool numberEquals(const DomValue& v, std::int64_t wire) {
  using Type = simdjson::dom::element_type;
  switch (v.element.type()) {
    case Type::INT64:
      return v.element.get_int64().value_unsafe() == wire;
    case Type::UINT64:
      return wire >= 0 && v.element.get_uint64().value_unsafe() == static_cast<std::uint64_t>(wire);
    case Type::DOUBLE:
      return doubleEquals(v.element.get_double().value_unsafe(), wire);
    default:
      return false;
  }
}

bool isNumber(const Json& v) { return v.is_number(); }
bool isNumber(const DomValue& v) { return v.element.is_number(); }

template <class V>
int matchValue(const std::vector<EnumMember>& members, const V& value) {
  if (isString(value)) {
    const std::string_view text = textOf(value);
    for (std::size_t i = 1; i < members.size(); ++i) {
      if (members[i].kind == EnumMember::WireKind::text && members[i].text == text) return static_cast<int>(i);
    }
  } else if (isNumber(value)) {
    for (std::size_t i = 1; i < members.size(); ++i) {
      if (members[i].kind == EnumMember::WireKind::integer && numberEquals(value, members[i].integer)) {
        return static_cast<int>(i);
      }
    }
  }
  return 0;
}

}  // namespace

EnumInfo::EnumInfo(std::string_view name, std::initializer_list<EnumMember> members) : name_(name) {
  members_.reserve(members.size() + 1);
  members_.emplace_back("swaggerGeneratedUnknown");
  members_.insert(members_.end(), members.begin(), members.end());
}

int EnumInfo::match(const Json& value) const { return matchValue(members_, value); }
int EnumInfo::matchDom(const DomValue& value) const { return matchValue(members_, value); }

bool EnumInfo::write(int index, Json& out) const {
  if (index <= 0 || static_cast<std::size_t>(index) >= members_.size()) return false;
  const EnumMember& m = members_[static_cast<std::size_t>(index)];
  switch (m.kind) {
    case EnumMember::WireKind::integer:
      out = m.integer;
      return true;
    case EnumMember::WireKind::text:
      out = std::string(m.text);
      return true;
    case EnumMember::WireKind::none:
      break;
  }
  return false;
}

std::string EnumInfo::text(int index) const {
  std::string out(name_);
  out += '.';
  if (index >= 0 && static_cast<std::size_t>(index) < members_.size()) {
    out += members_[static_cast<std::size_t>(index)].name;
  } else {
    out += std::to_string(index);
  }
  return out;
}

namespace detail {
void throwUnknownEnumValue(const EnumInfo& info, const Json& value) {
  std::string text = base::json::dumpJson(value);
  if (text.size() > 64) text = text.substr(0, 64) + "...";
  throw ReadError("no member of " + std::string(info.name()) + " has the wire value " + text);
}
void throwUnknownDomEnumValue(const EnumInfo& info, const DomValue& value) {
  throwUnknownEnumValue(info, base::json::buildJson(value.element));
}
}  // namespace detail

}  // namespace ulvi::wire
