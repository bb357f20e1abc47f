/*
 * Looks each text up through one installed function pointer, falls back to the English, and fills
 * placeholders afterwards.
 */
#include "translation_hook.h"

namespace {
TTranslateFunction g_translate = nullptr;
}  // namespace

void SetTranslateFunction(TTranslateFunction function) { g_translate = function; }

QString TranslateText(const char* id, const char* english) {
  if (g_translate != nullptr) {
    QString text = g_translate(id, english);
    if (!text.isEmpty()) return text;
  }
  return QString::fromUtf8(english);
}

QString FormatText(const QString& text, std::initializer_list<QString> args) {
  QString result;
  result.reserve(text.size());
  auto next = args.begin();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // A placeholder with no argument left, or a lone % at the end, is copied as it stands;
    // inserted arguments are not scanned again.
    if (c == QLatin1Char('%') && i + 1 < text.size() && next != args.end() &&
        (text.at(i + 1) == QLatin1Char('s') || text.at(i + 1) == QLatin1Char('d'))) {
      result += *next++;
      ++i;
    } else {
      result += c;
    }
  }
  return result;
}
