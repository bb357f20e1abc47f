#include "criteria/name_preparation.h"

#include <QFileInfo>

#include "walk/local_drives.h"
#include "regex/regex_matcher.h"
#include "report/message_sink.h"
#include "criteria/search_criteria.h"

namespace {

// Replaces the first "%s" of format by value (the program's texts keep the
// printf form; QString::arg would also expand "%1" inside value).
QString FormatWith(const char* format, const QString& value) {
  QString text = QString::fromUtf8(format);
  const qsizetype at = text.indexOf(QStringLiteral("%s"));
  if (at >= 0) text.replace(at, 2, value);
  return text;
}

}  // namespace

QString EscapeLiteral(const QString& text, std::string_view list) {
  QString result = text;
  for (const char c : list) {
    const QChar ch = QLatin1Char(c);
    result.replace(ch, QString(u'\\') + ch);
  }
  return result;
}

QString ConvertDosExpression(const QString& text) {
  QString result = EscapeLiteral(text, kDosEscapeList);
  result.replace(u'*', QStringLiteral(".*"));
  result.replace(u'?', u'.');
  result.replace(u';', u'|');
  return result;
}

bool IsValidLookInFolder(const QString& entry) {
  if (!entry.startsWith(u'/')) return false;
  return QFileInfo(entry).isDir();
}

QString InvalidLookInFolderMessage(const QString& entry) { return FormatWith(kInvalidLookInFolderFormat, entry); }

bool NameMatches(RegexMatcher& matcher, std::string_view name, bool exclude) {
  if (matcher.ExpressionUtf8().empty()) return true;
  const bool found = matcher.Find(name, nullptr, nullptr);
  return found != exclude;
}

bool PrepareForSearch(SearchCriteria& c, QString& errorText, MessageSink& messages) {
  if (c.AutoConvertToDos) c.namePattern = ConvertDosExpression(c.namePattern);
  if (!c.TreatContentsAsRegExp) c.containingText = EscapeLiteral(c.containingText, kLiteralEscapeList);
  if (c.containingEnabled && c.containingText.isEmpty()) c.containingEnabled = false;

  // The name pattern is checked under the case rule the walk compiles it
  // with: a range such as [a-Z] is reversed only when the case is kept, and
  // a pattern the walk cannot compile would otherwise skip every folder
  // without a word.
  // The compiler's own text for a fault is shown before the caller shows
  // errorText.
  RegexMatcher scratch;
  QString faultText;
  if (!scratch.SetExpression(c.namePattern, c.MatchFilenameCase, true, &errorText, &faultText) ||
      (c.containingEnabled &&
       !scratch.SetExpression(c.containingText, c.MatchContentsCase, true, &errorText, &faultText))) {
    if (!faultText.isEmpty()) messages.Show(faultText, MessageKind::Warning);
    return false;
  }

  for (const QString& entry : c.LookInList) {
    if (entry == LocalDrivesItem()) continue;
    if (!IsValidLookInFolder(entry)) {
      errorText = InvalidLookInFolderMessage(entry);
      return false;
    }
  }
  return true;
}
