#include "criteria/criteria_file.h"

#include <QSaveFile>
#include <QStringDecoder>

#include <bit>
#include <cstring>

#include "criteria/cp1252.h"
#include "criteria/search_criteria.h"
#include "store/small_file.h"

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Criteria files are a few hundred bytes; anything this large is not one,
// and refusing it keeps a stray huge file from being read whole.
constexpr qint64 kMaxCriteriaFileSize = 1024 * 1024;

// The oldest files carried no version; their first word is containingEnabled
// and their dates are preceded by a status word.
constexpr std::int32_t kFirstVersionedFile = 259;
constexpr std::int32_t kUnversionedSchema = 256;

std::int32_t AsFlag(std::int32_t value) { return value != 0 ? 1 : 0; }

}  // namespace

QString DecodeArchiveText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  text.clear();
  text.reserve(bytes.size());
  for (char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text.append(value >= 0x80 && value < 0xA0 ? QChar(kCp1252High[value - 0x80]) : QChar(value));
  }
  return text;
}

// --- writer -------------------------------------------------------------------

void ArchiveWriter::WriteByte(std::uint8_t value) { bytes_.append(static_cast<char>(value)); }

void ArchiveWriter::WriteUInt16(std::uint16_t value) {
  WriteByte(static_cast<std::uint8_t>(value));
  WriteByte(static_cast<std::uint8_t>(value >> 8));
}

void ArchiveWriter::WriteUInt32(std::uint32_t value) {
  WriteUInt16(static_cast<std::uint16_t>(value));
  WriteUInt16(static_cast<std::uint16_t>(value >> 16));
}

void ArchiveWriter::WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }

void ArchiveWriter::WriteUInt64(std::uint64_t value) {
  WriteUInt32(static_cast<std::uint32_t>(value));
  WriteUInt32(static_cast<std::uint32_t>(value >> 32));
}

void ArchiveWriter::WriteDouble(double value) { WriteUInt64(std::bit_cast<std::uint64_t>(value)); }

void ArchiveWriter::WriteCount(std::uint64_t count) {
  if (count <= 254) {
    WriteByte(static_cast<std::uint8_t>(count));
  } else if (count <= 0xFFFD) {
    WriteByte(0xFF);
    WriteUInt16(static_cast<std::uint16_t>(count));
  } else {
    WriteByte(0xFF);
    WriteUInt16(0xFFFF);
    WriteUInt32(static_cast<std::uint32_t>(count));
  }
}

void ArchiveWriter::WriteStringBytes(const QByteArray& bytes) {
  WriteCount(static_cast<std::uint64_t>(bytes.size()));
  bytes_.append(bytes);
}

void ArchiveWriter::WriteString(const QString& text) {
  QByteArray bytes = text.toUtf8();
  // The reader takes a leading byte-order mark as a mark, not as text, as
  // files from other writers need; a text that begins with U+FEFF itself is
  // written after one more, so that it reads back whole.
  if (bytes.startsWith(kUtf8Bom)) bytes.prepend(kUtf8Bom);
  WriteStringBytes(bytes);
}

// --- reader -------------------------------------------------------------------

bool ArchiveReader::Take(qsizetype count, const char** data) {
  if (!ok_ || count < 0 || count > bytes_.size() - position_) {
    ok_ = false;
    return false;
  }
  *data = bytes_.constData() + position_;
  position_ += count;
  return true;
}

std::uint8_t ArchiveReader::ReadByte() {
  const char* data = nullptr;
  if (!Take(1, &data)) return 0;
  return static_cast<std::uint8_t>(*data);
}

std::uint16_t ArchiveReader::ReadUInt16() {
  const char* data = nullptr;
  if (!Take(2, &data)) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(data[0]) | (static_cast<unsigned char>(data[1]) << 8));
}

std::uint32_t ArchiveReader::ReadUInt32() {
  const std::uint32_t low = ReadUInt16();
  const std::uint32_t high = ReadUInt16();
  return ok_ ? low | (high << 16) : 0;
}

std::int32_t ArchiveReader::ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }

std::uint64_t ArchiveReader::ReadUInt64() {
  const std::uint64_t low = ReadUInt32();
  const std::uint64_t high = ReadUInt32();
  return ok_ ? low | (high << 32) : 0;
}

double ArchiveReader::ReadDouble() { return std::bit_cast<double>(ReadUInt64()); }

std::uint64_t ArchiveReader::ReadLongCount() {
  const std::uint16_t word = ReadUInt16();
  if (word != 0xFFFF) return word;
  return ReadUInt32();  // 0xFFFF: the count follows as a uint32
}

QString ArchiveReader::ReadString() {
  std::uint8_t first = ReadByte();
  std::uint64_t count = first;
  bool wide = false;
  if (ok_ && first == 0xFF) {
    const std::uint16_t word = ReadUInt16();
    if (word == 0xFFFE) {
      // A wide string: a second prefix of the same form counts UTF-16 units.
      wide = true;
      first = ReadByte();
      count = first == 0xFF ? ReadLongCount() : first;
    } else if (word == 0xFFFF) {
      count = ReadUInt32();
    } else {
      count = word;
    }
  }
  if (!ok_) return {};
  // count is at most 32 bits wide, so twice it still fits; Take checks it
  // against what is left before anything is copied.
  const std::uint64_t size = wide ? count * 2 : count;
  const char* data = nullptr;
  if (!Take(static_cast<qsizetype>(size), &data)) return {};
  if (!wide) return DecodeArchiveText(QByteArray(data, static_cast<qsizetype>(size)));
  QString text(static_cast<qsizetype>(count), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    text[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                          (static_cast<unsigned char>(data[2 * i + 1]) << 8)));
  }
  return text;
}

