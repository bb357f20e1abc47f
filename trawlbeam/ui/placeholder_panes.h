// Simple stand-ins for the panes of a search window, used until a pane has
// its full implementation. They take part in the document's message
// protocol just far enough for a search to run to its end: the criteria
// stand-in starts and stops the search and reports the status and the
// count, the results stand-in closes the engine when the search finished.
#pragma once

#include <QWidget>

#include "quorvel_view.h"

class CQuorvelDoc;
class QLabel;
class QPushButton;

class CPlaceholderPane : public QWidget, public CQuorvelView {
  Q_OBJECT

 public:
  CPlaceholderPane(CQuorvelDoc& doc, const QString& text, QWidget* parent);
  ~CPlaceholderPane() override;

  void OnViewMessage(ViewMessage message, StatusMessage* payload) override;
  QWidget* Widget() override { return this; }

 protected:
  CQuorvelDoc& doc_;
  QLabel* label_;
};

class CPlaceholderCriteriaPane : public CPlaceholderPane {
  Q_OBJECT

 public:
  CPlaceholderCriteriaPane(CQuorvelDoc& doc, QWidget* parent);
  void OnViewMessage(ViewMessage message, StatusMessage* payload) override;

 private:
  QPushButton* start_;
  QPushButton* stop_;
};

class CPlaceholderResultsPane : public CPlaceholderPane {
  Q_OBJECT

 public:
  CPlaceholderResultsPane(CQuorvelDoc& doc, QWidget* parent);
  void OnViewMessage(ViewMessage message, StatusMessage* payload) override;
};
