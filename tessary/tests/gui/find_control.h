// The windows' controls as assistive tools find them: by their object names
// (the design's names: cmdBold, mnuFileSaveDraft, txtField0 for txtField(0))
// or by their accessible names. A control that is not there is the test's own
// mistake: it stops the test program with the name it looked for.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>

namespace tessary::testing {

template <class T>
T* Find(const QObject& window, const QString& name) {
  T* found = window.findChild<T*>(name);
  if (!found) qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
  return found;
}

template <class T>
T* Find(const QObject& window, const char* name) {
  return Find<T>(window, QString::fromLatin1(name));
}

// The control whose accessible name is `name`.
template <class T>
T* Accessible(const QObject& window, const char* name) {
  for (T* control : window.findChildren<T*>())
    if (control->accessibleName() == QLatin1String(name)) return control;
  qFatal("no %s with the accessible name %s", T::staticMetaObject.className(), name);
  return nullptr;
}

inline QPushButton* Button(const QObject& w, const char* name) { return Find<QPushButton>(w, name); }
inline QComboBox* List(const QObject& w, const char* name) { return Find<QComboBox>(w, name); }
inline QLabel* Label(const QObject& w, const char* name) { return Find<QLabel>(w, name); }
inline QMenu* Menu(const QObject& w, const char* name) { return Find<QMenu>(w, name); }
inline QAction* Item(const QObject& w, const char* name) { return Find<QAction>(w, name); }

// The post wizard's boxes and their captions, in field order.
inline QPlainTextEdit* Field(const QObject& news, int i) {
  return Find<QPlainTextEdit>(news, QStringLiteral("txtField%1").arg(i));
}
inline QLabel* FieldCaption(const QObject& news, int i) {
  return Find<QLabel>(news, QStringLiteral("lblCaption%1").arg(i));
}
inline QList<QPlainTextEdit*> Fields(const QObject& news) {
  QList<QPlainTextEdit*> boxes;
  while (auto* box = news.findChild<QPlainTextEdit*>(QStringLiteral("txtField%1").arg(boxes.size()))) boxes.append(box);
  return boxes;
}

}  // namespace tessary::testing
