// The spelling checker: one Hunspell dictionary at a time, the user's
// personal words and the words ignored for this session. Hunspell works on
// bytes in the dictionary's own encoding and reads its files itself; both
// stay inside this adapter, so the rest of the program sees QString words
// and a plain yes or no.
//
// Answers are remembered per word, because the editor asks about the same
// words over and over as lines are edited and scrolled into view; the memory
// is dropped whenever the answer could change (another dictionary, a word
// added or ignored).
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <memory>

#include "spell_dictionaries.h"

class Hunspell;

namespace tessary {

class SpellChecker {
 public:
  SpellChecker();
  ~SpellChecker();
  SpellChecker(const SpellChecker&) = delete;
  SpellChecker& operator=(const SpellChecker&) = delete;

  // Loads a dictionary in place of the current one. Both files must be
  // regular files of at most kMaxDictionaryFileBytes and readable, and the
  // encoding the .aff file names must be known; otherwise the checker is
  // left without a dictionary and false is returned.
  bool Load(const SpellDictionary& dictionary);
  // No dictionary: every word is accepted.
  void Unload();
  bool IsLoaded() const { return hunspell_ != nullptr; }
  // The loaded dictionary's code ("en_US"), empty without one.
  const QString& Code() const { return dictionary_.code; }

  // Whether a single word (no mark-up, no spaces) is spelt right. Without
  // a dictionary, for words longer than kMaxSpellWordLength and for words
  // the dictionary's encoding cannot hold, the answer is yes.
  bool IsCorrect(QStringView word);
  // Up to `max` corrections, best first; none without a dictionary.
  QStringList Suggestions(QStringView word, int max = 5);

  // Personal words are accepted with every dictionary (a word written in
  // lower case also capitalised, as at the start of a sentence); the
  // caller keeps the list on disk (spell_word_list.h).
  void SetPersonalWords(const QStringList& words);
  void AddPersonalWord(const QString& word);
  // Accepted until the program ends, exactly as written.
  void Ignore(const QString& word);

  // Changes whenever an answer may have changed, so that marks computed
  // earlier can be recognised as stale.
  quint64 Generation() const { return generation_; }

 private:
  bool Spell(const QString& word);
  void AddToHunspell(const QString& word);
  void Changed();

  std::unique_ptr<Hunspell> hunspell_;
  SpellDictionary dictionary_;
  QStringEncoder encoder_;
  QStringDecoder decoder_;
  QSet<QString> personal_;
  QSet<QString> ignored_;
  QHash<QString, bool> answers_;
  quint64 generation_ = 1;
};

}  // namespace tessary
