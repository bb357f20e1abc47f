// "Preview Post": renders the post through the page template into
// "preview.html" and shows it inside the window or in the default browser;
// pressed during an integrated preview it returns to the editor.
#pragma once

namespace tessary {

class PostWindow;

// The preview button's click (also called when the window is minimised during
// an integrated preview). Errors are reported as "Main.Preview".
void ShowPreview(PostWindow& window);

}  // namespace tessary
