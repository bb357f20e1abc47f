/*
 * Toggles between the editor and a preview of the post. The post goes through the page template
 * into a file, and the integrated viewer or the default browser then opens that file by its path.
 */
#include "preview_controller.h"

#include "post_window.h"
#include "preview_renderer.h"
#include "program_folder.h"
#include "prompts.h"
#include "settings.h"

namespace tessary {

void ShowPreview(PostWindow& window) {
  if (window.IsPreviewShowing()) {
    window.ShowEditorPage();
    // Passing false leaves the copy and preview buttons as they are; the integrated preview never
    // disabled them.
    window.SetInterface(true, false);
    return;
  }
  try {
    const QString post = window.PostText();
    // One character is refused like an empty post, while "ab" passes.
    if (post.size() < 2) {
      window.prompts().MessageBox(window.widget(), QStringLiteral("You must enter a message to post!"),
                                  QStringLiteral("Error"), Prompts::Buttons::Ok, Prompts::Icon::Exclamation);
      return;
    }
    const QString folder = window.ProgramFolder();
    const QString page_template = ReadPreviewTemplate(ProgramPath(folder, kPreviewTemplateFile));
    const QString page = RenderPreview(post, page_template);
    const QString page_path = ProgramPath(folder, kPreviewPage);
    WritePreviewPage(page_path, page);
    if (window.Settings().prefs.preview_integrated == 1) {
      window.ShowPreviewPage(page_path);
      window.SetInterface(false, false);
    } else {
      window.prompts().OpenUrl(page_path);
    }
  } catch (...) {
    window.ReportCurrentError(QStringLiteral("Main.Preview"));
  }
}

}  // namespace tessary
