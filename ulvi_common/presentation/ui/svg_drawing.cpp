#include "ulvi_common/presentation/ui/svg_drawing.h"

#include <dlfcn.h>

#include "ulvi_common/presentation/ui/svg/svg_library.h"

namespace ui {
namespace {

constexpr const char* kSvgLibrary = "libtevra_svg.so";

// Found through the run path of the object that calls dlopen (the application library's "$ORIGIN", a test
// program's build folder); never unloaded. Why it could not be loaded, once.
TevraSvgDrawFunction svgDrawFunction(std::string& why) {
  static std::string failure;
  static const TevraSvgDrawFunction draw = [] {
    void* library = dlopen(kSvgLibrary, RTLD_NOW | RTLD_LOCAL);
    void* symbol = library ? dlsym(library, kTevraSvgDrawSymbol) : nullptr;
    if (!symbol) {
      const char* error = dlerror();
      failure = std::string("cannot load ") + (error ? error : kSvgLibrary);
    }
    return reinterpret_cast<TevraSvgDrawFunction>(symbol);
  }();
  why = failure;
  return draw;
}

}  // namespace

SvgDrawing drawSvg(const std::uint8_t* data, std::size_t size, std::optional<int> width, std::optional<int> height) {
  SvgDrawing out;
  std::string why;
  TevraSvgDrawFunction draw = svgDrawFunction(why);
  if (!draw) {
    out.height = height.value_or(width ? *width : kSvgPlaceholderSide);
    out.width = width.value_or(out.height);
    out.error = why;
    return out;
  }
  TevraSvgDrawing drawing{};
  draw(data, size, width.value_or(-1), height.value_or(-1), &drawing);
  out.surface = drawing.surface;
  out.width = drawing.width;
  out.height = drawing.height;
  out.error = drawing.error;
  return out;
}

}  // namespace ui
