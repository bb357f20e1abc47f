#include "regex/utf8_case.h"

#include <QChar>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Lower-case mappings for the two- and three-byte forms, built once from Qt's
// Unicode tables: a code point is mapped when its script is Latin, it has a
// simple lower-case form, and both encode to the same number of bytes. Four-
// byte forms hold no Latin letters with case, so they are left alone.
class CaseTables {
 public:
  CaseTables() {
    two_.fill(0);
    page_of_.fill(-1);
    for (char32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      if (QChar::script(cp) != QChar::Script_Latin) continue;
      char32_t lower = QChar::toLower(cp);
      if (lower == cp || EncodedLength(lower) != EncodedLength(cp)) continue;
      if (cp < 0x800) {
        two_[cp - 0x80] = std::uint16_t(lower);
      } else {
        std::size_t page = cp >> 6;
        if (page_of_[page] < 0) {
          page_of_[page] = std::int16_t(pages_.size());
          pages_.emplace_back();
          pages_.back().fill(0);
        }
        pages_[std::size_t(page_of_[page])][cp & 63] = std::uint16_t(lower);
      }
    }
  }

  // 0 when cp (0x80..0x7FF) has no mapping.
  char32_t LowerTwo(char32_t cp) const { return two_[cp - 0x80]; }
  // 0 when cp (0x800..0xFFFF) has no mapping.
  char32_t LowerThree(char32_t cp) const {
    int page = page_of_[cp >> 6];
    return page < 0 ? 0 : pages_[std::size_t(page)][cp & 63];
  }

 private:
  static int EncodedLength(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

  std::array<std::uint16_t, 0x800 - 0x80> two_;
  std::array<std::int16_t, 0x10000 / 64> page_of_;
  std::vector<std::array<std::uint16_t, 64>> pages_;
};

const CaseTables& Tables() {
  static const CaseTables tables;
  return tables;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Lowers eight ASCII bytes at once: each byte from 'A' to 'Z' gains 0x20.
inline std::uint64_t LowerAsciiWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::uint64_t above_z = word + kOnes * (0x7F - 'Z');  // high bit: byte > 'Z'
  std::uint64_t from_a = word + kOnes * (0x80 - 'A');   // high bit: byte >= 'A'
  std::uint64_t upper = from_a & ~above_z & (kOnes * 0x80);
  return word | (upper >> 2);
}

}  // namespace

void Utf8ToLowerInto(std::string_view source, char* destination) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(source.data());
  unsigned char* d = reinterpret_cast<unsigned char*>(destination);
  const std::size_t n = source.size();
  const CaseTables* tables = nullptr;
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        word = LowerAsciiWord(word);
        std::memcpy(d + i, &word, 8);
        i += 8;
        continue;
      }
    }
    unsigned char c = s[i];
    if (c < 0x80) {
      d[i] = c >= 'A' && c <= 'Z' ? c + 0x20 : c;
      ++i;
      continue;
    }
    if (!tables) tables = &Tables();
    if (c >= 0xC2 && c <= 0xDF && i + 1 < n && IsContinuation(s[i + 1])) {
      char32_t cp = (char32_t(c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      char32_t lower = tables->LowerTwo(cp);
      if (lower) {
        d[i] = static_cast<unsigned char>(0xC0 | (lower >> 6));
        d[i + 1] = static_cast<unsigned char>(0x80 | (lower & 0x3F));
      } else {
        d[i] = c;
        d[i + 1] = s[i + 1];
      }
      i += 2;
      continue;
    }
    if (c >= 0xE0 && c <= 0xEF && i + 2 < n && IsContinuation(s[i + 1]) && IsContinuation(s[i + 2])) {
      char32_t cp = (char32_t(c & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      // Overlong forms and surrogates are not characters: copy them as they are.
      char32_t lower = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? tables->LowerThree(cp) : 0;
      if (lower) {
        d[i] = static_cast<unsigned char>(0xE0 | (lower >> 12));
        d[i + 1] = static_cast<unsigned char>(0x80 | ((lower >> 6) & 0x3F));
        d[i + 2] = static_cast<unsigned char>(0x80 | (lower & 0x3F));
      } else {
        d[i] = c;
        d[i + 1] = s[i + 1];
        d[i + 2] = s[i + 2];
      }
      i += 3;
      continue;
    }
    // Anything else (four-byte forms, stray or truncated bytes) is copied a
    // byte at a time; its continuation bytes never look like a lead byte.
    d[i] = c;
    ++i;
  }
}

void Utf8ToLowerInPlace(char* data, std::size_t size) { Utf8ToLowerInto(std::string_view(data, size), data); }

std::string Utf8ToLower(std::string_view text) {
  std::string result(text.size(), '\0');
  Utf8ToLowerInto(text, result.data());
  return result;
}

QString TextToLower(const QString& text) {
  QByteArray bytes = text.toUtf8();
  Utf8ToLowerInPlace(bytes.data(), std::size_t(bytes.size()));
  return QString::fromUtf8(bytes);
}
