// Resource identifiers of Lumbrix.
#pragma once

#define IDR_MAINFRAME 128
