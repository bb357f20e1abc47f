/*
 * Connects simple labels and buttons to the document's search messages. Button clicks go through
 * the pane's own OnViewMessage, the same entry that broadcast messages use, so both follow one
 * path. The results pane answers WM_SEARCH_FINISHED by closing the engine, and the
 * WM_SEARCH_CLOSED that follows lets the criteria pane accept a new search.
 */
#include "placeholder_panes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "quorvel_doc.h"

CPlaceholderPane::CPlaceholderPane(CQuorvelDoc& doc, const QString& text, QWidget* parent)
    : QWidget(parent), doc_(doc), label_(new QLabel(text, this)) {
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_, 1);
  // AddView only stores the pointer and sends nothing, so no message arrives while the derived
  // part is still unbuilt.
  doc_.AddView(this);
}

// The document keeps a bare pointer and would otherwise call a destroyed pane. The document must
// therefore outlive its panes.
CPlaceholderPane::~CPlaceholderPane() { doc_.RemoveView(this); }

void CPlaceholderPane::OnViewMessage(ViewMessage message, StatusMessage* payload) {
  (void)message;
  (void)payload;
}

CPlaceholderCriteriaPane::CPlaceholderCriteriaPane(CQuorvelDoc& doc, QWidget* parent)
    : CPlaceholderPane(doc, QString(), parent),
      start_(new QPushButton(QStringLiteral("Rechercher"), this)),
      stop_(new QPushButton(QStringLiteral("Arrêter"), this)) {
  const SearchCriteria& criteria = doc_.Edited();
  // The text is a snapshot taken at construction; later changes to the edited criteria do not
  // appear. A containing text that is stored but not enabled shows as blank.
  label_->setText(QStringLiteral("Fichier : %1\nContenant : %2\nDans : %3")
                      .arg(criteria.namePattern, criteria.containingEnabled ? criteria.containingText : QString(),
                           criteria.GetLookInText(true)));
  start_->setDefault(true);
  stop_->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(stop_);
  buttons->addStretch(1);
  // The cast holds because the base constructor installed a QVBoxLayout; changing the layout there
  // means changing this line too.
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
  connect(start_, &QPushButton::clicked, this, [this] { OnViewMessage(WM_SEARCH_START, nullptr); });
  connect(stop_, &QPushButton::clicked, this, [this] { OnViewMessage(WM_SEARCH_STOP, nullptr); });
}

void CPlaceholderCriteriaPane::OnViewMessage(ViewMessage message, StatusMessage* payload) {
  switch (message) {
    case WM_SEARCH_START:
      // The button is disabled from WM_SEARCH_STARTING to WM_SEARCH_CLOSED, so its state also
      // keeps a start message from beginning a second search meanwhile.
      if (start_->isEnabled()) doc_.StartSearch();
      break;
    case WM_SEARCH_STOP: doc_.CloseEngine(); break;
    case WM_SEARCH_STARTING:
      start_->setEnabled(false);
      stop_->setEnabled(true);
      break;
    case WM_SEARCH_STATUS:
      if (payload) doc_.SetStatusText(payload->text);
      break;
    case WM_SEARCH_CLOSED:
      start_->setEnabled(true);
      stop_->setEnabled(false);
      doc_.SetStatusText(
          QStringLiteral("%1 %2").arg(doc_.Controller().Results().Count()).arg(QStringLiteral("fichiers trouvés")));
      break;
    default: break;
  }
}

CPlaceholderResultsPane::CPlaceholderResultsPane(CQuorvelDoc& doc, QWidget* parent)
    : CPlaceholderPane(doc, QString(), parent) {}

void CPlaceholderResultsPane::OnViewMessage(ViewMessage message, StatusMessage* payload) {
  (void)payload;
  switch (message) {
    case WM_SEARCH_STARTING: label_->clear(); break;
    case WM_SEARCH_NEWRESULTS: label_->setText(QStringLiteral("%1").arg(doc_.Controller().Results().Count())); break;
    case WM_SEARCH_FINISHED: doc_.CloseEngine(); break;
    default: break;
  }
}
