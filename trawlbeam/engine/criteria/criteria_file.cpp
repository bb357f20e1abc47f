#include "criteria/criteria_file.h"
#include "criteria/cp1252.h"

#include <QStringDecoder>

#include <bit>
#include <cstring>

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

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

void ArchiveWriter::WriteWideString(const QString& text) {
  WriteByte(0xFF);
  WriteUInt16(0xFFFE);
  WriteCount(static_cast<std::uint64_t>(text.size()));
  for (QChar unit : text) WriteUInt16(unit.unicode());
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
