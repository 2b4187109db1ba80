#pragma once
// The program's windows, created in their fixed order and alive until the end.

namespace windows {

// Creates splashf, Form1, bookf, htmlf, mainf, searchf and bookmarksf, in
// that order. A window whose creation fails is reported in the error box and
// the next one is created; the instance of the failed one stays null.
void CreateWindows();
// Deletes them in the reverse order and clears the instances.
void DestroyWindows();

} // namespace windows
