/*
 * Answers spelling questions through one Hunspell object and converts words to and from the
 * dictionary's byte encoding. IsCorrect looks in the answer cache, then the ignored words, then
 * Hunspell, and stores the outcome. Whatever can alter an answer goes through Changed, which
 * empties the cache and raises the generation. The personal and ignored words are kept in this
 * object, so they outlast a change of dictionary.
 */
#include "spell_checker.h"

#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

#include "spell_words.h"

namespace tessary {
namespace {

// Remembered answers; past this many the memory starts again.
constexpr qsizetype kMaxRememberedAnswers = 200000;

bool DictionaryFileReadable(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || info.size() > kMaxDictionaryFileBytes) return false;
  QFile file(path);
  return file.open(QIODevice::ReadOnly);
}

// The "SET" line of an .aff file as Qt names encodings; Hunspell reports
// ISO8859-1 when the file names none.
QByteArray QtEncodingName(QByteArray name) {
  name = name.trimmed().toUpper();
  // ISO8859-15 becomes ISO-8859-15 and MICROSOFT-CP1251 becomes windows-1251; other names go
  // through in upper case.
  if (name.startsWith("ISO8859-")) return "ISO-8859-" + name.mid(8);
  if (name.startsWith("MICROSOFT-CP")) return "windows-" + name.mid(12);
  return name;
}

}  // namespace

// Defined here because the unique_ptr member needs the full Hunspell type, which the header merely
// declares.
SpellChecker::SpellChecker() = default;
SpellChecker::~SpellChecker() = default;

bool SpellChecker::Load(const SpellDictionary& dictionary) {
  // Unloading comes first, so a failure below leaves no dictionary. It also empties dictionary_,
  // so the argument must not be a reference to that member.
  Unload();
  if (!DictionaryFileReadable(dictionary.aff_path) || !DictionaryFileReadable(dictionary.dic_path)) return false;
  auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(dictionary.aff_path).constData(),
                                             QFile::encodeName(dictionary.dic_path).constData());
  const QByteArray encoding = QtEncodingName(hunspell->get_dic_encoding());
  QStringEncoder encoder(encoding.constData());
  QStringDecoder decoder(encoding.constData());
  if (!encoder.isValid() || !decoder.isValid()) return false;
  hunspell_ = std::move(hunspell);
  encoder_ = std::move(encoder);
  decoder_ = std::move(decoder);
  dictionary_ = dictionary;
  // Runs after the encoder is in place, since AddToHunspell encodes with it.
  for (const QString& word : personal_) AddToHunspell(word);
  return true;
}

void SpellChecker::Unload() {
  hunspell_.reset();
  dictionary_ = {};
  Changed();
}

void SpellChecker::AddToHunspell(const QString& word) {
  const QByteArray bytes = encoder_.encode(word);
  if (encoder_.hasError()) {
    // The error flag stays set until it is reset and would make the next, valid word look
    // unencodable. A personal word skipped here remains in personal_ and is offered to the next
    // dictionary loaded.
    encoder_.resetState();
    return;
  }
  hunspell_->add(bytes.toStdString());
}

bool SpellChecker::Spell(const QString& word) {
  const QByteArray bytes = encoder_.encode(word);
  if (encoder_.hasError()) {
    // Letters the dictionary has no way to write: not its language.
    encoder_.resetState();
    return true;
  }
  return hunspell_->spell(bytes.toStdString());
}

bool SpellChecker::IsCorrect(QStringView word) {
  if (!hunspell_ || word.isEmpty() || word.size() > kMaxSpellWordLength) return true;
  QString key = word.toString();
  const auto known = answers_.constFind(key);
  if (known != answers_.constEnd()) return *known;
  bool correct = ignored_.contains(key) || Spell(key);
  if (!correct && key.contains(u'\u2019')) {
    // Typed with a typographic apostrophe: a dictionary that does not map it
    // itself knows the word with a plain one.
    QString plain = key;
    correct = Spell(plain.replace(u'\u2019', u'\''));
  }
  // Dropping the whole cache bounds its memory; the answers themselves have not changed, so the
  // generation stays as it is.
  if (answers_.size() >= kMaxRememberedAnswers) answers_.clear();
  answers_.insert(std::move(key), correct);
  return correct;
}

QStringList SpellChecker::Suggestions(QStringView word, int max) {
  QStringList result;
  if (!hunspell_ || word.isEmpty() || word.size() > kMaxSpellWordLength) return result;
  const QByteArray bytes = encoder_.encode(word);
  if (encoder_.hasError()) {
    encoder_.resetState();
    return result;
  }
  for (const std::string& s : hunspell_->suggest(bytes.toStdString())) {
    QString suggestion = decoder_.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    // A suggestion that does not decode is skipped without counting towards max.
    if (decoder_.hasError()) {
      decoder_.resetState();
      continue;
    }
    if (!result.contains(suggestion)) result.append(suggestion);
    if (result.size() >= max) break;
  }
  return result;
}

void SpellChecker::SetPersonalWords(const QStringList& words) {
  personal_.clear();
  for (const QString& w : words)
    if (!w.isEmpty()) personal_.insert(w);
  // Hunspell cannot forget a word it was given: load the dictionary again.
  if (hunspell_) {
    // The copy is needed: Load clears dictionary_ before it reads its argument.
    Load(SpellDictionary(dictionary_));
  } else {
    Changed();
  }
}

void SpellChecker::AddPersonalWord(const QString& word) {
  if (word.isEmpty() || personal_.contains(word)) return;
  personal_.insert(word);
  if (hunspell_) AddToHunspell(word);
  Changed();
}

void SpellChecker::Ignore(const QString& word) {
  if (word.isEmpty()) return;
  // Hunspell is not told, so the word is matched exactly as written, by IsCorrect, before the
  // dictionary is asked.
  ignored_.insert(word);
  Changed();
}

void SpellChecker::Changed() {
  answers_.clear();
  ++generation_;
}

}  // namespace tessary
