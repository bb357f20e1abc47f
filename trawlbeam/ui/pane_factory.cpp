#include "pane_factory.h"

#include "placeholder_panes.h"

CQuorvelView* CreateCriteriaPane(CQuorvelDoc& doc, QWidget* parent) {
  return new CPlaceholderCriteriaPane(doc, parent);
}

CQuorvelView* CreateResultsPane(CQuorvelDoc& doc, QWidget* parent) {
  return new CPlaceholderResultsPane(doc, parent);
}

CQuorvelView* CreateContentsPane(CQuorvelDoc& doc, QWidget* parent) {
  return new CPlaceholderPane(doc, QString(), parent);
}
