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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
static_assert(kRowBatch <= TRowSink::kMaxRowsAhead, "a batch of rows is asked for ahead of its announcement");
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
// entropy decoder, called MCU after MCU, and hands every MCU's coefficients,
// in file order, to a ring: only the nonzero ones, each with its position,
// as most of a block's coefficients are zero. The second, on the caller's
// thread, is the ordinary decoder with its entropy decoder replaced by a
// reader of that ring: it runs the inverse DCT, the upsampling and the
// colour conversion exactly as it would have, so its rows are the ones a
// single decoder gives, to the bit, while the Huffman decoding of the next
// rows goes on beside it. Memory is the ring: a few chunks of MCUs.
constexpr int64_t kSplitPixels = int64_t{1} << 20;
// Where the entropy decoder's thread has to share a core with the
// resampling stage, the switching between the three costs more than the
// split saves below this size.
constexpr int64_t kSharedSplitPixels = int64_t{1} << 25;
constexpr size_t kSplitChunkBytes = size_t{128} << 10;
constexpr int kSplitChunks = 8;
// A block as the ring holds it: the count of its nonzero coefficients, then
// each one's position (in the block's natural order) and its value.
constexpr size_t kEntryBytes = 1 + sizeof(JCOEF);
constexpr size_t kBlockRecordBytes = 1 + DCTSIZE2 * kEntryBytes;

struct TSplitDecode {
  TSplitDecode(const uint8_t* d, size_t n, int blocks, int64_t max_memory)
      : data(d),
        size(n),
        mcu_blocks(blocks),
        memory(max_memory),
        record_bytes(kBlockRecordBytes * static_cast<size_t>(blocks)),
        storage(kSplitChunkBytes * kSplitChunks) {}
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

  uint8_t* Chunk(int64_t index) {
    return storage.data() + static_cast<size_t>(index % kSplitChunks) * kSplitChunkBytes;
  }

  const uint8_t* data;
  size_t size;
  const int mcu_blocks;
  const int64_t memory;
  // The most one MCU can take in the ring.
  const size_t record_bytes;
  std::vector<uint8_t> storage;
  TWorkPool::THandle job;
  // The original entropy decoder of the first object.
  boolean (*decode_entropy)(j_decompress_ptr, JBLOCKROW*) = nullptr;
  // Shared, under `mutex`: chunks published and given back, the MCUs in
  // each published chunk, and the ends.
  std::mutex mutex;
  std::condition_variable changed;
  int64_t published = 0;
  int64_t given_back = 0;
  int64_t chunk_mcus[kSplitChunks] = {};
  bool finished = false;
  bool failed = false;
  bool cancelled = false;
  char message[JMSG_LENGTH_MAX] = {};
  // The entropy decoder's thread only: the chunk it fills, the bytes and
  // MCUs in it so far, and the blocks decode_mcu fills (kept zero between
  // MCUs). Each thread's part on cache lines of its own, so that neither
  // thread's counting makes the other wait for a line.
  alignas(64) int64_t filling = 0;
  size_t filled = 0;
  int64_t filled_mcus = 0;
  alignas(64) JBLOCK scratch[D_MAX_BLOCKS_IN_MCU] = {};
  // The caller's thread only: the chunk it reads, where, and the MCUs left.
  alignas(64) int64_t reading = -1;
  const uint8_t* cursor = nullptr;
  int64_t left = 0;
  alignas(64) char end_of_counters = 0;
};

TSplitDecode& SplitOf(j_decompress_ptr cinfo) { return *static_cast<TSplitDecode*>(cinfo->client_data); }

void StopWith(j_decompress_ptr cinfo, const char* text) {
  std::snprintf(reinterpret_cast<TJpegError*>(cinfo->err)->message, JMSG_LENGTH_MAX, "%s", text);
  Abandon(reinterpret_cast<j_common_ptr>(cinfo));
}

// The entropy decoder's side: publishes the chunk it has filled and waits
// until the next one is free.
void PublishChunk(j_decompress_ptr cinfo, TSplitDecode& split) {
  std::unique_lock lock(split.mutex);
  split.chunk_mcus[split.filling % kSplitChunks] = split.filled_mcus;
  split.published = split.filling + 1;
  split.changed.notify_all();
  ++split.filling;
  split.filled = 0;
  split.filled_mcus = 0;
  split.changed.wait(lock, [&] { return split.cancelled || split.filling < split.given_back + kSplitChunks; });
  if (split.cancelled) {
    lock.unlock();
    StopWith(cinfo, "JPEG decoding cancelled");
  }
}

// Bit k set where coefficient k of the block is not zero.
uint64_t NonzeroCoefficients(const JCOEF* block) {
#if defined(__SSE2__)
  static_assert(sizeof(JCOEF) == 2);
  const __m128i zero = _mm_setzero_si128();
  uint64_t zeros = 0;
  for (int k = 0; k < DCTSIZE2; k += 16) {
    const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k)), zero);
    const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k + 8)), zero);
    zeros |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)))} << k;
  }
  return ~zeros;
#else
  uint64_t nonzero = 0;
  for (int k = 0; k < DCTSIZE2; ++k) nonzero |= uint64_t{block[k] != 0} << k;
  return nonzero;
