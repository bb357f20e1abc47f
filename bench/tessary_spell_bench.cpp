// bench-links: tessary_ui
// Tessary's spelling underline on a 1 MB post: the longest and the mean time
// a keystroke keeps the window busy (typing, deleting, a new line, and
// "[code]" typed at the very top, which changes how every line below reads),
// loading the post and paging through it. Each figure is measured with the
// American English dictionary and, as the peer, in the same editor without
// spelling, first for the text box alone and then for the whole editor
// window; the ratio is spelling / peer. Target: no keystroke over 50 ms.
// Runs offscreen. With --one-line the post is one line of that size; there
// the editor alone passes 50 ms on some keys, and the figures are shown for
// comparison only.
//   tessary_spell_bench [MEGABYTES] [--one-line]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "../tessary/tests/fake_tray.h"
#include "../tessary/tests/scripted_prompts.h"
#include "frm_main.h"
#include "line_breaks.h"
#include "post_text_edit.h"
#include "program_folder.h"
#include "spell_checker.h"
#include "spell_controller.h"
#include "spell_dictionaries.h"
#include "spell_highlighter.h"

using namespace tessary;

namespace {

constexpr double kKeystrokeTargetMs = 50.0;

// A forum post of the given size: prose lines with some misspelt words,
// tags, links and now and then a code block.
QString MakePost(qsizetype bytes) {
  const QStringList words = {
      QStringLiteral("the"),        QStringLiteral("forum"),     QStringLiteral("post"),
      QStringLiteral("about"),      QStringLiteral("editor"),    QStringLiteral("which"),
      QStringLiteral("writes"),     QStringLiteral("every"),     QStringLiteral("message"),
      QStringLiteral("people"),     QStringLiteral("reading"),   QStringLiteral("would"),
      QStringLiteral("think"),      QStringLiteral("don't"),     QStringLiteral("well-known"),
      QStringLiteral("and"),        QStringLiteral("misstake"),  QStringLiteral("recieve"),
      QStringLiteral("occured"),    QStringLiteral("wierd"),     QStringLiteral("language"),
      QStringLiteral("thoughtful"), QStringLiteral("question"),  QStringLiteral("answer"),
      QStringLiteral("because"),    QStringLiteral("something"), QStringLiteral("tomorrow"),
      QStringLiteral("yesterday"),
  };
  QRandomGenerator random(42);
  QString post;
  post.reserve(bytes + 200);
  int line = 0;
  while (post.size() < bytes) {
    ++line;
    if (line % 300 == 0) {
      post += QStringLiteral("[code]\nint mian() {\n  retrun 0;\n}\n[/code]\n");
      continue;
    }
    QString text;
    while (text.size() < 70) {
      if (!text.isEmpty()) text += u' ';
      const int pick = static_cast<int>(random.bounded(words.size() + 3));
      if (pick == words.size()) {
        text += QStringLiteral("[b]") + words[random.bounded(words.size())] + QStringLiteral("[/b]");
      } else if (pick == words.size() + 1) {
        text += QStringLiteral("[url=http://exmaple.org/pagge]link[/url]");
      } else if (pick == words.size() + 2) {
        text += QStringLiteral("word%1").arg(random.bounded(100000));
      } else {
        text += words[pick];
      }
    }
    post += text + u'\n';
  }
  return post;
}

struct Times {
  double max_ms = 0;
  double total_ms = 0;
  int count = 0;
  void Add(double ms) {
    max_ms = std::max(max_ms, ms);
    total_ms += ms;
    ++count;
  }
  double Mean() const { return count ? total_ms / count : 0; }
};

// One key, pressed and released, until the window has nothing left to do
// (the check of the lines on screen and the repaint included).
double Key(QWidget* w, int key, const QString& text = {}) {
  QElapsedTimer timer;
  timer.start();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QApplication::sendEvent(w, &release);
  QApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Drain() {
  QElapsedTimer timer;
  timer.start();
  QApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Run {
  Times load, typing, deleting, new_line, code_tag, paging;
  qint64 lines_checked = 0;
};

// The keystrokes of one run on an editor that is shown; `load` puts the
// post into it.
Run Measure(QPlainTextEdit& edit, const std::function<void()>& load, SpellHighlighter* highlighter) {
  Run run;
  QApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  load();
  QApplication::processEvents();
  run.load.Add(static_cast<double>(timer.nsecsElapsed()) / 1e6);

  // In the middle of the post.
  QTextCursor cursor(edit.document()->findBlockByNumber(edit.document()->blockCount() / 2));
  cursor.movePosition(QTextCursor::EndOfBlock);
  edit.setTextCursor(cursor);
  edit.centerCursor();
  Drain();
  const QString typed = QStringLiteral(" anothr sentence with a misstake in it");
  for (int round = 0; round < 5; ++round) {
    for (const QChar c : typed) run.typing.Add(Key(&edit, c == u' ' ? Qt::Key_Space : Qt::Key_A, QString(c)));
    for (int i = 0; i < typed.size(); ++i) run.deleting.Add(Key(&edit, Qt::Key_Backspace));
  }
  for (int i = 0; i < 20; ++i) run.new_line.Add(Key(&edit, Qt::Key_Return, QStringLiteral("\r")));

  // "[code]" at the top: every line below is code until its "[/code]"...
  edit.moveCursor(QTextCursor::Start);
  Drain();
  for (const QChar c : QStringLiteral("[code]")) run.code_tag.Add(Key(&edit, Qt::Key_A, QString(c)));
  // ... and back.
  for (int i = 0; i < 6; ++i) run.code_tag.Add(Key(&edit, Qt::Key_Backspace));

  for (int page = 0; page < 200; ++page) run.paging.Add(Key(&edit, Qt::Key_PageDown));
  if (highlighter) run.lines_checked = highlighter->LinesChecked();
  return run;
}

// The text box alone, with or without the underline.
Run MeasureEditor(const QString& post, SpellChecker* checker) {
  PostTextEdit edit;
  edit.resize(900, 600);
  SpellHighlighter* highlighter = checker ? new SpellHighlighter(&edit, *checker) : nullptr;
  edit.show();
  return Measure(
      edit, [&] { edit.setPlainText(post); }, highlighter);
}

// The whole editor window (its history and change bookkeeping included),
// with the dictionary `choice` ("None" for the peer).
Run MeasureWindow(const QString& post, const QString& choice) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("Config"));
  QFile prefs(dir.filePath(kPreferencesFile));
  if (prefs.open(QIODevice::WriteOnly))
    prefs.write("[Preferences]\nDraftAutosave=0\nSpellDictionary=" + choice.toUtf8() + "\n");
  prefs.close();
  ScriptedPrompts prompts;
  FakeTray tray;
  frmMain window(dir.path(), prompts, tray, SystemDictionaryFolders());
  window.Load();
  window.resize(900, 700);
  window.show();
  const QString crlf = ToCrLf(post);
  // The window's text box and spelling, found as assistive tools find them.
  auto* edit = window.findChild<PostTextEdit*>(QStringLiteral("txtPost"));
  auto* spelling = window.findChild<SpellController*>();
  return Measure(
      *edit, [&] { window.SetPostText(crlf); }, spelling->Current() == choice ? spelling->Highlighter() : nullptr);
}

void Print(const char* what, const Times& spell, const Times& plain, bool keystroke) {
  std::printf("%-26s longest %7.2f ms (peer %7.2f ms, ratio %5.2f)   mean %6.2f ms (peer %6.2f ms, ratio %5.2f)%s\n",
              what, spell.max_ms, plain.max_ms, plain.max_ms > 0 ? spell.max_ms / plain.max_ms : 0, spell.Mean(),
              plain.Mean(), plain.Mean() > 0 ? spell.Mean() / plain.Mean() : 0,
              keystroke && spell.max_ms > kKeystrokeTargetMs ? "  OVER 50 ms" : "");
}

// Prints the figures of a run beside its peer's; returns its longest
// keystroke.
double PrintRun(const Run& spell, const Run& plain) {
  Print("typing a word", spell.typing, plain.typing, true);
  Print("deleting", spell.deleting, plain.deleting, true);
  Print("new line", spell.new_line, plain.new_line, true);
  Print("[code] typed at the top", spell.code_tag, plain.code_tag, true);
  Print("page down", spell.paging, plain.paging, true);
  Print("loading the post", spell.load, plain.load, false);
  return std::max(
      {spell.typing.max_ms, spell.deleting.max_ms, spell.new_line.max_ms, spell.code_tag.max_ms, spell.paging.max_ms});
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  double megabytes = 1.0;
  bool one_line = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--one-line") == 0) {
      one_line = true;
    } else {
      megabytes = std::atof(argv[i]);
    }
  }
  const QList<SpellDictionary> found = FindDictionaries(SystemDictionaryFolders());
  const int index = DictionaryIndex(found, QStringLiteral("en_US"));
  if (index < 0) {
    std::fprintf(stderr, "the American English dictionary (hunspell-en-us) is not installed\n");
    return 1;
  }
  SpellChecker checker;
  if (!checker.Load(found[index])) return 1;

  QString post = MakePost(static_cast<qsizetype>(megabytes * 1024 * 1024));
  if (one_line) {
    post.replace(QStringLiteral("[code]"), QStringLiteral("[b]"));
    post.replace(QStringLiteral("[/code]"), QStringLiteral("[/b]"));
    post.replace(u'\n', u' ');
  }
  const Run plain = MeasureEditor(post, nullptr);
  const Run spell = MeasureEditor(post, &checker);
  const Run window_plain = MeasureWindow(post, QStringLiteral("None"));
  const Run window_spell = MeasureWindow(post, QStringLiteral("en_US"));
  const int lines = static_cast<int>(post.count(u'\n')) + 1;
  std::printf("post of %lld characters in %d lines, en_US\n", static_cast<long long>(post.size()), lines);
  std::printf("the text box alone (peer: the same without spelling)\n");
  const double box_worst = PrintRun(spell, plain);
  std::printf("lines checked in all: %lld (the post has %d)\n", static_cast<long long>(spell.lines_checked), lines);
  std::printf("the editor window (peer: the window with spelling None)\n");
  const double worst = std::max(box_worst, PrintRun(window_spell, window_plain));
  std::printf("lines checked in all: %lld\n", static_cast<long long>(window_spell.lines_checked));
  const bool ok = one_line || worst <= kKeystrokeTargetMs;
  std::printf("%s (longest keystroke %.1f ms, target %.0f ms, ratio %.2f)\n", ok ? "within target" : "OUTSIDE TARGET",
              worst, kKeystrokeTargetMs, worst / kKeystrokeTargetMs);
  return ok ? 0 : 1;
}
