/*
 * Expands a constant table into one heap object per format, then answers lookups from those
 * objects, which stay unchanged after construction. Format is the bounds-checked way in: the other
 * members reach a format through it, directly or by way of one another. Tags travel as plain ints,
 * and imgNone doubles as the "not found" result and as the "keep the source format" output choice,
 * so callers must tell the two apart by context.
 */
#include "codecs/known_image_formats.h"

#include <QIODevice>
#include <cmath>

#include "codecs/bmp_codec.h"
#include "codecs/gif_codec.h"
#include "codecs/heic_codec.h"
#include "codecs/avif_codec.h"
#include "codecs/jpeg_codec.h"
#include "files/path_rules.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_codec.h"
#include "codecs/webp_codec.h"
#include "translation_hook.h"

namespace {

template <typename Codec>
std::unique_ptr<TGraphic> Make() {
  return std::make_unique<Codec>();
}

constexpr TImageFormatRec kImageFormats[] = {
    /* imgNone */ {nullptr, "", nullptr, nullptr, false},
    /* imgBMP */ {Make<TBmpCodec>, "BMP", nullptr, nullptr, true},
    /* imgGIF */
    {Make<TGIFImageEx>, "GIF", "uknownimageformats.sgiftransparencywarning",
     "Current version of GIF library cannot save GIF images with transparency. Please either select a fixed "
     "background color or use PNG output format.",
     true},
    /* imgPNG */ {Make<TPngCodec>, "PNG", nullptr, nullptr, true},
    /* imgJPG */ {Make<TJpegCodec>, "JPG;JPEG", nullptr, nullptr, true},
    /* imgTIF */ {Make<TTiffCodec>, "TIF;TIFF", nullptr, nullptr, true},
    /* imgWEBP */ {Make<TWebpCodec>, "WEBP", nullptr, nullptr, true},
    /* imgAVIF */ {Make<TAvifCodec>, "AVIF", nullptr, nullptr, true},
    // No HEVC encoder comes with the system's libheif, so HEIC is read only.
    /* imgHEIC */ {Make<THeicCodec>, "HEIC;HEIF;HIF", nullptr, nullptr, false},
};
// Rows are matched to tags by position alone. This catches a missing or extra row but not two
// swapped ones, which would give each tag the other's codec.
static_assert(std::size(kImageFormats) == TKnownImageFormats::kLastTag + 1, "one row per format tag");

}  // namespace

TKnownImageFormats::TKnownImageFormats() {
  // Starting at kFirstTag leaves the imgNone slot null; Format never hands that slot out.
  for (int tag = kFirstTag; tag <= kLastTag; ++tag) {
    const TImageFormatRec& rec = kImageFormats[tag];
    auto format = std::make_unique<TImageFormat>();
    format->Tag = tag;
    format->GraphicClass = rec.GraphicClass;
    // "JPG;JPEG" becomes two entries and the name "JPG". Skipping empty parts keeps an empty
    // string out of the list, where it would match a file without an extension.
    format->Extensions = QString::fromLatin1(rec.Extensions).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    format->Name = format->Extensions.isEmpty() ? QString() : format->Extensions.first();
    format->WarningId = rec.WarningId;
    format->Warning = rec.Warning;
    format->Writable = rec.Writable;
    formats_[static_cast<size_t>(tag)] = std::move(format);
  }
}

const TKnownImageFormats& TKnownImageFormats::Instance() {
  // The language makes this initialisation run once even when threads race here, and pointers from
  // Format stay valid as long as the instance.
  static const TKnownImageFormats instance;
  return instance;
}

const TImageFormat* TKnownImageFormats::Format(int tag) const {
  if (tag < kFirstTag || tag > kLastTag) return nullptr;
  return formats_[static_cast<size_t>(tag)].get();
}

int TKnownImageFormats::FindByExtension(const QString& extension) const {
  QString key = extension.toUpper();
  if (key.startsWith(QLatin1Char('.'))) key.remove(0, 1);
  for (int tag = kFirstTag; tag <= kLastTag; ++tag) {
    // Whole entries are compared, so ".jpeg" finds imgJPG, while "..jpg" keeps one dot and finds
    // nothing.
    if (Format(tag)->Extensions.contains(key, Qt::CaseSensitive)) return tag;
  }
  return imgNone;
}

int TKnownImageFormats::FindByContent(QIODevice& stream) const {
  for (int tag = kFirstTag; tag <= kLastTag; ++tag) {
    // Each probe builds a temporary codec, and the first to accept the stream wins.
    const std::unique_ptr<TGraphic> graphic = CreateGraphic(tag);
    if (graphic && graphic->IsMyFormat(stream)) return tag;
  }
  return imgNone;
}

int TKnownImageFormats::FindForFile(const QString& fileName, QIODevice& stream) const {
  const int tag = FindByExtension(path_rules::Extension(fileName));
  // A known extension settles the answer without reading the stream: PNG data named "photo.jpg"
  // gives imgJPG.
  return tag != imgNone ? tag : FindByContent(stream);
}

bool TKnownImageFormats::IsKnownExtension(const QString& extension) const {
  return FindByExtension(extension) != imgNone;
}

QString TKnownImageFormats::GetFileMasks() const {
  QStringList masks;
  for (int tag = kFirstTag; tag <= kLastTag; ++tag) {
    for (const QString& extension : Format(tag)->Extensions) masks << QStringLiteral("*.") + extension.toLower();
  }
  return masks.join(QLatin1Char(';'));
}

QString TKnownImageFormats::GetDefaultExtension(int tag) const {
  const TImageFormat* format = Format(tag);
  return format != nullptr ? QStringLiteral(".") + format->Name.toLower() : QString();
}

std::unique_ptr<TGraphic> TKnownImageFormats::CreateGraphic(TImageFormatTag tag) const {
  const TImageFormat* format = Format(tag);
  if (format == nullptr || format->GraphicClass == nullptr) return nullptr;
  return format->GraphicClass();
}

bool TKnownImageFormats::IsOutputFormat(int tag) const {
  // Must precede the lookup, which returns null for imgNone and would reject it.
  if (tag == imgNone) return true;
  const TImageFormat* format = Format(tag);
  return format != nullptr && format->Writable;
}

int TKnownImageFormats::EffectiveOutputFormat(int outputFormat, int sourceFormat) const {
  if (outputFormat != imgNone) return outputFormat;
  const TImageFormat* source = Format(sourceFormat);
  // An unknown source tag passes through unchanged, so the result can still be imgNone.
  return source != nullptr && !source->Writable ? imgJPG : sourceFormat;
}

bool TKnownImageFormats::GetFormatWarning(int tag, QString& text) const {
  const TImageFormat* format = Format(tag);
  // On false, `text` is left untouched.
  if (format == nullptr || format->Warning == nullptr) return false;
  text = TranslateText(format->WarningId, format->Warning);
  return true;
}

int JpegQualityFactor(int level) {
  // Level 7 gives 70.3, cut to 70; level 11 gives 109, clamped to 100.
  const double factor = std::trunc(static_cast<double>(level) / 10.0 * 99.0 + 1.0);
  if (factor < 1.0) return 1;
  if (factor > 100.0) return 100;
  return static_cast<int>(factor);
}
