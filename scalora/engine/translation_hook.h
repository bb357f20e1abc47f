// One entry point for every user-visible text of the engine. The texts are
// written in English at their point of use together with the identifier a
// catalogue can list them under ("unit.name"); the program installs a
// translator once at start-up, before any text is asked for. Without one the
// English text is returned unchanged, which is what the tests and the
// command line see by default.
#pragma once

#include <QString>
#include <initializer_list>

using TTranslateFunction = QString (*)(const char* id, const char* english);

// Installs (or, with nullptr, removes) the translator. Not thread-safe: call it
// before any worker thread starts.
void SetTranslateFunction(TTranslateFunction function);

// The translated text for `id`, or `english` (UTF-8) when there is no
// translator or it has no entry.
QString TranslateText(const char* id, const char* english);

// Fills the placeholders "%s" and "%d" of a (translated) message in order with
// `args`. Done by text replacement rather than printf so that a catalogue
// entry with a wrong placeholder can never read past the arguments.
QString FormatText(const QString& text, std::initializer_list<QString> args);
