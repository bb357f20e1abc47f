// The normalised form of a chunk, in which the matcher sees lines.
//
// TAB and every byte from 0x20 up stay. CR ends a line when lone CRs do
// (EOLMac) or when LF follows it; LF right after CR vanishes; any other LF
// ends a line when lone LFs do (EOLUnix). Every other control byte is
// removed: a run of removed bytes after something already written in this
// chunk becomes one blank, unless the run starts with NUL, so that control
// bytes separate words while NULs (UTF-16 text, padding) join them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scanning {

struct Normalised {
  std::size_t length = 0;     // bytes written, at most the bytes read
  std::int64_t lineEnds = 0;  // CRs among them
};

struct Normaliser {
  bool eolUnix = false;
  bool eolMac = false;

  // Writes the normalised form of in[0, n) to out. previous: the byte before
  // in[0] (-1: none); next: the byte after in[n - 1] (-1: none). wroteBefore:
  // whether in[0] follows text or a line end of the same chunk, so that a run
  // of removed bytes at in[0] leaves a blank.
  Normalised Run(const unsigned char* in, std::size_t n, int previous, int next, char* out,
                 bool wroteBefore = false) const;
};

}  // namespace scanning
