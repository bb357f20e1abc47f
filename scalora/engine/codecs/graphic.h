// TGraphic: the base of the five codecs the format table hands out. A codec
// object is short-lived and stateless between calls: it answers whether a
// stream holds its format, decodes a whole file into a TImageBuffer in the
// pixel format the file carries, and encodes a TImageBuffer into a stream.
// Each C library's error mechanism stays inside its adapter; everything that
// leaves a codec is an EImageError with the codec's message.
//
// Decoding works on the complete file in memory, except for codecs that read
// their format in pieces from the file (PNG): the libraries then never
// block on I/O, a truncated file is simply a short buffer, and the fuzz
// targets can drive exactly the same code with their inputs.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "image_buffer.h"
#include "image_types.h"

class QIODevice;
class TWorkPool;

// Receives the rows of an image while a decoder produces them. A decoder
// that writes its rows top to bottom in their final form (upright, nothing
// left to convert) calls RowsDone after each batch; rows [0, end) of
// `image` are then final and stay so. A decoder that cannot (interlaced or
// turned pictures, layouts read plane by plane) never calls it, and its
// result is used whole.
//
// Such a decoder may also ask the sink where to write a row (RowSlot):
// a sink that would only copy the row elsewhere hands out its own memory
// instead, and takes the row from there when RowsDone covers it. The
// decoder asks for the rows of one batch in order, at most kMaxRowsAhead
// beyond the rows already announced, and writes each asked-for row into
// the place it got; the image's own row is then left untouched.
class TRowSink {
 public:
  static constexpr int kMaxRowsAhead = 16;

  virtual ~TRowSink() = default;
  virtual void RowsDone(TImageBuffer& image, int end) = 0;
  // Where row y goes, or null for the image's own row.
  virtual uint8_t* RowSlot(TImageBuffer& image, int y) {
    (void)image;
    (void)y;
    return nullptr;
  }
};

// Interleaved RGB or RGBA rows at 8 or 16 bits per sample (16-bit samples
// in host byte order), the layout the WebP, AVIF and HEIF libraries hand
// pixels over in.
struct TInterleavedRows {
  uint8_t* pixels = nullptr;
  size_t stride = 0;  // bytes from one row to the next
  int depth = 8;      // 8 or 16
  bool alpha = false;
};

// Copies rows laid out like `image`'s own (RGB or RGBA at its depth) into it.
void ImportInterleavedRows(const uint8_t* pixels, size_t stride, TImageBuffer& image);
// Writes `image`, any pixel format, into `rows`: grey becomes RGB, 16-bit
// samples are narrowed for 8-bit rows, alpha is dropped or set opaque.
void ExportInterleavedRows(const TImageBuffer& image, const TInterleavedRows& rows);

class TGraphic {
 public:
  virtual ~TGraphic();

  virtual TImageFormatTag Tag() const = 0;
  // Lower case, without the dot ("gif").
  virtual QString DefaultExtension() const = 0;

  // True when the bytes at the stream's current position start a file of
  // this format. Only peeks, so the position is unchanged afterwards.
  bool IsMyFormat(QIODevice& stream) const;

  // Decodes the rest of the stream. Throws EImageError.
  std::unique_ptr<TImageBuffer> Decode(QIODevice& stream) { return DecodeStream(stream); }
  // Decodes a complete file held in memory. Throws EImageError.
  virtual std::unique_ptr<TImageBuffer> DecodeBytes(const uint8_t* data, size_t size) = 0;
  // Writes `image` at the stream's current position. Throws EImageError.
  virtual void Encode(const TImageBuffer& image, QIODevice& stream) = 0;

  // The encoder's quality factor, 1..100, for formats that have one (JPEG);
  // the others ignore it.
  virtual void SetQuality(int factor) { (void)factor; }

  // The largest image a decoder accepts, checked against the header before
  // anything is allocated. The fuzz targets lower it to stay within their
  // memory limit.
  void SetMaxPixels(int64_t pixels) { max_pixels_ = pixels; }
  int64_t MaxPixels() const { return max_pixels_; }

  // Threads a codec may spread a large picture's work over (a JPEG's
  // entropy decoding, a TIFF's strips); null (the default): one thread.
  void SetWorkPool(TWorkPool* pool) { pool_ = pool; }
  TWorkPool* WorkPool() const { return pool_; }

  // Where decoded rows are announced; null (the default) for none.
  void SetRowSink(TRowSink* sink) { sink_ = sink; }

  // Decoders call this as rows become final, top to bottom.
  void AnnounceRows(TImageBuffer& image, int end) const {
    if (sink_ != nullptr) sink_->RowsDone(image, end);
  }
  // Where a decoder that announces its rows writes row y: the sink's slot
  // for it, or else the image's row.
  uint8_t* RowToWrite(TImageBuffer& image, int y) const {
    uint8_t* slot = sink_ != nullptr ? sink_->RowSlot(image, y) : nullptr;
    return slot != nullptr ? slot : image.Row(y);
  }

  // The file being decoded, named in size refusals. May stay empty.
  void SetSourceName(const QString& name) { source_name_ = name; }

  // Throws EImageError unless width x height is a positive size within
  // MaxPixels() whose pixels, at bytesPerPixel each, fit the memory budget
  // (ImageMemoryBudget). Decoders call it with the header's size before
  // allocating.
  void CheckImageSize(int64_t width, int64_t height, int bytesPerPixel = 1) const;
  // Throws EImageError when the file's data cannot hold the picture its
  // header claims: `needed` is the least number of bytes that could encode
  // it, `available` what the file has for it.
  void CheckDataCanHold(int64_t width, int64_t height, uint64_t needed, uint64_t available) const;

 protected:
  // Decode's work. By default the rest of the stream is read into memory
  // and handed to DecodeBytes; a codec that can read its format in pieces
  // reads the stream itself.
  virtual std::unique_ptr<TImageBuffer> DecodeStream(QIODevice& stream);

  // Bytes the signature check needs; a shorter stream is not this format.
  virtual size_t SignatureSize() const = 0;
  virtual bool IsSignature(const uint8_t* head, size_t size) const = 0;

 private:
  int64_t max_pixels_ = kMaxImagePixels;
  QString source_name_;
  TRowSink* sink_ = nullptr;
  TWorkPool* pool_ = nullptr;
};
