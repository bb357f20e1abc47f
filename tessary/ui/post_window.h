// The main window as the preview and the post wizard see it. They act on the
// post only through these operations, so they can be built and tested apart
// from the window's widgets.
//
// Line breaks: every text crossing this interface is CR LF text, and
// positions count in it (see line_breaks.h); the window converts to and from
// its editor widget.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tessary {

class Prompts;
struct TessarySettings;

class PostWindow {
 public:
  virtual ~PostWindow() = default;

  // The whole post, CR LF line breaks.
  virtual QString PostText() const = 0;
  // Replaces the whole post; the change is recorded by the history and sets
  // the changed flag like any edit (an empty text clears nothing).
  virtual void SetPostText(const QString& crlf_text) = 0;
  // Replaces the selection of the post with the text (CR LF in); the caret
  // ends after the inserted text. Recorded like any edit.
  virtual void ReplaceSelection(const QString& crlf_text) = 0;
  // Puts the caret at the end of the post without selecting anything.
  virtual void MoveCaretToEnd() = 0;
  // Enables or disables the post text box itself.
  virtual void SetPostEnabled(bool enable) = 0;

  // The changed flag (edited since last copied, saved or loaded).
  virtual bool IsChanged() const = 0;
  virtual void ClearChanged() = 0;

  // Enables or disables together the tag buttons, the three lists, the two
  // wizard buttons and the File, Edit, Insert and Web menus; with
  // copy_preview also "Copy Post" and "Preview Post".
  virtual void SetInterface(bool enable, bool copy_preview = false) = 0;

  // The window caption, and the caption built at start (strAppCaption) that
  // restores it.
  virtual QString Caption() const = 0;
  virtual void SetCaption(const QString& caption) = 0;
  virtual QString AppCaption() const = 0;

  // Brings the window back from minimised or the tray to its previous state
  // and focuses the post text when it is enabled.
  virtual void RestoreWindow() = 0;
  virtual bool IsMinimized() const = 0;

  // The folder that holds Config/, Drafts/, preview.html and ErrorLog.txt.
  virtual QString ProgramFolder() const = 0;
  // The settings in force (skin colours for ApplySkin, PreviewIntegrated).
  virtual const TessarySettings& Settings() const = 0;
  // Message and input boxes, the clipboard and shell opens.
  virtual Prompts& prompts() = 0;
  // Reports the exception being handled through the error report (box and
  // ErrorLog.txt line) under the label; call it from a catch block.
  virtual void ReportCurrentError(const QString& label) = 0;
  // The window itself, as parent of dialogs.
  virtual QWidget* widget() = 0;

  // Integrated preview: shows the page in place of the post text ("Edit
  // Post" on the preview button, "Post Preview" on the header), or returns
  // to the editor ("Preview Post", "Post Editor"). SetInterface is the
  // caller's business.
  virtual void ShowPreviewPage(const QString& html_path) = 0;
  virtual void ShowEditorPage() = 0;
  virtual bool IsPreviewShowing() const = 0;

  // Auto entry: the File > Post Wizard > "Auto Entry" item and the "Auto"
  // button read "Cancel Auto Entry" and "Cancel" while it runs; the button
  // stays enabled then so it can cancel.
  virtual void SetAutoEntryRunning(bool running) = 0;
  virtual bool IsAutoEntryRunning() const = 0;
  // Called when the window closes, before it goes away (the wizard unloads
  // its hidden window there).
  virtual void SetCloseHandler(std::function<void()> handler) = 0;
};

}  // namespace tessary
