// Resource identifiers of Lumbrix.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_LUMBRIX_DIALOG 102
#define IDC_STATIC_TEXT 1000
