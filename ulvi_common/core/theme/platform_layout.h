#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ulvi_common/core/theme/width_class.h"

// The choices of TevraPlatformWidget, over any element type E (widgets in the views, plain values in tests).
namespace theme::layout {

template <class E>
using Wrap = std::function<E(E)>;

template <class E>
struct WrapBySize {
  Wrap<E> sizeM, sizeL, sizeXl, sizeXXl, other;
};

// The wrapper of the current class when given, else `other` when given, else the child itself.
template <class E>
E wrapBySize(E child, double width, const WrapBySize<E>& w) {
  const auto c = widthClassOf(width);
  if (c == WidthClass::sizeM && w.sizeM) return w.sizeM(std::move(child));
  if (c == WidthClass::sizeL && w.sizeL) return w.sizeL(std::move(child));
  if (c == WidthClass::sizeXl && w.sizeXl) return w.sizeXl(std::move(child));
  if (c == WidthClass::sizeXXl && w.sizeXXl) return w.sizeXXl(std::move(child));
  if (w.other) return w.other(std::move(child));
  return child;
}

template <class E>
struct BuildBySize {
  std::optional<E> sizeM, sizeL, sizeXl;
  // When set, it hears the column count, and a single column shows the sizeM variant (when given).
  std::function<void(int columns)> layoutDelegate;
};

// The variant of the current class when given, else `defaultLayout` (which also serves sizeXXl).
template <class E>
E buildBySize(double width, E defaultLayout, BuildBySize<E> b) {
  if (b.layoutDelegate) {
    const int columns = columnsFor(width);
    b.layoutDelegate(columns);
    // With one column and no sizeM variant, the choice by width class below applies.
    if (columns == 1 && b.sizeM) return std::move(*b.sizeM);
  }
  const auto c = widthClassOf(width);
  if (c == WidthClass::sizeM && b.sizeM) return std::move(*b.sizeM);
  if (c == WidthClass::sizeL && b.sizeL) return std::move(*b.sizeL);
  if (c == WidthClass::sizeXl && b.sizeXl) return std::move(*b.sizeXl);
  return defaultLayout;
}

template <class E>
using ListBuilder = std::function<E(std::vector<E>)>;

// smallBuilder in sizeM, sizeL (when given) in sizeL, wideBuilder otherwise.
template <class E>
E wrapChildrenListBySize(std::vector<E> children, double width, const ListBuilder<E>& wideBuilder,
                         const ListBuilder<E>& smallBuilder, const ListBuilder<E>& sizeL = {}) {
  const auto c = widthClassOf(width);
  if (c == WidthClass::sizeM) return smallBuilder(std::move(children));
  if (c == WidthClass::sizeL && sizeL) return sizeL(std::move(children));
  return wideBuilder(std::move(children));
}

// The builder applied to 0.75 in sizeM, 0.35 in sizeL and 0.18 wider; a width in no class fails.
template <class E>
E valueBySize(const std::function<E(double fraction)>& builder, double width) {
  const auto c = widthClassOf(width);
  if (!c) throw std::invalid_argument("TevraPlatformWidget can not build widget");
  switch (*c) {
    case WidthClass::sizeM:
      return builder(0.75);
    case WidthClass::sizeL:
      return builder(0.35);
    default:
      return builder(0.18);
  }
}

}  // namespace theme::layout
