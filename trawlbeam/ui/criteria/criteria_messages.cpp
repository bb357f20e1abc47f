/*
 * Hands a criteria message on to the general message box function.
 */
#include "criteria/criteria_messages.h"

#include "app/prompter.h"

void CriteriaMessage(QWidget* parent, const QString& text, MessageKind kind) { MessageBoxText(parent, text, kind); }
