// Criteria files (".srf"): a version word, the option flags, the date and
// size ranges and the three texts, in the archive format below.
//
// The archive format: little-endian
// integers, OLE dates as 64-bit floats, 64-bit sizes as two 32-bit halves
// (low first) and counted strings.
//
// A counted string is a length prefix and that many bytes: one byte for up
// to 254, else 0xFF and a uint16 for up to 0xFFFD, else 0xFF, 0xFFFF and a
// uint32. 0xFF followed by 0xFFFE announces a wide string: a second prefix of
// the same form counting UTF-16LE units. The writer always writes UTF-8
// bytes; the reader takes bytes as UTF-8 when they are valid, dropping a
// leading byte-order mark, and as Windows-1252 otherwise (files from the
// program's Windows years). A text that itself begins with U+FEFF is
// written after one more mark, so it comes back as it was saved.
//
// The reader never trusts a length: it checks what is left before copying,
// and the first failure makes every later read fail too, so a caller reads
// its whole record and checks ok() once.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>

class SearchCriteria;

class ArchiveWriter {
 public:
  void WriteInt32(std::int32_t value);
  void WriteUInt32(std::uint32_t value);
  void WriteUInt16(std::uint16_t value);
  void WriteByte(std::uint8_t value);
  void WriteDouble(double value);
  void WriteUInt64(std::uint64_t value);  // low 32 bits, then high 32 bits
  void WriteString(const QString& text);  // counted, UTF-8
  void WriteStringBytes(const QByteArray& bytes);

  const QByteArray& bytes() const { return bytes_; }

 private:
  void WriteCount(std::uint64_t count);
  QByteArray bytes_;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(QByteArray bytes) : bytes_(std::move(bytes)) {}

  std::int32_t ReadInt32();
  std::uint32_t ReadUInt32();
  std::uint16_t ReadUInt16();
  std::uint8_t ReadByte();
  double ReadDouble();
  std::uint64_t ReadUInt64();
  QString ReadString();

  bool ok() const { return ok_; }
  qsizetype position() const { return position_; }
  bool atEnd() const { return position_ >= bytes_.size(); }

 private:
  // Reads the part of a prefix after its first 0xFF byte.
  std::uint64_t ReadLongCount();
  bool Take(qsizetype count, const char** data);

  QByteArray bytes_;
  qsizetype position_ = 0;
  bool ok_ = true;
};

// Text of a string's bytes: UTF-8 when valid, Windows-1252 otherwise.
QString DecodeArchiveText(const QByteArray& bytes);

// --- criteria files ------------------------------------------------------------

// The file body of criteria, version SearchCriteria::kFileVersion.
QByteArray SerializeCriteria(const SearchCriteria& criteria);
// Reads a file body over criteria (flags missing from older versions keep
// their values). All or nothing: on a truncated or corrupt body criteria
// stay unchanged and errorText (when given) says why.
bool DeserializeCriteria(const QByteArray& body, SearchCriteria& criteria, QString* errorText = nullptr);
// File helpers over the two above; errorText carries the message to show.
// Only a regular file of at most 1 MiB is read, without blocking; a file is
// written whole or not at all.
bool SaveCriteriaFile(const QString& path, const SearchCriteria& criteria, QString* errorText = nullptr);
bool LoadCriteriaFile(const QString& path, SearchCriteria& criteria, QString* errorText = nullptr);
