#pragma once

#include <string_view>

namespace ulvi {

// A view identifier.
enum class ULVIView { Sensors };

constexpr std::string_view toString(ULVIView) { return "ULVIView.Sensors"; }

}  // namespace ulvi
