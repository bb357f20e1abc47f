/*
 * Builds the advanced search page and moves its values between the widgets and the criteria
 * returned by Criteria(). Exchange(false) fills the widgets, and Exchange(true) checks them and
 * stores what they hold. The multiple-folders dialog and both wizards run between such a save and
 * a reload, so their results land in the criteria first and reach the widgets from there. The
 * criteria hold sizes in bytes and dates as doubles, while the page shows kilobytes and locale
 * date text, so an exchange converts in both directions.
 */
#include "criteria/advanced_page.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileIconProvider>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <climits>

#include "criteria/criteria_combo.h"
#include "app/prompter.h"
#include "criteria/criteria_messages.h"
#include "criteria/criteria_page_tools.h"
#include "dialogs/multiple_folders_dlg.h"
#include "criteria/ole_date.h"
#include "criteria/options_page.h"
#include "store/recent_list.h"
#include "criteria/search_criteria.h"

namespace {

constexpr std::uint64_t kBytesPerKilobyte = 1024;

// The locale's short date format, with the year widened to four digits: a
// two-digit year would be read back in the wrong century.
QString ShortDateFormat() {
  QString format = QLocale().dateFormat(QLocale::ShortFormat);
  // The test for "yyyy" is needed because replacing "yy" inside it would double it to eight
  // letters. "dd/MM/yy" becomes "dd/MM/yyyy".
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

// The ways a date may be typed: the locale's short and long formats, each
// also with one-digit days and months, with a two- or four-digit year, and
// (the long one) without its weekday.
QStringList TypedDateFormats(const QLocale& locale) {
  // The weekday goes together with a comma or full stop and the spaces after it, so "dddd, d MMMM
  // yyyy" leaves "d MMMM yyyy".
  static const QRegularExpression weekday(QStringLiteral("dddd[,.]?\\s*"));
  // The look-arounds match runs of exactly two letters, so day and month names ("ddd", "dddd",
  // "MMM", "MMMM") stay whole when numbers are cut to one letter.
  static const QRegularExpression twoDigitDay(QStringLiteral("(?<!d)dd(?!d)"));
  static const QRegularExpression twoDigitMonth(QStringLiteral("(?<!M)MM(?!M)"));
  QStringList formats;
  // The order of the list matters, since ParseCriteriaDate takes the first format that fits. A
  // duplicate is dropped and keeps its earlier place.
  const auto add = [&formats](const QString& format) {
    if (!format.isEmpty() && !formats.contains(format)) formats.append(format);
  };
  for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
    const QString base = locale.dateFormat(type);
    for (QString format : {base, QString(base).remove(weekday).trimmed()}) {
      QString fourDigits = format;
      // Both year widths are derived from the four-digit form, so it does not matter which one the
      // locale uses. From "dd/MM/yy" the loop adds, in order, "dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy"
      // and "d/M/yy".
      if (!fourDigits.contains(QLatin1String("yyyy"))) fourDigits.replace(QLatin1String("yy"), QLatin1String("yyyy"));
      QString twoDigits = fourDigits;
      twoDigits.replace(QLatin1String("yyyy"), QLatin1String("yy"));
      for (const QString& year : {fourDigits, twoDigits}) {
        add(year);
        add(QString(year).replace(twoDigitDay, QStringLiteral("d")).replace(twoDigitMonth, QStringLiteral("M")));
      }
    }
  }
  return formats;
}

// The times that may follow a date: the locale's formats and the usual
// hours and minutes with or without seconds.
QStringList TypedTimeFormats(const QLocale& locale) {
  // The two fixed formats let 14:30 be typed even where the locale's own formats use a twelve-hour
  // clock.
  QStringList formats = {locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat),
                         QStringLiteral("H:mm"), QStringLiteral("H:mm:ss")};
  formats.removeDuplicates();
  return formats;
}

// Two-digit years read as 1930 to 2029.
QDateTime WithCentury(QDateTime dateTime, const QString& format) {
  // Qt places a two-digit year in the 1900s, so 24 arrives as 1924 and becomes 2024, while 30
  // stays 1930. A year read with a four-digit format is left alone, so a typed 1925 remains 1925.
  if (!format.contains(QLatin1String("yyyy")) && dateTime.date().year() < 1930) dateTime = dateTime.addYears(100);
  return dateTime;
}

