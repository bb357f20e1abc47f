/*
 * Creates each concrete pane on the heap and returns it as a CQuorvelView, so callers need not
 * include the view headers.
 */
#include "pane_factory.h"

#include "contents_view.h"
#include "file_list_view.h"
#include "search_for_view.h"

CQuorvelView* CreateCriteriaPane(CQuorvelDoc& doc, QWidget* parent) { return new CSearchForView(doc, parent); }

CQuorvelView* CreateResultsPane(CQuorvelDoc& doc, QWidget* parent) { return new CFileListView(doc, parent); }

CQuorvelView* CreateContentsPane(CQuorvelDoc& doc, QWidget* parent) { return new CFileContentsView(doc, parent); }