#endif
}

// Decodes the next MCU and writes its nonzero coefficients into the ring.
void DecodeIntoRing(j_decompress_ptr cinfo) {
  TSplitDecode& split = SplitOf(cinfo);
  if (split.filled + split.record_bytes > kSplitChunkBytes) PublishChunk(cinfo, split);
  JBLOCKROW rows[D_MAX_BLOCKS_IN_MCU];
  for (int b = 0; b < split.mcu_blocks; ++b) rows[b] = &split.scratch[b];
  if (!split.decode_entropy(cinfo, rows)) StopWith(cinfo, "JPEG data suspended");
  uint8_t* out = split.Chunk(split.filling) + split.filled;
  for (int b = 0; b < split.mcu_blocks; ++b) {
    JCOEF* block = split.scratch[b];
    uint8_t* count = out++;
    // Each coefficient taken is cleared, so the block is zero again for
    // the next MCU.
    for (uint64_t nonzero = NonzeroCoefficients(block); nonzero != 0; nonzero &= nonzero - 1) {
      const int k = __builtin_ctzll(nonzero);
      *out = static_cast<uint8_t>(k);
      std::memcpy(out + 1, &block[k], sizeof(JCOEF));
      block[k] = 0;
      out += kEntryBytes;
    }
    *count = static_cast<uint8_t>((out - count - 1) / kEntryBytes);
  }
  split.filled = static_cast<size_t>(out - split.Chunk(split.filling));
  ++split.filled_mcus;
}

// The caller's side: the next MCU's coefficients from the ring, into the
// blocks the coefficient controller has zeroed for the entropy decoder.
boolean DecodeFromRing(j_decompress_ptr cinfo, JBLOCKROW* mcu) {
  TSplitDecode& split = SplitOf(cinfo);
  while (split.left == 0) {
    std::unique_lock lock(split.mutex);
    split.given_back = ++split.reading;
    split.changed.notify_all();
    split.changed.wait(lock, [&] { return split.published > split.reading || split.finished || split.failed; });
    if (split.published <= split.reading) {
      char text[JMSG_LENGTH_MAX];
      std::snprintf(text, sizeof text, "%s", split.failed ? split.message : "JPEG data ended early");
      lock.unlock();
      StopWith(cinfo, text);
    }
    split.left = split.chunk_mcus[split.reading % kSplitChunks];
    split.cursor = split.Chunk(split.reading);
  }
  const uint8_t* in = split.cursor;
  for (int b = 0; b < split.mcu_blocks; ++b) {
    JCOEF* block = mcu[b][0];
    for (int n = *in++; n > 0; --n, in += kEntryBytes) std::memcpy(&block[in[0]], in + 1, sizeof(JCOEF));
  }
  split.cursor = in;
  --split.left;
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

bool RunEntropyDecode(TDecompressor& a, TSplitDecode& split) {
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
  // Every MCU of the one scan, in file order, straight from the entropy
  // decoder (which reads restart markers itself) into the ring.
  split.decode_entropy = cinfo->entropy->decode_mcu;
  const int64_t mcus = int64_t{cinfo->MCUs_per_row} * cinfo->MCU_rows_in_scan;
  for (int64_t m = 0; m < mcus; ++m) DecodeIntoRing(cinfo);
  return true;
}

void EntropyJob(TSplitDecode& split) noexcept {
  TDecompressor a;
  InitErrorManager(a.err);
  a.cinfo.err = &a.err.pub;
  const bool done = RunEntropyDecode(a, split);
  {
    std::lock_guard lock(split.mutex);
    // The last chunk, full or not; only whole MCUs are counted in it.
    split.chunk_mcus[split.filling % kSplitChunks] = split.filled_mcus;
    split.published = split.filling + 1;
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
  // The entropy decoder takes a core of its own where there are three free,
  // and otherwise shares the second one with a resampling stage. A grey
  // picture's entropy decoding is too light for the ring to pay.
  if (pool == nullptr || UsableCores() < 2 || pool->Busy() + 2 > UsableCores() || cinfo->num_components < 3 ||
      cinfo->progressive_mode || cinfo->arith_code || jpeg_has_multiple_scans(cinfo) ||
      cinfo->comps_in_scan != cinfo->num_components ||
      int64_t{cinfo->image_width} * cinfo->image_height <
          (pool->Busy() + 3 <= UsableCores() ? kSplitPixels : kSharedSplitPixels)) {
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
    // Rows that are announced go where the row sink wants them.
    const auto target = [&](int y) { return announce ? codec.RowToWrite(*s.image, y) : s.image->Row(y); };
    for (int i = 0; i < wanted; ++i) {
      rows[i] = cmyk ? s.cmyk_rows.data() + static_cast<size_t>(i) * width * 4 : target(first + i);
    }
    const int got = static_cast<int>(jpeg_read_scanlines(cinfo, rows, static_cast<JDIMENSION>(wanted)));
    if (got <= 0) {
      std::snprintf(s.err.message, sizeof s.err.message, "JPEG decoding stopped at row %d", first);
      return false;
    }
    if (cmyk) {
      for (int i = 0; i < got; ++i) CmykToRgb(rows[i], target(first + i), width, cinfo->saw_Adobe_marker);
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
