/*
 * modemsim: a simulated host-based modem driver.
 *
 * A real kernel-mode driver that answers the graphics test's request block
 * on I/O control code 0x222000 (METHOD_BUFFERED). It keeps one measurement
 * at a time: a start request for a known test id begins it, the stop
 * request for the same test id ends it and returns a verdict in the 4-byte
 * payload (answer.c decides; dispatch.c handles the request packets).
 *
 * It can be scripted while it runs: REG_DWORD values under its service key's
 * Parameters subkey are read at every request and change how it answers
 * (script_registry.c). Every request it receives is logged, one line per
 * request, with the raw bytes as they arrived and when they arrived, by a
 * writer thread of its own (log_writer.c). README.md describes both.
 *
 * Device names come from the name it was installed under (the last component
 * of its service key), so the same image serves \\.\ANY_NAME. Only SYSTEM and
 * the Administrators group may open the device.
 */
#include "dispatch.h"
#include "log_writer.h"
#include "platform.h"
#include "script_registry.h"
#include "security.h"

#define NAME_MAX_CHARS 64

static WCHAR g_nameBuf[NAME_MAX_CHARS + 1];
static UNICODE_STRING g_name;
static WCHAR g_symlinkBuf[NAME_MAX_CHARS + 16];
static UNICODE_STRING g_symlink;

static KMUTEX g_stateLock;
static LARGE_INTEGER g_qpcFrequency;

/* ---- what the request handling needs of the kernel ----------------------- */

void MsTakeStamp(STAMP* s) {
    LARGE_INTEGER count = KeQueryPerformanceCounter(NULL);
    ULONG64 c = (ULONG64)count.QuadPart;
    ULONG64 f = (ULONG64)g_qpcFrequency.QuadPart;
    LARGE_INTEGER now;
    s->qpcMicros = f ? (c / f) * 1000000ull + (c % f) * 1000000ull / f : 0;
    KeQuerySystemTime(&now);
    /* 100 ns units since 1601 -> microseconds since 1970 */
    s->unixMicros = ((ULONG64)now.QuadPart - 116444736000000000ull) / 10ull;
}

void MsLockState(void) { KeWaitForSingleObject(&g_stateLock, Executive, KernelMode, FALSE, NULL); }

void MsUnlockState(void) { KeReleaseMutex(&g_stateLock, FALSE); }

void MsDelay(ULONG milliseconds) {
    LARGE_INTEGER interval;
    interval.QuadPart = -(LONGLONG)milliseconds * 10000;
    KeDelayExecutionThread(KernelMode, FALSE, &interval);
}

/* ---- dispatch entry points, as the I/O manager calls them ---------------- */

static NTSTATUS NTAPI DispatchCreateClose(PDEVICE_OBJECT device, PIRP irp) {
    UNREFERENCED_PARAMETER(device);
    return MsDispatchCreateClose(irp);
}

static NTSTATUS NTAPI DispatchDeviceControl(PDEVICE_OBJECT device, PIRP irp) {
    UNREFERENCED_PARAMETER(device);
    return MsDispatchDeviceControl(irp);
}

/* ---- who may open the device --------------------------------------------- */

/* The device's access list: SYSTEM and Administrators (security.c).
   IoCreateDeviceSecure lives in a static library mingw-w64 does not have, so
   the descriptor is set here. */
static NTSTATUS RestrictToAdministrators(PDEVICE_OBJECT device) {
    MS_ADMIN_ONLY descriptor;
    HANDLE handle = NULL;
    NTSTATUS status = MsAdminOnlyDescriptor(&descriptor, 0);
    if (!NT_SUCCESS(status)) return status;
    status = ObOpenObjectByPointer(device, OBJ_KERNEL_HANDLE, NULL, WRITE_DAC, NULL, KernelMode, &handle);
    if (!NT_SUCCESS(status)) return status;
    status = ZwSetSecurityObject(handle, DACL_SECURITY_INFORMATION, &descriptor.sd);
    ZwClose(handle);
    return status;
}

/* ---- load and unload ----------------------------------------------------- */

static VOID NTAPI DriverUnload(PDRIVER_OBJECT driver) {
    IoDeleteSymbolicLink(&g_symlink);
    if (driver->DeviceObject) IoDeleteDevice(driver->DeviceObject);
    MsLogWriterStop();
}

/* The service name: the last component of the service key's path. */
static BOOLEAN TakeServiceName(PUNICODE_STRING registryPath) {
    USHORT count = registryPath->Length / sizeof(WCHAR);
    USHORT start = count;
    USHORT i;
    while (start > 0 && registryPath->Buffer[start - 1] != L'\\') --start;
    if (count - start == 0 || count - start > NAME_MAX_CHARS) return FALSE;
    for (i = 0; i < count - start; ++i) g_nameBuf[i] = registryPath->Buffer[start + i];
    g_nameBuf[count - start] = 0;
    RtlInitUnicodeString(&g_name, g_nameBuf);
    return TRUE;
}

/* prefix + the service name, zero-terminated, into buf. */
static void NameWithPrefix(const char* prefix, WCHAR* buf, UNICODE_STRING* out) {
    ULONG n = 0, i;
    for (i = 0; prefix[i]; ++i) buf[n++] = (WCHAR)prefix[i];
    for (i = 0; i < g_name.Length / sizeof(WCHAR); ++i) buf[n++] = g_name.Buffer[i];
    buf[n] = 0;
    RtlInitUnicodeString(out, buf);
}

NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    WCHAR deviceBuf[NAME_MAX_CHARS + 16];
    UNICODE_STRING deviceName;
    PDEVICE_OBJECT device = NULL;
    NTSTATUS status;

    if (!registryPath || !registryPath->Buffer || !TakeServiceName(registryPath))
        return STATUS_INVALID_PARAMETER;
    if (!MsScriptInit(registryPath)) return STATUS_NAME_TOO_LONG;
    NameWithPrefix("\\Device\\", deviceBuf, &deviceName);
    NameWithPrefix("\\DosDevices\\", g_symlinkBuf, &g_symlink);

    KeInitializeMutex(&g_stateLock, 0);
    KeQueryPerformanceCounter(&g_qpcFrequency);

    /* The dispatch table is complete before the device exists, so no request
       can find an entry missing. */
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreateClose;
    driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchCreateClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchCreateClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
    driver->DriverUnload = DriverUnload;

    status = MsLogWriterStart(driver, &g_name);
    if (!NT_SUCCESS(status)) return status;
    status =
        IoCreateDevice(driver, 0, &deviceName, FILE_DEVICE_UNKNOWN, FILE_DEVICE_SECURE_OPEN, FALSE, &device);
    if (NT_SUCCESS(status)) {
        status = RestrictToAdministrators(device);
        if (!NT_SUCCESS(status)) IoDeleteDevice(device);
    }
    if (NT_SUCCESS(status)) {
        status = IoCreateSymbolicLink(&g_symlink, &deviceName);
        if (!NT_SUCCESS(status)) IoDeleteDevice(device);
    }
    if (!NT_SUCCESS(status)) {
        MsLogWriterStop();
        return status;
    }
    device->Flags |= DO_BUFFERED_IO;
    /* Last: from here on the I/O manager lets requests reach the device. */
    device->Flags &= ~(ULONG)DO_DEVICE_INITIALIZING;

    MsLogEventNow("LOAD");
    return STATUS_SUCCESS;
}
