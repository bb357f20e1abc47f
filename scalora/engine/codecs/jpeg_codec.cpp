#include "codecs/jpeg_codec.h"

#include <QIODevice>
#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// jpeglib.h needs FILE and size_t declared first; jpegint.h, after it,
// describes the decoder's modules, which the split decoding below rewires.
#include <jpeglib.h>
#include <jerror.h>
#include <jpegint.h>

#include "image_error.h"
#include "codecs/image_orientation.h"
#include "work_pool.h"

namespace {

// A progressive file may hold any number of scans and each one revisits the
// whole picture, so a small hostile file could keep the decoder busy for
// hours; real encoders write a few dozen at most.
constexpr int kMaxScans = 1000;
// Rows handed to libjpeg per call: enough to amortise the call, few enough
// that a conversion buffer stays small.
constexpr int kRowBatch = 16;
constexpr size_t kOutputBufferSize = size_t{1} << 16;

struct TJpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Abandon(j_common_ptr cinfo) { longjmp(reinterpret_cast<TJpegError*>(cinfo->err)->jump, 1); }

void ErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->format_message)(cinfo, reinterpret_cast<TJpegError*>(cinfo->err)->message);
  Abandon(cinfo);
}

// Warnings about damaged data are tolerated (cameras write extraneous bytes
// before markers), and so is a file that ends without its end marker once
// every pixel is in (libjpeg warns and supplies the marker). Data missing
// inside a scan is not: libjpeg would paint the rest of the picture grey
// and report success.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  if (cinfo->err->msg_code == JWRN_HIT_MARKER) ErrorExit(cinfo);
  cinfo->err->num_warnings++;
}

void InitErrorManager(TJpegError& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.message[0] = '\0';
}

void LimitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "Too many scans in progressive JPEG (more than %d)", kMaxScans);
    Abandon(cinfo);
  }
}

// ---------------------------------------------------------- split decoding
// A large sequential picture is decoded by two libjpeg objects on two
// threads. The first, on a thread of the batch's pool, runs only the
// entropy decoder: its inverse DCT is switched off and it hands every MCU's
// coefficient blocks, in file order, to a ring. The second, on the caller's
// thread, is the ordinary decoder with its entropy decoder replaced by a
// reader of that ring: it runs the inverse DCT, the upsampling and the
// colour conversion exactly as it would have, so its rows are the ones a
// single decoder gives, to the bit, while the Huffman decoding of the next
// rows goes on beside it. Memory is the ring: a few chunks of MCUs.
constexpr int64_t kSplitPixels = int64_t{1} << 20;
constexpr int64_t kSplitChunkMcus = 4096;
constexpr int64_t kSplitChunks = 4;

struct TSplitDecode {
  TSplitDecode(const uint8_t* d, size_t n, int blocks, int64_t max_memory)
      : data(d),
        size(n),
        mcu_blocks(blocks),
        memory(max_memory),
        storage(static_cast<size_t>(kSplitChunks * kSplitChunkMcus * blocks * DCTSIZE2)) {}
  TSplitDecode(const TSplitDecode&) = delete;
  TSplitDecode& operator=(const TSplitDecode&) = delete;
  // Stops the entropy decoder wherever it is and waits for it.
  ~TSplitDecode() {
    {
      std::lock_guard lock(mutex);
      cancelled = true;
    }
    changed.notify_all();
    if (job) job->Wait();
  }

  JCOEF* Mcu(int64_t index) {
    return storage.data() + static_cast<size_t>(index % (kSplitChunks * kSplitChunkMcus)) * mcu_blocks * DCTSIZE2;
  }

  const uint8_t* data;
  size_t size;
  const int mcu_blocks;
  const int64_t memory;
  std::vector<JCOEF> storage;
  TWorkPool::THandle job;
  // The original entropy decoders of the two objects.
  boolean (*decode_entropy)(j_decompress_ptr, JBLOCKROW*) = nullptr;
  // Shared, under `mutex`: MCUs published and given back, and the ends.
  std::mutex mutex;
  std::condition_variable changed;
  int64_t published = 0;
  int64_t given_back = 0;
  bool finished = false;
  bool failed = false;
  bool cancelled = false;
  char message[JMSG_LENGTH_MAX] = {};
  // The entropy decoder's thread only, and the caller's thread only: each
  // on a cache line of its own, so that neither thread's counting makes
  // the other wait for the line.
  alignas(64) int64_t written = 0;
  alignas(64) int64_t read = 0;
  int64_t available = 0;
  alignas(64) char end_of_counters = 0;
};

