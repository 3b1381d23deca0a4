/*
 * Keeps the ids as plain macros, since a resource compiler understands #define but not C++ enums
 * or constants.
 */
#pragma once
// Ids of the framework tests' resources (tests/data/framework_test.rc.in).
#define IDS_HELLO 100
#define IDS_FORMAT1 101
#define IDS_FORMAT2 102
#define IDS_MISSING 199
#define IDS_FRAME 128
// Equal to IDS_FRAME without a clash, because Windows looks resources up by type as well as id.
#define IDR_MAINFRAME 128
#define IDR_TOOLBAR 130
#define IDD_SIMPLE 200
#define IDD_OWNERDRAW 201
#define IDD_MISSING 299
#define IDC_NAME 1001
#define IDC_CITY 1002
#define IDC_APPLY 1003
#define IDC_FLAG 1004
#define IDC_LIST 1010
#define IDC_COMBO 1011
#define IDC_DRAWN 1012
#define IDC_PICTURE 1013
#define ID_CMD_ALPHA 32001
#define ID_CMD_BETA 32002
#define ID_CMD_GAMMA 32003
#define ID_CMD_UNHANDLED 32004
#define ID_CMD_RANGE_FIRST 32010
// Inclusive end: 32010 to 32019 spans ten ids.
#define ID_CMD_RANGE_LAST 32019
#define ID_INDICATOR_TEST 32050
