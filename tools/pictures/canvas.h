// A small painter for build-time pictures: shapes given by an inside test, covered with
// 4 x 4 samples per pixel and laid over the picture in premultiplied RGBA.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace pictures {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;  // 0..1, not premultiplied
};

Color Rgb(uint32_t rgb, double alpha = 1.0);
Color Mix(const Color& from, const Color& to, double t);
// The colour's grey of the same lightness, mixed back towards `paper` by `fade`.
Color Greyed(const Color& c, const Color& paper, double fade);

// Inside test and paint at a point of the design space.
using Shape = std::function<bool(double x, double y)>;
using Paint = std::function<Color(double x, double y)>;

Shape Circle(double cx, double cy, double radius);
Shape Ellipse(double cx, double cy, double rx, double ry);
Shape RoundRect(double left, double top, double right, double bottom, double radius);
Shape Polygon(std::vector<std::pair<double, double>> points);
Shape Minus(Shape a, Shape b);
Shape Union(Shape a, Shape b);
// The shape seen through a rotation by `degrees` about (cx, cy).
Shape Rotated(Shape s, double cx, double cy, double degrees);

Paint Solid(const Color& c);
// From `top` at y0 to `bottom` at y1 (clamped beyond).
Paint Vertical(const Color& top, double y0, const Color& bottom, double y1);

class Canvas {
 public:
  // `width` x `height` pixels showing a design space of `designWidth` x `designHeight`.
  Canvas(int width, int height, double designWidth, double designHeight);

  void Fill(const Shape& shape, const Paint& paint);
  void Fill(const Shape& shape, const Color& color) { Fill(shape, Solid(color)); }
  // Every later fill passes its colour through `filter` first (none when empty).
  void SetFilter(std::function<Color(const Color&)> filter) { filter_ = std::move(filter); }
  // Every later fill is drawn moved by (dx, dy) design units.
  void SetOffset(double dx, double dy) {
    dx_ = dx;
    dy_ = dy;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Straight RGBA bytes, rows from the top.
  std::vector<uint8_t> Rgba() const;

 private:
  int width_, height_;
  double scaleX_, scaleY_;
  double dx_ = 0, dy_ = 0;
  std::function<Color(const Color&)> filter_;
  std::vector<double> pixels_;  // premultiplied r, g, b, a
};

}  // namespace pictures
