// TImageTool's loading and saving: the format table picks the codec, the
// codec does the work. Saving goes through a temporary file beside the
// target that replaces the target only once the encoder has finished, so a
// failed save never leaves a truncated file where the previous one was.
// A symbolic link at the target is replaced itself: the save never writes
// through it to wherever it points.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "image_error.h"
#include "image_tool.h"
#include "codecs/known_image_formats.h"
#include "translation_hook.h"

namespace {

[[noreturn]] void ThrowNoClass(int tag) {
  throw EImageError(
      FormatText(TranslateText("uimagetools.snoclassforimageformattag", "No class for image format tag (%d)"),
                 {QString::number(tag)}));
}

}  // namespace

std::unique_ptr<TGraphic> TImageTool::OpenSource(const QString& fileName, QFile& file) {
  FileName = fileName;
  file.setFileName(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EImageError(FormatText(TranslateText("uimagetools.scannotopenfile", "Cannot open file \"%s\": %s"),
                                 {fileName, file.errorString()}));
  }
  const TKnownImageFormats& formats = TKnownImageFormats::Instance();
  const int tag = formats.FindForFile(fileName, file);
  if (tag == imgNone) {
    throw EImageError(
        FormatText(TranslateText("uimagetools.sunknownimageformat", "Unknown image format: %s"), {fileName}));
  }
  std::unique_ptr<TGraphic> graphic = formats.CreateGraphic(tag);
  if (!graphic) ThrowNoClass(tag);
  graphic->SetSourceName(fileName);
  SourceFormat = tag;
  return graphic;
}

void TImageTool::LoadFromFile(const QString& fileName) {
  FreeImage();
  QFile file;
  const std::unique_ptr<TGraphic> graphic = OpenSource(fileName, file);
  SetImage(graphic->Decode(file));
}

void TImageTool::SaveToFile(const QString& targetName) {
  if (Image() == nullptr) throw EImageError(TranslateText("uimagetools.snoimagetosave", "No image to save"));
  const int tag = TKnownImageFormats::Instance().EffectiveOutputFormat(OutputFormat, SourceFormat);
  const std::unique_ptr<TGraphic> graphic = TKnownImageFormats::Instance().CreateGraphic(tag);
  if (!graphic) ThrowNoClass(tag);
  graphic->SetQuality(JpegQualityFactor(JpegQuality));
  graphic->SetWorkPool(&Pool());

  if (QFileInfo(targetName).isSymLink()) {
    SaveReplacingLink(*graphic, targetName);
    return;
  }
  QSaveFile file(targetName);
  if (!file.open(QIODevice::WriteOnly)) {
    throw EImageError(FormatText(TranslateText("uimagetools.scannotcreatefile", "Cannot create file \"%s\": %s"),
                                 {targetName, file.errorString()}));
  }
  try {
    graphic->Encode(*Image(), file);
  } catch (...) {
    // The temporary file goes with `file`; the target is untouched.
    file.cancelWriting();
    throw;
  }
  if (!file.commit()) {
    throw EImageError(FormatText(TranslateText("uimagetools.scannotwritefile", "Cannot write file \"%s\": %s"),
                                 {targetName, file.errorString()}));
  }
}

void TImageTool::SaveReplacingLink(TGraphic& graphic, const QString& targetName) {
  // QSaveFile would write to the link's destination; a temporary file
  // renamed over the link replaces the link alone, in one step.
  const QFileInfo target(targetName);
  QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
  if (!file.open()) {
    throw EImageError(FormatText(TranslateText("uimagetools.scannotcreatefile", "Cannot create file \"%s\": %s"),
                                 {targetName, file.errorString()}));
  }
  graphic.Encode(*Image(), file);
  if (!file.flush()) {
    throw EImageError(FormatText(TranslateText("uimagetools.scannotwritefile", "Cannot write file \"%s\": %s"),
                                 {targetName, file.errorString()}));
  }
  // A new file gets the permissions any new file gets here.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.handle(), 0666 & ~mask);
  const QByteArray from = QFile::encodeName(file.fileName());
  const QByteArray to = QFile::encodeName(target.absoluteFilePath());
  if (std::rename(from.constData(), to.constData()) != 0) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    throw EImageError(FormatText(TranslateText("uimagetools.scannotwritefile", "Cannot write file \"%s\": %s"),
                                 {targetName, reason}));
  }
  file.setAutoRemove(false);
}

void TImageTool::FreeImage() { SetImage(nullptr); }
