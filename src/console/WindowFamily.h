#pragma once
// Which windows belong to a window: the windows opened with it (or one of
// its own) as their parent, and the popups opened from any of these,
// including popups that have no parent, such as a completion list.

class QWindow;

namespace console {

// True when `window` is `owner` itself or one of its own windows.
bool IsOwnWindow(const QWindow* owner, const QWindow* window);

// Closes the open popups, newest first, down to the first one that belongs
// to `keep` (all of them when `keep` is none).
void ClosePopupsNotOf(const QWindow* keep);

}  // namespace console