TSplitDecode& SplitOf(j_decompress_ptr cinfo) { return *static_cast<TSplitDecode*>(cinfo->client_data); }

void StopWith(j_decompress_ptr cinfo, const char* text) {
  std::snprintf(reinterpret_cast<TJpegError*>(cinfo->err)->message, JMSG_LENGTH_MAX, "%s", text);
  Abandon(reinterpret_cast<j_common_ptr>(cinfo));
}

// The entropy decoder's side: decodes the next MCU into the ring,
// publishing a chunk whenever one is full and waiting for room.
boolean DecodeIntoRing(j_decompress_ptr cinfo, JBLOCKROW* /*coefficient controller's blocks*/) {
  TSplitDecode& split = SplitOf(cinfo);
  if (split.written % kSplitChunkMcus == 0) {
    std::unique_lock lock(split.mutex);
    split.published = split.written;
    split.changed.notify_all();
    split.changed.wait(lock, [&] {
      return split.cancelled || split.written - split.given_back <= (kSplitChunks - 1) * kSplitChunkMcus;
    });
    if (split.cancelled) {
      lock.unlock();
      StopWith(cinfo, "JPEG decoding cancelled");
    }
  }
  JCOEF* blocks = split.Mcu(split.written);
  std::memset(blocks, 0, sizeof(JBLOCK) * static_cast<size_t>(split.mcu_blocks));
  JBLOCKROW rows[D_MAX_BLOCKS_IN_MCU];
  for (int b = 0; b < split.mcu_blocks; ++b) rows[b] = reinterpret_cast<JBLOCKROW>(blocks + b * DCTSIZE2);
  if (!split.decode_entropy(cinfo, rows)) StopWith(cinfo, "JPEG data suspended");
  ++split.written;
  return TRUE;
}

// The entropy decoder's thread has no use for pixels.
void SkipInverseDct(j_decompress_ptr, jpeg_component_info*, JCOEFPTR, JSAMPARRAY, JDIMENSION) {}

// The caller's side: the next MCU's blocks from the ring.
boolean DecodeFromRing(j_decompress_ptr cinfo, JBLOCKROW* mcu) {
  TSplitDecode& split = SplitOf(cinfo);
  if (split.read == split.available) {
    std::unique_lock lock(split.mutex);
    split.given_back = split.read - split.read % kSplitChunkMcus;
    split.changed.notify_all();
    split.changed.wait(lock, [&] { return split.published > split.read || split.finished || split.failed; });
    split.available = split.published;
    if (split.available <= split.read) {
      char text[JMSG_LENGTH_MAX];
      std::snprintf(text, sizeof text, "%s", split.failed ? split.message : "JPEG data ended early");
      lock.unlock();
      StopWith(cinfo, text);
    }
  }
  const JCOEF* blocks = split.Mcu(split.read);
  for (int b = 0; b < split.mcu_blocks; ++b) std::memcpy(mcu[b], blocks + b * DCTSIZE2, sizeof(JBLOCK));
  ++split.read;
  return TRUE;
}

// A decompressor and what its setjmp frame touches, kept in the caller's
// frame, so a longjmp never skips a destructor and never leaves a local
// clobbered.
struct TDecompressor {
  jpeg_decompress_struct cinfo{};
  TJpegError err{};
  jpeg_progress_mgr progress{};
  bool created = false;

  TDecompressor() = default;
  TDecompressor(const TDecompressor&) = delete;
  TDecompressor& operator=(const TDecompressor&) = delete;
  ~TDecompressor() { Release(); }
  void Release() {
    if (created) jpeg_destroy_decompress(&cinfo);
    created = false;
  }
};

struct TEntropyState : TDecompressor {
  std::vector<JSAMPROW> rows;
  std::vector<JSAMPARRAY> planes;
  std::vector<JSAMPLE> dummy;
};

