#include "criteria_messages.h"

#include "prompter.h"

void CriteriaMessage(QWidget* parent, const QString& text, MessageKind kind) { MessageBoxText(parent, text, kind); }