// --- criteria files ------------------------------------------------------------

QByteArray SerializeCriteria(const SearchCriteria& c) {
  ArchiveWriter out;
  out.WriteInt32(SearchCriteria::kFileVersion);
  out.WriteInt32(c.TreatContentsAsRegExp ? 1 : 0);
  out.WriteInt32(c.ExcludeFilename ? 1 : 0);
  out.WriteInt32(c.containingEnabled ? 1 : 0);
  out.WriteInt32(c.searchSubfolders ? 1 : 0);
  out.WriteInt32(c.AutoConvertToDos ? 1 : 0);
  out.WriteInt32(c.MatchContentsCase ? 1 : 0);
  out.WriteInt32(c.MatchFilenameCase ? 1 : 0);
  out.WriteInt32(AsFlag(c.dateRange.afterEnabled));
  out.WriteInt32(AsFlag(c.dateRange.beforeEnabled));
  out.WriteDouble(c.dateRange.beforeDate);
  out.WriteDouble(c.dateRange.afterDate);
  out.WriteInt32(AsFlag(c.sizeRange.minEnabled));
  out.WriteInt32(AsFlag(c.sizeRange.maxEnabled));
  out.WriteUInt64(c.sizeRange.maxBytes);
  out.WriteUInt64(c.sizeRange.minBytes);
  out.WriteString(c.containingText);
  out.WriteString(c.namePattern);
  out.WriteString(c.GetLookInText(true));
  return out.bytes();
}

bool DeserializeCriteria(const QByteArray& body, SearchCriteria& criteria, QString* errorText) {
  // Everything goes into a copy first, so a file that breaks off halfway
  // leaves these criteria exactly as they were.
  SearchCriteria loaded(criteria);
  ArchiveReader in(body);
  const std::int32_t version_word = in.ReadInt32();
  std::int32_t schema = version_word;
  if (version_word < kFirstVersionedFile) {
    schema = kUnversionedSchema;
    loaded.containingEnabled = version_word != 0;
  } else if (version_word == kFirstVersionedFile) {
    loaded.containingEnabled = in.ReadInt32() != 0;
  } else if (version_word == 260 || version_word == 261 || version_word == SearchCriteria::kFileVersion) {
    loaded.TreatContentsAsRegExp = in.ReadInt32() != 0;
    loaded.ExcludeFilename = in.ReadInt32() != 0;
    loaded.containingEnabled = in.ReadInt32() != 0;
  }
  loaded.searchSubfolders = in.ReadInt32() != 0;
  loaded.AutoConvertToDos = in.ReadInt32() != 0;
  loaded.MatchContentsCase = in.ReadInt32() != 0;
  loaded.MatchFilenameCase = in.ReadInt32() != 0;
  loaded.dateRange.afterEnabled = AsFlag(in.ReadInt32());
  loaded.dateRange.beforeEnabled = AsFlag(in.ReadInt32());
  if (schema == kUnversionedSchema) in.ReadInt32();  // status word, ignored
  loaded.dateRange.beforeDate = in.ReadDouble();
  if (schema == kUnversionedSchema) in.ReadInt32();
  loaded.dateRange.afterDate = in.ReadDouble();
  loaded.sizeRange.minEnabled = AsFlag(in.ReadInt32());
  loaded.sizeRange.maxEnabled = AsFlag(in.ReadInt32());
  loaded.sizeRange.maxBytes = in.ReadUInt64();
  loaded.sizeRange.minBytes = in.ReadUInt64();
  loaded.containingText = in.ReadString();
  loaded.namePattern = in.ReadString();
  const QString look_in = in.ReadString();
  if (!in.ok()) {
    if (errorText) *errorText = QStringLiteral("Unexpected file format.");
    return false;
  }
  loaded.SetLookIn(look_in);
  criteria = loaded;
  return true;
}

bool SaveCriteriaFile(const QString& path, const SearchCriteria& criteria, QString* errorText) {
  QSaveFile file(path);
  const QByteArray body = SerializeCriteria(criteria);
  if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
    if (errorText) *errorText = QStringLiteral("An unexpected error occurred while writing %1.").arg(path);
    return false;
  }
  return true;
}

bool LoadCriteriaFile(const QString& path, SearchCriteria& criteria, QString* errorText) {
  // Only a regular file, opened without blocking: a FIFO or a device named
  // on the command line must not hold the program before its window.
  QByteArray body;
  switch (ReadSmallFile(path, kMaxCriteriaFileSize, &body)) {
    case SmallFileStatus::kRead: return DeserializeCriteria(body, criteria, errorText);
    case SmallFileStatus::kTooLarge:
      if (errorText) *errorText = QStringLiteral("Unexpected file format.");
      return false;
    default:
      if (errorText) *errorText = QStringLiteral("An unexpected error occurred while reading %1.").arg(path);
      return false;
  }
}
