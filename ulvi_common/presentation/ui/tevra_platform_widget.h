#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Gtk {
class Widget;
}

namespace ui {

// Shows one child, chosen once, when it is made, by the width class of the window `context` is in
// (the choices are those of theme::layout). Rebuild it to follow a resize.
class TevraPlatformWidget {
 public:
  using Element = std::unique_ptr<Gtk::Widget>;
  using Wrap = std::function<Element(Element)>;
  using ListBuilder = std::function<Element(std::vector<Element>)>;

  struct WrapOptions {
    Wrap sizeM, sizeL, sizeXl, sizeXXl, other;
  };
  struct BuildOptions {
    Element sizeM, sizeL, sizeXl;
    std::function<void(int columns)> layoutDelegate;
  };

  static Element wrapBySize(Element child, const Gtk::Widget& context, WrapOptions options);
  static Element buildBySize(const Gtk::Widget& context, Element defaultLayout, BuildOptions options);
  static Element wrapChildrenListBySize(std::vector<Element> children, const Gtk::Widget& context,
                                        const ListBuilder& wideBuilder, const ListBuilder& smallBuilder,
                                        const ListBuilder& sizeL = {});
  // Throws std::invalid_argument "TevraPlatformWidget can not build widget" for a width in no class.
  static Element valueBySize(const std::function<Element(double fraction)>& builder, const Gtk::Widget& context);
  static Element build(Element rowOrColumn);

  // The same choices for a given width (the context's width is read through ui::contextWidth).
  static Element wrapBySize(Element child, double width, WrapOptions options);
  static Element buildBySize(double width, Element defaultLayout, BuildOptions options);
  static Element wrapChildrenListBySize(std::vector<Element> children, double width, const ListBuilder& wideBuilder,
                                        const ListBuilder& smallBuilder, const ListBuilder& sizeL = {});
  static Element valueBySize(const std::function<Element(double fraction)>& builder, double width);
};

}  // namespace ui
