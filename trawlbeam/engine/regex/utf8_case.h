// Length-preserving lower-casing of UTF-8 text: ASCII letters and the Latin
// letters whose lower-case form has the same encoded length are lowered, every
// other byte (other scripts, letters whose lower case would change the length,
// invalid sequences) is left as it is. Because the length never changes, a
// byte offset found in lowered text is valid in the original, which is what
// case-insensitive matching relies on.
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// Lowers size bytes at data in place.
void Utf8ToLowerInPlace(char* data, std::size_t size);
inline void Utf8ToLowerInPlace(std::string& text) { Utf8ToLowerInPlace(text.data(), text.size()); }

// Writes the lowered form of source to destination, which must hold
// source.size() bytes (it may be source.data() itself).
void Utf8ToLowerInto(std::string_view source, char* destination);

// Returns a lowered copy.
std::string Utf8ToLower(std::string_view text);

// The same rule applied to a QString (through UTF-8).
QString TextToLower(const QString& text);
