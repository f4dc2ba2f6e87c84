#pragma once

#include <optional>
#include <string_view>

namespace theme {

// The width classes of a window, in logical pixels: below 600, below 1000, below 1200, and wider.
enum class WidthClass { sizeM, sizeL, sizeXl, sizeXXl };

// Exactly one class holds for any width; a width that is not a number has none.
std::optional<WidthClass> widthClassOf(double width);
inline bool sizeM(double width) { return widthClassOf(width) == WidthClass::sizeM; }
inline bool sizeL(double width) { return widthClassOf(width) == WidthClass::sizeL; }
inline bool sizeXl(double width) { return widthClassOf(width) == WidthClass::sizeXl; }
inline bool sizeXXl(double width) { return widthClassOf(width) == WidthClass::sizeXXl; }

// The CSS class a window carries for its width class ("size-m", "size-l", "size-xl", "size-xxl").
std::string_view cssClass(WidthClass c);

// How many 258-pixel columns fit in the width less 40 pixels; at least one.
int columnsFor(double width);

}  // namespace theme
