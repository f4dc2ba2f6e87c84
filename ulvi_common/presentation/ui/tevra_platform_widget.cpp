/*
 * Picks or wraps a child widget by window width and returns it inside a named bin. The rules for
 * the width live in theme::layout; the code here translates the options into that module's types
 * and passes the chosen element to hold. The overloads taking a context widget turn it into a
 * width first and then call the overloads taking a number, so both kinds share one path.
 */
#include "ulvi_common/presentation/ui/tevra_platform_widget.h"

#include <gtkmm/bin.h>

#include "ulvi_common/core/theme/platform_layout.h"
#include "ulvi_common/presentation/ui/styles.h"

namespace ui {
namespace {

// The holder: a bin that owns the chosen child (destroying the child removes it from the bin).
class Holder final : public Gtk::Bin {
 public:
  // The child is not a managed widget, so add only places it and child_ keeps the ownership. It is
  // moved into the member first, hence the add of *child_ and not of the emptied parameter. A null
  // child gives an empty bin.
  explicit Holder(TevraPlatformWidget::Element child) : child_(std::move(child)) {
    set_name("TevraPlatformWidget");
    if (child_) add(*child_);
  }

 private:
  TevraPlatformWidget::Element child_;
};

TevraPlatformWidget::Element hold(TevraPlatformWidget::Element child) {
  return std::make_unique<Holder>(std::move(child));
}

}  // namespace

using Element = TevraPlatformWidget::Element;

Element TevraPlatformWidget::wrapBySize(Element child, double width, WrapOptions o) {
  // The fields are filled by position, so their order here must follow the declaration of
  // theme::layout::WrapBySize.
  theme::layout::WrapBySize<Element> w{o.sizeM, o.sizeL, o.sizeXl, o.sizeXXl, o.other};
  return hold(theme::layout::wrapBySize(std::move(child), width, w));
}

Element TevraPlatformWidget::buildBySize(double width, Element defaultLayout, BuildOptions o) {
  theme::layout::BuildBySize<Element> b;
  // Only a layout that was given is moved over; for a null one the field keeps its default, so
  // that "not given" is not turned into a null element that was set on purpose.
  if (o.sizeM) b.sizeM = std::move(o.sizeM);
  if (o.sizeL) b.sizeL = std::move(o.sizeL);
  if (o.sizeXl) b.sizeXl = std::move(o.sizeXl);
  b.layoutDelegate = std::move(o.layoutDelegate);
  return hold(theme::layout::buildBySize(width, std::move(defaultLayout), std::move(b)));
}

Element TevraPlatformWidget::wrapChildrenListBySize(std::vector<Element> children, double width,
                                                    const ListBuilder& wideBuilder, const ListBuilder& smallBuilder,
                                                    const ListBuilder& sizeL) {
  return hold(theme::layout::wrapChildrenListBySize(std::move(children), width, wideBuilder, smallBuilder, sizeL));
}

Element TevraPlatformWidget::valueBySize(const std::function<Element(double)>& builder, double width) {
  // When no class fits the width, the exception leaves before hold runs, so the caller gets no
  // empty holder.
  return hold(theme::layout::valueBySize(builder, width));
}

Element TevraPlatformWidget::build(Element rowOrColumn) { return hold(std::move(rowOrColumn)); }

Element TevraPlatformWidget::wrapBySize(Element child, const Gtk::Widget& context, WrapOptions o) {
  // The width is read once, at this call; the result keeps no link to the context widget.
  return wrapBySize(std::move(child), contextWidth(context), std::move(o));
}

Element TevraPlatformWidget::buildBySize(const Gtk::Widget& context, Element defaultLayout, BuildOptions o) {
  return buildBySize(contextWidth(context), std::move(defaultLayout), std::move(o));
}

Element TevraPlatformWidget::wrapChildrenListBySize(std::vector<Element> children, const Gtk::Widget& context,
                                                    const ListBuilder& wideBuilder, const ListBuilder& smallBuilder,
                                                    const ListBuilder& sizeL) {
  return wrapChildrenListBySize(std::move(children), contextWidth(context), wideBuilder, smallBuilder, sizeL);
}

Element TevraPlatformWidget::valueBySize(const std::function<Element(double)>& builder, const Gtk::Widget& context) {
  return valueBySize(builder, contextWidth(context));
}

}  // namespace ui
