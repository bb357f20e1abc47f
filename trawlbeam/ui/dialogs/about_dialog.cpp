#include "dialogs/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_info.h"
#include "app/prompter.h"

CLinkLabel::CLinkLabel(const QString& text, CPrompter& prompter, QWidget* parent)
    : QLabel(text, parent), prompter_(prompter) {
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(palette);
  setAutoFillBackground(false);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(text);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Open();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void CLinkLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Open();
    return;
  }
  QLabel::keyPressEvent(event);
}

void CLinkLabel::Open() { prompter_.OpenUrl(QUrl::fromUserInput(text())); }

CAboutDialog::CAboutDialog(CPrompter& prompter, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("A propos de Trawlbeam"));
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
  versionLabel = new QLabel(
      QStringLiteral("%1 Version %2").arg(QString::fromUtf8(app_info::kName), QString::fromUtf8(app_info::kVersion)),
      this);
  buildLabel = new QLabel(QStringLiteral("(Release Build %1)").arg(QString::fromUtf8(app_info::kBuild)), this);
  auto* copyright = new QLabel(QStringLiteral("Copyright © Marrowgate"), this);
  const QStringList link_texts = app_info::AboutLinks();
  for (int i = 0; i < 3; ++i) links[i] = new CLinkLabel(link_texts[i], prompter, this);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CAboutDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(versionLabel);
  texts->addWidget(buildLabel);
  texts->addWidget(copyright);
  for (CLinkLabel* link : links) texts->addWidget(link);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(buttons);
}
