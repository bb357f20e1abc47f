/*
 * Supplies the contents pane's dialogs: CurrentContentsDialogs returns the set installed through
 * SetContentsDialogs or, when there is none, the real Qt dialogs. The choice is one process-wide
 * pointer without locking, so it belongs to the GUI thread, where the dialogs run.
 */
#include "contents/contents_dialogs.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

class QtContentsDialogs : public ContentsDialogs {
 public:
  bool ChooseFont(QWidget* parent, QFont& font) override {
    bool accepted = false;
    // Only the face and its attributes are kept; the font dialog's own
    // effects (underline, strike-out) are offered but not stored.
    const QFont chosen = QFontDialog::getFont(&accepted, font, parent, QString(),
                                              QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
    if (accepted) font = chosen;
    return accepted;
  }

  bool ChooseColour(QWidget* parent, QColor& colour) override {
    const QColor chosen = QColorDialog::getColor(colour, parent);
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
  }

  bool SetUpPrintJob(QWidget* parent, QPrinter& printer) override {
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // No page count is passed in, so the range offered is wide; PrintContents cuts a chosen range
    // to the pages laid out: 3 to 9999 of 12 pages prints 3 to 12.
    dialog.setMinMax(1, 9999);
    return dialog.exec() == QDialog::Accepted;
  }

  bool SetUpPrinter(QWidget* parent, QPrinter& printer) override {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }

  void Preview(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { paint(target); });
    dialog.exec();
  }
};

QtContentsDialogs& RealDialogs() {
  static QtContentsDialogs dialogs;
  return dialogs;
}

// Borrowed, not owned: whoever installs dialogs keeps them alive until others are installed.
ContentsDialogs* g_dialogs = nullptr;

}  // namespace

ContentsDialogs& CurrentContentsDialogs() { return g_dialogs ? *g_dialogs : RealDialogs(); }

ContentsDialogs* SetContentsDialogs(ContentsDialogs* dialogs) {
  // Null when the real dialogs were in use, so passing the result back later restores the earlier
  // state in either case.
  ContentsDialogs* previous = g_dialogs;
  g_dialogs = dialogs;
  return previous;
}
