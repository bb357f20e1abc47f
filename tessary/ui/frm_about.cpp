/*
 * Builds the whole About box in the constructor; after that the code only reacts to clicks. Labels
 * and buttons are created first and nested in layouts, then rows without an address are hidden,
 * and last the box is sized and placed, so hidden rows take no room in it. Links open through
 * prompts_, which is held by reference and must outlive the box.
 */
#include "frm_about.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "app_info.h"
#include "program_icon.h"
#include "prompts.h"

namespace tessary {

frmAbout::frmAbout(Prompts& prompts, QWidget* parent) : QDialog(parent), prompts_(prompts) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About Tessary"));
  // This replaces the whole set of flags, so Qt::Dialog has to be named again to keep the window
  // type.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* logo = new QLabel(this);
  logo->setPixmap(ProgramPixmap(64));
  logo->setAccessibleName(QStringLiteral("Tessary logo"));

  lblProduct = new QLabel(kProductName, this);
  lblProduct->setObjectName(QStringLiteral("lblProduct"));
  QFont product_font = lblProduct->font();
  // Relative to the platform's own font: 9 points become 12.6.
  product_font.setPointSizeF(product_font.pointSizeF() * 1.4);
  product_font.setBold(true);
  lblProduct->setFont(product_font);

  // With a VersionText() of 3.1 and a revision of 42 the label reads "Version 3.1 (Build 42)".
  QString version = QStringLiteral("Version <ProductVersion>");
  version.replace(QStringLiteral("<ProductVersion>"),
                  VersionText() + QStringLiteral(" (Build ") + QString::number(kVersionRevision) + u')');
  lblVersion = new QLabel(version, this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));

  auto* email_caption = new QLabel(QStringLiteral("E-mail:"), this);
  lblEmail = new LinkLabel(kSupportEmail, this);
  lblEmail->setObjectName(QStringLiteral("lblEmail"));
  email_caption->setBuddy(lblEmail);
  // The caption is a separate label, so the link's accessible name repeats it; otherwise the bare
  // address would be announced.
  lblEmail->setAccessibleName(QStringLiteral("E-mail: ") + kSupportEmail);
  auto* web_caption = new QLabel(QStringLiteral("Website:"), this);
  lblWebsite = new LinkLabel(kWebSite, this);
  lblWebsite->setObjectName(QStringLiteral("lblWebsite"));
  web_caption->setBuddy(lblWebsite);
  lblWebsite->setAccessibleName(QStringLiteral("Website: ") + kWebSite);

  cmdDonate = new QPushButton(QStringLiteral("Donate!"), this);
  cmdDonate->setObjectName(QStringLiteral("cmdDonate"));
  cmdDonate->setToolTip(QStringLiteral("Learn more about supporting Hollowbrook"));
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);

  auto* text = new QVBoxLayout;
  text->addWidget(lblProduct);
  text->addWidget(lblVersion);
  text->addSpacing(10);
  auto* links = new QGridLayout;
  links->addWidget(email_caption, 0, 0);
  links->addWidget(lblEmail, 0, 1);
  links->addWidget(web_caption, 1, 0);
  links->addWidget(lblWebsite, 1, 1);
  links->setColumnStretch(1, 1);
  text->addLayout(links);

  auto* top = new QHBoxLayout;
  top->addWidget(logo, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(text, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdDonate);
  buttons->addWidget(cmdOK);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 16, 16, 12);
  root->addLayout(top);
  root->addSpacing(14);
  root->addLayout(buttons);
  // The layout holds the box at its size hint, so it cannot be resized and follows what is
  // visible.
  root->setSizeConstraint(QLayout::SetFixedSize);

  // Without the maker's addresses their rows and the donation button are left out.
  for (QWidget* row : {static_cast<QWidget*>(email_caption), static_cast<QWidget*>(lblEmail)})
    row->setVisible(HasSupportEmail());
  // The donation button depends on the site, not on the e-mail address.
  for (QWidget* row :
       {static_cast<QWidget*>(web_caption), static_cast<QWidget*>(lblWebsite), static_cast<QWidget*>(cmdDonate)})
    row->setVisible(HasMakerSite());

  // The mail link opens a URL built for it, while the website label's text is itself the address
  // to open.
  connect(lblEmail, &LinkLabel::clicked, this, [this] { prompts_.OpenUrl(AboutSupportMailUrl()); });
  connect(lblWebsite, &LinkLabel::clicked, this, [this] { prompts_.OpenUrl(lblWebsite->text()); });
  // The result 2 differs from Rejected (0) and Accepted (1), so the caller can tell this button
  // from OK or closing.
  connect(cmdDonate, &QPushButton::clicked, this, [this] { done(kDonate); });
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  // Centred on the screen, not on the main window.
  adjustSize();
  // The size must be final by now. On a 1920 x 1040 area with its origin at 0,0 the centre is
  // 959,519; a 400 x 300 box has its own at 199,149, so it moves to 760,370. Without a screen the
  // position is left to the platform.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace tessary
