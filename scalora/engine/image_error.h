// EImageError: the engine's error type. Every failure of loading, resizing or
// saving one file becomes one of these (or a codec's own message wrapped in
// one); the batch thread records its text and marks that file failed.
#pragma once

#include <QString>
#include <stdexcept>

class EImageError : public std::runtime_error {
 public:
  explicit EImageError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

  const QString& Message() const { return message_; }

 private:
  QString message_;
};
