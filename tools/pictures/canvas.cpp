#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictures {

Color Rgb(uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Color Mix(const Color& from, const Color& to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Color Greyed(const Color& c, const Color& paper, double fade) {
  const double l = 0.30 * c.r + 0.59 * c.g + 0.11 * c.b;
  Color grey{l, l, l, c.a};
  Color faded = Mix(grey, paper, fade);
  faded.a = c.a;
  return faded;
}

Shape Circle(double cx, double cy, double radius) {
  return [=](double x, double y) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

Shape Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    const double u = (x - cx) / rx, v = (y - cy) / ry;
    return u * u + v * v <= 1.0;
  };
}

Shape RoundRect(double left, double top, double right, double bottom, double radius) {
  return [=](double x, double y) {
    if (x < left || x > right || y < top || y > bottom) return false;
    const double qx = std::max({left + radius - x, x - (right - radius), 0.0});
    const double qy = std::max({top + radius - y, y - (bottom - radius), 0.0});
    return qx * qx + qy * qy <= radius * radius;
  };
}

Shape Polygon(std::vector<std::pair<double, double>> points) {
  return [points = std::move(points)](double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  };
}

Shape Minus(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

Shape Union(Shape a, Shape b) {
  return [=](double x, double y) { return a(x, y) || b(x, y); };
}

Shape Rotated(Shape s, double cx, double cy, double degrees) {
  const double t = -degrees * std::numbers::pi / 180.0;
  const double c = std::cos(t), sn = std::sin(t);
  return [=](double x, double y) {
    const double u = x - cx, v = y - cy;
    return s(cx + u * c - v * sn, cy + u * sn + v * c);
  };
}

Paint Solid(const Color& c) {
  return [c](double, double) { return c; };
}

Paint Vertical(const Color& top, double y0, const Color& bottom, double y1) {
  return [=](double, double y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

Canvas::Canvas(int width, int height, double designWidth, double designHeight)
    : width_(width),
      height_(height),
      scaleX_(designWidth / width),
      scaleY_(designHeight / height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0) {}

void Canvas::Fill(const Shape& shape, const Paint& paint) {
  constexpr int kSamples = 4;
  for (int py = 0; py < height_; ++py) {
    for (int px = 0; px < width_; ++px) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double x = (px + (sx + 0.5) / kSamples) * scaleX_ - dx_;
          const double y = (py + (sy + 0.5) / kSamples) * scaleY_ - dy_;
          if (!shape(x, y)) continue;
          Color c = paint(x, y);
          if (filter_) c = filter_(c);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      }
      if (a == 0) continue;
      const double n = kSamples * kSamples;
      r /= n, g /= n, b /= n, a /= n;
      double* p = &pixels_[(static_cast<size_t>(py) * static_cast<size_t>(width_) +
                            static_cast<size_t>(px)) *
                           4];
      p[0] = r + p[0] * (1 - a);
      p[1] = g + p[1] * (1 - a);
      p[2] = b + p[2] * (1 - a);
      p[3] = a + p[3] * (1 - a);
    }
  }
}

std::vector<uint8_t> Canvas::Rgba() const {
  std::vector<uint8_t> out(pixels_.size());
  auto byte = [](double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    const double a = pixels_[i + 3];
    for (int k = 0; k < 3; ++k)
      out[i + static_cast<size_t>(k)] = a > 0 ? byte(pixels_[i + static_cast<size_t>(k)] / a) : 0;
    out[i + 3] = byte(a);
  }
  return out;
}

}  // namespace pictures
