// Resource identifiers of Orvanta: one header for the resource script and
// the C++ code. The framework's own command and string ids are apart, in
// framework/framework_ids.h.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Resource sets of the document template: menu, accelerators, document string
// and icon share one id. The manual-mode set has only a menu.
#define IDR_MAINFRAME 128  // automatic mode
#define IDR_MANUAL 134     // manual mode

// Dialog templates.
#define IDD_SETTINGS 133
#define IDD_RESULT 135
#define IDD_DRIVER_NAME 136

// Result dialog (IDD_RESULT).
#define IDC_RESULT_MOVE_GROUP 1009
#define IDC_RESULT_SCROLL_GROUP 1010
#define IDC_RESULT_NOTHING_GROUP 1012
#define IDC_RESULT_SCROLL_RESULT 1013
#define IDC_RESULT_MOVE_RESULT 1014
#define IDC_RESULT_SCROLL_FLAG 1015
#define IDC_RESULT_MOVE_FLAG 1016
#define IDC_RESULT_NOTHING_FLAG 1017
#define IDC_RESULT_NOTHING_RESULT 1018

// Settings dialog (IDD_SETTINGS). OK is hidden; the visible "Ok" is IDCANCEL.
#define IDC_SETTINGS_SCROLL_SPEED 1003
#define IDC_SETTINGS_SCROLL_REPEAT 1006
#define IDC_SETTINGS_MOVE_SPEED 1007  // hidden
#define IDC_SETTINGS_MOVE_REPEAT 1008
#define IDC_SETTINGS_MOVE_GROUP 1009
#define IDC_SETTINGS_SCROLL_GROUP 1010

// Driver-name dialog (IDD_DRIVER_NAME).
#define IDC_DRIVER_NAME 1014

// Child id of the text pane the main frame creates.
#define IDC_TEXT_PANE 301

// Commands of the manual-mode "&Test" menu.
#define ID_TEST_SETTINGS 32771
#define ID_TEST_ALL 32773
#define ID_TEST_SCROLL 32774
#define ID_TEST_MOVE 32775
#define ID_TEST_NOTHING 32776
