// The messages a search window's document and views exchange among
// themselves, beside the search's own (search/search_notifier.h), numbered
// from the same base so that every message keeps the number it has always
// had. They travel as ViewMessage values.
#pragma once

#include "search/search_notifier.h"

inline constexpr ViewMessage WM_CONTENTS_REFRESH = ViewMessage(kAppMessageBase + 105);
inline constexpr ViewMessage WM_CONTENTS_WORDWRAP = ViewMessage(kAppMessageBase + 106);
inline constexpr ViewMessage WM_CONTENTS_FONT = ViewMessage(kAppMessageBase + 107);
inline constexpr ViewMessage WM_SEARCH_START = ViewMessage(kAppMessageBase + 108);
inline constexpr ViewMessage WM_SEARCH_STOP = ViewMessage(kAppMessageBase + 109);
inline constexpr ViewMessage WM_CONTENTS_PRINT = ViewMessage(kAppMessageBase + 110);
inline constexpr ViewMessage WM_CONTENTS_PREVIEW = ViewMessage(kAppMessageBase + 111);
inline constexpr ViewMessage WM_DOC_BEFORE_STORE = ViewMessage(kAppMessageBase + 115);
inline constexpr ViewMessage WM_DOC_BEFORE_LOAD = ViewMessage(kAppMessageBase + 116);
inline constexpr ViewMessage WM_DOC_AFTER_STORE = ViewMessage(kAppMessageBase + 117);
inline constexpr ViewMessage WM_DOC_AFTER_LOAD = ViewMessage(kAppMessageBase + 118);
inline constexpr ViewMessage WM_LIST_SELECTALL = ViewMessage(kAppMessageBase + 119);
inline constexpr ViewMessage WM_LIST_SORT_NAME = ViewMessage(kAppMessageBase + 120);
inline constexpr ViewMessage WM_LIST_SORT_LOCATION = ViewMessage(kAppMessageBase + 121);
inline constexpr ViewMessage WM_LIST_SORT_DATE = ViewMessage(kAppMessageBase + 122);
inline constexpr ViewMessage WM_LIST_SORT_SIZE = ViewMessage(kAppMessageBase + 123);
inline constexpr ViewMessage WM_LIST_SORT_TYPE = ViewMessage(kAppMessageBase + 124);
inline constexpr ViewMessage WM_FRAME_SAVE_WIDTH = ViewMessage(kAppMessageBase + 125);
inline constexpr ViewMessage WM_CONTENTS_COLOUR = ViewMessage(kAppMessageBase + 126);
inline constexpr ViewMessage WM_LIST_ITEM_REMOVED = ViewMessage(kAppMessageBase + 127);  // StatusMessage: the removed path
inline constexpr ViewMessage WM_FRAME_ACTIVATE_VIEW = ViewMessage(kAppMessageBase + 129);
