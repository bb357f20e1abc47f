// The about box: name, version, build label and three links. A link is a
// label drawn blue and underlined with a pointing hand that opens its own
// text with the desktop's default program when clicked or activated with
// the keyboard.
#pragma once

#include <QDialog>
#include <QLabel>

class CPrompter;

class CLinkLabel : public QLabel {
  Q_OBJECT

 public:
  // The desktop is asked to open the text through prompter.
  CLinkLabel(const QString& text, CPrompter& prompter, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open();

  CPrompter& prompter_;
};

class CAboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDialog(CPrompter& prompter, QWidget* parent = nullptr);

  QLabel* versionLabel;  // "Trawlbeam Version 1.7.3"
  QLabel* buildLabel;    // "(Release Build 328)"
  CLinkLabel* links[3];
};