bool RunEntropyDecode(TEntropyState& a, TSplitDecode& split) {
  j_decompress_ptr cinfo = &a.cinfo;
  if (setjmp(a.err.jump) != 0) return false;
  a.created = true;
  jpeg_create_decompress(cinfo);
  cinfo->client_data = &split;
  jpeg_mem_src(cinfo, split.data, static_cast<unsigned long>(split.size));
  a.progress.progress_monitor = LimitScans;
  cinfo->progress = &a.progress;
  jpeg_read_header(cinfo, TRUE);
  cinfo->raw_data_out = TRUE;
  cinfo->mem->max_memory_to_use = static_cast<long>(split.memory);
  jpeg_start_decompress(cinfo);
  if (cinfo->blocks_in_MCU != split.mcu_blocks) StopWith(cinfo, "JPEG layout changed between reads");
  split.decode_entropy = cinfo->entropy->decode_mcu;
  cinfo->entropy->decode_mcu = DecodeIntoRing;
  for (int c = 0; c < cinfo->num_components; ++c) cinfo->idct->inverse_DCT[c] = SkipInverseDct;
  // Raw rows that nobody writes: the inverse DCT is off.
  const int lines = cinfo->max_v_samp_factor * DCTSIZE;
  a.dummy.resize(DCTSIZE);
  a.rows.assign(static_cast<size_t>(lines), a.dummy.data());
  a.planes.assign(static_cast<size_t>(cinfo->num_components), a.rows.data());
  while (cinfo->output_scanline < cinfo->output_height) {
    if (jpeg_read_raw_data(cinfo, a.planes.data(), static_cast<JDIMENSION>(lines)) == 0) {
      StopWith(cinfo, "JPEG data suspended");
    }
  }
  return true;
}

void EntropyJob(TSplitDecode& split) noexcept {
  TEntropyState a;
  InitErrorManager(a.err);
  a.cinfo.err = &a.err.pub;
  const bool done = RunEntropyDecode(a, split);
  {
    std::lock_guard lock(split.mutex);
    split.published = split.written;
    if (done) {
      split.finished = true;
    } else {
      split.failed = true;
      std::memcpy(split.message, a.err.message, sizeof split.message);
    }
  }
  split.changed.notify_all();
}

// The decoder on the caller's thread.
struct TDecodeState : TDecompressor {
  std::unique_ptr<TImageBuffer> image;
  std::vector<uint8_t> cmyk_rows;
  QByteArray icc;
  int orientation = 1;
  // Declared last: it stops and waits for the entropy decoder's thread
  // before anything it reads goes away.
  std::unique_ptr<TSplitDecode> split;
};

