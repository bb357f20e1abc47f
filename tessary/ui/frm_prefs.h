// frmPrefs: the preferences dialog. It edits a copy of the settings in its
// controls; OK writes [Preferences] and [Visual] and only then replaces the
// settings in memory (the caller re-skins the main window), Cancel keeps
// everything. The colour swatches hold stored colour values, so a system
// colour reference stays a reference until the user picks another colour.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <functional>

#include "settings.h"

namespace tessary {

class Prompts;
class clsIniFile;

class frmPrefs : public QDialog {
  Q_OBJECT
 public:
  // report: shows the error being handled (the main window's error report).
  frmPrefs(TessarySettings& settings, clsIniFile& ini, Prompts& prompts, QWidget* parent = nullptr,
           std::function<void(const QString&)> report = {});

  enum Swatch { kMain, kHeader, kLine, kButtonArea, kTextArea, kSwatchCount };
  struct SwatchColours {
    ColourValue back = 0;
    ColourValue fore = 0;
  };

  // The dialog's colours as a scheme (the swatch values).
  SkinColours SwatchScheme() const;
  const SwatchColours& SwatchValue(Swatch s) const { return swatch_values_[s]; }
  // The grey custom colours offered to the colour picker.
  static QList<QColor> CustomColours();

 private slots:
  void cmdDefault_Click();
  void cmdTest_Click();
  void cmdOK_Click();

 private:
  void ChooseColour(Swatch swatch, bool background);
  QCheckBox* AddCheck(QVBoxLayout* layout, const QString& caption, const char* name);
  void PaintSwatches();

  TessarySettings& settings_;
  clsIniFile& ini_;
  Prompts& prompts_;
  std::function<void(const QString&)> report_;

  // The controls, each with its name as object name (optMinimize0 for
  // optMinimize(0)); the colour buttons are known by their accessible names
  // ("Header background color").
  std::array<QRadioButton*, 3> optMinimize{};  // indexed by the stored value 0, 1, 2
  QCheckBox* chkAutosaveDraft = nullptr;
  QCheckBox* chkPreviewBrowser = nullptr;
  QCheckBox* chkCopyMinimize = nullptr;
  QCheckBox* chkCopyGotoURL = nullptr;
  QCheckBox* chkCopyRemove = nullptr;
  std::array<QLineEdit*, kSwatchCount> txtSwatch{};
  // Colour buttons: [swatch][0] is B, [swatch][1] is F; null where absent.
  std::array<std::array<QPushButton*, 2>, kSwatchCount> cmdColour{};
  QPushButton* cmdDefault = nullptr;
  QPushButton* cmdTest = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  std::array<SwatchColours, kSwatchCount> swatch_values_{};
};

}  // namespace tessary
