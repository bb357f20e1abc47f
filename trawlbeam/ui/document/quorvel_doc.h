// One search window's document: the edited criteria, the search controller
// (engine, running and shown criteria, result set, contents matcher), the
// entries the contents pane shows, the word-wrap state, the highlight
// colour and the export choices, and the list of its views.
//
// The document reaches its views only through ViewMessage, either sent
// (BroadcastToViews: synchronous, in view order) or posted (PostToViews:
// queued, from any thread, delivered on the user-interface thread). A
// posted message travels as an event addressed to the document; when the
// document is destroyed first, Qt deletes its pending events and with them
// the payloads, so a payload is freed and never reaches a view that is gone.
// The engine thread is always joined before that happens (the controller
// is a member and closes its engine when it is destroyed).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "results/results_export.h"
#include "search/search_controller.h"
#include "criteria/criteria_settings.h"
#include "criteria/search_criteria.h"
#include "app/view_messages.h"

class CGuiMessageSink;
class CPrompter;
class CQuorvelView;
class QWidget;
class ResultItem;

class CQuorvelDoc : public QObject, public SearchNotifier {
  Q_OBJECT

 public:
  // The criteria start from the stored options and the command line (which
  // the start-up window takes whole, later ones only with -pa). The
  // document, its search window and its panes ask the user through
  // prompter; the searches' messages go to messages. Both must outlive the
  // document; without messages the document shows them through a
  // message-box sink of its own, over prompter.
  explicit CQuorvelDoc(CPrompter& prompter, MessageSink* messages = nullptr, const CommandLineUse& commandLine = {},
                       QObject* parent = nullptr);
  ~CQuorvelDoc() override;

  CPrompter& Prompts() const { return prompter_; }

  // --- data ------------------------------------------------------------------
  SearchCriteria& Edited() { return edited_; }
  SearchController& Controller() { return controller_; }
  // Where the searches' messages go.
  MessageSink& Messages() { return controller_.Messages(); }
  ExportSettings& Export() { return export_; }

  bool WordWrap() const { return wordWrap_; }
  // Stores the state as "WordWrap" (when RememberWindowSize is on) and
  // broadcasts WM_CONTENTS_WORDWRAP with the new state as the payload's
  // position.
  void SetWordWrap(bool on);

  // 0x00BBGGRR, as "HighlightColor" stores it. Setting it changes the
  // document only; whoever chose the colour writes the setting.
  int HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(int bgr) { highlightColor_ = bgr; }

  // The result items the contents pane shows, in selection order. They
  // point into the result set and are cleared when a search starts.
  const std::vector<ResultItem*>& DisplayedEntries() const { return displayed_; }
  // Shows the items of these full paths (bytes as the items hold them):
  // each is looked up in the result set. A path that is not a result shows
  // "Not all items exist in list. Cannot show contents." and stops without
  // a refresh; otherwise WM_CONTENTS_REFRESH is broadcast at once. Returns
  // false in the first case.
  //
  // When the shown search looked at contents, the items whose scan stopped
  // early are rescanned completely on a worker thread, in selection order,
  // on copies of them; the window's thread moves each finished copy's lines
  // into its item and refreshes the views again (at most every
  // kRescanRefreshMs). A new selection, a new search or the document's end
  // stops the rescan of the previous selection.
  bool ShowContents(const std::vector<std::string>& paths);
  static constexpr int kRescanRefreshMs = 100;
  // Whether displayed entries still wait for their complete rescan.
  bool RescanPending() const;
  // Lets events through (no user input) until the displayed entries are
  // completely rescanned, for what must print every line.
  void WaitForRescan();
  // While held, rescanned lines wait and the displayed items stay as they
  // are (a job reads them on another thread).
  void HoldRescans(bool hold);

  // --- views and messages ----------------------------------------------------
  void AddView(CQuorvelView* view);
  void RemoveView(CQuorvelView* view);
  const std::vector<CQuorvelView*>& Views() const { return views_; }
  // Hands message to every view in view order and returns when all have
  // handled it; user-interface thread only. The caller keeps the payload.
  void BroadcastToViews(ViewMessage message, StatusMessage* payload = nullptr);
  // Queues message for every view; any thread. The document frees the
  // payload after the last view has seen it.
  void PostToViews(ViewMessage message, std::unique_ptr<StatusMessage> payload = nullptr);

  // SearchNotifier, for the engine and the controller.
  void Post(ViewMessage message, std::unique_ptr<StatusMessage> payload) override;
  void Send(ViewMessage message) override;

  // --- search ------------------------------------------------------------------
  // Starts a search on the edited criteria (the criteria form has already
  // moved its controls into them). Errors are shown by the controller.
  bool StartSearch();
  // Stops a running search and releases the engine (CloseEngine); the views
  // receive WM_SEARCH_CLOSED afterwards.
  bool StopSearch();
  bool CloseEngine() { return StopSearch(); }
  bool IsSearching() const { return controller_.HasEngine(); }
  // Opens the save-results dialog over Export() and writes the results.
  void SaveResults(QWidget* parent);

  // --- title and file ----------------------------------------------------------
  QString Title() const { return title_; }
  // The criteria file behind the document; empty for a new search.
  QString PathName() const { return pathName_; }
  // A new search: the title "Nouvelle recherche" with the next running number.
  void InitNewDocument();
  // Reads the criteria file over the edited criteria, then the command line
  // the document was made with when -po was given. All or nothing: on
  // failure nothing changes and errorText says why.
  bool OpenDocument(const QString& path, QString* errorText);
  // Asks the views to store their fields (WM_DOC_BEFORE_STORE), then
  // writes the criteria file (replacing it only once it is complete).
  bool SaveDocument(const QString& path, QString* errorText);
  // Whether the criteria differ from those last opened or saved (a new
  // search compares with its starting values). The views are asked to
  // store their fields first.
  bool IsModified();

  // --- requests to the frames ---------------------------------------------------
  // A text for the main window's status bar (the criteria form's status and
  // result count).
  void SetStatusText(const QString& text) { emit StatusTextRequested(text); }
  // WM_FRAME_ACTIVATE_VIEW: the search window makes view its active view.
  void ActivateView(CQuorvelView* view) { emit ActivateViewRequested(view); }

 signals:
  void TitleChanged(const QString& title);
  void StatusTextRequested(const QString& text);
  void ActivateViewRequested(CQuorvelView* view);
  // A search started or its engine was released.
  void SearchStateChanged(bool searching);

 protected:
  void customEvent(QEvent* event) override;

 private:
  void SetTitle(const QString& title);
  void StopRescan();
  // Moves the rescanned lines into their items; window's thread.
  void ApplyRescans();

  class Rescanner;
  std::unique_ptr<Rescanner> rescanner_;
  bool applyQueued_ = false;
  bool rescansHeld_ = false;

  CPrompter& prompter_;
  std::vector<CQuorvelView*> views_;
  std::unique_ptr<CGuiMessageSink> ownMessages_;
  CommandLineUse commandLine_;
  SearchCriteria edited_;
  SearchCriteria savedState_;
  SearchController controller_;
  ExportSettings export_;
  std::vector<ResultItem*> displayed_;
  bool wordWrap_ = false;
  int highlightColor_ = 0xFF0000;
  QString title_;
  QString pathName_;
};
