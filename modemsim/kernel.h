/*
 * The kernel interface the request handling is written against: the DDK's
 * headers in the driver, a small stand-in of the same names when the handling
 * is built as an ordinary program (the fuzz harness).
 */
#ifndef MODEMSIM_KERNEL_H
#define MODEMSIM_KERNEL_H

#ifdef MODEMSIM_KERNEL_STANDIN
#include "kernel_standin.h"
#else
#include <ntifs.h>
#endif

#endif
