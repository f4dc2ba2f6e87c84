// Build tool: draws the icons of prerendered_icons.txt into resource files the icon cache reads instead of
// drawing them at start (the program then need not load the SVG renderer for them), and the symbolic spinner
// images GTK would otherwise draw from the icon theme's SVG.
//   tevra_icon_prerender symbolic SVG SIDE OUT_PNG            a one-colour symbolic icon as GTK's .symbolic.png
//   tevra_icon_prerender icons LIST SOURCE_ROOT OUT_DIR      one file OUT_DIR/prerendered/ASSET@WxH per listed
//       icon, then OUT_DIR/prerendered.gresource.xml naming every file under OUT_DIR (the symbolic images made
//       before it included) under /com/karvo/tevra/
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ulvi_common/presentation/ui/svg/svg_document.h"

namespace {

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::optional<int> side(const std::string& token) {
  if (token == "-") return std::nullopt;
  return std::stoi(token);
}

int icons(const std::filesystem::path& list, const std::filesystem::path& root, const std::filesystem::path& outDir) {
  std::ifstream in(list);
  if (!in) {
    std::cerr << "tevra_icon_prerender: cannot read " << list << "\n";
    return 1;
  }
  const std::filesystem::path out = outDir / "prerendered";
  std::filesystem::remove_all(out);  // nothing left from an older list
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string asset, width, height;
    if (!(fields >> asset >> width >> height)) {
      std::cerr << "tevra_icon_prerender: bad line: " << line << "\n";
      return 1;
    }
    auto svg = readFile(root / asset);
    // An asset gone or broken is left to the program, which reports it as it always has.
    if (!svg) continue;
    ui::SvgDrawing drawing = ui::drawSvgDocument(svg->data(), svg->size(), side(width), side(height));
    if (!drawing.surface) continue;
    const std::filesystem::path file = out / (asset + "@" + width + "x" + height);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream os(file, std::ios::binary);
    const std::uint32_t size[2] = {static_cast<std::uint32_t>(drawing.width),
                                   static_cast<std::uint32_t>(drawing.height)};
    os.write(reinterpret_cast<const char*>(size), sizeof size);
    const int stride = cairo_image_surface_get_stride(drawing.surface);
    const unsigned char* pixels = cairo_image_surface_get_data(drawing.surface);
    for (int y = 0; y < drawing.height; ++y)
      os.write(reinterpret_cast<const char*>(pixels + static_cast<std::ptrdiff_t>(y) * stride),
               static_cast<std::streamsize>(drawing.width) * 4);
    cairo_surface_destroy(drawing.surface);
    if (!os) {
      std::cerr << "tevra_icon_prerender: cannot write " << file << "\n";
      return 1;
    }
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(outDir))
    if (entry.is_regular_file() && entry.path().extension() != ".xml")
      files.push_back(std::filesystem::relative(entry.path(), outDir).string());
  std::sort(files.begin(), files.end());
  std::ofstream xml(outDir / "prerendered.gresource.xml");
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/com/karvo/tevra\">\n";
  for (const auto& f : files) xml << "    <file compressed=\"true\">" << f << "</file>\n";
  xml << "  </gresource>\n</gresources>\n";
  return xml ? 0 : 1;
}

// GTK's symbolic PNG keeps the shape in the alpha channel and the share of its success, warning and error colours
// in red, green and blue; a one-colour icon is all foreground: black, with the drawn alpha.
int symbolic(const std::filesystem::path& svgPath, int side, const std::filesystem::path& png) {
  auto svg = readFile(svgPath);
  if (!svg) {
    std::cerr << "tevra_icon_prerender: cannot read " << svgPath << "\n";
    return 1;
  }
  ui::SvgDrawing drawing = ui::drawSvgDocument(svg->data(), svg->size(), side, side);
  if (!drawing.surface) {
    std::cerr << "tevra_icon_prerender: cannot draw " << svgPath << ": " << drawing.error << "\n";
    return 1;
  }
  const int stride = cairo_image_surface_get_stride(drawing.surface);
  unsigned char* pixels = cairo_image_surface_get_data(drawing.surface);
  for (int y = 0; y < drawing.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < drawing.width; ++x) row[x] &= 0xFF000000u;
  }
  cairo_surface_mark_dirty(drawing.surface);
  std::filesystem::create_directories(png.parent_path());
  const cairo_status_t written = cairo_surface_write_to_png(drawing.surface, png.c_str());
  cairo_surface_destroy(drawing.surface);
  if (written != CAIRO_STATUS_SUCCESS) {
    std::cerr << "tevra_icon_prerender: cannot write " << png << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "icons") == 0) return icons(argv[2], argv[3], argv[4]);
  if (argc == 5 && std::strcmp(argv[1], "symbolic") == 0) return symbolic(argv[2], std::stoi(argv[3]), argv[4]);
  std::cerr << "usage: tevra_icon_prerender icons LIST SOURCE_ROOT OUT_DIR | symbolic SVG SIDE OUT_PNG\n";
  return 2;
}
