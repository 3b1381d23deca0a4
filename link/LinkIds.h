#pragma once
/* Resource ids of the accounting-data link: dialog templates, their
   controls, row bitmaps and string-table texts (data/link.rc). Plain
   defines, read by the resource compiler too. */

/* Dialog templates */
#define IDD_LINK_DATA_FILE 24207
#define IDD_LINK_IMPORT_NOTICE 24208
#define IDD_LINK_REMOVE 24209
#define IDD_LINK_PERIOD 24215
#define IDD_LINK_MAIN 24217
#define IDD_LINK_BUSY 12413
#define IDD_LINK_REVIEW 12704
#define IDD_LINK_ROWS 12705

/* Controls */
#define IDC_LINK_BUSY_TEXT 1000
#define IDC_LINK_REVIEW_LIST 1000
#define IDC_LINK_ROWS_LIST 1000
#define IDC_LINK_ROWS_TITLE 1001
#define IDC_LINK_FILE_TEXT 1026
#define IDC_LINK_NOTICE_OFF 1027
#define IDC_LINK_HEADER 1028
#define IDC_LINK_BROWSE 1030
#define IDC_LINK_MAPPING 1031
#define IDC_LINK_REMOVE_TEXT 1039
#define IDC_LINK_NOTICE_TEXT 1049
#define IDC_LINK_TREE 1050
#define IDC_LINK_START 1110
#define IDC_LINK_END 1111
#define IDC_LINK_CASH 1112
#define IDC_LINK_ACCRUAL 1113
#define IDC_LINK_PERIOD_TEXT 1115
#define IDC_LINK_MAIN_FILE 24486

/* Commands */
#define ID_LINK_IMPORT 24201
#define ID_LINK_REMOVE 24202
#define ID_FIELD_IMPORTED_ROWS 10009

/* Row bitmaps (bit 0 last child, bit 1 open) */
#define IDB_LINK_ROW_PERSONAL 24240
#define IDB_LINK_ROW_SUBGROUP 24244
#define IDB_LINK_ROW_GROUP 24248
#define IDB_LINK_ROW_CONNECTOR 24256
#define IDB_LINK_ROW_ACCOUNTING 24272
#define IDB_LINK_ROW_DLG_SUBGROUP 24276
#define IDB_LINK_ROW_DLG_GROUP 24278
