// The resampler behind TImageTool::Resample: a family of kernels chosen by an
// integer, the per-axis weight tables, and the two-pass weighted sums.
//
// The sums are defined contribution by contribution: every channel value is
// multiplied by its weight and rounded to the nearest integer (ties to even)
// before it is added, and the channel saturates at 65535. The product is
// taken in double precision, where a 16-bit value times a 32-bit float
// weight (16 + 24 significant bits) is exact, so each contribution is
// rounded exactly once. Any faster code path must give the same bits; the
// tests keep a straightforward implementation to hold it to that.
//
// The shape follows the cost: the weight tables are built once per axis, the
// source stays in its native depth and is widened one row at a time as the
// horizontal pass reads it, the horizontally reduced rows are kept in a small
// cache while the vertical window slides over them, and the output rows are
// split between threads that each own their cache, so no row is ever shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image_buffer.h"

class TWorkPool;

// The resampler selector. The batch always uses rsLanczos.
enum TImageResamplerKind : int {
  rsNearest = 0,
  rsBox = 1,
  rsLinear = 2,
  rsSpline = 3,
  rsMitchell = 4,
  rsLanczos = 5,
};
inline constexpr TImageResamplerKind kImageResampler = rsLanczos;

// A kernel: its value K(x) and its support radius R. Only enlarging uses the
// kernel; shrinking averages areas.
class TImageResampler {
 public:
  virtual ~TImageResampler() = default;
  virtual double Kernel(double x) const = 0;
  virtual double Radius() const = 0;
};

class TImageResamplerBox : public TImageResampler {
 public:
  double Kernel(double x) const override;
  double Radius() const override { return 1.0; }
};

class TImageResamplerLinear : public TImageResampler {
 public:
  double Kernel(double x) const override;
  double Radius() const override { return 1.0; }
};

// Cubic B-spline.
class TImageResamplerSpline : public TImageResampler {
 public:
  double Kernel(double x) const override;
  double Radius() const override { return 2.0; }
};

// Mitchell-Netravali cubic with B = C = 1/3.
class TImageResamplerMitchell : public TImageResampler {
 public:
  double Kernel(double x) const override;
  double Radius() const override { return 2.0; }
};

// sinc(|x|) times a window, inside the radius.
class TWindowedSincKernel : public TImageResampler {
 public:
  explicit TWindowedSincKernel(double radius) : radius_(radius), reciprocal_(1.0 / radius) {}
  double Kernel(double x) const override;
  double Radius() const override { return radius_; }
  virtual double Window(double x) const = 0;

  static double Sinc(double x);

 protected:
  double radius_;
  double reciprocal_;
};

class TImageResamplerLanczos : public TWindowedSincKernel {
 public:
  TImageResamplerLanczos() : TWindowedSincKernel(3.0) {}
  double Window(double x) const override { return Sinc(x * reciprocal_); }
};

// The kernel object for a selector: null for rsNearest, which needs none.
// Throws std::runtime_error "Unknown image resampler (%d)" outside 0..5.
std::unique_ptr<TImageResampler> CreateImageResampler(int kind);
inline std::unique_ptr<TImageResampler> CreateImageResampler(TImageResamplerKind kind) {
  return CreateImageResampler(static_cast<int>(kind));
}

// One axis: for every output index a start index into the source axis and
// `taps` weights, the same count for every entry.
struct TWeightTable {
  int taps = 0;
  std::vector<int32_t> start;
  std::vector<float> weights;  // start.size() * taps, entry after entry

  int Size() const { return static_cast<int>(start.size()); }
  const float* Weights(int i) const { return weights.data() + static_cast<size_t>(i) * taps; }
};

// The table for an axis of oldLength source pixels and newLength output
// pixels (both at least 1). `kernel` is used only when enlarging an axis
// longer than one pixel, and must then be non-null.
TWeightTable BuildWeightTable(int oldLength, int newLength, const TImageResampler* kernel);

// Fills every pixel of `destination` (same pixel format as `source`) from
// `source` with the kernel (null: nearest pixel). `threads` 0 picks a count
// from the machine and the amount of work; `cacheBytes` caps what each
// thread spends on cached reduced rows (0: the engine's default). Neither
// changes the result.
// The bands run on `pool`'s threads; without one, each band beyond the
// first gets a thread of its own.
void ResampleImage(const TImageBuffer& source, TImageBuffer& destination, const TImageResampler* kernel,
                   int threads = 0, size_t cacheBytes = 0, TWorkPool* pool = nullptr);

// The same resample for a source whose rows arrive one at a time, top to
// bottom, as a decoder produces them: each row is reduced horizontally as
// it comes, the reduced rows wait in a ring of one vertical window (row r
// in slot r mod window), and every output row is written as soon as the
// last row of its window is in. The source itself is never held. The
// result is bit for bit the one ResampleImage gives; the kernel must not
// be null (the nearest-pixel rule needs random access).
class TStreamResampler {
 public:
  TStreamResampler(const TPixelFormat& format, int sourceWidth, int sourceHeight, TImageBuffer& destination,
                   const TImageResampler* kernel);
  ~TStreamResampler();
  TStreamResampler(const TStreamResampler&) = delete;
  TStreamResampler& operator=(const TStreamResampler&) = delete;

  // The bytes the window of reduced rows takes for such a resample.
  static size_t WindowBytes(int sourceHeight, int destinationWidth, int destinationHeight);

  // The native samples of the next source row (sourceWidth pixels in
  // `format`). Rows past the last are ignored.
  void PushRow(const uint8_t* row);
  // Every destination row has been written.
  bool Finished() const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

// Lets the row loops use AVX2 where the processor has it (the default) or
// keeps them to plain x86-64 code, so tests can hold both to the same result.
void AllowAvx2RowLoops(bool allowed);
