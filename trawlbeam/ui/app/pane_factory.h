// Creates the three panes of a search window. The search window's frame
// asks here for each pane, so the frame does not depend on how a pane is
// built. Each pane is created as a child of parent, registers itself with
// doc (AddView) and unregisters when it is destroyed; the frame owns the
// widget through Qt's parent chain.
#pragma once

class CQuorvelDoc;
class CQuorvelView;
class QWidget;

// The criteria form: the top pane, at its own height.
CQuorvelView* CreateCriteriaPane(CQuorvelDoc& doc, QWidget* parent);
// The results list: the lower left pane.
CQuorvelView* CreateResultsPane(CQuorvelDoc& doc, QWidget* parent);
// The contents of the selected results: the lower right pane.
CQuorvelView* CreateContentsPane(CQuorvelDoc& doc, QWidget* parent);
