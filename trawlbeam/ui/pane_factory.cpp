#include "pane_factory.h"

#include "placeholder_panes.h"
#include "search_for_view.h"

CQuorvelView* CreateCriteriaPane(CQuorvelDoc& doc, QWidget* parent) {
  return new CSearchForView(doc, parent);
}

CQuorvelView* CreateResultsPane(CQuorvelDoc& doc, QWidget* parent) {
  return new CPlaceholderResultsPane(doc, parent);
}

CQuorvelView* CreateContentsPane(CQuorvelDoc& doc, QWidget* parent) {
  return new CPlaceholderPane(doc, QString(), parent);
}
