// "Preview Post": renders the post through the page template into
// "preview.html" and shows it inside the window or in the default browser;
// pressed during an integrated preview it returns to the editor.
//
// The rendering runs on a worker thread, so a post of many megabytes leaves
// the window answering: meanwhile the editing controls are disabled as
// during a preview and the pointer is busy; the page shows the post as it
// was when the button was pressed.
// Pressing the preview button again while it runs cancels it.
#pragma once

namespace tessary {

class PostWindow;

// The preview button's click (also called when the window is minimised during
// an integrated preview). Errors are reported as "Main.Preview".
void ShowPreview(PostWindow& window);

// True while a rendering started by ShowPreview has not finished.
bool IsPreviewRendering(PostWindow& window);

}  // namespace tessary
