#include "ulvi_common/data/network/wire/wire_enum.h"

#include <cmath>

#include "base/json/json.h"
#include "ulvi_common/data/network/wire/read_error.h"

namespace ulvi::wire {

namespace {

bool numberEquals(const Json& v, std::int64_t wire) {
  switch (v.type()) {
    case Json::value_t::number_integer:
      return v.get<std::int64_t>() == wire;
    case Json::value_t::number_unsigned:
      return wire >= 0 && v.get<std::uint64_t>() == static_cast<std::uint64_t>(wire);
    case Json::value_t::number_float: {
      const double d = v.get<double>();
      return d >= -0x1p63 && d < 0x1p63 && std::trunc(d) == d && static_cast<std::int64_t>(d) == wire;
    }
    default:
      return false;
  }
}

}  // namespace

EnumInfo::EnumInfo(std::string_view name, std::initializer_list<EnumMember> members) : name_(name) {
  members_.reserve(members.size() + 1);
  members_.emplace_back("swaggerGeneratedUnknown");
  members_.insert(members_.end(), members.begin(), members.end());
}

int EnumInfo::match(const Json& value) const {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    for (std::size_t i = 1; i < members_.size(); ++i) {
      if (members_[i].kind == EnumMember::WireKind::text && members_[i].text == text) return static_cast<int>(i);
    }
  } else if (value.is_number()) {
    for (std::size_t i = 1; i < members_.size(); ++i) {
      if (members_[i].kind == EnumMember::WireKind::integer && numberEquals(value, members_[i].integer)) {
        return static_cast<int>(i);
      }
    }
  }
  return 0;
}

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
}  // namespace detail

}  // namespace ulvi::wire
