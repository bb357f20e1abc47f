#include "image_resampler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <climits>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "resampler_loops.h"
#include "work_pool.h"

namespace {

using resampler_loops::ChooseRowLoops;
using resampler_loops::InteriorContributions;
using resampler_loops::TInteriorRule;
using resampler_loops::TRowLoops;

constexpr double kPi = 3.14159265358979323846;

// Rows of the horizontally reduced image, tagged with their source row.
// Row r lives in slot r mod capacity, so while the vertical window slides
// forward the rows still inside it keep their slots and only the rows that
// enter it are reduced. With a capacity of at least the tap count that is
// the whole window; for extreme shrink factors the capacity is capped to
// bound memory, and a window then recomputes the few rows it shares with
// the previous one.
class TReducedRowCache {
 public:
  TReducedRowCache(const TRowLoops& loops, const TImageBuffer& source, const TWeightTable& horizontal, int capacity)
      : loops_(loops),
        source_(source),
        horizontal_(horizontal),
        row_channels_(static_cast<size_t>(horizontal.Size()) * 4),
        capacity_(capacity),
        widened_(source.Format().grey && !source.Format().alpha ? 0 : static_cast<size_t>(source.Width()) * 4),
        rows_(row_channels_ * capacity),
        tags_(capacity, -1),
        rule_(InteriorContributions(horizontal, source.Format())) {}

  const double* Get(int source_row) {
    const int slot = source_row % capacity_;
    double* row = rows_.data() + row_channels_ * slot;
    if (tags_[slot] != source_row) {
      loops_.reduce_source(source_.Row(source_row), source_.Width(), source_.Format(), widened_.data(), row,
                           horizontal_, rule_ ? &*rule_ : nullptr);
      tags_[slot] = source_row;
    }
    return row;
  }

 private:
  const TRowLoops& loops_;
  const TImageBuffer& source_;
  const TWeightTable& horizontal_;
  size_t row_channels_;
  int capacity_;
  std::vector<double> widened_;
  std::vector<double> rows_;
  std::vector<int> tags_;
  std::optional<TInteriorRule> rule_;
};

// Everything one thread needs for its band of output rows, allocated before
// the thread starts so the band itself cannot fail.
class TBandWorker {
 public:
  TBandWorker(const TRowLoops& loops, const TImageBuffer& source, TImageBuffer& destination,
              const TWeightTable& horizontal, const TWeightTable& vertical, int cache_rows)
      : loops_(loops),
        destination_(destination),
        vertical_(vertical),
        cache_(loops, source, horizontal, cache_rows),
        out_(static_cast<size_t>(destination.Width()) * 4),
        acc_(vertical.taps > 4 ? out_.size() : 0) {}

  void Run(int y0, int y1) noexcept {
    const int taps = vertical_.taps;
    const int pixels = destination_.Width();
    for (int y = y0; y < y1; ++y) {
      const int start = vertical_.start[y];
      const float* w = vertical_.Weights(y);
      for (int k = 0; k < taps; k += 4) {
        const int group = std::min(4, taps - k);
        const double* rows[4];
        for (int g = 0; g < group; ++g) rows[g] = cache_.Get(start + k + g);
        loops_.accumulate(group, rows, w + k, pixels, acc_.data(), out_.data(), k == 0, k + group == taps);
      }
      destination_.WriteRowRGBA16(y, out_.data());
    }
  }