// The two browse buttons show pictures: one folder, or several.
QIcon OneFolderIcon() { return QFileIconProvider().icon(QFileIconProvider::Folder); }

QIcon SeveralFoldersIcon() {
  // Two 12-pixel folders, each shifted by 4 pixels along one axis, just fill the 16-pixel square.
  // The lower left one is drawn last and overlaps the other.
  const QPixmap folder = OneFolderIcon().pixmap(12, 12);
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.drawPixmap(4, 0, folder);
  painter.drawPixmap(0, 4, folder);
  return QIcon(picture);
}

}  // namespace

// The time of day is not shown, so a date loaded with a time reads back as midnight of the same
// day. The format used here is also the first one that ParseCriteriaDate tries, so the page's own
// text is read back the way it was written.
QString FormatCriteriaDate(double oleDate) {
  const QDateTime dateTime = DateTimeFromOleDate(oleDate);
  return QLocale().toString(dateTime.date(), ShortDateFormat());
}

// Tries a date alone, then a date with a time, then an ISO date, then a time alone, and returns at
// the first match. Empty or unreadable text gives kInvalidOleDate, which ExchangeFields tests for
// before it stores anything.
double ParseCriteriaDate(const QString& typed) {
  // Runs of white space shrink to one space, which is what the combined formats below expect
  // between date and time.
  const QString text = typed.simplified();
  if (text.isEmpty()) return kInvalidOleDate;
  const QLocale locale;
  const QStringList dates = TypedDateFormats(locale);
  // A format has to fit the whole text, so a date followed by a time fails here and goes on to the
  // combined formats.
  for (const QString& format : dates) {
    const QDate date = locale.toDate(text, format);
    if (date.isValid()) return OleDateFromDateTime(WithCentury(QDateTime(date, QTime(0, 0)), format));
  }
  const QStringList times = TypedTimeFormats(locale);
  for (const QString& date : dates) {
    for (const QString& time : times) {
      const QString format = date + QLatin1Char(' ') + time;
      const QDateTime dateTime = locale.toDateTime(text, format);
      if (dateTime.isValid()) return OleDateFromDateTime(WithCentury(dateTime, format));
    }
  }
  // ISO comes after the locale's formats, so where both could read the text the locale's reading
  // wins.
  const QDate iso = QDate::fromString(text, Qt::ISODate);
  if (iso.isValid()) return OleDateFromDateTime(QDateTime(iso, QTime(0, 0)));
  // The result is the fraction of a day that has passed: 18:00 is 64800000 of 86400000
  // milliseconds, or 0.75.
  for (const QString& format : times) {
    const QTime time = locale.toTime(text, format);
    // A time alone is a time on the day the date scale starts from.
    if (time.isValid()) return time.msecsSinceStartOfDay() / 86400000.0;
  }
  return kInvalidOleDate;
}

