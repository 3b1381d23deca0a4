#pragma once
// Ids of the interface kit tests' resources (tests/data/ui_test.rc.in).
#define IDS_UI_CAPTION 100
#define IDS_UI_TIP 101
#define IDS_UI_LIST_ITEM 102
#define IDS_UI_LABEL1 103
#define IDS_UI_LABEL2 104
#define IDS_UI_LABEL3 105
#define IDS_UI_LONG_TIP 106
#define IDS_UI_STATUS 107
#define IDD_UI_PLAIN 300
#define IDD_UI_STATUS 301
#define IDD_UI_STATUS_FIXED 302
#define IDD_UI_HOST 303
#define IDC_UI_CHECK 1010
#define IDC_UI_LIST 1011
#define IDC_UI_COMBO 1012
#define IDC_UI_EDIT 1013
#define IDB_UI_PICTURE1 400
#define IDB_UI_PICTURE2 401
#define IDD_UI_ENTRIES 304
#define IDD_UI_ITEM_STATUS 305
