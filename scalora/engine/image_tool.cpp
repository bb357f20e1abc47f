#include "image_tool.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "codecs/graphic.h"
#include "image_error.h"
#include "image_resampler.h"
#include "translation_hook.h"
#include "work_pool.h"

namespace {

// Round to nearest, ties to even, as every size computation here does. The
// result is kept inside int32 so absurd boxes end as a refused image size
// instead of an undefined conversion.
int32_t RoundToInt(double value) {
  const double r = std::nearbyint(value);
  if (!(r > INT32_MIN)) return INT32_MIN;
  if (r > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(r);
}

// A side computed from a ratio; it never drops below one pixel, so a very
// thin source still gives an image that can be written.
int32_t RoundSide(double value) { return std::max(1, RoundToInt(value)); }

// Every pixel would land on itself. The image must already have the new
// size: a rectangle anchored at the origin but smaller than the image is a
// real crop.
bool IsIdentity(const TImageBuffer& image, int newWidth, int newHeight, int dstX, int dstY, const TRect& r) {
  return dstX == 0 && dstY == 0 && r.left == 0 && r.top == 0 && r.right == newWidth && r.bottom == newHeight &&
         image.Width() == newWidth && image.Height() == newHeight;
}

// Source-over onto an opaque destination colour, channel by channel.
uint16_t Blend(uint16_t dst, uint16_t src, uint32_t a) {
  return static_cast<uint16_t>(
      std::nearbyint(static_cast<double>(dst) * (65535 - a) / 65535.0 + static_cast<double>(src) * a / 65535.0));
}

// Flattens `count` pixels of `row` (4 channels each) onto the opaque
// `background`.
void FlattenRow(uint16_t* row, int count, const TPixel16& background) {
  for (int i = 0; i < count; ++i, row += 4) {
    const uint32_t a = row[3];
    if (a == 65535) continue;
    if (a == 0) {
      row[0] = background.r;
      row[1] = background.g;
      row[2] = background.b;
    } else {
      row[0] = Blend(background.r, row[0], a);
      row[1] = Blend(background.g, row[1], a);
      row[2] = Blend(background.b, row[2], a);
    }
    row[3] = 65535;
  }
}

// The window of reduced rows a streamed resample may keep; beyond it (an
// extreme vertical shrink of a wide picture) the whole-image path, whose
// row cache is bounded, does the work.
constexpr size_t kMaxStreamWindowBytes = size_t{64} << 20;

}  // namespace

// Resize done on the decoder's rows as they arrive: the crop and the
// flattening of step one per row, the resample through TStreamResampler,
// and the pad on the result. Declines (and leaves the decoder's image
// alone) when the resample would change nothing, so the steps need the
// whole picture anyway.
//
// On a machine with a second core and a picture worth it, the resampling
// runs on a thread of the tool's pool: the decoder's rows (the cropped
// part) go into a small ring while the decoder goes on decoding, and the
// resampling thread takes them from the ring in order. A decoder that asks
// where to write whole rows writes them into the ring itself; other rows
// are copied there. The ring belongs to this object, so the decoder may
// drop its image at any time, also when it fails half-way.
class TStreamingResize : public TRowSink {
 public:
  TStreamingResize(const TImageTool& tool, TWorkPool& pool)
      : tool_(tool), pool_(pool), background_(tool.BackgroundPixel()) {}

  ~TStreamingResize() override { StopWorker(); }

  void RowsDone(TImageBuffer& image, int end) override {
    if (tool_.StopSignal != nullptr && tool_.StopSignal->load()) {
      throw EImageError(QStringLiteral("Decoding given up"));
    }
    if (declined_) return;
    if (!stream_) {
      Start(image);
      if (declined_) return;
    }
    const TRect& crop = fit_result_.sourceRect;
    int64_t slotted = 0;
    for (; next_ < end; ++next_) {
      if (next_ < crop.top || next_ >= crop.bottom) continue;
      if (next_ < slotted_end_) {
        ++slotted;  // already in its place in the ring
        continue;
      }
      // Rows taken into the ring come before the rows copied after them.
      if (slotted > 0) Publish(std::exchange(slotted, 0));
      const uint8_t* row = image.Row(next_) + pixel_bytes_ * static_cast<size_t>(crop.left);
      if (worker_) {
        Enqueue(row);
      } else {
        Consume(row);
      }
    }
    if (slotted > 0) Publish(slotted);
    image.ReleaseRowsBefore(end);
  }

