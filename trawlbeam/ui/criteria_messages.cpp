#include "criteria_messages.h"

void CriteriaMessage(QWidget* parent, const QString& text, MessageKind kind) {
  (void)parent;
  ShowMessage(text, kind);
}
