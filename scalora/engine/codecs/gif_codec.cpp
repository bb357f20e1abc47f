/*
 * Decodes the first image of a GIF held in memory and encodes a single-image GIF to a Qt stream,
 * both through giflib. The library calls back into ReadInput and WriteOutput, which find their
 * state through the UserData pointer. Small guard structs close the handles and free the colour
 * map when an exception leaves the function, and giflib error codes become EImageError in
 * ThrowGif. Encode takes its palette and its rows of indices from TColourQuantizer.
 */
#include "codecs/gif_codec.h"

#include <QIODevice>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "codecs/colour_quantizer.h"
#include "image_error.h"

namespace {

// Both sides of a GIF are 16-bit fields.
constexpr int kMaxGifSide = 65535;

// GifErrorString gives null for codes it does not know, and the number is then reported instead.
[[noreturn]] void ThrowGif(int code) {
  const char* text = GifErrorString(code);
  throw EImageError(text != nullptr ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code));
}

// The read cursor for ReadInput; pos never passes size, so size - pos cannot wrap around.
struct TGifInput {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int ReadInput(GifFileType* gif, GifByteType* out, int count) {
  auto* input = static_cast<TGifInput*>(gif->UserData);
  if (count <= 0) return 0;
  // Near the end fewer bytes are returned than asked for, finally 0, and giflib takes the short
  // count as a read error.
  const size_t n = std::min(static_cast<size_t>(count), input->size - input->pos);
  std::memcpy(out, input->data + input->pos, n);
  input->pos += n;
  return static_cast<int>(n);
}

struct TGifOutput {
  QIODevice* stream;
  bool failed;
};

int WriteOutput(GifFileType* gif, const GifByteType* data, int count) {
  auto* output = static_cast<TGifOutput*>(gif->UserData);
  qint64 written = -1;
  // An exception must not travel through giflib's C code, so it is swallowed here and shows up as
  // a failed write, as written is still -1.
  try {
    written = output->stream->write(reinterpret_cast<const char*>(data), count);
  } catch (...) {
  }
  if (written != count) {
    output->failed = true;
    return 0;
  }
  return count;
}

// Closes the handle on each way out of DecodeBytes, including the throws while records or rows are
// being read.
struct TDecoderCloser {
  GifFileType* gif;
  ~TDecoderCloser() {
    int error = 0;
    if (gif != nullptr) DGifCloseFile(gif, &error);
  }
};

// Setting gif to null disarms the guard, which Encode does before it closes the handle itself.
struct TEncoderCloser {
  GifFileType* gif;
  ~TEncoderCloser() {
    int error = 0;
    if (gif != nullptr) EGifCloseFile(gif, &error);
  }
};

struct TMapFree {
  ColorMapObject* map;
  ~TMapFree() { GifFreeMapObject(map); }
};

}  // namespace

// Reads exactly 6 bytes, which head must hold.
bool TGIFImageEx::IsSignature(const uint8_t* head, size_t) const {
  return std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0;
}

