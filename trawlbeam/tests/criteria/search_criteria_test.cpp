/*
 * Checks how search criteria get their values and how they are kept. CriteriaFromSettings starts
 * from built-in defaults, overlays the stored options while RememberOptions is on, then takes
 * command-line values where they apply; SaveCriteriaOptions writes the flags back under the same
 * condition. Further tests cover the splitting of folder text by SetLookIn and the mount-table
 * parsing behind the local drives label. The fixture tests share a settings sandbox, so a value
 * stored early in a test affects the later steps of that test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QIODevice>
#include <QSettings>

#include "cli/command_line_info.h"
#include "walk/local_drives.h"
#include "report/message_sink.h"
#include "criteria/search_criteria.h"
#include "message_sinks.h"
#include "settings_sandbox.h"

namespace {

class SearchCriteriaTest : public SettingsSandboxTest {};

// QDir::homePath gives no trailing separator, but folders in LookInList end with one, so it is
// added here.
QString Home() { return QDir::homePath() + QLatin1Char('/'); }

TEST_F(SearchCriteriaTest, DefaultsFromAnEmptyStore) {
  const SearchCriteria c = CriteriaFromSettings();
  EXPECT_EQ(c.LookInList, QStringList({Home()}));
  EXPECT_EQ(DefaultFolder(), Home());
  EXPECT_TRUE(c.namePattern.isEmpty());
  EXPECT_TRUE(c.containingText.isEmpty());
  EXPECT_TRUE(c.searchSubfolders);
  EXPECT_FALSE(c.containingEnabled);
  EXPECT_FALSE(c.MatchFilenameCase);
  EXPECT_FALSE(c.MatchContentsCase);
  EXPECT_TRUE(c.AutoConvertToDos);
  EXPECT_TRUE(c.TreatContentsAsRegExp);
  EXPECT_FALSE(c.ExcludeFilename);
  EXPECT_FALSE(c.OnePhaseSearch);
  EXPECT_TRUE(c.EOLUnix);
  EXPECT_FALSE(c.EOLMac);
  EXPECT_EQ(c.dateRange.afterDate, kInvalidOleDate);
  EXPECT_EQ(c.dateRange.beforeDate, kInvalidOleDate);
  EXPECT_EQ(c.dateRange.afterEnabled, 0);
  EXPECT_EQ(c.dateRange.beforeEnabled, 0);
  EXPECT_EQ(c.sizeRange, SizeRange{});

  // A default-constructed object is not seeded: it lacks even the home folder that
  // CriteriaFromSettings supplies.
  const SearchCriteria scratch;
  EXPECT_TRUE(scratch.LookInList.isEmpty());
}

TEST_F(SearchCriteriaTest, StoredOptionsSeedNewCriteriaOnlyWhileRemembered) {
  {
    // The enclosing block destroys this QSettings before the criteria are read, which flushes the
    // pending values.
    QSettings store = Store();
    store.setValue("Options/MatchFilenameCase", 1);
    store.setValue("Options/AutoConvertToDos", 0);
    store.setValue("Options/EOLUnix", 0);
    // A nonzero number other than 1 must still read as true.
    store.setValue("Options/EOLMac", 5);
    store.setValue("Options/OnePhaseSearch", "junk");  // unreadable: keeps the built-in default
  }
  const SearchCriteria remembered = CriteriaFromSettings();
  EXPECT_TRUE(remembered.MatchFilenameCase);
  EXPECT_FALSE(remembered.AutoConvertToDos);
  EXPECT_FALSE(remembered.EOLUnix);
  EXPECT_TRUE(remembered.EOLMac);
  EXPECT_FALSE(remembered.OnePhaseSearch);
  EXPECT_TRUE(remembered.TreatContentsAsRegExp);

  // Switching the option off leaves the stored values in place; they are just ignored, so
  // MatchFilenameCase is false again although 1 is still stored.
  Store().setValue("Options/RememberOptions", 0);
  const SearchCriteria forgotten = CriteriaFromSettings();
  EXPECT_FALSE(forgotten.MatchFilenameCase);
  EXPECT_TRUE(forgotten.AutoConvertToDos);
  EXPECT_TRUE(forgotten.EOLUnix);
  EXPECT_FALSE(forgotten.EOLMac);
}

TEST_F(SearchCriteriaTest, SaveOptionsWritesTheEightFlagsOnlyWhileRemembered) {
  SearchCriteria c = CriteriaFromSettings();
  c.MatchFilenameCase = true;
  c.TreatContentsAsRegExp = false;
  c.OnePhaseSearch = true;
  c.EOLMac = true;
  SaveCriteriaOptions(c);
  {
    QSettings store = Store();
    // Flags are compared as the text "0" or "1", which pins the stored form and not just its truth
    // value.
    const std::pair<const char*, const char*> expected[] = {{"MatchFilenameCase", "1"}, {"MatchContentsCase", "0"},
                                                            {"AutoConvertToDos", "1"},  {"TreatContentsAsRegExp", "0"},
                                                            {"ExcludeFilename", "0"},   {"OnePhaseSearch", "1"},
                                                            {"EOLUnix", "1"},           {"EOLMac", "1"}};
    for (const auto& [name, value] : expected) {
      EXPECT_EQ(store.value(QStringLiteral("Options/") + name).toString(), value) << name;
    }
  }
  // Whole-object equality works because c began as CriteriaFromSettings and only stored flags were
  // changed; a changed folder or pattern would not come back.
  EXPECT_EQ(CriteriaFromSettings(), c) << "the next new window starts from the saved options";

  // With RememberOptions off, an option changed in one window does not
  // reach the next one.
  Store().setValue("Options/RememberOptions", 0);
  c.ExcludeFilename = true;
  SaveCriteriaOptions(c);
  // The "0" dates from the first save. The second one, made with ExcludeFilename true, must write
  // nothing.
  EXPECT_EQ(Store().value("Options/ExcludeFilename").toString(), "0");
  EXPECT_FALSE(CriteriaFromSettings().ExcludeFilename);
  EXPECT_FALSE(CriteriaFromSettings().MatchFilenameCase);
}

// The eight flags reach the file in one write, not one write each. The
// store is kept in a format of the test's own, which counts its writes.
int g_storeWrites = 0;

// Splits at the first '=', so a value may contain more of them. Lines without a key are skipped,
// including the empty piece after the final newline.
bool ReadCountedStore(QIODevice& device, QSettings::SettingsMap& map) {
  for (const QByteArray& line : device.readAll().split('\n')) {
    const qsizetype equals = line.indexOf('=');
    if (equals > 0) map.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
  }
  return true;
}

// QSettings calls this once for each write of the file and passes the whole map, so the counter
// measures file writes, not changed keys.
bool WriteCountedStore(QIODevice& device, const QSettings::SettingsMap& map) {
  ++g_storeWrites;
  for (auto it = map.begin(); it != map.end(); ++it)
    device.write((it.key() + '=' + it.value().toString() + '\n').toUtf8());
  return true;
}

TEST_F(SearchCriteriaTest, SavingTheOptionsWritesTheStoreFileOnce) {
  // Static, so the format is registered once per process even if the test is repeated.
  static const QSettings::Format counted = QSettings::registerFormat("counted", ReadCountedStore, WriteCountedStore);
  settings::SetSettingsFormat(counted);
  SearchCriteria c = CriteriaFromSettings();
  // Each flag gets the opposite of its built-in default, so one missing from the save would show
  // up in the comparison at the end.
  c.MatchFilenameCase = c.MatchContentsCase = c.ExcludeFilename = c.OnePhaseSearch = c.EOLMac = true;
  c.AutoConvertToDos = c.TreatContentsAsRegExp = c.EOLUnix = false;
  // Reset after the setup so that only writes made by the save are counted.
  g_storeWrites = 0;
  SaveCriteriaOptions(c);
  EXPECT_EQ(g_storeWrites, 1);
  EXPECT_EQ(CriteriaFromSettings(), c);
}

TEST_F(SearchCriteriaTest, CopiesCarryEveryField) {
  SearchCriteria a;
  a.LookInList = {"/a/", "/b/"};
  a.namePattern = "*.c";
  a.containingText = "main";
  a.searchSubfolders = false;
  a.containingEnabled = true;
  a.MatchFilenameCase = a.MatchContentsCase = true;
  a.AutoConvertToDos = a.TreatContentsAsRegExp = false;
  a.ExcludeFilename = a.OnePhaseSearch = a.EOLMac = true;
  a.EOLUnix = false;
  a.dateRange = {1.5, 2.5, 1, 1};
  a.sizeRange = {10, 20, 1, 0};

  const SearchCriteria copied(a);
  EXPECT_EQ(copied, a);
  SearchCriteria assigned = CriteriaFromSettings();
  assigned = a;
  EXPECT_EQ(assigned, a);
  // Changing one nested field must break equality; otherwise the comparisons above could pass
  // without looking at the date range.
  assigned.dateRange.beforeDate = 3.5;
  EXPECT_NE(assigned, a);
}

struct LookInCase {
  QString text;
  QStringList expected;  // "~" stands for the default folder, "*" for LocalDrivesItem()
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SetLookInTest : public SearchCriteriaTest, public ::testing::WithParamInterface<LookInCase> {};

// Turns the placeholders into this machine's home folder and drives label, which the table cannot
// spell out.
QStringList Expand(const QStringList& list) {
  QStringList out;
  for (const QString& entry : list) {
    out.append(entry == "~" ? Home() : entry == "*" ? LocalDrivesItem() : entry);
  }
  return out;
}

TEST_P(SetLookInTest, SplitsTrimsAndEndsEachFolderWithOneSeparator) {
  SearchCriteria c;
  c.SetLookIn(GetParam().text == "*" ? LocalDrivesItem() : GetParam().text);
  EXPECT_EQ(c.LookInList, Expand(GetParam().expected)) << GetParam().text.toStdString();
}

// In the first case the text splits into four pieces. The two blank ones are dropped, the others
// are trimmed, and the double slash shrinks to one. When nothing remains, as with ";", the default
// folder is used.
INSTANTIATE_TEST_SUITE_P(Table, SetLookInTest,
                         ::testing::Values(LookInCase{"  /tmp/Temp//; ;;/data", {"/tmp/Temp/", "/data/"}},
                                           LookInCase{";", {"~"}}, LookInCase{"", {"~"}}, LookInCase{" \t ; ", {"~"}},
                                           LookInCase{"/", {"/"}}, LookInCase{"///;/usr", {"/", "/usr/"}},
                                           LookInCase{"/a;/a/;/b", {"/a/", "/a/", "/b/"}},
                                           LookInCase{"relative/dir", {"relative/dir/"}},
                                           LookInCase{"/Dossier été/ ", {"/Dossier été/"}}, LookInCase{"*", {"*"}},
                                           // A label from another machine's drive list is an ordinary (invalid) folder.
                                           LookInCase{"Local hard drives (/old)", {"Local hard drives (/old)/"}}));

TEST_F(SearchCriteriaTest, TheLocalDrivesLabelIsKeptInsideAListAndOnlyWhenExact) {
  SearchCriteria c;
  c.SetLookIn("/srv;" + LocalDrivesItem());
  EXPECT_EQ(c.LookInList, QStringList({"/srv/", LocalDrivesItem()}));
  // The match is case-sensitive: in upper case the label is taken for a folder name and gains a
  // separator.
  c.SetLookIn(LocalDrivesItem().toUpper());
  EXPECT_EQ(c.LookInList, QStringList({LocalDrivesItem().toUpper() + "/"}));
}

TEST_F(SearchCriteriaTest, GetLookInTextJoinsOrTakesTheFirst) {
  SearchCriteria c;
  EXPECT_EQ(c.GetLookInText(true), "");
  // Asking for the first folder of an empty list must give an empty text, not read past the end.
  EXPECT_EQ(c.GetLookInText(false), "");
  c.SetLookIn("/a;/b");
  EXPECT_EQ(c.GetLookInText(true), "/a/;/b/");
  EXPECT_EQ(c.GetLookInText(false), "/a/");
}

TEST(LocalDrivesTest, ListsBlockDeviceMountsInMountOrder) {
  const QByteArray table =
      "proc /proc proc rw 0 0\n"
      "/dev/sda2 / ext4 rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sda3 /home ext4 rw 0 0\n"
      "/dev/sda2 /etc/hostname ext4 rw 0 0\n"  // a file bind-mounted from the root disk
      "/dev/loop0 /snap/core/1 squashfs ro 0 0\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "server:/export /mnt/nfs nfs4 rw 0 0\n"
      "/dev/sda3 /home ext4 rw 0 0\n";  // mounted again over itself
  const MountProbe probe{
      [](const QString& device) { return device.startsWith("/dev/"); },
      [](const QString& device) { return device == "/dev/sdb1"; },
      [](const QString& path) { return !path.startsWith("/etc/hostname"); },
  };
  // With true, the loop mount, /dev/sdb1 and the NFS share drop out; with false they stay, while
  // proc and tmpfs are left out both times. The repeated /home is listed once, and \040 is decoded
  // to a space.
  EXPECT_EQ(ParseLocalDrives(table, true, probe), QStringList({"/", "/home/"}));
  EXPECT_EQ(ParseLocalDrives(table, false, probe),
            QStringList({"/", "/home/", "/snap/core/1/", "/media/usb stick/", "/mnt/nfs/"}));
  // No line here has a /dev/ source, yet the root folder is still returned, so the list does not
  // end up empty.
  EXPECT_EQ(ParseLocalDrives("overlay / overlay rw 0 0\n", true, probe), QStringList({"/"}));
  // The label drops the trailing separator, except for the root, which consists of nothing else.
  EXPECT_EQ(FormatLocalDrivesItem({"/", "/home/"}), "Local hard drives (/,/home)");

  const QStringList here = ListLocalDrives(true);
  ASSERT_FALSE(here.isEmpty());
  // The real drives differ between machines, so only their form is checked: absolute and ending
  // with a separator.
  for (const QString& drive : here) EXPECT_TRUE(drive.startsWith('/') && drive.endsWith('/')) << drive.toStdString();
  EXPECT_EQ(LocalDrivesItem(), FormatLocalDrivesItem(here));
}

// --- the command line --------------------------------------------------------

CSearchCommandLineInfo Parsed(const QStringList& args) {
  RecordingSink sink;
  CSearchCommandLineInfo info;
  info.Parse(args, sink);
  // A message from the parser fails the test, so a mistyped option in a test's arguments does not
  // pass unnoticed.
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join("|").toStdString();
  return info;
}

struct CommandLineCase {
  QStringList args;
  bool starting;
  bool applies;
};

TEST_F(SearchCriteriaTest, CommandLineValuesReachTheStartUpWindowOrEveryWindowWithPaOrO) {
  // Without -pa or -o the text reaches only the start-up window. -pan does not count as -pa, so a
  // later window stays empty.
  const CommandLineCase cases[] = {
      {{"-c", "foo"}, true, true},           {{"-c", "foo"}, false, false},
      {{"-c", "foo", "-pa"}, false, true},   {{"-c", "foo", "-o", "/tmp/out.txt"}, false, true},
      {{"-c", "foo", "-pan"}, false, false},
  };
  for (const CommandLineCase& c : cases) {
    const CSearchCommandLineInfo info = Parsed(c.args);
    SearchCriteria criteria;
    criteria.ApplyCommandLine(info, c.starting);
    EXPECT_EQ(criteria.containingText == "foo", c.applies) << c.args.join(' ').toStdString();
    // Giving a text also switches containingEnabled on; the two must change together.
    EXPECT_EQ(criteria.containingEnabled, c.applies) << c.args.join(' ').toStdString();
  }
}

TEST_F(SearchCriteriaTest, EachGivenValueReplacesItsFieldAndTheOthersStay) {
  const CSearchCommandLineInfo info =
      Parsed({"-d", " /srv ; /opt/", "-f", "*.log", "-sn", "-fm", "-cmy", "-fdn", "-crn", "-fx"});
  SearchCriteria c;
  c.containingText = "kept";
  c.ApplyCommandLine(info, true);
  EXPECT_EQ(c.LookInList, QStringList({"/srv/", "/opt/"}));
  EXPECT_EQ(c.namePattern, "*.log");
  // No -c was given, so the text set beforehand stays and containingEnabled is not switched on by
  // it.
  EXPECT_EQ(c.containingText, "kept");
  EXPECT_FALSE(c.containingEnabled);
  EXPECT_FALSE(c.searchSubfolders);
  EXPECT_TRUE(c.MatchFilenameCase);
  EXPECT_TRUE(c.MatchContentsCase);
  EXPECT_FALSE(c.AutoConvertToDos);
  EXPECT_FALSE(c.TreatContentsAsRegExp);
  EXPECT_TRUE(c.ExcludeFilename);

  // Nothing given: nothing changes, not even at start-up.
  SearchCriteria untouched = CriteriaFromSettings();
  // ApplyCommandLine changes the object in place, so a copy is needed for the comparison.
  const SearchCriteria before(untouched);
  untouched.ApplyCommandLine(Parsed({"-pa", "-po"}), true);
  EXPECT_EQ(untouched, before);
}

TEST_F(SearchCriteriaTest, NewCriteriaTakeTheCommandLine) {
  const CSearchCommandLineInfo info = Parsed({"-c", "foo", "-s"});
  // The braces pass the parsed command line by pointer together with the start-up flag. Since -pa
  // is absent, the same arguments fill the first criteria and leave the later ones empty.
  const SearchCriteria first = CriteriaFromSettings({&info, true});
  const SearchCriteria later = CriteriaFromSettings({&info, false});
  const SearchCriteria scratch;
  EXPECT_EQ(first.containingText, "foo");
  EXPECT_TRUE(first.containingEnabled);
  EXPECT_EQ(later.containingText, "");
  EXPECT_FALSE(later.containingEnabled);
  EXPECT_EQ(scratch.containingText, "");
}

}  // namespace
