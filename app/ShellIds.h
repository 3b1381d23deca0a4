#pragma once
// Resource and command ids of the application shell, shared by the C++ code
// and the program's resource script (plain #defines so the resource compiler
// reads them).

// Frame, menus, toolbar and status line.
#define IDR_MAINFRAME_MENU 30000      /* the frame's menu; RCDATA: the toolbar's button ids */
#define IDR_DOCUMENT_MENU 30001       /* a document's menu, accelerators and toolbar bitmap */
#define IDR_TOOLBAR_BUTTONS 30000
#define IDB_TOOLBAR 30001
#define IDR_ACCELERATORS 30001
#define IDR_STARTUP_SOUND 30002
#define IDI_PROGRAM 8000
#define IDI_FAILURE 10007
#define IDB_BUSY_FIRST 10001          /* busy pictures 10001-10006 */
#define IDB_BUSY_LAST 10006
#define IDB_PAPER 10003              /* the paper texture; busy picture 3 is kept at 10103 */
#define IDB_BUSY_THIRD 10103
#define IDD_RETURN_TYPE 10001
#define IDD_DISK_PROMPT 25703
#define IDC_RETURN_TYPE_LIST 1000
#define IDC_DISK_PROMPT_TEXT 1010
#define IDC_STATUS_BUTTON 21000       /* the status line's button */
#define IDW_MAIN_TOOLBAR 0xE800
#define IDW_STATUS_LINE 0xE801

// Commands.
#define ID_CMD_FILE_NEW 10000
#define ID_CMD_STARTUP_DONE 10027
#define ID_CMD_STARTUP_VIEW 10032
#define ID_CMD_STARTUP_PRINT 10033

// String-table texts of the program module.
#define IDS_INI_NAME 9042
#define IDS_FRAME_TITLE 0xE000
#define IDS_SETUP_COMMAND 10508
#define IDS_PREFIX_PRINT 10642
#define IDS_PREFIX_VIEW 10643
#define IDS_SECTION_PROGRAM 10591
#define IDS_KEY_INSTALL 10592
#define IDS_SECTION_DOCUMENTS 10593
#define IDS_KEY_LAST_DOCUMENT 10594
#define IDS_SECTION_CONFIGURED 10595
#define IDS_KEY_CONFIGURED 10596
#define IDS_KEY_PRELOAD 20684
#define IDS_DEFAULT_PRELOAD 20685
#define IDS_KEY_STARTUP_SWITCH 20686
#define IDS_DEFAULT_STARTUP_SWITCH 20687
#define IDS_SECTION_STARTUP 10618
#define IDS_KEY_VERSION 10619
#define IDS_KEY_OUTCOME 10620
#define IDS_NO_VERSION 10621
#define IDS_VERSION 10622
#define IDS_PREVIOUS_VERSION 10623
#define IDS_MARKER_FILE 10624
#define IDS_KEY_MARKER_FOLDER 10625
#define IDS_SECTION_MARKER 10626
#define IDS_FIRST_RUN 10627
#define IDS_OUTCOME_OK 10628
#define IDS_OUTCOME_214 10629
#define IDS_OUTCOME_DOCUMENT 10630
#define IDS_OUTCOME_STARTUP 10631
#define IDS_OUTCOME_MEMORY 10632
#define IDS_OUTCOME_FILE 10633
#define IDS_OUTCOME_FILE_DAMAGED 10634
#define IDS_OUTCOME_NO_MESSAGES 10635
#define IDS_OUTCOME_146 10636
#define IDS_OUTCOME_DEFAULT 10637
#define IDS_OUTCOME_122 10638
#define IDS_OUTCOME_131 10640
#define IDS_OUTCOME_120 10641
#define IDS_ONLY_FIRST_OPENS 20504
#define IDS_RESOURCE_LIBRARY 21501
#define IDS_PANE_FIRST 10578
#define IDS_PANE_SECOND 10573
#define IDS_PANE_THIRD 20697
#define IDS_PANE_THIRD_COMMAND 20698
#define IDS_STATUS_FONT 21534
#define IDS_STATUS_BUTTON 21535
#define IDS_TITLE_WITH_FILE 10512
#define IDS_RETURN_FORMS_MISSING 10542
#define IDS_RETURN_LINES_MISSING 10543
#define IDS_RETURN_PART_UNREAD 10544
#define IDS_RETURN_DAMAGED 9031     /* %1 the file: opened read-only */
#define IDS_RETURN_NOT_SAVED 9032   /* a save of a return not read whole */
#define IDS_RUN_FAILED 9049
#define IDS_SOUND_TYPE 21536

// Frame pieces and the main frame's own commands.
#define IDW_CAPTION_STRIP 10240       /* the caption frame's button strip */
#define ID_CMD_CAPTION_CLOSE 21006    /* the caption strip's button */
#define ID_CMD_STATUS_BUTTON 21000
#define ID_CMD_LAYOUT_DOCKED 21010
#define ID_CMD_LAYOUT_PLAIN 21011
#define ID_CMD_CALCULATOR 0x5401
#define ID_CMD_SCREEN_10538 21020
#define ID_CMD_SCREEN_10525 21021
#define ID_CMD_SCREEN_10529 21022
#define ID_CMD_FLAG_TOGGLE 21023
#define ID_CMD_SERVICE 21024
#define ID_CMD_PRINT_ALIGNMENT 12145
#define IDD_CALCULATOR 8001
#define IDD_TIMED_BITMAP 10021

#ifdef RC_INVOKED
// The framework's ids (framework/ResourceIds.h holds them as C++ constants).
#define AFX_IDS_IDLEMESSAGE 0xE001
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_PRINT 0xE107
#define ID_FILE_MRU_FILE1 0xE110
#define ID_WINDOW_ARRANGE 0xE131
#define ID_WINDOW_CASCADE 0xE132
#define ID_WINDOW_TILE_HORZ 0xE133
#define ID_WINDOW_TILE_VERT 0xE134
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_HELP_INDEX 0xE142
#endif