std::unique_ptr<TImageBuffer> TGIFImageEx::DecodeBytes(const uint8_t* data, size_t size) {
  TGifInput input{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, ReadInput, &error);
  if (gif == nullptr) ThrowGif(error);
  TDecoderCloser closer{gif};

  // Walk the records up to the first image; a graphic control extension
  // before it carries the transparent colour.
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) ThrowGif(gif->Error);
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type == TERMINATE_RECORD_TYPE) throw EImageError(QStringLiteral("GIF file contains no image"));
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) ThrowGif(gif->Error);
      // giflib puts the block's length in block[0], so the data starts at block[1]: the flags
      // first, whose lowest bit says that the index in block[4] is transparent. If several such
      // extensions precede the image, the last one counts.
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        transparent = (block[1] & 0x01) != 0 ? block[4] : -1;
      }
      // The remaining sub-blocks must be consumed before the next record type can be read.
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) ThrowGif(gif->Error);
      }
    }
  }
  if (DGifGetImageDesc(gif) == GIF_ERROR) ThrowGif(gif->Error);

  const GifImageDesc& frame = gif->Image;
  const int64_t left = std::max(0, frame.Left);
  const int64_t top = std::max(0, frame.Top);
  const int64_t frame_width = std::max(0, frame.Width);
  const int64_t frame_height = std::max(0, frame.Height);
  // The logical screen, grown when a (broken) frame reaches beyond it.
  const int64_t width = std::max<int64_t>(gif->SWidth, left + frame_width);
  const int64_t height = std::max<int64_t>(gif->SHeight, top + frame_height);
  CheckImageSize(width, height, 4);

  std::array<GifColorType, 256> palette{};
  const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (map != nullptr && map->Colors != nullptr) {
    // Entries past the end of a short table stay black, and since a pixel is one byte, no index
    // can leave the 256 entries.
    const int count = std::clamp(map->ColorCount, 0, 256);
    std::copy(map->Colors, map->Colors + count, palette.begin());
  } else {
    // No colour table at all: the format leaves the colours to the viewer;
    // a grey ramp at least keeps the picture visible.
    for (int i = 0; i < 256; ++i) {
      palette[static_cast<size_t>(i)] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i),
                                         static_cast<GifByteType>(i)};
    }
  }

  const bool covers = left == 0 && top == 0 && frame_width == width && frame_height == height;
  // A frame that does not fill the canvas leaves pixels that read_row never writes, so the image
  // gets an alpha channel even without a transparent colour.
  const bool alpha = transparent >= 0 || !covers;
  auto image =
      std::make_unique<TImageBuffer>(static_cast<int>(width), static_cast<int>(height), TPixelFormat{8, false, alpha});
  // An empty frame has no rows to decode, and line would have no room for a pixel.
  if (frame_width == 0 || frame_height == 0) return image;

  const int channels = alpha ? 4 : 3;
  std::vector<GifPixelType> line(static_cast<size_t>(frame_width));
  // giflib delivers rows strictly in stored order, so y only says where the next row goes; the
  // caller must ask in the order the file uses.
  auto read_row = [&](int64_t y) {
    if (DGifGetLine(gif, line.data(), static_cast<int>(frame_width)) == GIF_ERROR) ThrowGif(gif->Error);
    uint8_t* out = image->Row(static_cast<int>(top + y)) + left * channels;
    for (int64_t x = 0; x < frame_width; ++x, out += channels) {
      const int index = line[static_cast<size_t>(x)];
      if (index == transparent) {
        // Clears the colour as well as the alpha. A transparent index implies an alpha channel, so
        // four bytes are written.
        std::memset(out, 0, static_cast<size_t>(channels));
        continue;
      }
      const GifColorType& colour = palette[static_cast<size_t>(index)];
      out[0] = colour.Red;
      out[1] = colour.Green;
      out[2] = colour.Blue;
      if (alpha) out[3] = 255;
    }
  };
  if (frame.Interlace) {
    // Rows arrive in four passes: every 8th from 0, every 8th from 4, every
    // 4th from 2, every 2nd from 1.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    // With 10 rows the passes bring 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9: each row
    // exactly once.
    for (int pass = 0; pass < 4; ++pass) {
      for (int64_t y = kStart[pass]; y < frame_height; y += kStep[pass]) read_row(y);
    }
  } else {
    for (int64_t y = 0; y < frame_height; ++y) read_row(y);
  }
  return image;
}

void TGIFImageEx::Encode(const TImageBuffer& image, QIODevice& stream) {
  const int width = image.Width();
  const int height = image.Height();
  if (width > kMaxGifSide || height > kMaxGifSide) {
    throw EImageError(QStringLiteral("Image too large for GIF (%1 x %2)").arg(width).arg(height));
  }
  // Scans the whole image here to settle the palette, before anything is written to the stream.
  TColourQuantizer quantizer(image, 256, true);
  const std::vector<TPaletteColour>& colours = quantizer.Palette();
  // The colour table holds a power of two entries, at least two.
  int bits = 1;
  while ((size_t{1} << bits) < colours.size()) ++bits;
  std::vector<GifColorType> table(size_t{1} << bits, GifColorType{0, 0, 0});
  for (size_t i = 0; i < colours.size(); ++i) table[i] = {colours[i].r, colours[i].g, colours[i].b};
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
  if (map == nullptr) throw EImageError(QStringLiteral("Out of memory"));
  // Declared before the encoder's guard and therefore destroyed after it. The same order keeps
  // output alive while closing the handle writes the last bytes through WriteOutput.
  TMapFree map_free{map};

  TGifOutput output{&stream, false};
  int error = 0;
  GifFileType* gif = EGifOpen(&output, WriteOutput, &error);
  if (gif == nullptr) ThrowGif(error);
  TEncoderCloser closer{gif};
  if (EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_ERROR) ThrowGif(gif->Error);
  // The null map makes the image use the screen's colour table. It is written without interlacing,
  // so rows go out top to bottom, the order MapRow needs for its dither.
  if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR) ThrowGif(gif->Error);
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    quantizer.MapRow(y, line.data());
    if (EGifPutLine(gif, line.data(), width) == GIF_ERROR) ThrowGif(gif->Error);
  }
  // Disarmed first, or the guard would close the same handle a second time. The explicit close is
  // needed because a destructor could not report its failure.
  closer.gif = nullptr;
  if (EGifCloseFile(gif, &error) == GIF_ERROR) ThrowGif(error);
  // Catches a refused write that none of the giflib calls above reported.
  if (output.failed) throw EImageError(QStringLiteral("Cannot write GIF data"));
}