// CMYK as JPEG stores it: plain ink amounts, or inverted (255 = no ink) in
// files carrying Adobe's APP14 marker, which is what Photoshop writes.
void CmykToRgb(const uint8_t* src, uint8_t* dst, int count, bool inverted) {
  for (int i = 0; i < count; ++i, src += 4, dst += 3) {
    unsigned c = src[0], m = src[1], y = src[2], k = src[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    dst[0] = static_cast<uint8_t>((c * k + 127) / 255);
    dst[1] = static_cast<uint8_t>((m * k + 127) / 255);
    dst[2] = static_cast<uint8_t>((y * k + 127) / 255);
  }
}

// Starts the entropy decoder's thread for a picture worth it, on a machine
// with the cores for it, whose layout allows it (one sequential scan holding every component, Huffman coded)
// and points the decoder's entropy stage at the ring. Without a free thread
// the decoder stays as it is.
void StartSplit(TDecodeState& s, const uint8_t* data, size_t size, TWorkPool* pool, int64_t memory) {
  j_decompress_ptr cinfo = &s.cinfo;
  // The entropy decoder takes a core of its own; the rows it frees go to a
  // resampling stage that should keep one too, so this needs three.
  // A grey picture's entropy decoding is too light for the ring to pay.
  if (pool == nullptr || pool->Busy() + 3 > UsableCores() || cinfo->num_components < 3 || cinfo->progressive_mode ||
      cinfo->arith_code || jpeg_has_multiple_scans(cinfo) || cinfo->comps_in_scan != cinfo->num_components ||
      int64_t{cinfo->image_width} * cinfo->image_height < kSplitPixels) {
    return;
  }
  s.split = std::make_unique<TSplitDecode>(data, size, cinfo->blocks_in_MCU, memory);
  TSplitDecode* split = s.split.get();
  split->job = pool->Start([split] { EntropyJob(*split); });
  if (!split->job) {
    s.split.reset();
    return;
  }
  cinfo->client_data = split;
  cinfo->entropy->decode_mcu = DecodeFromRing;
}

bool RunDecode(TDecodeState& s, const uint8_t* data, size_t size, const TGraphic& codec, TWorkPool* pool) {
  j_decompress_ptr cinfo = &s.cinfo;
  if (setjmp(s.err.jump) != 0) return false;
  s.created = true;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  s.progress.progress_monitor = LimitScans;
  cinfo->progress = &s.progress;
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  const bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
  codec.CheckImageSize(cinfo->image_width, cinfo->image_height, grey ? 1 : 3);
  if (!cinfo->arith_code) {
    // Huffman codes are at least one bit long, and the first scan of every
    // component codes each of its blocks with at least one, so the file
    // must hold a bit per block of its smallest component.
    uint64_t blocks = UINT64_MAX;
    for (int c = 0; c < cinfo->num_components; ++c) {
      const jpeg_component_info& component = cinfo->comp_info[c];
      blocks = std::min<uint64_t>(blocks, uint64_t{component.width_in_blocks} * component.height_in_blocks);
    }
    codec.CheckDataCanHold(cinfo->image_width, cinfo->image_height, blocks / 8, size);
  }
  // Multi-scan files keep all DCT coefficients in memory (at most 2 bytes per
  // pixel and component). Bounding that by the pixel limit and the memory
  // budget makes libjpeg refuse, instead of allocate, what a hostile header
  // asks for.
  const int64_t max_memory =
      std::min<int64_t>({codec.MaxPixels() * 8, ImageMemoryBudget(), int64_t{1} << 40}) + (int64_t{64} << 20);
  cinfo->mem->max_memory_to_use = static_cast<long>(max_memory);
  cinfo->out_color_space = grey ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_EXT_RGB);

  // A CMYK profile would describe the wrong colours once the pixels are RGB.
  JOCTET* icc = nullptr;
  unsigned int icc_size = 0;
  if (!cmyk && jpeg_read_icc_profile(cinfo, &icc, &icc_size)) {
    s.icc = QByteArray(reinterpret_cast<const char*>(icc), static_cast<qsizetype>(icc_size));
  }
  std::free(icc);
  for (jpeg_saved_marker_ptr marker = cinfo->marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6 && std::memcmp(marker->data, "Exif\0", 6) == 0) {
      s.orientation = ReadExifOrientation(marker->data, marker->data_length);
      break;
    }
  }

  jpeg_start_decompress(cinfo);
  StartSplit(s, data, size, pool, max_memory);
  const int width = static_cast<int>(cinfo->output_width);
  const int height = static_cast<int>(cinfo->output_height);
  s.image = std::make_unique<TImageBuffer>(width, height, TPixelFormat{8, grey, false});
  s.image->icc_profile = s.icc;
  if (cmyk) s.cmyk_rows.resize(static_cast<size_t>(width) * 4 * kRowBatch);
  const bool announce = s.orientation == 1;

  JSAMPROW rows[kRowBatch];
  while (cinfo->output_scanline < cinfo->output_height) {
    const int first = static_cast<int>(cinfo->output_scanline);
    const int wanted = std::min(kRowBatch, height - first);
    for (int i = 0; i < wanted; ++i) {
      rows[i] = cmyk ? s.cmyk_rows.data() + static_cast<size_t>(i) * width * 4 : s.image->Row(first + i);
    }
    const int got = static_cast<int>(jpeg_read_scanlines(cinfo, rows, static_cast<JDIMENSION>(wanted)));
    if (got <= 0) {
      std::snprintf(s.err.message, sizeof s.err.message, "JPEG decoding stopped at row %d", first);
      return false;
    }
    if (cmyk) {
      for (int i = 0; i < got; ++i) CmykToRgb(rows[i], s.image->Row(first + i), width, cinfo->saw_Adobe_marker);
    }
    if (announce) codec.AnnounceRows(*s.image, first + got);
  }
  // No jpeg_finish_decompress: every pixel is in, and what follows the last
  // scan (a missing end marker, trailing bytes) does not change the picture.
  return true;
}

struct TDestination {
  jpeg_destination_mgr pub;
  QIODevice* stream;
  std::vector<JOCTET> buffer;
};

