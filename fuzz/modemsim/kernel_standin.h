/*
 * A stand-in for the few kernel declarations the driver's request handling
 * uses, so that it builds as an ordinary program: the I/O request packet and
 * its stack location (only the fields the handling reads or writes), the
 * status codes, IoCompleteRequest. The harness implements IoCompleteRequest
 * and counts completions in the packet.
 */
#ifndef MODEMSIM_KERNEL_STANDIN_H
#define MODEMSIM_KERNEL_STANDIN_H

#include <stddef.h>
#include <stdint.h>

typedef unsigned char UCHAR;
typedef uint16_t USHORT;
typedef uint16_t WCHAR;
typedef uint32_t ULONG;
typedef uint64_t ULONG64;
typedef int64_t LONGLONG;
typedef uintptr_t ULONG_PTR;
typedef int32_t NTSTATUS;
typedef UCHAR BOOLEAN;
typedef void* PVOID;

#define TRUE 1
#define FALSE 0
#define UNREFERENCED_PARAMETER(p) ((void)(p))

#define STATUS_SUCCESS ((NTSTATUS)0x00000000)
#define STATUS_PENDING ((NTSTATUS)0x00000103)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000D)
#define STATUS_INVALID_DEVICE_REQUEST ((NTSTATUS)0xC0000010)

#define IRP_MJ_CREATE 0x00
#define IRP_MJ_CLOSE 0x02
#define IRP_MJ_DEVICE_CONTROL 0x0e
#define IRP_MJ_CLEANUP 0x12

#define IO_NO_INCREMENT 0

typedef struct {
    NTSTATUS Status;
    ULONG_PTR Information;
} IO_STATUS_BLOCK;

typedef struct {
    UCHAR MajorFunction;
    union {
        struct {
            ULONG OutputBufferLength;
            ULONG InputBufferLength;
            ULONG IoControlCode;
            PVOID Type3InputBuffer;
        } DeviceIoControl;
    } Parameters;
} IO_STACK_LOCATION, *PIO_STACK_LOCATION;

typedef struct {
    union {
        PVOID SystemBuffer;
    } AssociatedIrp;
    IO_STATUS_BLOCK IoStatus;
    PIO_STACK_LOCATION CurrentStackLocation;
    /* Not in the kernel's packet: how often IoCompleteRequest was called for it. */
    unsigned StandinCompletions;
} IRP, *PIRP;

static inline PIO_STACK_LOCATION IoGetCurrentIrpStackLocation(PIRP irp) { return irp->CurrentStackLocation; }

#ifdef __cplusplus
extern "C" {
#endif
void IoCompleteRequest(PIRP irp, int priorityBoost);
#ifdef __cplusplus
}
#endif

#endif
