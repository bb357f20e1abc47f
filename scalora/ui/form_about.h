// TFormAbout: the about box. Name, version and release date, the author,
// a mail link to the maker's support address and a link to the web site.
// A right click on the header copies "Scalora <version> (<date>)".
#pragma once

#include <QDialog>
#include <functional>

class QLabel;

class TFormAbout : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAbout(QWidget* parent = nullptr);

  // Opens a link (the main window's OpenPath, which warns on failure).
  std::function<void(const QString& link)> OnOpenLink;

  // "Scalora 1.0 (2026-12-14)": what the header's right click copies.
  static QString HeaderText();

  QLabel* Label_Header() const { return label_header_; }
  QLabel* Label_Mail() const { return label_mail_; }
  QLabel* Label_WebSite() const { return label_web_site_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OpenLink(const QString& link);

  QLabel* label_header_;
  QLabel* label_mail_;
  QLabel* label_web_site_;
};
