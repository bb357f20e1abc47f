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

// A message to the views: its number.
using ViewMessage = int;

// What the engine and the search controller tell the views. The views'
// own messages, which the engine never sends, are numbered from the same
// base in the window code (ui/app/view_messages.h).
inline constexpr ViewMessage WM_SEARCH_PROGRESS =
    kAppMessageBase + 100;  // StatusMessage: position 0-50, "%dMo sur %dMo"
inline constexpr ViewMessage WM_SEARCH_NEWRESULTS = kAppMessageBase + 101;  // new items are in the result set
inline constexpr ViewMessage WM_SEARCH_FINISHED = kAppMessageBase + 102;    // the run ended without a stop request
inline constexpr ViewMessage WM_SEARCH_STARTING = kAppMessageBase + 103;    // sent: views clear and switch to searching
inline constexpr ViewMessage WM_SEARCH_CLOSED = kAppMessageBase + 104;      // the engine is gone: views return to idle
inline constexpr ViewMessage WM_SEARCH_STATUS = kAppMessageBase + 114;      // StatusMessage: "Phase %d recherche %s"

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
