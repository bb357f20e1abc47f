// Makes a window built from a dialog template fit the texts of the
// desktop's font.
//
// Templates were measured for a narrow dialog font; converted through the
// font's average character width they keep their proportions, but a wide
// font can still need more room for a check box or label text than its
// template rectangle gives. Such a control is widened to its text, the
// controls to its right on the same row move along, group boxes stretch
// over what they held, and the window grows when its controls need it.
// This runs once, before the window's layout is recorded, so the layout
// engine takes the fitted rectangles as the template.
#pragma once

#include <QSize>

class QPushButton;
class QWidget;

// Fits the direct children of window; returns the size the window needs
// (at least its current size) and resizes it to that.
QSize FitTemplateTexts(QWidget* window, int margin);

// The width a push button needs for its text (without the style's minimum).
int PushButtonTextWidth(const QPushButton* button);
