// Shared set-up of the window tests: the settings go to a temporary folder,
// every prompt is answered by a recording prompter that the test hands to
// the windows it makes, and small real folder trees are written on demand.
#pragma once

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <utility>

#include "app/prompter.h"
#include "criteria/search_criteria.h"
#include "store/settings_store.h"

// Points the settings store at dir (the native format, as the program).
inline void PointSettingsAt(const QString& dir) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
  settings::SetSettingsFormat(QSettings::NativeFormat);
}

// Answers every prompt without a modal loop and records what was asked;
// handed to the code under test as its message sink, it records the
// engine's messages too.
class RecordingPrompter : public CPrompter, public MessageSink {
 public:
  void Show(const QString& text, MessageKind kind) override { Message(nullptr, text, kind, nullptr); }

  void Message(QWidget*, const QString& text, MessageKind, const QString* caption) override {
    messages.append(text);
    captions.append(caption ? *caption : QStringLiteral("<default>"));
  }
  QMessageBox::StandardButton Ask(QWidget*, const QString& text, QMessageBox::StandardButtons,
                                  QMessageBox::StandardButton, MessageKind) override {
    questions.append(text);
    return answer;
  }
  bool ConfirmTrash(QWidget*, const QString& question) override {
    trashQuestions.append(question);
    return trashAnswer;
  }
  QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return openPath; }
  QString SaveFileName(QWidget*, const QString&, const QString& path, const QString&, QString*, const QString&,
                       bool) override {
    proposedSavePaths.append(path);
    return savePath;
  }
  QString FolderName(QWidget*, const QString&, const QString& start) override {
    folderStarts.append(start);
    return folder;
  }
  std::optional<QColor> Color(QWidget*, const QColor& initial) override {
    offeredColor = initial;
    return color;
  }
  std::optional<QFont> Font(QWidget*, const QFont& initial) override {
    offeredFont = initial;
    return font;
  }
  bool OpenUrl(const QUrl& url) override {
    urls.append(url);
    return true;
  }
  int Exec(QDialog& dialog) override {
    dialogTitles.append(dialog.windowTitle());
    if (onDialog) return onDialog(dialog);
    return QDialog::Rejected;
  }
  void PrintPreview(QWidget*, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
    ++previews;
    if (onPreview) onPreview(printer, paint);
  }

  QStringList messages;
  QStringList captions;
  QStringList questions;
  QStringList dialogTitles;
  QStringList proposedSavePaths;
  QStringList trashQuestions;
  QStringList folderStarts;
  QList<QUrl> urls;
  QMessageBox::StandardButton answer = QMessageBox::No;
  bool trashAnswer = false;
  QString openPath;
  QString savePath;
  QString folder;
  std::optional<QColor> color;
  std::optional<QFont> font;
  QColor offeredColor;
  QFont offeredFont;
  int previews = 0;
  // Plays the user inside a modal dialog; returns the dialog's result.
  std::function<int(QDialog&)> onDialog;
  // Plays the print preview: paint draws the job onto the printer given.
  std::function<void(QPrinter&, const std::function<void(QPrinter*)>&)> onPreview;
};

// Writes a file (and its folders) below root.
inline void WriteFile(const QString& root, const QString& relative, const QByteArray& bytes) {
  const QString path = QDir(root).filePath(relative);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}