bool WriteAll(QIODevice* stream, const JOCTET* data, size_t size) noexcept {
  try {
    return stream->write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size);
  } catch (...) {
    return false;
  }
}

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer.data();
  dest->pub.free_in_buffer = dest->buffer.size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TDestination*>(cinfo->dest);
  if (!WriteAll(dest->stream, dest->buffer.data(), dest->buffer.size())) ERREXIT(cinfo, JERR_FILE_WRITE);
  InitDestination(cinfo);
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TDestination*>(cinfo->dest);
  const size_t used = dest->buffer.size() - dest->pub.free_in_buffer;
  if (used > 0 && !WriteAll(dest->stream, dest->buffer.data(), used)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

struct TEncodeState {
  jpeg_compress_struct cinfo{};
  TJpegError err{};
  TDestination dest{};
  bool created = false;
  std::vector<uint8_t> rows;

  TEncodeState() = default;
  TEncodeState(const TEncodeState&) = delete;
  TEncodeState& operator=(const TEncodeState&) = delete;
  ~TEncodeState() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

// One row as 8-bit grey or RGB, for the formats libjpeg cannot take as they
// are (16-bit samples, grey with alpha).
void NarrowRow(const TImageBuffer& image, int y, uint8_t* out) {
  const TPixelFormat& format = image.Format();
  const int channels = format.Channels();
  const int kept = format.grey ? 1 : 3;
  const int width = image.Width();
  if (format.bit_depth == 8) {
    const uint8_t* in = image.Row(y);
    for (int x = 0; x < width; ++x, in += channels, out += kept) {
      for (int c = 0; c < kept; ++c) out[c] = in[c];
    }
  } else {
    const auto* in = reinterpret_cast<const uint16_t*>(image.Row(y));
    for (int x = 0; x < width; ++x, in += channels, out += kept) {
      for (int c = 0; c < kept; ++c) out[c] = static_cast<uint8_t>((uint32_t{in[c]} + 128) / 257);
    }
  }
}

bool RunEncode(TEncodeState& s, const TImageBuffer& image, int quality) {
  j_compress_ptr cinfo = &s.cinfo;
  if (setjmp(s.err.jump) != 0) return false;
  s.created = true;
  jpeg_create_compress(cinfo);
  cinfo->dest = &s.dest.pub;

  const TPixelFormat& format = image.Format();
  const int width = image.Width();
  const int height = image.Height();
  // 8-bit RGB, RGBA (alpha skipped as padding) and grey go to libjpeg
  // straight from the image rows.
  const bool direct = format.bit_depth == 8 && !(format.grey && format.alpha);
  cinfo->image_width = static_cast<JDIMENSION>(width);
  cinfo->image_height = static_cast<JDIMENSION>(height);
  if (format.grey) {
    cinfo->input_components = 1;
    cinfo->in_color_space = JCS_GRAYSCALE;
  } else if (direct && format.alpha) {
    cinfo->input_components = 4;
    cinfo->in_color_space = JCS_EXT_RGBX;
  } else {
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_EXT_RGB;
  }
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  if (!image.icc_profile.isEmpty()) {
    jpeg_write_icc_profile(cinfo, reinterpret_cast<const JOCTET*>(image.icc_profile.constData()),
                           static_cast<unsigned int>(image.icc_profile.size()));
  }
  const size_t row_size = static_cast<size_t>(width) * cinfo->input_components;
  if (!direct) s.rows.resize(row_size * kRowBatch);

  JSAMPROW rows[kRowBatch];
  while (cinfo->next_scanline < cinfo->image_height) {
    const int first = static_cast<int>(cinfo->next_scanline);
    const int count = std::min(kRowBatch, height - first);
    for (int i = 0; i < count; ++i) {
      if (direct) {
        // libjpeg reads but never writes its input rows.
        rows[i] = const_cast<uint8_t*>(image.Row(first + i));
      } else {
        rows[i] = s.rows.data() + row_size * i;
        NarrowRow(image, first + i, rows[i]);
      }
    }
    jpeg_write_scanlines(cinfo, rows, static_cast<JDIMENSION>(count));
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

bool TJpegCodec::IsSignature(const uint8_t* head, size_t) const {
  return head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

std::unique_ptr<TImageBuffer> TJpegCodec::DecodeBytes(const uint8_t* data, size_t size) {
  TDecodeState s;
  InitErrorManager(s.err);
  s.cinfo.err = &s.err.pub;
  if (!RunDecode(s, data, size, *this, WorkPool())) throw EImageError(QString::fromLocal8Bit(s.err.message));
  std::unique_ptr<TImageBuffer> image = std::move(s.image);
  const int orientation = s.orientation;
  // Free libjpeg's buffers before a turn needs a second copy of the pixels.
  s.Release();
  ApplyImageOrientation(image, orientation);
  return image;
}

void TJpegCodec::Encode(const TImageBuffer& image, QIODevice& stream) {
  TEncodeState s;
  InitErrorManager(s.err);
  s.cinfo.err = &s.err.pub;
  s.dest.pub.init_destination = InitDestination;
  s.dest.pub.empty_output_buffer = EmptyOutputBuffer;
  s.dest.pub.term_destination = TermDestination;
  s.dest.stream = &stream;
  s.dest.buffer.resize(kOutputBufferSize);
  if (!RunEncode(s, image, quality_)) throw EImageError(QString::fromLocal8Bit(s.err.message));
}