  // With a resampling thread and whole rows to resample, the decoder
  // writes them straight into the ring, once there is room for them.
  uint8_t* RowSlot(TImageBuffer& image, int y) override {
    if (declined_) return nullptr;
    if (!stream_) {
      Start(image);
      if (declined_) return nullptr;
    }
    const TRect& crop = fit_result_.sourceRect;
    if (!worker_ || crop.left != 0 || crop.right != image.Width() || y < next_ || y < crop.top || y >= crop.bottom) {
      return nullptr;
    }
    const int64_t index = y - crop.top;
    std::unique_lock lock(mutex_);
    // Rows asked for beyond the ring would wait for rows not yet announced.
    if (index - produced_ >= ring_rows_) return nullptr;
    space_.wait(lock, [&] { return index - consumed_ < ring_rows_ || stopping_ || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    if (stopping_) return nullptr;
    slotted_end_ = std::max(slotted_end_, y + 1);
    return ring_.data() + row_bytes_ * static_cast<size_t>(index % ring_rows_);
  }

  bool Streamed() const { return stream_ != nullptr; }

  // The resized image: the resampled rows put on the canvas.
  std::unique_ptr<TImageBuffer> Finish(const TImageBuffer& decoded) {
    StopWorker();
    if (failure_) std::rethrow_exception(failure_);
    if (!stream_->Finished()) throw std::logic_error("Internal error: rows missing from a streamed resample");
    destination_->icc_profile = decoded.icc_profile;
    destination_->cicp = decoded.cicp;
    TImageTool::CropAndPad(destination_, fit_result_.canvasSize.width, fit_result_.canvasSize.height,
                           fit_result_.placeRect.left, fit_result_.placeRect.top,
                           TRect{0, 0, destination_->Width(), destination_->Height()}, background_);
    return std::move(destination_);
  }

 private:
  // Below this many source pixels a second thread costs more than it saves.
  static constexpr int64_t kThreadPixels = int64_t{1} << 20;
  // The ring of rows handed to the resampling thread.
  static constexpr size_t kRingBytes = size_t{8} << 20;
  static constexpr int kMinRingRows = TRowSink::kMaxRowsAhead;

  void Start(const TImageBuffer& image) {
    const TSize source{image.Width(), image.Height()};
    fit_result_ =
        TImageTool::CalculateFit(static_cast<TImageFit>(tool_.Fit), source, tool_.TargetBox(source), tool_.NoUpscale);
    const TRect& crop = fit_result_.sourceRect;
    const TRect& place = fit_result_.placeRect;
    if ((place.Width() == crop.Width() && place.Height() == crop.Height()) ||
        TStreamResampler::WindowBytes(crop.Height(), place.Width(), place.Height()) > kMaxStreamWindowBytes) {
      declined_ = true;
      return;
    }
    const TPixelFormat& format = image.Format();
    destination_ = std::make_unique<TImageBuffer>(place.Width(), place.Height(), format);
    kernel_ = CreateImageResampler(kImageResampler);
    stream_ = std::make_unique<TStreamResampler>(format, crop.Width(), crop.Height(), *destination_, kernel_.get());
    pixel_bytes_ = static_cast<size_t>(format.BytesPerPixel());
    row_bytes_ = pixel_bytes_ * static_cast<size_t>(crop.Width());
    if (background_.a == 65535 && format.alpha) {
      // Flattened exactly as the whole-image crop does it: widened,
      // blended, and stored back in the source's pixel format.
      rgba_.resize(static_cast<size_t>(crop.Width()) * 4);
      staged_ = std::make_unique<TImageBuffer>(crop.Width(), 1, format);
    }
    // On a second core, also when the decoder's own jobs (or a picture
    // decoded ahead) hold one: the stages wait for each other only at their
    // bounded rings, so three of them on two cores share both cores, where
    // two would leave the resampling behind the slowest.
    if (UsableCores() > 1 && pool_.Busy() < UsableCores() && int64_t{crop.Width()} * crop.Height() >= kThreadPixels) {
      ring_rows_ = static_cast<int>(std::max<size_t>(kMinRingRows, kRingBytes / std::max<size_t>(1, row_bytes_)));
      ring_.resize(row_bytes_ * static_cast<size_t>(ring_rows_));
      worker_ = pool_.Start([this] { Work(); });
      if (!worker_) ring_.clear();  // no thread: the rows are resampled right here
    }
  }

  // One row of the crop, in the source's pixel format, into the resample.
  void Consume(const uint8_t* row) {
    if (staged_) {
      std::memcpy(staged_->Row(0), row, row_bytes_);
      staged_->ReadRowRGBA16(0, rgba_.data());
      FlattenRow(rgba_.data(), staged_->Width(), background_);
      staged_->WriteRowRGBA16(0, rgba_.data());
      row = staged_->Row(0);
    }
    stream_->PushRow(row);
  }

  void Enqueue(const uint8_t* row) {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [this] { return produced_ - consumed_ < ring_rows_ || stopping_ || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    if (stopping_) return;
    lock.unlock();
    std::memcpy(ring_.data() + row_bytes_ * static_cast<size_t>(produced_ % ring_rows_), row, row_bytes_);
    Publish(1);
  }

  // The next `count` rows of the ring are written.
  void Publish(int64_t count) {
    std::lock_guard lock(mutex_);
    produced_ += count;
    rows_.notify_one();
  }

  void Work() noexcept {
    try {
      for (;;) {
        int64_t row;
        {
          std::unique_lock lock(mutex_);
          rows_.wait(lock, [this] { return consumed_ < produced_ || stopping_; });
          if (consumed_ == produced_) return;  // stopping, and nothing left
          row = consumed_;
        }
        Consume(ring_.data() + row_bytes_ * static_cast<size_t>(row % ring_rows_));
        std::lock_guard lock(mutex_);
        ++consumed_;
        space_.notify_one();
      }
    } catch (...) {
      std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      space_.notify_all();
    }
  }

  // Lets the job finish the rows it has and waits for it.
  void StopWorker() {
    if (!worker_) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      rows_.notify_all();
    }
    worker_->Wait();
    worker_ = nullptr;
  }

  const TImageTool& tool_;
  TWorkPool& pool_;
  TPixel16 background_;
  bool declined_ = false;
  int next_ = 0;
  // Rows above this one were written by the decoder into ring slots.
  int slotted_end_ = 0;
  TFitResult fit_result_;
  size_t pixel_bytes_ = 0;
  size_t row_bytes_ = 0;
  std::unique_ptr<TImageBuffer> destination_;
  std::unique_ptr<TImageResampler> kernel_;
  std::unique_ptr<TStreamResampler> stream_;
  std::vector<uint16_t> rgba_;
  std::unique_ptr<TImageBuffer> staged_;
  // The resampling job and its ring.
  TWorkPool::THandle worker_;
  std::vector<uint8_t> ring_;
  int ring_rows_ = 0;
  std::mutex mutex_;
  std::condition_variable rows_;
  std::condition_variable space_;
  int64_t produced_ = 0;
  int64_t consumed_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
};

TImageTool::TImageTool() = default;
TImageTool::~TImageTool() = default;

TWorkPool& TImageTool::Pool() {
  if (borrowed_pool_ != nullptr) return *borrowed_pool_;
  if (!pool_) pool_ = std::make_unique<TWorkPool>();
  return *pool_;
}

std::unique_ptr<TImageTool> TImageTool::BorrowingFrom(TImageTool& from) {
  auto tool = std::make_unique<TImageTool>();
  tool->TargetWidth = from.TargetWidth;
  tool->TargetHeight = from.TargetHeight;
  tool->Fit = from.Fit;
  tool->BackgroundColor = from.BackgroundColor;
  tool->NoUpscale = from.NoUpscale;
  tool->PercentageSize = from.PercentageSize;
  tool->OutputFormat = from.OutputFormat;
  tool->JpegQuality = from.JpegQuality;
  tool->TargetPattern = from.TargetPattern;
  tool->borrowed_pool_ = &from.Pool();
  return tool;
}

void TImageTool::TakeLoadedFile(TImageTool& other) {
  image_ = std::move(other.image_);
  FileName = other.FileName;
  SourceFormat = other.SourceFormat;
  streamed_ = other.streamed_;
  Counter += std::exchange(other.Counter, 0);
}

TSize TImageTool::TargetBox(TSize source) const {
  if (!PercentageSize) return TSize{std::max(1, TargetWidth), std::max(1, TargetHeight)};
  return TSize{RoundSide(source.width * (TargetWidth / 100.0)), RoundSide(source.height * (TargetHeight / 100.0))};
}

int TImageTool::GetTargetWidth() const {
  return TargetBox(image_ ? TSize{image_->Width(), image_->Height()} : TSize{}).width;
}

int TImageTool::GetTargetHeight() const {
  return TargetBox(image_ ? TSize{image_->Width(), image_->Height()} : TSize{}).height;
}

QString GetImageFitDisplayName(int fit) {
  switch (fit) {
    case fitStretch: return TranslateText("uimagetools.sfitstretch", "Stretch");
    case fitWidth: return TranslateText("uimagetools.sfitwidth", "Width");
    case fitHeight: return TranslateText("uimagetools.sfitheight", "Height");
    case fitInside: return TranslateText("uimagetools.sfitinside", "Inside");
    case fitOutside: return TranslateText("uimagetools.sfitoutside", "Outside");
    case fitInsideAndPad: return TranslateText("uimagetools.sfitinsideandpad", "Inside and Pad");
    case fitOutsideAndCrop: return TranslateText("uimagetools.sfitoutsideandcrop", "Outside and Crop");
    default: return QString();
  }
}

TFitResult TImageTool::CalculateFit(TImageFit fit, TSize sourceSize, TSize targetBox, bool noUpscale) {
  if (fit < fitStretch || fit > fitOutsideAndCrop) {
    throw EImageError(
        FormatText(TranslateText("uimagetools.sunknownimagefit", "Unknown image fit (%d)"), {QString::number(fit)}));
  }
  const int32_t sw = std::max(1, sourceSize.width);
  const int32_t sh = std::max(1, sourceSize.height);
  int32_t bw = std::max(1, targetBox.width);
  int32_t bh = std::max(1, targetBox.height);
  // "Inside and Pad" keeps its canvas; only the placed image obeys the rule.
  if (noUpscale && fit != fitInsideAndPad) {
    bw = std::min(sw, bw);
    bh = std::min(sh, bh);
  }
  const double sourceRatio = static_cast<double>(sw) / sh;
  const double boxRatio = static_cast<double>(bw) / bh;

  TFitResult result;
  TSize& canvas = result.canvasSize;
  result.sourceRect = TRect{0, 0, sw, sh};
  switch (fit) {
    case fitStretch: canvas = {bw, bh}; break;
    case fitWidth: canvas = {bw, RoundSide(bw / sourceRatio)}; break;
    case fitHeight: canvas = {RoundSide(bh * sourceRatio), bh}; break;
    case fitInside:
      canvas = boxRatio > sourceRatio ? TSize{RoundSide(bh * sourceRatio), bh} : TSize{bw, RoundSide(bw / sourceRatio)};
      break;
    case fitOutside:
      canvas = boxRatio > sourceRatio ? TSize{bw, RoundSide(bw / sourceRatio)} : TSize{RoundSide(bh * sourceRatio), bh};
      break;
    case fitInsideAndPad: {
      canvas = {bw, bh};
      int32_t w;
      int32_t h;
      if (boxRatio > sourceRatio) {
        h = noUpscale ? std::min(bh, sh) : bh;
        w = RoundSide(h * sourceRatio);
      } else {
        w = noUpscale ? std::min(bw, sw) : bw;
        h = RoundSide(w / sourceRatio);
      }
      const int32_t left = (canvas.width - w) / 2;
      const int32_t top = (canvas.height - h) / 2;
      result.placeRect = TRect{left, top, left + w, top + h};
      return result;
    }
    case fitOutsideAndCrop:
      canvas = {bw, bh};
      if (sourceRatio > boxRatio) {
        const int32_t cropWidth = RoundSide(sh * boxRatio);
        const int32_t left = (sw - cropWidth) / 2;
        result.sourceRect = TRect{left, 0, left + cropWidth, sh};
      } else {
        const int32_t cropHeight = RoundSide(sw / boxRatio);
        const int32_t top = (sh - cropHeight) / 2;
        result.sourceRect = TRect{0, top, sw, top + cropHeight};
      }
      break;
  }
  result.placeRect = TRect{0, 0, canvas.width, canvas.height};
  return result;
}

void TImageTool::CropAndPad(std::unique_ptr<TImageBuffer>& image, int newWidth, int newHeight, int dstX, int dstY,
                            TRect sourceRect, TPixel16 background) {
  if (!image) return;
  TImageBuffer& source = *image;
  const bool opaque = background.a == 65535;
  if (IsIdentity(source, newWidth, newHeight, dstX, dstY, sourceRect)) {
    // Every pixel lands on itself, so the result equals the image flattened
    // in place; without an opaque background, or without an alpha channel to
    // flatten, there is nothing to change at all.
    if (!opaque || !source.Format().alpha) return;
    std::vector<uint16_t> row(static_cast<size_t>(source.Width()) * 4);
    for (int y = 0; y < source.Height(); ++y) {
      source.ReadRowRGBA16(y, row.data());
      FlattenRow(row.data(), source.Width(), background);
      source.WriteRowRGBA16(y, row.data());
    }
    return;
  }

  auto result = std::make_unique<TImageBuffer>(newWidth, newHeight, source.Format());
  result->icc_profile = source.icc_profile;
  result->cicp = source.cicp;
  // A new buffer is zeroed, which is what a fully transparent black stores.
  if (background.r || background.g || background.b || background.a) {
    std::vector<TPixel16> fill(newWidth, background);
    for (int y = 0; y < newHeight; ++y) result->WriteRow16(y, fill.data());
  }

  // The part of sourceRect inside the source whose destination lies inside
  // the new image.
  const int64_t x0 = std::max<int64_t>({sourceRect.left, 0, int64_t{sourceRect.left} - dstX});
  const int64_t x1 = std::min<int64_t>({sourceRect.right, source.Width(), int64_t{sourceRect.left} - dstX + newWidth});
  const int64_t y0 = std::max<int64_t>({sourceRect.top, 0, int64_t{sourceRect.top} - dstY});
  const int64_t y1 =
      std::min<int64_t>({sourceRect.bottom, source.Height(), int64_t{sourceRect.top} - dstY + newHeight});
  if (x0 < x1 && y0 < y1) {
    const int count = static_cast<int>(x1 - x0);
    const int64_t shiftX = int64_t{dstX} - sourceRect.left;
    const int64_t shiftY = int64_t{dstY} - sourceRect.top;
    const int outX = static_cast<int>(x0 + shiftX);
    std::vector<uint16_t> row(opaque ? static_cast<size_t>(count) * 4 : 0);
    const size_t bpp = static_cast<size_t>(source.Format().BytesPerPixel());
    for (int64_t y = y0; y < y1; ++y) {
      const int outY = static_cast<int>(y + shiftY);
      if (opaque) {
        source.ReadRowRGBA16(static_cast<int>(y), row.data(), static_cast<int>(x0), count);
        FlattenRow(row.data(), count, background);
        result->WriteRowRGBA16(outY, row.data(), outX, count);
      } else {
        // Same pixel format on both sides: an unchanged copy is a byte copy.
        std::memcpy(result->Row(outY) + bpp * outX, source.Row(static_cast<int>(y)) + bpp * x0, bpp * count);
      }
    }
  }
  image = std::move(result);
}

void TImageTool::Resample(std::unique_ptr<TImageBuffer>& image, int newWidth, int newHeight,
                          TImageResamplerKind resampler, TWorkPool* pool) {
  if (!image) return;
  if (image->Width() == newWidth && image->Height() == newHeight) return;
  const std::unique_ptr<TImageResampler> kernel = CreateImageResampler(resampler);
  auto result = std::make_unique<TImageBuffer>(newWidth, newHeight, image->Format());
  result->icc_profile = image->icc_profile;
  result->cicp = image->cicp;
  ResampleImage(*image, *result, kernel.get(), 0, 0, pool);
  image = std::move(result);
}

TPixel16 TImageTool::BackgroundPixel() const {
  TPixel16 background{0, 0, 0, 0};
  if (BackgroundColor != kNoBackgroundColor) {
    // 0x00BBGGRR; each 8-bit channel repeated into both bytes.
    background.r = static_cast<uint16_t>((BackgroundColor & 0xFF) * 257);
    background.g = static_cast<uint16_t>(((BackgroundColor >> 8) & 0xFF) * 257);
    background.b = static_cast<uint16_t>(((BackgroundColor >> 16) & 0xFF) * 257);
    background.a = 65535;
  }
  return background;
}

void TImageTool::Resize() {
  ++Counter;
  const TPixel16 background = BackgroundPixel();
  if (!image_) return;
  const TFitResult fit = CalculateFit(static_cast<TImageFit>(Fit), TSize{image_->Width(), image_->Height()},
                                      TSize{GetTargetWidth(), GetTargetHeight()}, NoUpscale);
  const TRect& source = fit.sourceRect;
  CropAndPad(image_, source.Width(), source.Height(), 0, 0, source, background);
  const TRect& place = fit.placeRect;
  Resample(image_, place.Width(), place.Height(), kImageResampler, &Pool());
  CropAndPad(image_, fit.canvasSize.width, fit.canvasSize.height, place.left, place.top,
             TRect{0, 0, image_->Width(), image_->Height()}, background);
}

void TImageTool::LoadAndResize(const QString& fileName) {
  FreeImage();
  streamed_ = false;
  QFile file;
  const std::unique_ptr<TGraphic> graphic = OpenSource(fileName, file);
  TStreamingResize streaming(*this, Pool());
  graphic->SetRowSink(&streaming);
  graphic->SetWorkPool(&Pool());
  std::unique_ptr<TImageBuffer> decoded = graphic->Decode(file);
  if (streaming.Streamed()) {
    streamed_ = true;
    ++Counter;
    SetImage(streaming.Finish(*decoded));
    return;
  }
  SetImage(std::move(decoded));
  Resize();
}
