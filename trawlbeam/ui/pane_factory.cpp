#include "pane_factory.h"

#include "contents_view.h"
#include "file_list_view.h"
#include "placeholder_panes.h"

CQuorvelView* CreateCriteriaPane(CQuorvelDoc& doc, QWidget* parent) {
  return new CPlaceholderCriteriaPane(doc, parent);
}

CQuorvelView* CreateResultsPane(CQuorvelDoc& doc, QWidget* parent) {
  return new CFileListView(doc, parent);
}

CQuorvelView* CreateContentsPane(CQuorvelDoc& doc, QWidget* parent) {
  return new CFileContentsView(doc, parent);
}
