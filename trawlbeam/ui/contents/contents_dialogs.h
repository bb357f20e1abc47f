// The dialogs of the contents pane (font, highlight colour, print, print
// preview, printer set-up) behind one small interface, so that tests answer
// them directly instead of racing a modal loop. The program uses the real
// Qt dialogs; a test installs its own answers for as long as it needs them.
#pragma once

#include <functional>

class QColor;
class QFont;
class QPrinter;
class QWidget;

class ContentsDialogs {
 public:
  virtual ~ContentsDialogs() = default;
  // Each returns true when the user accepted; the value is changed only then.
  virtual bool ChooseFont(QWidget* parent, QFont& font) = 0;
  virtual bool ChooseColour(QWidget* parent, QColor& colour) = 0;
  virtual bool SetUpPrintJob(QWidget* parent, QPrinter& printer) = 0;
  virtual bool SetUpPrinter(QWidget* parent, QPrinter& printer) = 0;
  // Shows the preview; paint draws the job onto the printer it is given.
  virtual void Preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) = 0;
};

// The dialogs in use; the real ones unless a test installed others.
ContentsDialogs& CurrentContentsDialogs();
// Installs dialogs (null restores the real ones); returns the previous ones.
ContentsDialogs* SetContentsDialogs(ContentsDialogs* dialogs);
