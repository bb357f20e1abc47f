/*
 * Prints messages of every kind to stderr as UTF-8 lines.
 */
#include "report/message_sink.h"

#include <cstdio>

void StderrSink::Show(const QString& text, MessageKind) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
