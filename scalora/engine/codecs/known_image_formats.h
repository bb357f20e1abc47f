// The table of the image formats the program reads and (all but HEIC)
// writes. A fixed
// array of TImageFormatRec rows, indexed by TImageFormatTag, names each
// format's codec class, its extensions ("JPG;JPEG", upper case, the first
// one is the format's name) and an optional warning shown beside the output
// format choice. TKnownImageFormats, built from it on first use and kept
// until the program ends, answers the lookups: by extension, by content
// (each codec checks the stream's signature, in tag order), the file masks
// for dialogs and folder scans, and new codec objects.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "codecs/graphic.h"
#include "image_types.h"

class QIODevice;

// A codec class: makes a new, empty codec object.
using TGraphicClass = std::unique_ptr<TGraphic> (*)();

struct TImageFormatRec {
  TGraphicClass GraphicClass;  // null for imgNone
  const char* Extensions;      // ";"-separated, upper case
  const char* WarningId;       // catalogue identifier of Warning
  const char* Warning;         // English text, or null
  bool Writable;               // offered as an output format
};

class TImageFormat {
 public:
  int Tag = imgNone;
  TGraphicClass GraphicClass = nullptr;
  QStringList Extensions;
  QString Name;  // the first extension, or empty
  const char* WarningId = nullptr;
  const char* Warning = nullptr;
  bool Writable = false;
};

class TKnownImageFormats {
 public:
  static constexpr int kFirstTag = imgBMP;
  static constexpr int kLastTag = imgHEIC;

  // The one instance, created on first call.
  static const TKnownImageFormats& Instance();

  // The format of a tag, or null for imgNone and unknown tags.
  const TImageFormat* Format(int tag) const;

  // Upper-cases the extension, drops one leading ".", and compares it with
  // every extension of the formats in tag order; 0 when none matches.
  int FindByExtension(const QString& extension) const;
  // Asks each codec in tag order whether the stream, at its current
  // position, holds its format; 0 when none does. The position is kept.
  int FindByContent(QIODevice& stream) const;
  // By the name's extension first, and by content only when that gives 0.
  int FindForFile(const QString& fileName, QIODevice& stream) const;
  bool IsKnownExtension(const QString& extension) const;
  // "*.bmp;*.gif;*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.webp;*.avif;*.heic;*.heif;*.hif"
  QString GetFileMasks() const;
  // "." and the lower-cased format name; empty for imgNone.
  QString GetDefaultExtension(int tag) const;
  // A new codec for the tag, or null for imgNone and unknown tags.
  std::unique_ptr<TGraphic> CreateGraphic(TImageFormatTag tag) const;
  std::unique_ptr<TGraphic> CreateGraphic(int tag) const { return CreateGraphic(static_cast<TImageFormatTag>(tag)); }
  // True for the tags the window offers as output formats: imgNone
  // ("Original") and every format that can be written.
  bool IsOutputFormat(int tag) const;
  // The format a file read as `sourceFormat` is written in for the output
  // choice `outputFormat`: the choice itself, or for "Original" the
  // source's format, or JPEG when that format cannot be written (HEIC).
  int EffectiveOutputFormat(int outputFormat, int sourceFormat) const;
  // True with the (translated) warning text for formats that have one.
  bool GetFormatWarning(int tag, QString& text) const;

 private:
  TKnownImageFormats();

  std::array<std::unique_ptr<TImageFormat>, kLastTag + 1> formats_;
};

// The JPEG encoder's quality factor for a quality level 0..10:
// trunc(level / 10 * 99 + 1) clamped to 1..100, so 0 gives 1 and 1..10 give
// 10 x level.
int JpegQualityFactor(int level);