 private:
  const TRowLoops& loops_;
  TImageBuffer& destination_;
  const TWeightTable& vertical_;
  TReducedRowCache cache_;
  std::vector<uint16_t> out_;
  std::vector<double> acc_;
};

constexpr int kMaxThreads = 4;
// Below this many source plus destination pixels a second thread costs more
// than it saves.
constexpr int64_t kPixelsPerThread = int64_t{1} << 18;
// Memory one thread may spend on cached reduced rows.
constexpr size_t kCacheBytes = size_t{32} << 20;

int ChooseThreads(const TImageBuffer& source, const TImageBuffer& destination, int requested) {
  int threads = requested;
  if (threads <= 0) {
    const int64_t work = static_cast<int64_t>(source.Width()) * source.Height() +
                         static_cast<int64_t>(destination.Width()) * destination.Height();
    threads = static_cast<int>(
        std::min<int64_t>({UsableCores(), kMaxThreads, std::max<int64_t>(1, work / kPixelsPerThread)}));
  }
  return std::clamp(threads, 1, destination.Height());
}

void ResampleNearest(const TImageBuffer& source, TImageBuffer& destination) {
  const int w = destination.Width();
  const int h = destination.Height();
  // The source index of every output column. A one-pixel axis takes the
  // first source pixel.
  auto index = [](int i, int length, int source_length) {
    if (length <= 1) return 0;
    return static_cast<int>(std::nearbyint(static_cast<double>(i) / (length - 1) * (source_length - 1)));
  };
  std::vector<int> columns(w);
  for (int x = 0; x < w; ++x) columns[x] = index(x, w, source.Width());
  // Same pixel format on both sides: a pixel's native bytes go across as
  // they are, which is what widening and storing them back would give.
  const size_t bpp = static_cast<size_t>(source.Format().BytesPerPixel());
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = source.Row(index(y, h, source.Height()));
    uint8_t* out = destination.Row(y);
    for (int x = 0; x < w; ++x) std::memcpy(out + bpp * x, in + bpp * columns[x], bpp);
  }
}

}  // namespace

double TImageResamplerBox::Kernel(double) const { return 1.0; }

double TImageResamplerLinear::Kernel(double x) const {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}

double TImageResamplerSpline::Kernel(double x) const {
  x = std::fabs(x);
  if (x < 1.0) return x * x * x / 2.0 - x * x + 2.0 / 3.0;
  if (x < 2.0) {
    const double t = 2.0 - x;
    return t * t * t / 6.0;
  }
  return 0.0;
}

double TImageResamplerMitchell::Kernel(double x) const {
  x = std::fabs(x);
  if (x < 1.0) return 7.0 / 6.0 * x * x * x - 2.0 * x * x + 8.0 / 9.0;
  if (x < 2.0) return -7.0 / 18.0 * x * x * x + 2.0 * x * x - 10.0 / 3.0 * x + 16.0 / 9.0;
  return 0.0;
}

double TWindowedSincKernel::Sinc(double x) {
  if (x == 0.0) return 1.0;
  const double t = kPi * x;
  return std::sin(t) / t;
}

double TWindowedSincKernel::Kernel(double x) const {
  x = std::fabs(x);
  return x < radius_ ? Sinc(x) * Window(x) : 0.0;
}

std::unique_ptr<TImageResampler> CreateImageResampler(int kind) {
  switch (kind) {
    case rsNearest: return nullptr;
    case rsBox: return std::make_unique<TImageResamplerBox>();
    case rsLinear: return std::make_unique<TImageResamplerLinear>();
    case rsSpline: return std::make_unique<TImageResamplerSpline>();
    case rsMitchell: return std::make_unique<TImageResamplerMitchell>();
    case rsLanczos: return std::make_unique<TImageResamplerLanczos>();
    default: throw std::runtime_error("Unknown image resampler (" + std::to_string(kind) + ")");
  }
}

