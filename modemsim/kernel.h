/*
 * The kernel interface the request handling is written against: the DDK's
 * headers in the driver, a small stand-in of the same names (kernel_standin.h,
 * beside this file) when the driver's code is built as an ordinary program:
 * the fuzz harness of fuzz/modemsim and the unit tests of tests/unit/modemsim.
 */
#ifndef MODEMSIM_KERNEL_H
#define MODEMSIM_KERNEL_H

#ifdef MODEMSIM_KERNEL_STANDIN
#include "kernel_standin.h"
#else
#include <ntifs.h>
#endif

#endif
