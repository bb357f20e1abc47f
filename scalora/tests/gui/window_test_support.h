// Stand-ins the window tests put in place of message boxes and desktop
// dialogs: a prompter that records each box and answers from a script, and
// services that record what would have been opened.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "batch_prompter.h"
#include "window_services.h"

namespace window_test {

struct TShownBox {
  TPromptKind kind;
  QString text;
  unsigned buttons;
};

class TScriptedPrompter : public TBatchPrompter {
 public:
  QList<TShownBox> shown;
  // Answers in order; when they run out, Ok (or Yes when there is no Ok).
  QList<TPromptButton> answers;
  // Runs inside the box, while the batch waits for the answer.
  std::function<void(const TShownBox&)> onShow;

  TPromptButton ShowMessage(TPromptKind kind, const QString& text, unsigned buttons) override {
    shown.push_back({kind, text, buttons});
    if (onShow) onShow(shown.back());
    if (!answers.isEmpty()) return answers.takeFirst();
    return (buttons & pbOk) != 0 ? pbOk : pbYes;
  }
};

class TRecordingServices : public TWindowServices {
 public:
  QStringList files;
  QString folder;
  std::optional<QColor> color;
  bool openSucceeds = true;
  bool fileManagerAnswers = true;
  QList<QUrl> opened;
  QStringList shownInFileManager;
  QStringList dialogTitles;

  QStringList ChooseFiles(QWidget*, const QString& title, const QString&) override {
    dialogTitles << title;
    return files;
  }
  QString ChooseFolder(QWidget*, const QString& title) override {
    dialogTitles << title;
    return folder;
  }
  std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return color; }
  bool OpenUrl(const QUrl& url) override {
    opened << url;
    return openSucceeds;
  }
  bool ShowInFileManager(const QString& path) override {
    shownInFileManager << path;
    return fileManagerAnswers;
  }
};

}  // namespace window_test