TWeightTable BuildWeightTable(int oldLength, int newLength, const TImageResampler* kernel) {
  if (oldLength < 1 || newLength < 1) throw std::invalid_argument("Weight table for an empty axis");
  const int n = oldLength;
  const int m = newLength;
  TWeightTable table;
  if (m == n || (m > n && n == 1)) {
    table.taps = 1;
    table.start.resize(m);
    for (int i = 0; i < m; ++i) table.start[i] = m == n ? i : 0;
    table.weights.assign(m, 1.0f);
  } else if (m < n) {
    // Area averaging: each output pixel covers F source pixels, a partial
    // one at each end.
    const int taps = static_cast<int>(std::max<int64_t>(2, (int64_t{n} + m - 1) / m));
    const double f = static_cast<double>(n) / m;
    table.taps = taps;
    table.start.resize(m);
    table.weights.resize(static_cast<size_t>(m) * taps);
    for (int i = 0; i < m; ++i) {
      const double p = f * i;
      const double start = std::floor(p);
      const double first = 1.0 - (p - start);
      float* w = table.weights.data() + static_cast<size_t>(i) * taps;
      table.start[i] = static_cast<int32_t>(start);
      w[0] = static_cast<float>(first / f);
      for (int k = 1; k < taps - 1; ++k) w[k] = static_cast<float>(1.0 / f);
      w[taps - 1] = static_cast<float>((f - first - (taps - 2)) / f);
    }
  } else {
    if (!kernel) throw std::invalid_argument("Enlarging needs a kernel");
    // Two taps: the weight of the lower pixel follows the kernel at the
    // distance to the next one.
    const double f = static_cast<double>(n - 1) / m;
    const double radius = kernel->Radius();
    table.taps = 2;
    table.start.resize(m);
    table.weights.resize(static_cast<size_t>(m) * 2);
    for (int i = 0; i < m; ++i) {
      const double p = f * i + f * 0.5;
      const double start = std::floor(p);
      const double d = 1.0 - (p - start);
      const double w = std::clamp(kernel->Kernel(d / radius), 0.0, 1.0);
      table.start[i] = static_cast<int32_t>(start);
      table.weights[2 * static_cast<size_t>(i)] = static_cast<float>(w);
      table.weights[2 * static_cast<size_t>(i) + 1] = static_cast<float>(1.0 - w);
    }
  }
  if (table.Size() != m || table.weights.size() != static_cast<size_t>(m) * table.taps) {
    throw std::logic_error("Internal error: weight table of the wrong size");
  }
  // In exact arithmetic every window lies inside the axis; this keeps a
  // rounding slip at extreme lengths from reading outside the row.
  for (int32_t& s : table.start) s = std::clamp(s, 0, n - table.taps);
  return table;
}

void ResampleImage(const TImageBuffer& source, TImageBuffer& destination, const TImageResampler* kernel, int threads,
                   size_t cacheBytes, TWorkPool* pool) {
  if (!kernel) {
    ResampleNearest(source, destination);
    return;
  }
  const TWeightTable horizontal = BuildWeightTable(source.Width(), destination.Width(), kernel);
  const TWeightTable vertical = BuildWeightTable(source.Height(), destination.Height(), kernel);
  // The bands write their rows from several threads; the rows are made
  // before any of them starts.
  destination.AllocateAllRows();

  // The cache holds the whole vertical window unless that would pass the
  // memory cap; it never holds fewer rows than one accumulation group.
  const size_t row_bytes = static_cast<size_t>(destination.Width()) * 4 * sizeof(double);
  const size_t cache_cap = cacheBytes ? cacheBytes : kCacheBytes;
  const int cache_rows = static_cast<int>(
      std::clamp<size_t>(cache_cap / row_bytes, std::min(vertical.taps, 4), static_cast<size_t>(vertical.taps)));

  // Bands of output rows, one per thread, each with its own cache; a row of
  // the source that two bands need is simply reduced by both.
  const int bands = ChooseThreads(source, destination, threads);
  const TRowLoops& loops = ChooseRowLoops();
  std::vector<std::unique_ptr<TBandWorker>> workers;
  for (int b = 0; b < bands; ++b) {
    workers.push_back(std::make_unique<TBandWorker>(loops, source, destination, horizontal, vertical, cache_rows));
  }
  auto band_start = [&](int b) { return static_cast<int>(static_cast<int64_t>(destination.Height()) * b / bands); };

  std::vector<int> inline_bands{0};
  inline_bands.reserve(bands);
  TJobGroup group(pool);
  for (int b = 1; b < bands; ++b) {
    TBandWorker* worker = workers[b].get();
    const int y0 = band_start(b);
    const int y1 = band_start(b + 1);
    if (!group.Start([worker, y0, y1] { worker->Run(y0, y1); })) inline_bands.push_back(b);
  }
  for (int b : inline_bands) workers[b]->Run(band_start(b), band_start(b + 1));
}

