#pragma once
// The workspace's navigation list, kept in the document file as its item
// table: made and refreshed by a TableItemBuilder for the workspace window.
#include "foundation/Status.h"

class DocumentItemTable;
class ItemRowConditions;
class TableItemBuilder;
class WorkspaceWindow;

// The rows' conditions answered by the window's return (the caller owns it).
ItemRowConditions* CreateWindowRowConditions(WorkspaceWindow* window);
// A builder of the navigation list into the table for the window's return;
// null without a return, file or name table.
TableItemBuilder* CreateNavigationBuilder(WorkspaceWindow* window, DocumentItemTable* table,
                                          ItemRowConditions* conditions);
// The file's item table: made and filled when the file has none, rebuilt
// when it is stale; the file counts as changed only when it did before.
// Null without a return or file; status tells why.
DocumentItemTable* InstallNavigationTable(WorkspaceWindow* window, StatusCode* status);
