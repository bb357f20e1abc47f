// The messages a search window's document and views exchange among
// themselves, beside the search's own (search/search_notifier.h), numbered
// from the same base so that every message keeps the number it has always
// had.
#pragma once

#include "search/search_notifier.h"

inline constexpr ViewMessage WM_CONTENTS_REFRESH = kAppMessageBase + 105;
inline constexpr ViewMessage WM_CONTENTS_WORDWRAP = kAppMessageBase + 106;
inline constexpr ViewMessage WM_CONTENTS_FONT = kAppMessageBase + 107;
inline constexpr ViewMessage WM_SEARCH_START = kAppMessageBase + 108;
inline constexpr ViewMessage WM_SEARCH_STOP = kAppMessageBase + 109;
inline constexpr ViewMessage WM_CONTENTS_PRINT = kAppMessageBase + 110;
inline constexpr ViewMessage WM_CONTENTS_PREVIEW = kAppMessageBase + 111;
inline constexpr ViewMessage WM_DOC_BEFORE_STORE = kAppMessageBase + 115;
inline constexpr ViewMessage WM_DOC_BEFORE_LOAD = kAppMessageBase + 116;
inline constexpr ViewMessage WM_DOC_AFTER_STORE = kAppMessageBase + 117;
inline constexpr ViewMessage WM_DOC_AFTER_LOAD = kAppMessageBase + 118;
inline constexpr ViewMessage WM_LIST_SELECTALL = kAppMessageBase + 119;
inline constexpr ViewMessage WM_LIST_SORT_NAME = kAppMessageBase + 120;
inline constexpr ViewMessage WM_LIST_SORT_LOCATION = kAppMessageBase + 121;
inline constexpr ViewMessage WM_LIST_SORT_DATE = kAppMessageBase + 122;
inline constexpr ViewMessage WM_LIST_SORT_SIZE = kAppMessageBase + 123;
inline constexpr ViewMessage WM_LIST_SORT_TYPE = kAppMessageBase + 124;
inline constexpr ViewMessage WM_FRAME_SAVE_WIDTH = kAppMessageBase + 125;
inline constexpr ViewMessage WM_CONTENTS_COLOUR = kAppMessageBase + 126;
inline constexpr ViewMessage WM_LIST_ITEM_REMOVED = kAppMessageBase + 127;  // StatusMessage: the removed path
inline constexpr ViewMessage WM_FRAME_ACTIVATE_VIEW = kAppMessageBase + 129;
