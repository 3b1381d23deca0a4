#pragma once
// The workspace's item-list page over its document's item table, for a
// factory that does not see the table's declarations.
class CWnd;
class WorkspaceWindow;

// The page (not yet created) over the table the document has; without one
// the page lists nothing. No table is made: opening a return leaves the
// file unchanged.
CWnd* MakeItemListPage(WorkspaceWindow* window);