struct TStreamResampler::TState {
  TState(const TPixelFormat& f, int source_width, int source_height, TImageBuffer& d, const TImageResampler* kernel)
      : loops(ChooseRowLoops()),
        format(f),
        width(source_width),
        destination(d),
        horizontal(BuildWeightTable(source_width, d.Width(), kernel)),
        vertical(BuildWeightTable(source_height, d.Height(), kernel)),
        row_channels(static_cast<size_t>(d.Width()) * 4),
        widened(f.grey && !f.alpha ? 0 : static_cast<size_t>(source_width) * 4),
        window(row_channels * vertical.taps),
        out(row_channels),
        acc(vertical.taps > 4 ? row_channels : 0),
        rule(InteriorContributions(horizontal, f)) {}

  const TRowLoops& loops;
  TPixelFormat format;
  int width;
  TImageBuffer& destination;
  TWeightTable horizontal;
  TWeightTable vertical;
  size_t row_channels;
  std::vector<double> widened;
  std::vector<double> window;
  std::vector<uint16_t> out;
  std::vector<double> acc;
  std::optional<TInteriorRule> rule;
  int next_row = 0;
  int next_output = 0;

  double* Slot(int row) { return window.data() + row_channels * static_cast<size_t>(row % vertical.taps); }
};

TStreamResampler::TStreamResampler(const TPixelFormat& format, int sourceWidth, int sourceHeight,
                                   TImageBuffer& destination, const TImageResampler* kernel) {
  if (!kernel) throw std::invalid_argument("Streaming needs a kernel");
  state_ = std::make_unique<TState>(format, sourceWidth, sourceHeight, destination, kernel);
}

TStreamResampler::~TStreamResampler() = default;

size_t TStreamResampler::WindowBytes(int sourceHeight, int destinationWidth, int destinationHeight) {
  int taps = 2;
  if (destinationHeight == sourceHeight || sourceHeight == 1) {
    taps = 1;
  } else if (destinationHeight < sourceHeight) {
    taps = static_cast<int>(std::max<int64_t>(2, (int64_t{sourceHeight} + destinationHeight - 1) / destinationHeight));
  }
  return static_cast<size_t>(taps) * static_cast<size_t>(destinationWidth) * 4 * sizeof(double);
}

void TStreamResampler::PushRow(const uint8_t* row) {
  TState& s = *state_;
  const int height = s.destination.Height();
  if (s.next_output >= height) return;
  const int r = s.next_row++;
  const int taps = s.vertical.taps;
  // Rows above the next output row's window are needed by no output row:
  // the windows only move down.
  if (r < s.vertical.start[s.next_output]) return;
  s.loops.reduce_source(row, s.width, s.format, s.widened.data(), s.Slot(r), s.horizontal, s.rule ? &*s.rule : nullptr);
  const int pixels = s.destination.Width();
  while (s.next_output < height && s.vertical.start[s.next_output] + taps - 1 <= r) {
    const int y = s.next_output++;
    const int start = s.vertical.start[y];
    const float* w = s.vertical.Weights(y);
    for (int k = 0; k < taps; k += 4) {
      const int group = std::min(4, taps - k);
      const double* rows[4];
      for (int g = 0; g < group; ++g) rows[g] = s.Slot(start + k + g);
      s.loops.accumulate(group, rows, w + k, pixels, s.acc.data(), s.out.data(), k == 0, k + group == taps);
    }
    s.destination.WriteRowRGBA16(y, s.out.data());
  }
}

bool TStreamResampler::Finished() const { return state_->next_output >= state_->destination.Height(); }
