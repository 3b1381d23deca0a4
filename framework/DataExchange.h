#pragma once
// Dialog data exchange and validation: the DDX_ routines move a member to or
// from a dialog control (pDX->m_bSaveAndValidate: from the control); the
// DDV_ routines, called right after the DDX_ of the same control, check the
// member while saving. A refused value shows the class library's message
// box, puts the focus back on the control and fails the pass, so
// UpdateData answers FALSE and OnOK keeps the dialog open.
#include <windows.h>

#include "framework/AfxString.h"
#include "framework/Dialog.h"

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// An integer in decimal; a text that is not one is refused.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// Check box state (BST_UNCHECKED, BST_CHECKED).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Ties the control object to the dialog's control the first time (subclasses it).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

// The texts of the refusals (the class library's own wording).
extern const char kDdvMaxCharsText[];   // %1 the limit
extern const char kDdvMinMaxIntText[];  // %1 and %2 the limits
extern const char kDdxIntegerText[];
