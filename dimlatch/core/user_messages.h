// Every message Dimlatch shows goes through this interface: the window shows
// a message box, a run without a display writes to stderr, and tests record
// the message instead of racing a modal loop.
#pragma once

#include <QString>

namespace dimlatch {

class UserMessages {
 public:
  virtual ~UserMessages() = default;

  // A box with an information icon and one OK button; returns once closed.
  virtual void Information(const QString& title, const QString& text) = 0;
};

}  // namespace dimlatch
