/*
 * Pins the binary criteria format from both sides: bytes from SerializeCriteria are compared with
 * bytes built by hand, and hand-built older, wide or damaged data goes into DeserializeCriteria.
 * The Bytes builder shares no code with the writer, so an error made alike in writing and reading
 * still shows. Filled() supplies criteria far from the defaults for the round trips. Later tests
 * use real files in the fixture's folder and end with the precedence between a loaded file and the
 * command line. A refused file must leave the criteria it was to fill untouched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <bit>
#include <cstdint>

#include "cli/command_line_info.h"
#include "criteria/criteria_file.h"
#include "criteria/criteria_settings.h"
#include "report/message_sink.h"
#include "criteria/search_criteria.h"
#include "settings_sandbox.h"
#include "test_files.h"

namespace {

// Builds file bytes independently of the code under test.
class Bytes {
 public:
  // Appends the low byte first, whatever the byte order of the machine: 336 is 0x150 and becomes
  // 50 01 00 00. The cast to unsigned makes the shifts plain bit moves for negative values too.
  Bytes& I32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) data.append(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& U8(std::uint8_t v) {
    data.append(static_cast<char>(v));
    return *this;
  }
  Bytes& U16(std::uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Bytes& U64(std::uint64_t v) { return I32(static_cast<std::int32_t>(v)).I32(static_cast<std::int32_t>(v >> 32)); }
  // Copies the bits of the double, so negative and fractional dates go out without rounding.
  Bytes& Date(double d) { return U64(std::bit_cast<std::uint64_t>(d)); }
  // Only for texts of up to 254 bytes: a size byte of 0xFF announces a longer prefix, and a size
  // over 255 would be cut to its low byte. Longer or wide texts are put together from U8, U16 and
  // Raw.
  Bytes& Str(const QByteArray& s) {  // one-byte prefix
    U8(static_cast<std::uint8_t>(s.size()));
    data.append(s);
    return *this;
  }
  Bytes& Raw(const QByteArray& s) {
    data.append(s);
    return *this;
  }
  QByteArray data;
};

class CriteriaFileTest : public SettingsSandboxTest {};

// The fixed part takes 80 bytes: ten 32-bit words, two dates at 40 and 48, two flag words at 56
// and 60, and two sizes at 64 and 72. The containing text, the name pattern and the folders
// follow. Later tests cut and index the data by these offsets.
TEST_F(CriteriaFileTest, TheDefaultFileIsVersion336WithItsFieldsInOrder) {
  SearchCriteria c = CriteriaFromSettings();
  c.SetLookIn("/data");
  const QByteArray expected = Bytes()
                                  .I32(336)
                                  .I32(1)  // TreatContentsAsRegExp
                                  .I32(0)  // ExcludeFilename
                                  .I32(0)  // containingEnabled
                                  .I32(1)  // searchSubfolders
                                  .I32(1)  // AutoConvertToDos
                                  .I32(0)  // MatchContentsCase
                                  .I32(0)  // MatchFilenameCase
                                  .I32(0)  // afterEnabled
                                  .I32(0)  // beforeEnabled
                                  .Date(kInvalidOleDate)
                                  .Date(kInvalidOleDate)
                                  .I32(0)
                                  .I32(0)
                                  .U64(0)
                                  .U64(0)
                                  .Str("")
                                  .Str("")
                                  .Str("/data/")
                                  .data;
  EXPECT_EQ(SerializeCriteria(c).toHex(' '), expected.toHex(' '));
  // The first six words again, 336, 1, 0, 0, 1, 1, as a literal that does not pass through Bytes.
  // An error in I32 that matched one in the writer would show here.
  EXPECT_EQ(SerializeCriteria(c).left(24).toHex(' '),
            QByteArray("50 01 00 00 01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 01 00 00 00"));
  // The unset date's words.
  EXPECT_EQ(SerializeCriteria(c).mid(40, 8).toHex(' '), QByteArray("00 00 00 00 36 10 24 c1"));

  SearchCriteria loaded;
  ASSERT_TRUE(DeserializeCriteria(SerializeCriteria(c), loaded));
  EXPECT_EQ(loaded, c);
}

// Turns each flag that the first test lists away from its default, so a field skipped in writing
// or reading cannot come out right by luck. The date fractions are exact in binary and can be
// compared for equality.
SearchCriteria Filled() {
  SearchCriteria c;
  c.SetLookIn("/srv/a;/home/été/");
  c.namePattern = "*.txt;*.doc";
  c.containingText = "façade";
  c.searchSubfolders = false;
  c.containingEnabled = true;
  c.MatchFilenameCase = c.MatchContentsCase = c.ExcludeFilename = true;
  c.AutoConvertToDos = c.TreatContentsAsRegExp = false;
  c.dateRange = {36526.25, 45351.75, 1, 1};
  c.sizeRange = {1024, 5'000'000ULL * 1024, 1, 1};  // 5,000,000 KB is above 4 GiB
  return c;
}

TEST_F(CriteriaFileTest, RoundTripsKeepEverythingTheFileHolds) {
  struct Case {
    const char* name;
    SearchCriteria criteria;
  };
  SearchCriteria long_texts = Filled();
  long_texts.containingText = QString(300, 'x');  // 0xFF + uint16 prefix
  long_texts.namePattern = QString(70000, 'y');   // 0xFF + 0xFFFF + uint32 prefix
  long_texts.SetLookIn(QString(254, 'z'));        // largest one-byte prefix, plus "/" = 255
  SearchCriteria boundary = Filled();
  // One character more would not fit this form: read as a 16-bit length, 0xFFFE marks a wide text
  // and 0xFFFF announces a 32-bit length.
  boundary.containingText = QString(0xFFFD, 'b');  // largest uint16 prefix
  boundary.namePattern = QString(0xFFFE, 'c');     // smallest uint32 prefix
  SearchCriteria drives = Filled();
  drives.SetLookIn(LocalDrivesItem());
  SearchCriteria negative_dates = Filled();
  negative_dates.dateRange = {-1.25, -657434.0, 1, 0};
  const Case cases[] = {{"built-in defaults", CriteriaFromSettings()},
                        {"every field changed", Filled()},
                        {"long texts", long_texts},
                        {"prefix boundaries", boundary},
                        {"local drives", drives},
                        {"negative dates", negative_dates}};
  for (const Case& c : cases) {
    // Starts from the defaults, which differ from Filled() in each stored flag, so equality
    // afterwards shows that the values came from the file.
    SearchCriteria loaded = CriteriaFromSettings();
    QString error;
    ASSERT_TRUE(DeserializeCriteria(SerializeCriteria(c.criteria), loaded, &error))
        << c.name << ": " << error.toStdString();
    EXPECT_EQ(loaded, c.criteria) << c.name;
  }
  // The fields the file does not hold keep the reader's values.
  SearchCriteria source = Filled();
  source.OnePhaseSearch = true;
  source.EOLUnix = false;
  source.EOLMac = true;
  SearchCriteria reader;
  ASSERT_TRUE(DeserializeCriteria(SerializeCriteria(source), reader));
  EXPECT_FALSE(reader.OnePhaseSearch);
  EXPECT_TRUE(reader.EOLUnix);
  EXPECT_FALSE(reader.EOLMac);
}

TEST_F(CriteriaFileTest, CountedStringPrefixesHaveTheirThreeForms) {
  struct Case {
    int length;
    QByteArray prefix;
  };
  // The lengths sit on both sides of each change of form: 254 and 255, 0xFFFD and 0xFFFE. 70000 is
  // 0x11170, hence 70 11 01 00 after the three ff bytes.
  const Case cases[] = {{0, "00"},
                        {254, "fe"},
                        {255, "ff ff 00"},
                        {0xFFFD, "ff fd ff"},
                        {0xFFFE, "ff ff ff fe ff 00 00"},
                        {70000, "ff ff ff 70 11 01 00"}};
  for (const Case& c : cases) {
    ArchiveWriter out;
    out.WriteString(QString(c.length, 'a'));
    // The letter a takes one byte, so whatever exceeds the character count is prefix: 258 - 255 =
    // 3 bytes for the third row.
    const qsizetype prefix_size = out.bytes().size() - c.length;
    EXPECT_EQ(out.bytes().left(prefix_size).toHex(' '), c.prefix) << c.length;
  }
}

TEST_F(CriteriaFileTest, ASizeAboveFourGibibytesIsStoredLowWordFirst) {
  SearchCriteria c = Filled();
  const QByteArray body = SerializeCriteria(c);
  // maxBytes = 5,120,000,000 = 0x1_312D_0000 at offset 64, minBytes at 72.
  EXPECT_EQ(body.mid(64, 8).toHex(' '), QByteArray("00 00 2d 31 01 00 00 00"));
  EXPECT_EQ(body.mid(72, 8).toHex(' '), QByteArray("00 04 00 00 00 00 00 00"));
  SearchCriteria loaded;
  ASSERT_TRUE(DeserializeCriteria(body, loaded));
  // A reader that kept only the low 32 bits would return 825,032,704 bytes, which is 805,696 KB.
  EXPECT_EQ(loaded.sizeRange.maxBytes / 1024, 5'000'000u);
}

// The fields from searchSubfolders on, as every version has them.
Bytes& CommonTail(Bytes& b, bool statusWords) {
  b.I32(0).I32(1).I32(1).I32(0);  // subfolders off, DOS on, contents case on, name case off
  b.I32(1).I32(0);                // after on, before off
  // Unversioned files carry an extra word before each date. No check looks at the 77 itself, but a
  // reader that did not skip it would take the date and everything after it from shifted bytes.
  if (statusWords) b.I32(77);
  b.Date(45000.5);  // beforeDate
  if (statusWords) b.I32(77);
  b.Date(40000.25);  // afterDate
  b.I32(0).I32(1).U64(4096).U64(0);
  return b.Str("needle").Str("*.c").Str("/src;/include");
}

TEST_F(CriteriaFileTest, OlderVersionsAreReadWithTheirOwnLayouts) {
  // The first word decides the layout. In the unversioned rows it is itself the containing flag,
  // and -3 counts as on just like 1. After 259 comes the containing flag alone; after 260, 261 and
  // 336 come regexp, exclude and containing, in that order. After 262 and 1000 the common fields
  // follow directly.
  struct Case {
    const char* name;
    QByteArray head;
    bool statusWords;
    bool containing;
    bool regexp;   // expected TreatContentsAsRegExp
    bool exclude;  // expected ExcludeFilename
  };
  // The reader starts from regexp off and exclude on, so fields the file
  // lacks are seen to keep those values.
  const Case cases[] = {
      {"unversioned, first word 1", Bytes().I32(1).data, true, true, false, true},
      {"unversioned, first word 0", Bytes().I32(0).data, true, false, false, true},
      {"unversioned, negative word", Bytes().I32(-3).data, true, true, false, true},
      {"259", Bytes().I32(259).I32(1).data, false, true, false, true},
      {"260", Bytes().I32(260).I32(1).I32(0).I32(1).data, false, true, true, false},
      {"261", Bytes().I32(261).I32(1).I32(0).I32(0).data, false, false, true, false},
      {"336", Bytes().I32(336).I32(1).I32(0).I32(1).data, false, true, true, false},
      {"262: unknown, no flags", Bytes().I32(262).data, false, false, false, true},
      {"1000", Bytes().I32(1000).data, false, false, false, true},
  };
  for (const Case& c : cases) {
    Bytes file;
    file.Raw(c.head);
    CommonTail(file, c.statusWords);
    SearchCriteria loaded;
    loaded.TreatContentsAsRegExp = false;
    loaded.ExcludeFilename = true;
    QString error;
    ASSERT_TRUE(DeserializeCriteria(file.data, loaded, &error)) << c.name << ": " << error.toStdString();
    EXPECT_EQ(loaded.containingEnabled, c.containing) << c.name;
    EXPECT_EQ(loaded.TreatContentsAsRegExp, c.regexp) << c.name;
    EXPECT_EQ(loaded.ExcludeFilename, c.exclude) << c.name;
    EXPECT_FALSE(loaded.searchSubfolders) << c.name;
    EXPECT_TRUE(loaded.AutoConvertToDos) << c.name;
    EXPECT_TRUE(loaded.MatchContentsCase) << c.name;
    EXPECT_FALSE(loaded.MatchFilenameCase) << c.name;
    // The file holds the before date first and the after date second, the reverse of DateRange.
    // Sizes are reversed as well, maximum first, while the flag words keep the order of the
    // structs. Unequal values make a swap visible.
    EXPECT_EQ(loaded.dateRange, (DateRange{40000.25, 45000.5, 1, 0})) << c.name;
    EXPECT_EQ(loaded.sizeRange, (SizeRange{0, 4096, 0, 1})) << c.name;
    EXPECT_EQ(loaded.containingText, "needle") << c.name;
    EXPECT_EQ(loaded.namePattern, "*.c") << c.name;
    EXPECT_EQ(loaded.LookInList, QStringList({"/src/", "/include/"})) << c.name;
  }
}

TEST_F(CriteriaFileTest, WideAndWindowsTextsAreReadAsUnicode) {
  struct Case {
    QByteArray encoded;
    QString text;
  };
  // The byte 0xFF and the word 0xFFFE mark a wide text, and a second length prefix follows, here
  // the three-byte form for 300. It counts UTF-16 units, so 600 bytes of text come after it.
  QByteArray long_wide = Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(300).data;
  for (int i = 0; i < 300; ++i) long_wide.append("\x41\x04", 2);  // U+0441 CYRILLIC SMALL LETTER ES
  // In the third text e9 is followed by a blank, which is not valid UTF-8, so it is read as
  // Windows-1252, where 80 is the euro sign. The fourth is valid UTF-8, and its c3 a9 must become
  // one letter, not two.
  const Case cases[] = {
      {Bytes().U8(0xFF).U16(0xFFFE).U8(3).U16(0x66).U16(0xE9).U16(0x20AC).data, QString::fromUtf8("fé€")},
      {long_wide, QString(300, QChar(0x0441))},
      {Bytes().Str("caf\xe9 \x80").data, QString::fromUtf8("café €")},  // Windows-1252
      {Bytes().Str("caf\xc3\xa9").data, QString::fromUtf8("café")},     // UTF-8
  };
  for (const Case& c : cases) {
    Bytes file;
    file.I32(336).I32(1).I32(0).I32(1).I32(1).I32(1).I32(0).I32(0).I32(0).I32(0);
    file.Date(kInvalidOleDate).Date(kInvalidOleDate).I32(0).I32(0).U64(0).U64(0);
    // Raw, because each encoded text brings its own prefix. The folder behind it is checked below,
    // which shows that the reader consumed exactly the bytes of the text.
    file.Raw(c.encoded).Str("").Str("/tmp");
    SearchCriteria loaded;
    ASSERT_TRUE(DeserializeCriteria(file.data, loaded)) << c.encoded.toHex().toStdString();
    EXPECT_EQ(loaded.containingText, c.text);
    EXPECT_EQ(loaded.LookInList, QStringList({"/tmp/"}));
  }
}

TEST_F(CriteriaFileTest, TruncatedOrCorruptFilesAreRefusedAndChangeNothing) {
  SearchCriteria source = Filled();
  source.containingText = QString(300, 'x');
  const QByteArray body = SerializeCriteria(source);
  SearchCriteria target = CriteriaFromSettings();
  const SearchCriteria before(target);
  // Tries each cut from no bytes to one byte short; the 300-character text makes some of them fall
  // inside a longer prefix. A reader that stored fields as it went, instead of after the last
  // text, would change target at one of these cuts.
  for (qsizetype length = 0; length < body.size(); ++length) {
    QString error;
    EXPECT_FALSE(DeserializeCriteria(body.left(length), target, &error)) << length;
    EXPECT_EQ(error, "Unexpected file format.");
    EXPECT_EQ(target, before) << "half-loaded at length " << length;
  }
  // Lengths that promise more than the file holds are refused before any
  // allocation, whatever their size.
  const QByteArray head = body.left(80);
  // In turn: a 32-bit length with all bits set; a wide text of 0x7FFFFFFF units, close to 4 GiB
  // once doubled to bytes; a second wide mark where the length of the wide text belongs; and a
  // text of 4096 bytes of which five are there.
  const QByteArray corrupt[] = {
      head + Bytes().U8(0xFF).U16(0xFFFF).I32(-1).data,
      head + Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFF).I32(0x7FFFFFFF).data,
      head + Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(0xFFFE).Raw("ab").data,
      head + Bytes().U8(0xFF).U16(0x1000).Raw("short").data,
  };
  for (const QByteArray& file : corrupt) {
    QString error;
    EXPECT_FALSE(DeserializeCriteria(file, target, &error)) << file.mid(80).toHex().toStdString();
    EXPECT_EQ(error, "Unexpected file format.");
    EXPECT_EQ(target, before);
  }
}

TEST_F(CriteriaFileTest, FilesOnDiskAndTheirErrors) {
  const QString path = dir_.path() + "/search.srf";
  const SearchCriteria source = Filled();
  QString error;
  ASSERT_TRUE(SaveCriteriaFile(path, source, &error)) << error.toStdString();
  SearchCriteria loaded;
  ASSERT_TRUE(LoadCriteriaFile(path, loaded, &error)) << error.toStdString();
  EXPECT_EQ(loaded, source);

  const QString missing = dir_.path() + "/missing.srf";
  // From here on loaded holds the saved criteria through each failing load, and the last check
  // compares it with source.
  EXPECT_FALSE(LoadCriteriaFile(missing, loaded, &error));
  EXPECT_EQ(error, "An unexpected error occurred while reading " + missing + ".");
  EXPECT_FALSE(LoadCriteriaFile(dir_.path(), loaded, &error)) << "a folder is not a criteria file";
  EXPECT_FALSE(SaveCriteriaFile(dir_.path() + "/no/such/folder/x.srf", source, &error));
  EXPECT_TRUE(error.startsWith("An unexpected error occurred while writing "));

  // An empty file can be opened and read, so it fails on its content and gives the format error,
  // not the reading error.
  QFile empty(dir_.path() + "/empty.srf");
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  EXPECT_FALSE(LoadCriteriaFile(empty.fileName(), loaded, &error));
  EXPECT_EQ(error, "Unexpected file format.");
  EXPECT_EQ(loaded, source);
}

// A criteria file named on the command line that is not a small regular
// file is refused at once with the reading error (the over-cap file with
// the format error), and the criteria stay as they were.
TEST_F(CriteriaFileTest, HostileFilesAreRefusedAtOnce) {
  const SearchCriteria source = Filled();
  QString error;
  ASSERT_TRUE(SaveCriteriaFile(dir_.path() + "/good.srf", source, &error));
  QFile good(dir_.path() + "/good.srf");
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray valid = good.readAll();
  for (const HostileKind kind :
       {HostileKind::kFifo, HostileKind::kDevZeroLink, HostileKind::kOverCap, HostileKind::kFolder}) {
    const QString path = dir_.path() + QStringLiteral("/hostile%1.srf").arg(static_cast<int>(kind));
    MakeHostile(path, kind, 1024 * 1024, valid.toStdString());
    SearchCriteria loaded;
    const SearchCriteria before = loaded;
    bool result = true;
    // Opening a pipe that has no writer blocks, and /dev/zero never ends, so a loader that simply
    // read on would hang. The time limit turns that into a test failure.
    ASSERT_TRUE(EndsWithin(std::chrono::seconds(20), [&] { result = LoadCriteriaFile(path, loaded, &error); }))
        << HostileName(kind);
    EXPECT_FALSE(result) << HostileName(kind);
    EXPECT_EQ(error, kind == HostileKind::kOverCap ? QStringLiteral("Unexpected file format.")
                                                   : "An unexpected error occurred while reading " + path + ".")
        << HostileName(kind);
    EXPECT_EQ(loaded, before);
  }
}

// U+FEFF is a character like any other inside a text: saved at the start of
// the containing text, the name pattern or a folder it comes back there,
// while a mark that files from other writers put before a text is still
// taken as a mark.
TEST_F(CriteriaFileTest, ATextThatBeginsWithAByteOrderMarkComesBackAsSaved) {
  const QString bom(QChar(0xFEFF));
  const struct {
    const char* label;
    QString containing;
    QString pattern;
    QString folder;
  } cases[] = {
      {"mark then text", bom + "needle", "*.txt", "/data"},
      {"two marks", bom + bom + "x", bom + "*.c", "/data"},
      {"the mark alone", bom, bom, bom + "/data"},
      {"a mark inside", "a" + bom + "b", "*.txt", "/data"},
  };
  for (const auto& c : cases) {
    // As the end of this test shows, the reader drops a mark in front of plain UTF-8 text. The
    // writer therefore cannot store a text that begins with U+FEFF as its bare UTF-8 bytes, or it
    // would come back one character shorter.
    SearchCriteria source = Filled();
    source.containingText = c.containing;
    source.namePattern = c.pattern;
    source.SetLookIn(c.folder);
    const QString path = dir_.path() + "/marked.srf";
    QString error;
    ASSERT_TRUE(SaveCriteriaFile(path, source, &error)) << c.label << ": " << error.toStdString();
    SearchCriteria loaded;
    ASSERT_TRUE(LoadCriteriaFile(path, loaded, &error)) << c.label << ": " << error.toStdString();
    EXPECT_EQ(loaded.containingText, c.containing) << c.label;
    EXPECT_EQ(loaded.namePattern, c.pattern) << c.label;
    EXPECT_EQ(loaded.LookInList, source.LookInList) << c.label;
  }

  // A file written with a mark in front of a text, as earlier versions and
  // other writers did, reads as before: the mark is dropped.
  Bytes file;
  file.I32(336).I32(1).I32(0).I32(1).I32(1).I32(1).I32(0).I32(0).I32(0).I32(0);
  file.Date(kInvalidOleDate).Date(kInvalidOleDate).I32(0).I32(0).U64(0).U64(0);
  // The mark takes three bytes and counts in the prefix: 9 for the first text, 8 for the second.
  file.Str("\xEF\xBB\xBFneedle").Str("\xEF\xBB\xBF*.txt").Str("/tmp");
  SearchCriteria loaded;
  ASSERT_TRUE(DeserializeCriteria(file.data, loaded));
  EXPECT_EQ(loaded.containingText, "needle");
  EXPECT_EQ(loaded.namePattern, "*.txt");
}

TEST_F(CriteriaFileTest, OverrideLoadedLetsTheCommandLineWinOverTheFile) {
  const QString path = dir_.path() + "/with-text.srf";
  SearchCriteria saved;
  saved.SetLookIn("/srv");
  saved.containingText = "from file";
  saved.containingEnabled = true;
  ASSERT_TRUE(SaveCriteriaFile(path, saved));

  struct Case {
    QStringList args;
    bool starting;
    QString expected;
  };
  // The text given with -c outlives the loaded file only with -po, and outside the starting window
  // only when -pa is there as well.
  const Case cases[] = {
      {{path, "-c", "foo", "-po"}, true, "foo"},
      {{path, "-c", "foo"}, true, "from file"},
      {{path, "-c", "foo", "-po"}, false, "from file"},  // later windows without -pa
      {{path, "-c", "foo", "-po", "-pa"}, false, "foo"},
      {{path, "-c", "foo", "-pa"}, false, "from file"},  // -pa alone: the file's values replace them
  };
  for (const Case& c : cases) {
    CSearchCommandLineInfo info;
    StderrSink messages;
    info.Parse(c.args, messages);
    // Holds a pointer to info, so info must live until OpenCriteriaFile has returned.
    const CommandLineUse use{&info, c.starting};
    SearchCriteria document = CriteriaFromSettings(use);  // a new document, command line applied
    ASSERT_TRUE(OpenCriteriaFile(info.file_to_open, document, use));
    EXPECT_EQ(document.containingText, c.expected) << c.args.join(' ').toStdString();
    // No argument names a folder, so the file's folder is expected even in the rows where the
    // command line wins for the text.
    EXPECT_EQ(document.LookInList, QStringList({"/srv/"}));
  }
}

}  // namespace
