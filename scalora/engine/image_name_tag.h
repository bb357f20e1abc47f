// The tags of the output file name pattern. The enumerators are in the order
// in which ExpandTags replaces them, so a value inserted by an earlier tag is
// searched by the later ones; keep that order. Tokens are matched exactly and
// are never translated; the display names are.
#pragma once

#include <QString>
#include <array>

enum TImageNameTag : int {
  intFileName = 0,
  intExtension = 1,
  intParent = 2,
  intWidth = 3,
  intHeight = 4,
  intTargetWidth = 5,
  intTargetHeight = 6,
  intCounter = 7,
};
inline constexpr int kImageNameTagCount = 8;

inline constexpr std::array<const char*, kImageNameTagCount> kImageNameTagTokens = {
    "%FILE%", "%EXT%", "%PARENT%", "%WIDTH%", "%HEIGHT%", "%TWIDTH%", "%THEIGHT%", "%COUNTER%"};

// The token of `tag`; empty for a value outside the enumeration.
QString GetImageNameTagToken(int tag);
// The translated display name of `tag` ("File name", ...); empty outside the
// enumeration.
QString GetImageNameTagDisplayName(int tag);

// The pattern a new tool and fresh settings start with: a subfolder "Resized"
// beside each source, same base name. The folder word is deliberately not
// translated: defaults are fixed before a language is applied.
inline constexpr char kDefaultTargetFolder[] = "Resized";
QString DefaultTargetPattern();
