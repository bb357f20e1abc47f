/*
 * Builds the preferences dialog, fills it from the settings and writes the user's choices back.
 * The constructor loads the preferences into the checks and options and the colours into
 * swatch_values_, the working copy that the colour buttons and Default change and PaintSwatches
 * shows. Test applies that copy to the dialog alone. OK gathers everything into a second settings
 * object, stores it in the ini file and assigns it to the shared settings only when the writing
 * succeeded.
 */
#include "frm_prefs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "click_label.h"
#include "ini_file.h"
#include "prompts.h"
#include "settings_store.h"
#include "skin.h"

namespace tessary {
namespace {

// The button area has a background colour only; its sample word is written
// in the system's button text, the colour of the captions of the buttons that
// stand there.
constexpr ColourValue kButtonAreaSample = SystemColour(kSysButtonTextIndex);

// 8.25 points are 11 pixels at 96 dpi (8.25 * 96 / 72); the size is fractional, so it needs
// setPointSizeF().
QFont DialogFont(bool bold = false) {
  QFont font(QStringLiteral("Verdana"));
  font.setPointSizeF(8.25);
  font.setBold(bold);
  return font;
}

// A group header: a bar of role "SkinHeader" with its label of role
// "SkinHeaderF" on it.
QWidget* MakeHeader(const QString& text, QWidget* parent) {
  auto* bar = new SkinShape(parent);
  SetSkinRole(bar, QStringLiteral("SkinHeader"));
  auto* label = new QLabel(text, bar);
  label->setFont(DialogFont(true));
  SetSkinRole(label, QStringLiteral("SkinHeaderF"));
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(6, 2, 6, 2);
  layout->addWidget(label);
  // With margins of 2 pixels above and below, 16 pixels remain for the label.
  bar->setFixedHeight(20);
  return bar;
}

}  // namespace

// The settings, the ini file and the prompts are kept as references, so they must outlive the
// dialog. The report function may be empty; cmdOK_Click tests it before the call.
frmPrefs::frmPrefs(TessarySettings& settings, clsIniFile& ini, Prompts& prompts, QWidget* parent,
                   std::function<void(const QString&)> report)
    : QDialog(parent), settings_(settings), ini_(ini), prompts_(prompts), report_(std::move(report)) {
  setObjectName(QStringLiteral("frmPrefs"));
  setWindowTitle(QStringLiteral("Preferences"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  SetSkinRole(this, QStringLiteral("SkinBackground"));
  // Set on the dialog so that the child controls inherit it; the group headers set their own bold
  // font.
  setFont(DialogFont());

  auto* root = new QVBoxLayout(this);
  // No margins here, so the line and the button area reach the dialog's edges; the inner body
  // layout supplies the 8 pixels around the controls.
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 8, 8, 8);
  body->setSpacing(4);
  root->addLayout(body);

  // Minimize Behaviour, in the order 0, 2, 1.
  body->addWidget(MakeHeader(QStringLiteral("Minimize Behaviour"), this));
  // The index is the stored preference value and also the position in optMinimize, whatever the
  // order on screen: "System Tray Only" is shown last but sits at position 1.
  const struct {
    int index;
    const char* caption;
    const char* tip;
  } options[] = {{0, "Taskbar Only", "Show in the taskbar only"},
                 {2, "Taskbar + System Tray", "Show in the taskbar and in the system tray"},
                 {1, "System Tray Only", "Show in the system tray only"}};
  // The three options share the dialog as parent, which makes them one exclusive group although
  // each stands in a row layout of its own.
  for (const auto& o : options) {
    auto* option = new QRadioButton(QString::fromLatin1(o.caption), this);
    option->setObjectName(QStringLiteral("optMinimize%1").arg(o.index));
    option->setToolTip(QString::fromLatin1(o.tip));
    SetSkinRole(option, QStringLiteral("SkinBackground"));
    optMinimize[static_cast<size_t>(o.index)] = option;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 0, 0);
    row->addWidget(option);
    body->addLayout(row);
  }

  body->addWidget(MakeHeader(QStringLiteral("Saving"), this));
  chkAutosaveDraft = AddCheck(body, QStringLiteral("Autosave Draft"), "chkAutosaveDraft");
  body->addWidget(MakeHeader(QStringLiteral("Previewing Post"), this));
  chkPreviewBrowser = AddCheck(body, QStringLiteral("Integrated browser"), "chkPreviewBrowser");
  body->addWidget(MakeHeader(QStringLiteral("Copying Post"), this));
  chkCopyMinimize = AddCheck(body, QStringLiteral("Minimize Tessary"), "chkCopyMinimize");
  chkCopyGotoURL = AddCheck(body, QStringLiteral("Open URL #1"), "chkCopyGotoURL");
  chkCopyRemove = AddCheck(body, QStringLiteral("Remove 3x line breaks"), "chkCopyRemove");

  body->addWidget(MakeHeader(QStringLiteral("Skin Colors"), this));
  auto* grid = new QGridLayout;
  grid->setContentsMargins(12, 2, 0, 2);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  // has_b and has_f tell which colour buttons a row gets. Line has no B because its background
  // follows the header's, and Button Area has no F because its sample text colour is a constant.
  const struct {
    Swatch swatch;
    const char* caption;
    bool has_b;
    bool has_f;
  } swatches[] = {{kMain, "Main", true, true},
                  {kHeader, "Header", true, true},
                  {kLine, "Line", false, true},
                  {kButtonArea, "Button Area", true, false},
                  {kTextArea, "Text Area", true, true}};
  int row = 0;
  for (const auto& s : swatches) {
    const QString caption = QString::fromLatin1(s.caption);
    auto* label = new QLabel(caption, this);
    SetSkinRole(label, QStringLiteral("SkinBackground"));
    auto* swatch = new QLineEdit(QStringLiteral("Sample"), this);
    swatch->setObjectName(QStringLiteral("txtSwatch%1").arg(s.swatch));
    swatch->setReadOnly(true);
    swatch->setFixedWidth(110);
    swatch->setAccessibleName(caption + QStringLiteral(" colors"));
    label->setBuddy(swatch);
    txtSwatch[s.swatch] = swatch;
    grid->addWidget(label, row, 0);
    grid->addWidget(swatch, row, 1);
    // Part 0 is the background button in column 2, part 1 the foreground button in column 3. A
    // skipped part leaves its cell empty, so the F of Line still lines up with the others, and its
    // cmdColour entry stays null.
    for (int part = 0; part < 2; ++part) {
      const bool background = part == 0;
      if ((background && !s.has_b) || (!background && !s.has_f)) continue;
      auto* button = new QPushButton(background ? QStringLiteral("B") : QStringLiteral("F"), this);
      button->setFixedSize(24, 22);
      button->setToolTip(background ? QStringLiteral("Choose background color")
                                    : QStringLiteral("Choose foreground color"));
      button->setAccessibleName(
          caption + (background ? QStringLiteral(" background color") : QStringLiteral(" foreground color")));
      SetSkinRole(button, QStringLiteral("SkinBackgroundB"));
      cmdColour[s.swatch][static_cast<size_t>(part)] = button;
      grid->addWidget(button, row, 2 + part);
      // A copy for the lambda, which runs long after the loop variable s and the local table are
      // gone.
      const Swatch which = s.swatch;
      connect(button, &QPushButton::clicked, this, [this, which, background] { ChooseColour(which, background); });
    }
    ++row;
  }
  // The empty fifth column takes the spare width and keeps swatches and buttons together on the
  // left.
  grid->setColumnStretch(4, 1);
  body->addLayout(grid);
  auto* scheme_buttons = new QHBoxLayout;
  scheme_buttons->setContentsMargins(12, 2, 0, 0);
  cmdDefault = new QPushButton(QStringLiteral("Default"), this);
  cmdDefault->setObjectName(QStringLiteral("cmdDefault"));
  cmdTest = new QPushButton(QStringLiteral("Test"), this);
  cmdTest->setObjectName(QStringLiteral("cmdTest"));
  SetSkinRole(cmdDefault, QStringLiteral("SkinBackgroundB"));
  SetSkinRole(cmdTest, QStringLiteral("SkinBackgroundB"));
  scheme_buttons->addWidget(cmdDefault);
  scheme_buttons->addWidget(cmdTest);
  scheme_buttons->addStretch(1);
  body->addLayout(scheme_buttons);

  auto* line = new SkinLine(this);
  line->setFixedHeight(1);
  SetSkinRole(line, QStringLiteral("SkinOutline"));
  root->addWidget(line);
  auto* area = new SkinShape(this);
  SetSkinRole(area, QStringLiteral("SkinButton"));
  auto* area_layout = new QHBoxLayout(area);
  area_layout->setContentsMargins(8, 6, 8, 6);
  cmdOK = new QPushButton(QStringLiteral("OK"), area);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), area);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  SetSkinRole(cmdOK, QStringLiteral("SkinButtonB"));
  SetSkinRole(cmdCancel, QStringLiteral("SkinButtonB"));
  // Enter presses OK unless another button that takes Enter has the focus.
  cmdOK->setDefault(true);
  area_layout->addStretch(1);
  area_layout->addWidget(cmdOK);
  area_layout->addWidget(cmdCancel);
  area_layout->addStretch(1);
  root->addWidget(area);
  // Ties the dialog to the size its layout asks for; the user cannot resize it.
  root->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmdDefault, &QPushButton::clicked, this, &frmPrefs::cmdDefault_Click);
  connect(cmdTest, &QPushButton::clicked, this, &frmPrefs::cmdTest_Click);
  connect(cmdOK, &QPushButton::clicked, this, &frmPrefs::cmdOK_Click);
  // Cancel has nothing to undo, because settings_ is not changed before OK.
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Opening: the checks and options from the preferences, the swatches from
  // the current colours, then the skin.
  const Preferences& p = settings_.prefs;
  // Only 1 counts as on. A stored 2, say, shows as unchecked, and OK would then write 0.
  chkAutosaveDraft->setChecked(p.draft_autosave == 1);
  chkPreviewBrowser->setChecked(p.preview_integrated == 1);
  chkCopyMinimize->setChecked(p.copy_minimize == 1);
  chkCopyGotoURL->setChecked(p.copy_goto_url == 1);
  chkCopyRemove->setChecked(p.copy_remove_breaks == 1);
  // A stored value outside 0 to 2 would index past the array, so no option is checked for it.
  // cmdOK_Click then finds none checked and keeps the stored number, unless the user picks one.
  if (p.window_minimize_type >= 0 && p.window_minimize_type <= 2)
    optMinimize[static_cast<size_t>(p.window_minimize_type)]->setChecked(true);
  const SkinColours& c = settings_.colours;
  swatch_values_[kMain] = {c.background_b, c.background_f};
  swatch_values_[kHeader] = {c.header_b, c.header_f};
  // Line borrows the header background, as that is what the line is drawn on; ChooseColour and
  // cmdDefault_Click keep the two equal.
  swatch_values_[kLine] = {c.header_b, c.outline_f};
  swatch_values_[kButtonArea] = {c.button_b, kButtonAreaSample};
  swatch_values_[kTextArea] = {c.text_area_b, c.text_area_f};
  // The swatch boxes carry no skin role; their colours come from PaintSwatches.
  PaintSwatches();
  ApplySkin(this, settings_.colours);
}

