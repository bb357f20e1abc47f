// Every file the program reads on its own, replaced by something that is not
// a small regular file: a FIFO nobody writes to, a link to /dev/zero, a file
// longer than its cap, a folder. Each read must end at once with the file's
// failure path (its error number, or the defaults for the settings file).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>

#include "error_report.h"
#include "ini_file.h"
#include "menu_file.h"
#include "post_wizard.h"
#include "preview_renderer.h"
#include "settings_store.h"
#include "test_files.h"
#include "text_file.h"

namespace tessary {
namespace {

enum class Hostile { kFifo, kDevZeroLink, kOverCap, kFolder };

// Puts the hostile thing at `path`.
void MakeHostile(const QString& path, Hostile kind, qint64 cap) {
  const QByteArray native = QFile::encodeName(path);
  switch (kind) {
    case Hostile::kFifo: ASSERT_EQ(::mkfifo(native.constData(), 0600), 0); break;
    case Hostile::kDevZeroLink: ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0); break;
    case Hostile::kOverCap: {
      // Sparse: one byte past the cap costs no disk space.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      ASSERT_TRUE(f.resize(cap + 1));
      break;
    }
    case Hostile::kFolder: ASSERT_TRUE(QDir().mkpath(path)); break;
  }
}

// The error number a read throws, 0 when it returns. A read that has not
// ended after 20 s fails the whole program rather than hanging it.
int ErrorOfBoundedCall(const std::function<void()>& call) {
  std::promise<int> result;
  std::future<int> done = result.get_future();
  std::thread([&result, call] {
    int number = 0;
    try {
      call();
    } catch (const TessaryError& e) {
      number = e.number();
    }
    result.set_value(number);
  }).detach();
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::fprintf(stderr, "a read of a hostile file did not end\n");
    std::_Exit(1);
  }
  return done.get();
}

struct ReaderCase {
  const char* file;
  qint64 cap;
  std::function<void(const QString& path)> read;
};

const ReaderCase kReaders[] = {
    {"Config/Menu_Insert.txt", kConfigFileCap, [](const QString& p) { ReadMenuFile(p); }},
    {"Config/Menu_Web.txt", kConfigFileCap, [](const QString& p) { ReadMenuFile(p); }},
    {"Config/Preview_Template.txt", kTemplateFileCap, [](const QString& p) { ReadPreviewTemplate(p); }},
    {"Config/Postwiz_Tags.txt", kConfigFileCap,
     [](const QString& p) { LoadWizardFiles(p, QFileInfo(p).dir().filePath(QStringLiteral("Postwiz_Template.txt"))); }},
    {"Config/Postwiz_Template.txt", kTemplateFileCap,
     [](const QString& p) { LoadWizardFiles(QFileInfo(p).dir().filePath(QStringLiteral("Postwiz_Tags.txt")), p); }},
    {"Drafts/TessaryDefault.txt", kPostFileCap, [](const QString& p) { ReadTextLines(p, kPostFileCap); }},
};

TEST(TessaryHostileFiles, EveryReaderRefusesWhatIsNoSmallRegularFile) {
  for (const ReaderCase& reader : kReaders) {
    for (const Hostile kind : {Hostile::kFifo, Hostile::kDevZeroLink, Hostile::kOverCap, Hostile::kFolder}) {
      QTemporaryDir dir;
      QDir(dir.path()).mkpath(QStringLiteral("Config"));
      QDir(dir.path()).mkpath(QStringLiteral("Drafts"));
      // The wizard's other file is a good one, so only the hostile one fails.
      testing::WriteBytes(dir.filePath(QStringLiteral("Config/Postwiz_Tags.txt")), "%name%|Name|False|False|1|0|0\n");
      testing::WriteBytes(dir.filePath(QStringLiteral("Config/Postwiz_Template.txt")), "Hello %name%\n");
      const QString path = dir.filePath(QString::fromLatin1(reader.file));
      QFile::remove(path);
      MakeHostile(path, kind, reader.cap);
      EXPECT_EQ(ErrorOfBoundedCall([&] { reader.read(path); }), kErrPathFileAccess)
          << reader.file << " kind " << static_cast<int>(kind);
    }
  }
}

TEST(TessaryHostileFiles, TheSameFilesWithinTheirCapsAreRead) {
  QTemporaryDir dir;
  const QString menu = dir.filePath(QStringLiteral("Menu_Insert.txt"));
  // Exactly at the cap: still read.
  QByteArray bytes("Sig|Regards\n");
  bytes += QByteArray(kConfigFileCap - bytes.size() - 1, '#') + '\n';
  testing::WriteBytes(menu, bytes);
  EXPECT_EQ(ReadMenuFile(menu).entries.size(), 1);
  // Through a link to a regular file: read.
  const QString link = dir.filePath(QStringLiteral("link.txt"));
  ASSERT_EQ(::symlink(QFile::encodeName(menu).constData(), QFile::encodeName(link).constData()), 0);
  EXPECT_EQ(ReadMenuFile(link).entries.size(), 1);
}

TEST(TessaryHostileFiles, SettingsFallBackToTheDefaultsAndAreNotWrittenOver) {
  for (const Hostile kind : {Hostile::kFifo, Hostile::kDevZeroLink, Hostile::kOverCap, Hostile::kFolder}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Preferences.txt"));
    MakeHostile(path, kind, kConfigFileCap);
    clsIniFile ini;
    ini.SetFile(path);
    TessarySettings settings;
    settings.main_width = 1;
    EXPECT_EQ(ErrorOfBoundedCall([&] { ReadAllSettings(ini, settings); }), 0) << static_cast<int>(kind);
    EXPECT_EQ(settings.main_width, TessarySettings().main_width);
    EXPECT_EQ(settings.prefs.draft_autosave, 1);
    // Writing neither blocks on the FIFO nor replaces the long file.
    EXPECT_EQ(ErrorOfBoundedCall([&] { WriteWindowSize(ini, 9000, 6000); }), kErrPathFileAccess)
        << static_cast<int>(kind);
    if (kind == Hostile::kOverCap) {
      EXPECT_EQ(QFileInfo(path).size(), kConfigFileCap + 1);
    }
  }
}

TEST(TessaryHostileFiles, LongLinesAndManyEntriesWithinTheCapParse) {
  // One line filling the whole cap, and a menu of 200,000 short entries.
  QTemporaryDir dir;
  const QString prefs = dir.filePath(QStringLiteral("Preferences.txt"));
  testing::WriteBytes(prefs, "[Visual]\nMainWidth=12000\nJunk=" + QByteArray(kConfigFileCap - 40, 'x') + "\n");
  clsIniFile ini;
  ini.SetFile(prefs);
  TessarySettings settings;
  ReadAllSettings(ini, settings);
  EXPECT_EQ(settings.main_width, 12000);

  const QString menu = dir.filePath(QStringLiteral("Menu_Web.txt"));
  testing::WriteBytes(menu, QByteArray("a|b\n").repeated(200000));
  EXPECT_EQ(ReadMenuFile(menu).entries.size(), 200000);
}

}  // namespace
}  // namespace tessary
