// How a search window's document talks to its views, and how the search
// engine reaches them from its worker thread.
//
// The messages keep the numbers they have always had (from the application
// message base), so the protocol between document, engine and views reads
// the same whatever carries it: the window code turns a post into a queued
// call or event and a send into a direct call on the user-interface thread.
// The engine only ever posts, through the document's SearchNotifier; a
// search without a notifier (the unattended mode) posts nothing.
#pragma once

#include <QString>

#include <memory>

// The application message base the numbers count from.
inline constexpr int kAppMessageBase = 0x8000;

enum ViewMessage : int {
  WM_SEARCH_PROGRESS = kAppMessageBase + 100,    // StatusMessage: position 0-50, "%dMo sur %dMo"
  WM_SEARCH_NEWRESULTS = kAppMessageBase + 101,  // new items are in the result set
  WM_SEARCH_FINISHED = kAppMessageBase + 102,    // the run ended without a stop request
  WM_SEARCH_STARTING = kAppMessageBase + 103,    // sent: views clear and switch to searching
  WM_SEARCH_CLOSED = kAppMessageBase + 104,      // the engine is gone: views return to idle
  WM_CONTENTS_REFRESH = kAppMessageBase + 105,
  WM_CONTENTS_WORDWRAP = kAppMessageBase + 106,
  WM_CONTENTS_FONT = kAppMessageBase + 107,
  WM_SEARCH_START = kAppMessageBase + 108,
  WM_SEARCH_STOP = kAppMessageBase + 109,
  WM_CONTENTS_PRINT = kAppMessageBase + 110,
  WM_CONTENTS_PREVIEW = kAppMessageBase + 111,
  WM_SEARCH_STATUS = kAppMessageBase + 114,  // StatusMessage: "Phase %d recherche %s"
  WM_DOC_BEFORE_STORE = kAppMessageBase + 115,
  WM_DOC_BEFORE_LOAD = kAppMessageBase + 116,
  WM_DOC_AFTER_STORE = kAppMessageBase + 117,
  WM_DOC_AFTER_LOAD = kAppMessageBase + 118,
  WM_LIST_SELECTALL = kAppMessageBase + 119,
  WM_LIST_SORT_NAME = kAppMessageBase + 120,
  WM_LIST_SORT_LOCATION = kAppMessageBase + 121,
  WM_LIST_SORT_DATE = kAppMessageBase + 122,
  WM_LIST_SORT_SIZE = kAppMessageBase + 123,
  WM_LIST_SORT_TYPE = kAppMessageBase + 124,
  WM_FRAME_SAVE_WIDTH = kAppMessageBase + 125,
  WM_CONTENTS_COLOUR = kAppMessageBase + 126,
  WM_LIST_ITEM_REMOVED = kAppMessageBase + 127,  // StatusMessage: the removed path
  WM_FRAME_ACTIVATE_VIEW = kAppMessageBase + 129,
};

// The payload of the progress, status and removal messages. It crosses from
// the engine thread to the user-interface thread and belongs to whoever
// handles the message.
struct StatusMessage {
  StatusMessage() = default;
  StatusMessage(int position_, QString text_) : position(position_), text(std::move(text_)) {}
  virtual ~StatusMessage() = default;

  int position = 0;
  QString text;
};

class SearchNotifier {
 public:
  virtual ~SearchNotifier() = default;
  // Posts message to every view of the document and returns at once; may be
  // called from any thread. payload may be null.
  virtual void Post(ViewMessage message, std::unique_ptr<StatusMessage> payload) = 0;
  // Sends message to every view in view order and returns once they have all
  // handled it; called on the user-interface thread only.
  virtual void Send(ViewMessage message) = 0;
};
