// The interface every pane of a search window implements so that its
// document can reach it: the criteria form, the results list and the
// contents pane. The document never calls a pane any other way; it hands
// each pane the messages of ViewMessage, in view order, and a pane ignores
// those it does not handle.
#pragma once

#include "app/view_messages.h"

class QWidget;

class CQuorvelView {
 public:
  virtual ~CQuorvelView() = default;

  // Handles one document message. payload may be null; it belongs to the
  // document and is valid only for the duration of the call (a view that
  // needs the text later copies it).
  virtual void OnViewMessage(ViewMessage message, StatusMessage* payload) = 0;

  // The widget that shows the pane, for the search window's splitters.
  virtual QWidget* Widget() = 0;

  // A menu command while this pane is the active one (the command numbers
  // are in command_ids.h). Returns true when the pane handled it; the search
  // window then does nothing more.
  virtual bool OnCommand(int command) {
    (void)command;
    return false;
  }
};
