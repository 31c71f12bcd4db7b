#include "v820sim/card_images.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>
#include <utility>

namespace v820sim {
namespace {

// The panel's ink, 0..255 a dot, at (x, y); 0 outside its plane.
uint8_t InkAt(const sim::stream::Panel& panel, int x, int y) {
  const size_t at = static_cast<size_t>(y) * panel.header.width + x;
  return x < panel.header.width && at < panel.plane.size() ? panel.plane[at] : 0;
}

// Which channel of the preview a colour panel takes ink from: 0 red (cyan ink), 1 green
// (magenta), 2 blue (yellow), 3 all (black); -1 for panels the preview leaves out.
int PreviewChannel(const std::string& name) {
  if (name == "Cyan") return 0;
  if (name == "Magenta") return 1;
  if (name == "Yellow") return 2;
  if (name == "Black" || name == "Black2") return 3;
  return -1;
}

}  // namespace

bool WritePng(const std::filesystem::path& file, int width, int height, int channels,
              const std::vector<uint8_t>& pixels) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * channels;
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(pixels.data() + y * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteCardImages(const sim::stream::Stream& stream, const std::filesystem::path& folder,
                     CardHold hold, std::vector<CardImage>& written, std::string& error) {
  const bool landscape = hold == CardHold::Landscape;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (size_t c = 0; c < stream.cards.size(); ++c) {
    for (const sim::stream::Side& side : stream.cards[c].sides) {
      const std::string sideName = side.face == 2 ? "back" : "front";
      int width = 0, height = 0;
      for (const auto& panel : side.panels) {
        width = std::max<int>(width, panel.header.width);
        height = std::max<int>(height, panel.header.height);
      }
      if (width <= 0 || height <= 0) continue;
      // The transfer's turn of this face (see card_images.h).
      const bool turned = side.face != 2;
      // The preview's size: the card's, on its side when it is held in landscape.
      const int previewWidth = landscape ? height : width;
      const int previewHeight = landscape ? width : height;
      std::vector<uint8_t> preview(static_cast<size_t>(width) * height * 3, 255);
      auto emit = [&](const std::string& panelName, bool asReceived, int channels,
                      const std::vector<uint8_t>& px, int w, int h) {
        const auto file = folder / ("card" + std::to_string(c + 1) + "-" + sideName + "-" +
                                    panelName + (asReceived ? "-as-received" : "") + ".png");
        if (!WritePng(file, w, h, channels, px)) {
          error = "cannot write " + file.string();
          return false;
        }
        written.push_back({static_cast<int>(c + 1), sideName, panelName, asReceived, file});
        return true;
      };
      for (const auto& panel : side.panels) {
        const int w = panel.header.width, h = panel.header.height;
        if (w <= 0 || h <= 0) continue;
        std::vector<uint8_t> grey(static_cast<size_t>(w) * h);
        const int channel = PreviewChannel(panel.header.name);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const uint8_t ink = InkAt(panel, x, y);
            grey[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(255 - ink);
            if (channel < 0 || ink == 0) continue;
            // Where the dot shows on the card held in portrait, then held in landscape: the
            // front turned a quarter to the left, the back, which the card turned over from
            // left to right shows, a quarter to the right.
            int px = turned ? width - 1 - x : x;
            int py = turned ? height - 1 - y : y;
            if (landscape && side.face != 2) std::tie(px, py) = std::pair{py, width - 1 - px};
            else if (landscape) std::tie(px, py) = std::pair{height - 1 - py, px};
            uint8_t* p = preview.data() + (static_cast<size_t>(py) * previewWidth + px) * 3;
            for (int k = 0; k < 3; ++k)
              if (channel == 3 || channel == k)
                p[k] = static_cast<uint8_t>(p[k] * (255 - ink) / 255);
          }
        }
        if (!emit(panel.header.name.empty() ? "panel" : panel.header.name, true, 1, grey, w, h))
          return false;
      }
      if (!emit("preview", false, 3, preview, previewWidth, previewHeight)) return false;
    }
  }
  return true;
}

}  // namespace v820sim
