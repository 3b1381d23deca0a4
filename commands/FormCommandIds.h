#pragma once
// The command ids and texts of the form commands: the document modules'
// delete command and the form windows' own (copies, linked form, zoom).
// Plain #defines so that the resource script reads them too.

#define ID_CMD_DELETE_FORM 24100      /* delete the active window's form, asking first */
#define ID_CMD_NEXT_COPY 24101
#define ID_CMD_PREVIOUS_COPY 24102
#define ID_CMD_NEW_COPY 24103
#define ID_CMD_GO_TO_LINKED 24104     /* its menu text ends in the letter o: the linked form's title follows */
#define ID_CMD_RESTORE_LINKED 24105
#define ID_CMD_LINKED_FORM 24106      /* the form filed on the current line: show or delete it */
#define ID_CMD_ADD_FORM 24108         /* a form picked from those the return can take another copy of */
#define ID_CMD_GO_TO_FIELD 24109      /* a field picked in the form's field list */
#define ID_CMD_HIGHLIGHT 24107        /* the return's "highlight entry fields" switch */
#define ID_CMD_SHOW_NOTES 24129       /* the notes file beside the program */
#define ID_CMD_FIND_NEXT_MARKED 24133 /* the next field marked as an estimate or noted */
#define ID_CMD_REVIEW_LIST 24135      /* the active return's review panel */
#define ID_CMD_SHOW_FORMS 24136       /* the return's forms listed, the selected ones opened */
#define ID_CMD_CHECK_REVIEW 24137     /* the check review panel: the chosen reports' items one at a time */
#define ID_CMD_CHECK_REPORT 24138     /* the reports to print chosen, then printed */
#define ID_CMD_REPLACE_FORM 24139     /* the active window's form replaced by a variant of its form */
#define IDS_VARIANT_PICK_TITLE 24150  /* the caption of its pick list */
#define ID_CMD_GO_TO_LINE 24134       /* a named line of the library, picked in the go-to list */
#define ID_CMD_CALC_FIRST 24140       /* the calculation commands, one range: */
#define ID_CMD_RECALC_RETURN 24140    /*   every form of the active return worked out again */
#define ID_CMD_RECALC_FORM 24141      /*   the active window's form worked out again */
#define ID_CMD_RESTORE_CALC 24142     /*   the current field's typed-over amount gives way to the calculation */
#define ID_CMD_SHOW_CALC 24143        /*   how the current field's amount is worked out */
#define ID_CMD_CALC_LAST 24143
#define IDD_GO_TO_LINE 23902
#define ID_CMD_ZOOM_FIRST 24110       /* 60, 80, ... 200 percent: 24110-24117 */
#define ID_CMD_ZOOM_LAST 24117
#define ID_CMD_ZOOM_FIT 24118
#define ID_CMD_ZOOM_ALL_FIRST 24120   /* every form window of the document, kept for new ones: 24120-24127 */
#define ID_CMD_ZOOM_ALL_LAST 24127
#define ID_CMD_ZOOM_ALL_FIT 24128

#define IDS_DELETE_MENU 12312         /* %s the form's title */