CAdvancedSearch::CAdvancedSearch()
    : CSearchPropertyPage(QStringLiteral("Avancé"), 207, 81),
      fileNameWizardState_(MakeFileNameWizardState()),
      containingWizardState_(MakeContainingTextWizardState()) {
  auto* fileLabel = Place(new QLabel(QStringLiteral("&Fichier :")), 0, 4, 5, 32, 8);
  fileName_ = Place(new CRecentCombo(RecentFileNames(), CRecentCombo::Kind::Texts), kFileNameBox, 72, 4, 79, 104);
  fileNameWizard_ = Place(new QPushButton(QStringLiteral("Assistant...")), kFileNameWizardButton, 154, 4, 51, 13);
  containingSwitch_ = Place(new QCheckBox, kContainingSwitch, 4, 19, 9, 12);
  auto* containingLabel = Place(new QLabel(QStringLiteral("&Contenant :")), 0, 16, 21, 50, 12);
  containing_ = Place(new CRecentCombo(RecentContains(), CRecentCombo::Kind::Texts), kContainingBox, 72, 19, 79, 102);
  containingWizard_ = Place(new QPushButton(QStringLiteral("Assistant...")), kContainingWizardButton, 154, 19, 51, 13);
  auto* lookInLabel = Place(new QLabel(QStringLiteral("&Dans :")), 0, 4, 35, 27, 11);
  lookIn_ = Place(new CRecentCombo(RecentFolders(), CRecentCombo::Kind::Folders), kLookInBox, 34, 35, 60, 110);
  subfolders_ = Place(new QCheckBox(QStringLiteral("&sous-répertoires")), kSubfoldersSwitch, 97, 35, 69, 12);
  browse_ = Place(new QPushButton, kBrowseButton, 170, 34, 16, 14);
  multiple_ = Place(new QPushButton, kMultipleButton, 189, 34, 16, 14);
  auto* sizeLabel = Place(new QLabel(QStringLiteral("&Taille (ko) :")), 0, 3, 51, 35, 10);
  minSwitch_ = Place(new QCheckBox(QStringLiteral("Plus de :")), kMinSizeSwitch, 40, 51, 42, 10);
  minSize_ = Place(new QLineEdit, kMinSizeEdit, 82, 51, 37, 12);
  maxSwitch_ = Place(new QCheckBox(QStringLiteral("Moins de :")), kMaxSizeSwitch, 121, 51, 45, 10);
  maxSize_ = Place(new QLineEdit, kMaxSizeEdit, 168, 51, 37, 12);
  auto* modifiedLabel = Place(new QLabel(QStringLiteral("&Modifié :")), 0, 4, 66, 30, 8);
  afterSwitch_ = Place(new QCheckBox(QStringLiteral("Après :")), kAfterSwitch, 36, 66, 34, 10);
  afterDate_ = Place(new QLineEdit, kAfterEdit, 71, 66, 48, 12);
  beforeSwitch_ = Place(new QCheckBox(QStringLiteral("Avant :")), kBeforeSwitch, 121, 66, 35, 10);
  beforeDate_ = Place(new QLineEdit, kBeforeEdit, 157, 66, 48, 12);

  for (QWidget* combo :
       {static_cast<QWidget*>(fileName_), static_cast<QWidget*>(containing_), static_cast<QWidget*>(lookIn_)}) {
    FitComboHeight(combo);
  }
  SetBuddy(fileLabel, fileName_);
  SetBuddy(containingLabel, containing_);
  SetBuddy(lookInLabel, lookIn_);
  // The size and date labels point to a switch instead of an edit box, because the box is disabled
  // while its switch is off and could not take the focus from the label's shortcut.
  sizeLabel->setBuddy(minSwitch_);
  modifiedLabel->setBuddy(afterSwitch_);
  // This switch has no text of its own, as the label beside it belongs to the text box. The four
  // edit boxes have no label of their own either, so screen readers need these names.
  containingSwitch_->setAccessibleName(QStringLiteral("Contenant"));
  minSize_->setAccessibleName(QStringLiteral("Taille (ko) plus de"));
  maxSize_->setAccessibleName(QStringLiteral("Taille (ko) moins de"));
  afterDate_->setAccessibleName(QStringLiteral("Modifié après"));
  beforeDate_->setAccessibleName(QStringLiteral("Modifié avant"));

  browse_->setIcon(OneFolderIcon());
  multiple_->setIcon(SeveralFoldersIcon());
  // Buttons that look alike are told apart by their names.
  fileNameWizard_->setAccessibleName(QStringLiteral("Assistant d'expression du fichier"));
  containingWizard_->setAccessibleName(QStringLiteral("Assistant d'expression du contenu"));
  browse_->setAccessibleName(criteria_text::kBrowseOne);
  multiple_->setAccessibleName(criteria_text::kBrowseMany);
  browse_->setToolTip(criteria_text::kBrowseOne);
  multiple_->setToolTip(criteria_text::kBrowseMany);
  // In a dialog an auto-default button becomes the default one while it has the focus, so Enter
  // presses it.
  for (QPushButton* button : {fileNameWizard_, containingWizard_, browse_, multiple_}) button->setAutoDefault(true);

  // Sizes take digits only.
  const auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
  // The pattern also accepts an empty box and any number of digits, so ExchangeFields still has to
  // check that the text converts to a number.
  minSize_->setValidator(digits);
  maxSize_->setValidator(digits);

  ConnectContainingSwitch(containing_, containingSwitch_);
  for (QCheckBox* box : {minSwitch_, maxSwitch_, afterSwitch_, beforeSwitch_}) {
    connect(box, &QCheckBox::toggled, this, &CAdvancedSearch::UpdateEditEnables);
  }
  connect(browse_, &QPushButton::clicked, this, &CAdvancedSearch::Browse);
  connect(multiple_, &QPushButton::clicked, this, &CAdvancedSearch::BrowseMultiple);
  connect(fileNameWizard_, &QPushButton::clicked, this, &CAdvancedSearch::RunFileNameWizard);
  connect(containingWizard_, &QPushButton::clicked, this, &CAdvancedSearch::RunContainingWizard);

  FinishTemplate({{kFileNameWizardButton, "X"},
                  {kContainingWizardButton, "X"},
                  {kBrowseButton, "X"},
                  {kMultipleButton, "X"},
                  {kSubfoldersSwitch, "X"},
                  {kFileNameBox, "CX"},
                  {kContainingBox, "CX"},
                  {kLookInBox, "CX"}});
}

