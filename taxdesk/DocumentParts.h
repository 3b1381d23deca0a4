#pragma once
// The program's makers of a return document's parts: its command modules,
// slot by slot in their order of precedence (the ninth comes from the
// workspace), and its form windows, each with its eight handlers.
//
// Win32 only.
class CWnd;
class FormInstance;
class HandlerList;
class ProgramDocument;

// Registers the makers with ProgramDocument (once, before the first document).
void RegisterDocumentParts();

// The form window of the instance with its handlers attached, or null.
CWnd* MakeProgramFormWindow(ProgramDocument* document, FormInstance* instance);
// The handler list of a window MakeProgramFormWindow made; null for another.
HandlerList* FormWindowHandlers(CWnd* window);
