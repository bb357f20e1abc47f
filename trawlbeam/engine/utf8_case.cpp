/*
 * Lowercases only the ASCII letters A to Z, so the length never changes and UTF-8 multibyte
 * characters, whose bytes are all 0x80 or above, pass through untouched.
 */
#include "utf8_case.h"

#include <cstring>

void Utf8ToLowerInto(std::string_view source, char* destination) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(source[i]);
    destination[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
}

void Utf8ToLowerInPlace(char* data, std::size_t size) {
  // Source and destination overlap fully; each byte is read before it is overwritten.
  Utf8ToLowerInto(std::string_view(data, size), data);
}

std::string Utf8ToLower(std::string_view text) {
  std::string result(text);
  Utf8ToLowerInPlace(result);
  return result;
}

QString TextToLower(const QString& text) {
  QByteArray bytes = text.toUtf8();
  Utf8ToLowerInPlace(bytes.data(), std::size_t(bytes.size()));
  return QString::fromUtf8(bytes);
}
