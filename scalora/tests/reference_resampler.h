// A slow resampler written to be read, not run in production: it builds its
// own weight tables from the formulas, reduces every source row again for
// every output row that needs it (no cache, no threads, no vectors), works
// pixel by pixel through GetPixel/SetPixel, and adds each contribution with
// std::nearbyint of the double product, saturating after every addition.
// The engine's fast resampler must match it bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "image_buffer.h"
#include "image_resampler.h"

namespace reference {

struct Table {
  int taps = 0;
  std::vector<int> start;
  std::vector<float> weights;  // start.size() * taps
};

inline Table BuildTable(int n, int m, const TImageResampler* kernel) {
  Table t;
  if (m == n) {
    t.taps = 1;
    for (int i = 0; i < m; ++i) {
      t.start.push_back(i);
      t.weights.push_back(1.0f);
    }
  } else if (m < n) {
    t.taps = std::max(2, (n + m - 1) / m);
    const double f = static_cast<double>(n) / m;
    for (int i = 0; i < m; ++i) {
      const double p = f * i;
      const double start = std::floor(p);
      const double first = 1.0 - (p - start);
      t.start.push_back(static_cast<int>(start));
      t.weights.push_back(static_cast<float>(first / f));
      for (int k = 0; k < t.taps - 2; ++k) t.weights.push_back(static_cast<float>(1.0 / f));
      t.weights.push_back(static_cast<float>((f - first - (t.taps - 2)) / f));
    }
  } else if (n == 1) {
    t.taps = 1;
    for (int i = 0; i < m; ++i) {
      t.start.push_back(0);
      t.weights.push_back(1.0f);
    }
  } else {
    t.taps = 2;
    const double f = static_cast<double>(n - 1) / m;
    for (int i = 0; i < m; ++i) {
      const double p = f * i + f * 0.5;
      const double start = std::floor(p);
      const double d = 1.0 - (p - start);
      double w = kernel->Kernel(d / kernel->Radius());
      if (w < 0.0) w = 0.0;
      if (w > 1.0) w = 1.0;
      t.start.push_back(static_cast<int>(start));
      t.weights.push_back(static_cast<float>(w));
      t.weights.push_back(static_cast<float>(1.0 - w));
    }
  }
  return t;
}

// One channel's weighted sum, contribution by contribution.
inline uint16_t WeightedSum(const std::vector<uint16_t>& values, const float* weights) {
  int64_t sum = 0;
  for (size_t k = 0; k < values.size(); ++k) {
    sum += static_cast<int64_t>(std::nearbyint(static_cast<double>(values[k]) * static_cast<double>(weights[k])));
    if (sum > 65535) sum = 65535;
  }
  return static_cast<uint16_t>(std::max<int64_t>(sum, 0));
}

inline uint16_t Channel(const TPixel16& p, int c) { return c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a; }

inline void SetChannel(TPixel16& p, int c, uint16_t v) { (c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a) = v; }

// A new image of width x height in the source's format; kind as the engine's
// selector.
inline std::unique_ptr<TImageBuffer> Resample(const TImageBuffer& source, int width, int height, int kind) {
  auto result = std::make_unique<TImageBuffer>(width, height, source.Format());
  const int sw = source.Width();
  const int sh = source.Height();
  if (kind == rsNearest) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int sx =
            width == 1 ? 0 : static_cast<int>(std::nearbyint(static_cast<double>(x) / (width - 1) * (sw - 1)));
        const int sy =
            height == 1 ? 0 : static_cast<int>(std::nearbyint(static_cast<double>(y) / (height - 1) * (sh - 1)));
        result->SetPixel(x, y, source.GetPixel(sx, sy));
      }
    }
    return result;
  }
  const std::unique_ptr<TImageResampler> kernel = CreateImageResampler(kind);
  const Table tx = BuildTable(sw, width, kernel.get());
  const Table ty = BuildTable(sh, height, kernel.get());

  // Source row `row` reduced to the new width.
  auto reduce = [&](int row) {
    std::vector<TPixel16> reduced(width);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) {
        std::vector<uint16_t> values;
        for (int k = 0; k < tx.taps; ++k) values.push_back(Channel(source.GetPixel(tx.start[x] + k, row), c));
        SetChannel(reduced[x], c, WeightedSum(values, &tx.weights[static_cast<size_t>(x) * tx.taps]));
      }
    }
    return reduced;
  };

  for (int y = 0; y < height; ++y) {
    std::vector<std::vector<TPixel16>> rows;
    for (int k = 0; k < ty.taps; ++k) rows.push_back(reduce(ty.start[y] + k));
    for (int x = 0; x < width; ++x) {
      TPixel16 out{};
      for (int c = 0; c < 4; ++c) {
        std::vector<uint16_t> values;
        for (int k = 0; k < ty.taps; ++k) values.push_back(Channel(rows[k][x], c));
        SetChannel(out, c, WeightedSum(values, &ty.weights[static_cast<size_t>(y) * ty.taps]));
      }
      result->SetPixel(x, y, out);
    }
  }
  return result;
}

}  // namespace reference
