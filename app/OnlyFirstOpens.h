#pragma once
// The question asked when several paths arrive at once (dropped files, a
// command line naming more than one): text 20504 names the first, which
// alone opens. Win32 only.
class CWnd;

// 1 when the user answers OK.
int ConfirmOnlyFirstOpens(const char* firstPath, CWnd* owner);
