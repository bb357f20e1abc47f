#include "spell_words.h"

#include <QStringList>

namespace tessary {
namespace {

constexpr QStringView kCodeClose = u"[/code]";
constexpr QStringView kImageClose = u"[/img]";

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark(); }
bool IsJoiner(QChar c) { return c == u'\'' || c == u'\u2019' || c == u'-'; }
bool IsChunkEnd(QChar c) { return c.isSpace() || c == u'[' || c == u']'; }

// One pass over a line. Every search for a closing bracket or an equals
// sign starts after the previous one ended, so a line full of stray
// brackets is still read in linear time.
class LineScanner {
 public:
  // Words are listed when they start in [from, to).
  LineScanner(QStringView line, SpellRegion& region, int from, int to)
      : line_(line), n_(static_cast<int>(line.size())), region_(region), from_(from), to_(to) {}

  QList<SpellWord> Run() {
    QList<SpellWord> words;
    int i = 0;
    while (i < n_) {
      if (region_ != SpellRegion::kText) {
        const QStringView close = region_ == SpellRegion::kCode ? kCodeClose : kImageClose;
        const qsizetype at = line_.indexOf(close, i, Qt::CaseInsensitive);
        if (at < 0) return words;
        i = static_cast<int>(at + close.size());
        region_ = SpellRegion::kText;
        continue;
      }
      const QChar c = line_.at(i);
      if (c == u'[') {
        i = SkipTag(i);
        continue;
      }
      if (IsChunkEnd(c)) {
        ++i;
        continue;
      }
      int end = i;
      while (end < n_ && !IsChunkEnd(line_.at(end))) ++end;
      const QStringView chunk = line_.mid(i, end - i);
      if (end > from_ && i < to_ && !IsAddress(chunk)) AddWords(i, end, words);
      i = end;
    }
    return words;
  }

 private:
  // Returns the position after the tag that starts at `i`, entering a code
  // or picture block when it opens one, or i + 1 when the bracket starts no
  // tag (then it is punctuation).
  int SkipTag(int i) {
    int j = i + 1;
    const bool closing = j < n_ && line_.at(j) == u'/';
    if (closing) ++j;
    const int name_start = j;
    while (j < n_ && (IsWordChar(line_.at(j)) || line_.at(j) == u'*')) ++j;
    if (j == name_start || j >= n_) return i + 1;
    const QStringView name = line_.mid(name_start, j - name_start);
    const QChar after = line_.at(j);
    int end = -1;
    if (after == u']') {
      end = j + 1;
    } else if (!closing && (after == u'=' || after == u' ')) {
      // [url=...] or [img width=100]: up to the next closing bracket; a
      // space form needs an "=" before it, so "[a note]" stays prose.
      const int close = NextOf(u']', j, next_close_);
      if (close < n_ && (after == u'=' || NextOf(u'=', j, next_equals_) < close)) end = close + 1;
    }
    if (end < 0) return i + 1;
    if (!closing) {
      if (name.compare(u"code", Qt::CaseInsensitive) == 0) region_ = SpellRegion::kCode;
      if (name.compare(u"img", Qt::CaseInsensitive) == 0) region_ = SpellRegion::kImage;
    }
    return end;
  }

  // The position of the next `c` at or after `from` (n when there is none),
  // remembered in `cache` for the searches that follow.
  int NextOf(QChar c, int from, int& cache) const {
    if (cache < from) {
      const qsizetype at = line_.indexOf(c, from);
      cache = at < 0 ? n_ : static_cast<int>(at);
    }
    return cache;
  }

  // Web and e-mail addresses, domain and file names, paths and dotted
  // abbreviations ("e.g.") are no words.
  static bool IsAddress(QStringView chunk) {
    if (chunk.contains(u"://") || chunk.startsWith(u"www.", Qt::CaseInsensitive) ||
        chunk.startsWith(u"mailto:", Qt::CaseInsensitive) || chunk.contains(u'\\'))
      return true;
    for (qsizetype k = 1; k + 1 < chunk.size(); ++k) {
      const QChar c = chunk.at(k);
      if (c == u'@') return true;
      if (c == u'.' && IsWordChar(chunk.at(k - 1)) && IsWordChar(chunk.at(k + 1))) return true;
    }
    return false;
  }

  void AddWords(int from, int to, QList<SpellWord>& words) const {
    int k = from;
    while (k < to) {
      if (!IsWordChar(line_.at(k))) {
        ++k;
        continue;
      }
      const int start = k;
      bool digit = false;
      while (k < to) {
        const QChar c = line_.at(k);
        if (IsWordChar(c)) {
          digit = digit || c.isNumber();
          ++k;
        } else if (IsJoiner(c) && k + 1 < to && IsWordChar(line_.at(k + 1))) {
          ++k;
        } else {
          break;
        }
      }
      const int length = k - start;
      if (!digit && length <= kMaxSpellWordLength && start >= from_ && start < to_) words.append({start, length});
    }
  }

  QStringView line_;
  int n_;
  SpellRegion& region_;
  int from_;
  int to_;
  int next_close_ = -1;
  int next_equals_ = -1;
};

}  // namespace

QList<SpellWord> FindSpellWords(QStringView line, SpellRegion& region, int from, int to) {
  return LineScanner(line, region, from, to).Run();
}

SpellRegion LineEndRegion(QStringView line, SpellRegion region) {
  if (region == SpellRegion::kText && !line.contains(u'[')) return region;
  LineScanner(line, region, 0, 0).Run();
  return region;
}

QList<SpellWord> MisspeltParts(QStringView line, const SpellWord& word,
                               const std::function<bool(QStringView)>& is_correct) {
  const QStringView text = line.mid(word.start, word.length);
  if (is_correct(text)) return {};
  if (!text.contains(u'-')) return {word};
  QList<SpellWord> parts;
  int start = 0;
  for (int k = 0; k <= text.size(); ++k) {
    if (k < text.size() && text.at(k) != u'-') continue;
    if (k > start && !is_correct(text.mid(start, k - start))) parts.append({word.start + start, k - start});
    start = k + 1;
  }
  return parts;
}

}  // namespace tessary
