/*
 * Each function allocates one concrete view with new and returns it as a CQuorvelView, leaving its
 * deletion to the Qt parent.
 */
#include "app/pane_factory.h"

#include "contents/contents_view.h"
#include "results/file_list_view.h"
#include "criteria/search_for_view.h"

CQuorvelView* CreateCriteriaPane(CQuorvelDoc& doc, QWidget* parent) { return new CSearchForView(doc, parent); }

CQuorvelView* CreateResultsPane(CQuorvelDoc& doc, QWidget* parent) { return new CFileListView(doc, parent); }

CQuorvelView* CreateContentsPane(CQuorvelDoc& doc, QWidget* parent) { return new CFileContentsView(doc, parent); }
