/*
 * Builds the about box in its constructor and answers two kinds of input afterwards. Captions go
 * through the translation hook, while the name, version, date and addresses come from constants
 * and app_info. A right press on the header is caught by an event filter, which puts HeaderText()
 * on the clipboard. A click on a link runs from the label's signal through OpenLink to the
 * OnOpenLink callback, so the owner has to set that callback before links can open anything.
 */
#include "form_about.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_info.h"
#include "store/storage.h"
#include "translation_hook.h"

namespace {

// Both parts are escaped, so a quote or an ampersand in an address cannot end the attribute or
// start an entity. The two-argument arg() fills both places in one pass, so a "%2" inside the
// address is not taken for the second place.
QString Link(const QString& href, const QString& text) {
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormAbout"));
  setWindowTitle(TranslateText("tformabout.caption", "About"));
  const QString name = QLatin1String(kApplicationName);

  label_header_ = new QLabel(name, this);
  label_header_->setObjectName(QStringLiteral("Label_Header"));
  QFont header_font = label_header_->font();
  header_font.setPointSizeF(header_font.pointSizeF() * 1.8);
  header_font.setBold(true);
  label_header_->setFont(header_font);
  // With this policy Qt hands right button presses to the label itself instead of passing a
  // context menu request to the parent. The event filter relies on getting those presses.
  label_header_->setContextMenuPolicy(Qt::PreventContextMenu);
  label_header_->installEventFilter(this);
  label_header_->setToolTip(TranslateText("tformabout.label_header.hint", "Right click to copy the version"));

  auto* label_version = new QLabel(
      TranslateText("tformabout.label_version.caption", "Version:") + QLatin1Char(' ') + app_info::VersionText(), this);
  label_version->setObjectName(QStringLiteral("Label_Version"));
  auto* label_date = new QLabel(
      TranslateText("tformabout.label_date.caption", "Date:") + QLatin1Char(' ') + app_info::ReleaseDateText(), this);
  label_date->setObjectName(QStringLiteral("Label_Date"));
  auto* label_author = new QLabel(
      TranslateText("tformabout.label_author.caption", "Author:") + QLatin1Char(' ') + QLatin1String(app_info::kAuthor),
      this);
  label_author->setObjectName(QStringLiteral("Label_Author"));

  const QString mail = QLatin1String(app_info::kSupportMail);
  label_mail_ = new QLabel(Link(QStringLiteral("mailto:") + mail + QStringLiteral("?subject=") + name, mail), this);
  label_mail_->setObjectName(QStringLiteral("Label_Mail"));
  const QString site = QLatin1String(app_info::kWebSite);
  label_web_site_ = new QLabel(Link(site, site), this);
  label_web_site_->setObjectName(QStringLiteral("Label_WebSite"));
  for (QLabel* link : {label_mail_, label_web_site_}) {
    // The labels are not told to open links themselves, so mouse and keyboard activation both
    // arrive as linkActivated.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setFocusPolicy(Qt::StrongFocus);
    connect(link, &QLabel::linkActivated, this, &TFormAbout::OpenLink);
  }
  label_mail_->setAccessibleName(mail);
  label_web_site_->setAccessibleName(site);
  // A label whose address is empty is still created, so the accessors return a valid pointer, but
  // it stays hidden.
  label_mail_->setVisible(!mail.isEmpty());
  label_web_site_->setVisible(!site.isEmpty());

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, so it arrives here as rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->setSpacing(6);
  layout->addWidget(label_header_);
  layout->addSpacing(6);
  layout->addWidget(label_version);
  layout->addWidget(label_date);
  layout->addWidget(label_author);
  layout->addSpacing(6);
  layout->addWidget(label_mail_);
  layout->addWidget(label_web_site_);
  layout->addSpacing(8);
  layout->addWidget(buttons);
  // Ties the dialog's size to the layout's size hint, so longer translated captions widen it and
  // the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TFormAbout::HeaderText() {
  return QLatin1String(kApplicationName) + QLatin1Char(' ') + app_info::VersionText() + QStringLiteral(" (") +
         app_info::ReleaseDateText() + QLatin1Char(')');
}

// The type is tested before the cast, since the event is a QMouseEvent only then. Returning true
// ends the press here; other events go on to the base class.
bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_header_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    QApplication::clipboard()->setText(HeaderText());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Calling an empty std::function would throw, so a click does nothing while no callback is set.
void TFormAbout::OpenLink(const QString& link) {
  if (OnOpenLink) OnOpenLink(link);
}