// Returns false when a save is refused because of a field's content; a load returns true. Callers
// that save before opening a dialog stop on false.
bool CAdvancedSearch::Exchange(bool save) {
  const bool ok = ExchangeFields(save);
  // A switch emits toggled only when its state changes. On a first load with a limit off, the
  // switch was already unchecked and no signal comes, so without this call its edit box would stay
  // enabled.
  UpdateEditEnables();
  return ok;
}

bool CAdvancedSearch::ExchangeFields(bool save) {
  SearchCriteria& criteria = Criteria();
  SizeRange& sizes = criteria.sizeRange;
  DateRange& dates = criteria.dateRange;
  if (!save) {
    subfolders_->setChecked(criteria.searchSubfolders);
    containingSwitch_->setChecked(criteria.containingEnabled);
    fileName_->SetText(criteria.namePattern);
    containing_->SetText(criteria.containingText);
    lookIn_->SetText(criteria.GetLookInText(true));
    // Integer division rounds down to whole kilobytes: 2560 bytes show as 2, and a later save
    // stores 2048.
    minSize_->setText(QString::number(sizes.minBytes / kBytesPerKilobyte));
    maxSize_->setText(QString::number(sizes.maxBytes / kBytesPerKilobyte));
    minSwitch_->setChecked(sizes.minEnabled != 0);
    maxSwitch_->setChecked(sizes.maxEnabled != 0);
    // A date that cannot be shown becomes today, in the criteria as well,
    // so that what the page shows is what a search uses.
    const double now = OleDateFromDateTime(QDateTime::currentDateTime());
    if (!IsValidOleDate(dates.afterDate)) dates.afterDate = now;
    if (!IsValidOleDate(dates.beforeDate)) dates.beforeDate = now;
    afterDate_->setText(FormatCriteriaDate(dates.afterDate));
    beforeDate_->setText(FormatCriteriaDate(dates.beforeDate));
    afterSwitch_->setChecked(dates.afterEnabled != 0);
    beforeSwitch_->setChecked(dates.beforeEnabled != 0);
    return true;
  }

  // Everything is read and checked before anything is stored, so a failed
  // exchange leaves the criteria as they were.
  auto readKilobytes = [](const QLineEdit* edit, std::uint64_t& bytes) {
    bool ok = false;
    // The conversion fails on an empty box and on a number too large for an int, so both are
    // refused like other bad input.
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok || value < 0) return false;
    // Widening before the multiplication keeps large sizes exact: 4194304 kilobytes are 4294967296
    // bytes, more than 32 bits can hold.
    bytes = std::uint64_t(value) * kBytesPerKilobyte;
    return true;
  };
  std::uint64_t minBytes = 0, maxBytes = 0;
  // Values are checked and stored even when their switch is off, so a limit keeps its number or
  // date for when it is switched on again.
  if (!readKilobytes(minSize_, minBytes)) return FailField(minSize_, criteria_text::kEnterInteger, minSwitch_);
  if (!readKilobytes(maxSize_, maxBytes)) return FailField(maxSize_, criteria_text::kEnterInteger, maxSwitch_);
  const double after = ParseCriteriaDate(afterDate_->text());
  if (!IsValidOleDate(after)) return FailField(afterDate_, criteria_text::kEnterDate, afterSwitch_);
  const double before = ParseCriteriaDate(beforeDate_->text());
  if (!IsValidOleDate(before)) return FailField(beforeDate_, criteria_text::kEnterDate, beforeSwitch_);

  criteria.searchSubfolders = subfolders_->isChecked();
  criteria.containingEnabled = containingSwitch_->isChecked();
  criteria.namePattern = fileName_->Text();
  criteria.containingText = containing_->Text();
  criteria.SetLookIn(lookIn_->Text());
  sizes.minBytes = minBytes;
  sizes.maxBytes = maxBytes;
  // The flags are stored as 1 or 0, while a load takes any nonzero value as on.
  sizes.minEnabled = minSwitch_->isChecked() ? 1 : 0;
  sizes.maxEnabled = maxSwitch_->isChecked() ? 1 : 0;
  dates.afterDate = after;
  dates.beforeDate = before;
  dates.afterEnabled = afterSwitch_->isChecked() ? 1 : 0;
  dates.beforeEnabled = beforeSwitch_->isChecked() ? 1 : 0;
  return true;
}

