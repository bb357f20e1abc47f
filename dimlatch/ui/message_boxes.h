// Messages as message boxes, for runs that have a display.
#pragma once

#include <QMessageBox>

#include "user_messages.h"

namespace dimlatch {

class MessageBoxes : public UserMessages {
 public:
  explicit MessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  void Information(const QString& title, const QString& text) override {
    QMessageBox::information(parent_, title, text);
  }

 private:
  QWidget* parent_;
};

}  // namespace dimlatch