// The check box itself has no text: the caption is a separate label, so a click on it must toggle
// the box by hand, and the accessible name has to be set for screen readers. The dialog owns both
// widgets; the returned pointer is for reading and setting the state.
QCheckBox* frmPrefs::AddCheck(QVBoxLayout* layout, const QString& caption, const char* name) {
  auto* check = new QCheckBox(this);
  check->setObjectName(QLatin1String(name));
  check->setAccessibleName(caption);
  SetSkinRole(check, QStringLiteral("SkinBackground"));
  auto* label = new ClickLabel(caption, this);
  label->setBuddy(check);
  SetSkinRole(label, QStringLiteral("SkinBackground"));
  connect(label, &ClickLabel::clicked, check, [check] { check->setChecked(!check->isChecked()); });
  auto* row = new QHBoxLayout;
  row->setContentsMargins(12, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(check);
  row->addWidget(label, 1);
  layout->addLayout(row);
  return check;
}

// Sixteen greys in steps of 15, from 15 (k = 1) to 240 (k = 16), so the component stays below 256;
// pure black and pure white are not among them.
QList<QColor> frmPrefs::CustomColours() {
  QList<QColor> greys;
  for (int k = 1; k <= 16; ++k) greys.append(QColor(15 * k, 15 * k, 15 * k));
  return greys;
}

// Resolves the values for display only and leaves swatch_values_ alone, so a reference to a system
// colour is not replaced by the colour it stands for today. The background is resolved first
// because the choice of a readable text colour depends on it.
void frmPrefs::PaintSwatches() {
  const QPalette system;
  for (int i = 0; i < kSwatchCount; ++i) {
    const SwatchColours& v = swatch_values_[static_cast<size_t>(i)];
    // The sample word reads as the skin will show it: a system text colour
    // that cannot be read on the chosen background gives way to one that can.
    const QColor back = ResolveColour(v.back, system);
    SetWidgetColours(txtSwatch[static_cast<size_t>(i)], back, ReadableText(v.fore, back, system));
  }
}

// Two swatch values are left out because they exist for display only: the background of Line, a
// copy of the header's, and the text colour of Button Area.
SkinColours frmPrefs::SwatchScheme() const {
  SkinColours c;
  c.background_b = swatch_values_[kMain].back;
  c.background_f = swatch_values_[kMain].fore;
  c.header_b = swatch_values_[kHeader].back;
  c.header_f = swatch_values_[kHeader].fore;
  c.outline_f = swatch_values_[kLine].fore;
  c.button_b = swatch_values_[kButtonArea].back;
  c.text_area_b = swatch_values_[kTextArea].back;
  c.text_area_f = swatch_values_[kTextArea].fore;
  return c;
}

// The picker opens on the resolved colour, since a system colour reference is not a colour it
// could show. If nothing is chosen the value stays as it was, reference included; a choice
// replaces it with a plain colour value.
void frmPrefs::ChooseColour(Swatch swatch, bool background) {
  SwatchColours& v = swatch_values_[swatch];
  const ColourValue current = background ? v.back : v.fore;
  const auto chosen = prompts_.ChooseColour(this, ResolveColour(current, QPalette()), CustomColours());
  if (!chosen) return;
  const ColourValue value = ColourToValue(*chosen);
  if (background) {
    v.back = value;
    // The line is drawn on the header background.
    if (swatch == kHeader) swatch_values_[kLine].back = value;
  } else {
    v.fore = value;
  }
  PaintSwatches();
}

// The defaults are those of a freshly constructed SkinColours. Just the swatches change: the
// dialog's own skin waits for Test, and the stored settings for OK. The header must be set before
// Line, which reads its background from the header's entry.
void frmPrefs::cmdDefault_Click() {
  const SkinColours d;
  swatch_values_[kMain] = {d.background_b, d.background_f};
  swatch_values_[kHeader] = {d.header_b, d.header_f};
  swatch_values_[kLine] = {swatch_values_[kHeader].back, d.outline_f};
  swatch_values_[kButtonArea] = {d.button_b, kButtonAreaSample};
  swatch_values_[kTextArea] = {d.text_area_b, d.text_area_f};
  PaintSwatches();
}

// Skins this dialog with the swatch values, saved or not. Neither settings_ nor the ini file is
// touched, so Cancel after a test still discards the colours.
void frmPrefs::cmdTest_Click() { ApplySkin(this, SwatchScheme(), true); }

// Starts from a full copy of the settings, so that whatever has no control here, such as the main
// window's size, keeps its value when the copy is assigned back.
void frmPrefs::cmdOK_Click() {
  TessarySettings updated = settings_;
  Preferences& p = updated.prefs;
  p.copy_minimize = chkCopyMinimize->isChecked() ? 1 : 0;
  p.copy_goto_url = chkCopyGotoURL->isChecked() ? 1 : 0;
  p.copy_remove_breaks = chkCopyRemove->isChecked() ? 1 : 0;
  p.preview_integrated = chkPreviewBrowser->isChecked() ? 1 : 0;
  p.draft_autosave = chkAutosaveDraft->isChecked() ? 1 : 0;
  // With no option checked the loop assigns nothing and the value copied from settings_ stands.
  for (int i = 0; i < 3; ++i)
    if (optMinimize[static_cast<size_t>(i)]->isChecked()) p.window_minimize_type = i;
  updated.colours = SwatchScheme();
  // The report runs inside the catch block because it shows the exception being handled, which is
  // gone once the block is left.
  try {
    WritePreferencesAndColours(ini_, updated);
  } catch (...) {
    // Not stored: the dialog stays open so the user can retry or cancel.
    if (report_) report_(QStringLiteral("Prefs.cmdOK"));
    return;
  }
  // Reached only after the write succeeded, so memory and file do not part ways. The assignment
  // comes before accept(), so the new values are in place when the dialog closes with its accepted
  // result.
  settings_ = updated;
  accept();
}

}  // namespace tessary
