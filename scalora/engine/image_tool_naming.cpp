// Output naming of TImageTool: tag expansion and the target path.
#include <QFile>
#include <QStringList>
#include <exception>

#include "codecs/graphic.h"
#include "image_error.h"
#include "image_tool.h"
#include "codecs/known_image_formats.h"
#include "files/path_rules.h"
#include "translation_hook.h"

namespace {

// Only spaces: a tab or line break typed into the pattern is the user's own.
QString TrimSpaces(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
  while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
  return text.mid(begin, end - begin);
}

bool IsPathStep(const QString& component) {
  return component == QLatin1String(".") || component == QLatin1String("..");
}

// The expanded pattern with every "." or ".." component that tag values made
// turned into a plain name (each dot an underscore): a source named
// "...jpg" has the file name "..", which must not lead the output into the
// source's parent folder. Steps typed into the pattern stay steps. Tag
// values never hold a "/", so the expansion has the pattern's components,
// one for one.
QString WithoutStepsFromTags(const QString& pattern, const QString& expanded) {
  const QStringList typed = TrimSpaces(pattern).split(QLatin1Char('/'));
  QStringList parts = TrimSpaces(expanded).split(QLatin1Char('/'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const bool typed_as_is = parts.size() == typed.size() && typed.at(i) == parts.at(i);
    if (IsPathStep(parts.at(i)) && !typed_as_is) parts[i].fill(QLatin1Char('_'));
  }
  return parts.join(QLatin1Char('/'));
}

}  // namespace

QString GetImageNameTagToken(int tag) {
  if (tag < 0 || tag >= kImageNameTagCount) return QString();
  return QString::fromLatin1(kImageNameTagTokens[static_cast<size_t>(tag)]);
}

QString GetImageNameTagDisplayName(int tag) {
  switch (tag) {
    case intFileName: return TranslateText("uimagetools.sintfilename", "File name");
    case intExtension: return TranslateText("uimagetools.sintextension", "File extension");
    case intParent: return TranslateText("uimagetools.sintparent", "Parent folder");
    case intWidth: return TranslateText("uimagetools.sintwidth", "Width");
    case intHeight: return TranslateText("uimagetools.sintheight", "Height");
    case intTargetWidth: return TranslateText("uimagetools.sinttargetwidth", "Target Width");
    case intTargetHeight: return TranslateText("uimagetools.sinttargetheight", "Target Height");
    case intCounter: return TranslateText("uimagetools.sintcounter", "Counter");
    default: return QString();
  }
}

QString DefaultTargetPattern() {
  return QString::fromLatin1(kDefaultTargetFolder) + QLatin1Char('/') + GetImageNameTagToken(intFileName);
}

QString TImageTool::GetTagValue(int tag) const {
  switch (tag) {
    case intFileName: return path_rules::NameWithoutExtension(FileName);
    case intExtension: return path_rules::Extension(FileName);
    case intParent: return path_rules::LastComponent(path_rules::Folder(path_rules::AbsoluteSourcePath(FileName)));
    case intWidth: return QString::number(Image() != nullptr ? Image()->Width() : 0);
    case intHeight: return QString::number(Image() != nullptr ? Image()->Height() : 0);
    case intTargetWidth: return QString::number(TargetWidth);
    case intTargetHeight: return QString::number(TargetHeight);
    case intCounter: return QString::number(Counter);
    default:
      throw EImageError(FormatText(TranslateText("uimagetools.sunknownimagenametag", "Unknown image name tag (%d)"),
                                   {QString::number(tag)}));
  }
}

QString TImageTool::ExpandTags(const QString& pattern) const {
  QString result = pattern;
  for (int tag = 0; tag < kImageNameTagCount; ++tag) {
    const QString token = GetImageNameTagToken(tag);
    if (result.contains(token, Qt::CaseSensitive)) result.replace(token, GetTagValue(tag), Qt::CaseSensitive);
  }
  return result;
}

QString TImageTool::GetTargetFileName() const {
  const QString source = path_rules::AbsoluteSourcePath(FileName);
  QString target;
  if (TargetPattern.isEmpty()) {
    target = source;
  } else {
    // Backslashes of the pattern become separators before expansion, so a
    // backslash that a tag value brings in (a legal file name character
    // here) stays part of that name.
    QString pattern = TargetPattern;
    pattern.replace(QLatin1Char('\\'), QLatin1Char('/'));
    target = WithoutStepsFromTags(pattern, ExpandTags(pattern));
    if (!target.startsWith(QLatin1Char('/'))) target = path_rules::Folder(source) + QLatin1Char('/') + target;
  }
  target = path_rules::Normalise(target);

  if (!path_rules::Extension(target).isEmpty()) return target;
  const int effective_format = TKnownImageFormats::Instance().EffectiveOutputFormat(OutputFormat, SourceFormat);
  const QString source_extension = path_rules::Extension(FileName);
  if (effective_format == SourceFormat && !source_extension.isEmpty()) return target + source_extension;
  return target + TKnownImageFormats::Instance().GetDefaultExtension(effective_format);
}

bool TImageTool::TargetNameNeedsPicture() const {
  // The tags before the width insert names, which may bring a width or
  // height token along; the ones after it insert digits, which cannot.
  QString text = TargetPattern;
  for (int tag = 0; tag < intWidth; ++tag) {
    const QString token = GetImageNameTagToken(tag);
    if (text.contains(token, Qt::CaseSensitive)) text.replace(token, GetTagValue(tag), Qt::CaseSensitive);
  }
  return text.contains(GetImageNameTagToken(intWidth), Qt::CaseSensitive) ||
         text.contains(GetImageNameTagToken(intHeight), Qt::CaseSensitive);
}

QString TImageTool::TargetFileNameBeforeDecoding(const QString& fileName) {
  FileName = fileName;
  if (TargetNameNeedsPicture()) return QString();
  try {
    QFile file;
    OpenSource(fileName, file);
  } catch (const std::exception&) {
    // Loading the file reports it.
    return QString();
  }
  // The counter as Resize will have moved it.
  ++Counter;
  const QString target = GetTargetFileName();
  --Counter;
  return target;
}
