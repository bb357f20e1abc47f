// TImageTool: the engine object the batch thread drives for every file:
// LoadFromFile -> Resize -> (naming) -> SaveToFile -> FreeImage. It holds at
// most one decoded image and the resize parameters the window set before
// the batch started.
//
// Units: the geometry and the crop/pad/flatten step (image_tool.cpp), the
// resampler (image_resampler.*), and loading and saving through the format
// table and codecs (image_tool_io.cpp).
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

#include "image_buffer.h"
#include "image_name_tag.h"
#include "image_resampler.h"
#include "image_types.h"

class QFile;
class TGraphic;
class TWorkPool;

// The result of CalculateFit: the output canvas, the part of the source that
// is used, and the rectangle of the canvas the resampled part fills.
// Rectangles are (left, top, right, bottom) with right and bottom exclusive.
struct TSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

struct TRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The translated display name of a fitting method ("Stretch", ...); empty
// for a value that is not a method.
QString GetImageFitDisplayName(int fit);

struct TFitResult {
  TSize canvasSize;
  TRect sourceRect;
  TRect placeRect;
};

class TImageTool {
 public:
  TImageTool();
  ~TImageTool();
  TImageTool(const TImageTool&) = delete;
  TImageTool& operator=(const TImageTool&) = delete;

  // Resize parameters, set before a batch starts.
  int32_t Counter = 0;
  int32_t TargetWidth = 0;
  int32_t TargetHeight = 0;
  int32_t Fit = fitInside;
  uint32_t BackgroundColor = kNoBackgroundColor;
  bool NoUpscale = false;
  bool PercentageSize = false;
  // Output parameters.
  int32_t OutputFormat = imgNone;  // TImageFormatTag; imgNone = "Original"
  int32_t JpegQuality = 10;        // level 0..10

  // Set by LoadFromFile.
  QString FileName;
  int32_t SourceFormat = imgNone;

  // The effective target box for the loaded image (percentages applied,
  // rounded ties to even); a side is never below one pixel.
  int GetTargetWidth() const;
  int GetTargetHeight() const;
  // The same box for a source of the given size.
  TSize TargetBox(TSize source) const;
  // The background colour of Resize: transparent black without one.
  TPixel16 BackgroundPixel() const;

  // Pure geometry; EImageError "Unknown image fit (%d)" outside 1..7. A
  // computed side that would round to 0 is kept at one pixel.
  static TFitResult CalculateFit(TImageFit fit, TSize sourceSize, TSize targetBox, bool noUpscale);
  // The same for a method value as the settings store it.
  static TFitResult CalculateFit(int fit, TSize sourceSize, TSize targetBox, bool noUpscale) {
    return CalculateFit(static_cast<TImageFit>(fit), sourceSize, targetBox, noUpscale);
  }

  // Replaces `image` by a new one of newWidth x newHeight in the same pixel
  // format, filled with `background`, with sourceRect of the old image put
  // at (dstX, dstY): blended source-over when the background is opaque,
  // copied unchanged otherwise. Does nothing for an identity (the image
  // already newWidth x newHeight) with a transparent background; an identity
  // with an opaque background flattens the image in place.
  static void CropAndPad(std::unique_ptr<TImageBuffer>& image, int newWidth, int newHeight, int dstX, int dstY,
                         TRect sourceRect, TPixel16 background);

  // Two-pass resample to newWidth x newHeight with the kernel `resampler`
  // (TImageResamplerKind, 0..5); leaves the image untouched when the size
  // does not change. Unknown kinds raise std::runtime_error.
  // The bands of the resample run on `pool` when one is given.
  static void Resample(std::unique_ptr<TImageBuffer>& image, int newWidth, int newHeight, TImageResamplerKind resampler,
                       TWorkPool* pool = nullptr);
  static void Resample(std::unique_ptr<TImageBuffer>& image, int newWidth, int newHeight, int resampler) {
    Resample(image, newWidth, newHeight, static_cast<TImageResamplerKind>(resampler));
  }

  void LoadFromFile(const QString& fileName);
  // LoadFromFile followed by Resize, in one pass where the file allows it:
  // the decoder's rows are resampled as they arrive and only the result is
  // held. Pictures that must be whole first (turned by their orientation,
  // interlaced, layouts read plane by plane) take the two steps as they
  // are. The result is the same either way, to the bit.
  void LoadAndResize(const QString& fileName);
  // True when the last LoadAndResize resampled the rows as they arrived.
  bool Streamed() const { return streamed_; }
  void SaveToFile(const QString& targetName);
  void FreeImage();
  // Counter, fit, crop, resample with the engine's kernel, pad; see
  // image_tool.cpp. Without an image only the counter moves.
  void Resize();

  // The threads this tool's pictures are worked on with, kept from picture
  // to picture (one tool serves one batch); started on first use, or the
  // pool of the tool that lent it.
  TWorkPool& Pool();

  // --- Decoding one file ahead (the batch's next file) ---
  // A tool that decodes with `from`'s resize and output parameters on
  // `from`'s pool, which must outlive it. Its counter starts at 0.
  static std::unique_ptr<TImageTool> BorrowingFrom(TImageTool& from);
  // The decoder runs as a job of the pool itself (the stages beside it then
  // count it among the pool's busy threads).
  bool RunsOnPool = false;
  // Polled while rows arrive: once set, the streamed decode gives up with an
  // EImageError. Null: never.
  const std::atomic<bool>* StopSignal = nullptr;
  // Takes the file `other` has loaded (image, names, how it was read) as if
  // this tool had loaded it; the counter moves as it moved in `other`.
  void TakeLoadedFile(TImageTool& other);
  // --- end of decoding ahead ---

  // The decoded image, or null when none is held.
  TImageBuffer* Image() { return image_.get(); }
  const TImageBuffer* Image() const { return image_.get(); }
  void SetImage(std::unique_ptr<TImageBuffer> image) { image_ = std::move(image); }

  // --- Output naming (image_tool_naming.cpp) ---
  // The output file name pattern with the tags of TImageNameTag; a backslash is
  // accepted as a separator too, so patterns written the Windows way work.
  QString TargetPattern = DefaultTargetPattern();
  // Replaces every tag token of `pattern` by its value, tag by tag in
  // TImageNameTag order.
  QString ExpandTags(const QString& pattern) const;
  // The value of `tag` for the loaded, resized image; EImageError outside
  // TImageNameTag.
  QString GetTagValue(int tag) const;
  // The absolute path to write the loaded, resized image to.
  QString GetTargetFileName() const;
  // True when the name the pattern gives depends on the resized picture
  // (its width or height), so it is known only once the file is decoded.
  bool TargetNameNeedsPicture() const;
  // The target GetTargetFileName will give for `fileName` once it has been
  // loaded and resized, found from the file's name and format alone; empty
  // when the name depends on the picture or the file's format is not known.
  // Sets FileName and SourceFormat; decodes nothing.
  QString TargetFileNameBeforeDecoding(const QString& fileName);
  // --- end of output naming ---

 private:
  std::unique_ptr<TImageBuffer> image_;
  bool streamed_ = false;
  std::unique_ptr<TWorkPool> pool_;
  TWorkPool* borrowed_pool_ = nullptr;

  void SaveReplacingLink(TGraphic& graphic, const QString& targetName);
  // Opens the file and picks its codec, setting FileName and SourceFormat.
  std::unique_ptr<TGraphic> OpenSource(const QString& fileName, QFile& file);
};