// Disabling a box does not clear it, so switching a limit off and on again brings back the same
// text.
void CAdvancedSearch::UpdateEditEnables() {
  minSize_->setEnabled(minSwitch_->isChecked());
  maxSize_->setEnabled(maxSwitch_->isChecked());
  afterDate_->setEnabled(afterSwitch_->isChecked());
  beforeDate_->setEnabled(beforeSwitch_->isChecked());
}

void CAdvancedSearch::Browse() { BrowseLookInFolder(this); }

void CAdvancedSearch::BrowseMultiple() {
  // The reload at the end rewrites the whole page from the criteria, so unsaved typing would be
  // lost without this save. When a field is refused, the dialog does not open.
  if (!Exchange(true)) return;
  SearchCriteria& criteria = Criteria();
  CMultipleFoldersDlg dialog(Prompts(), criteria.LookInList, this);
  // Cancelling leaves the folder list alone, but the page's other values have already been saved.
  if (!dialog.Run()) return;
  criteria.LookInList = dialog.Folders();
  Exchange(false);
}

// The options as the Options page shows them now, so a choice made there a
// moment ago counts before the sheet has been saved.
static bool NamesAreDos(const CSearchPropertyPage* page) {
  // Without a sheet or an Options page, the stored criteria decide.
  const COptionsTab* options = page->Sheet() ? page->Sheet()->OptionsPage() : nullptr;
  return options ? options->DosExpression()->isChecked() : page->Criteria().AutoConvertToDos;
}

static bool ContentsAreRegExp(const CSearchPropertyPage* page) {
  const COptionsTab* options = page->Sheet() ? page->Sheet()->OptionsPage() : nullptr;
  return options ? options->ContentsAsRegExp()->isChecked() : page->Criteria().TreatContentsAsRegExp;
}

void CAdvancedSearch::RunFileNameWizard() {
  // The wizard produces a regular expression, which is no use while names are read as DOS
  // patterns. The test comes before the save, so a refusal leaves the criteria untouched.
  if (NamesAreDos(this)) {
    Prompts().ShowMessage(this, criteria_text::kRegexForNames, MessageKind::Information);
    return;
  }
  if (!Exchange(true)) return;
  if (!RunExpressionWizard(Prompts(), this, fileNameWizardState_)) return;
  // The wizard's expression replaces the whole pattern and is not added to what was typed.
  Criteria().namePattern = fileNameWizardState_.Expression();
  Exchange(false);
}

void CAdvancedSearch::RunContainingWizard() {
  // The test is the reverse of the one for file names: here the option has to be on for an
  // expression to be understood.
  if (!ContentsAreRegExp(this)) {
    Prompts().ShowMessage(this, criteria_text::kRegexForContents, MessageKind::Information);
    return;
  }
  if (!Exchange(true)) return;
  if (!RunExpressionWizard(Prompts(), this, containingWizardState_)) return;
  SearchCriteria& criteria = Criteria();
  criteria.containingText = containingWizardState_.Expression();
  // A new expression also turns on the text search, so that it takes effect. An empty one leaves
  // the switch as the user had it. Setting this in the criteria before the reload makes the
  // checkbox follow.
  if (!criteria.containingText.isEmpty()) criteria.containingEnabled = true;
  Exchange(false);
}
