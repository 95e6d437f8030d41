/*
 * modemsim_access_probe DEVICE: what a handle opened for reading only may ask
 * of the simulated driver, as the end-to-end tests check it. Prints
 * "reset_readonly=E request_readonly=E", the Win32 error of each call (0: it
 * succeeded): the private reset code, and the request code 0x222000 with a
 * 36-byte stop of test 7, each on a handle opened with GENERIC_READ only.
 * A test-suite tool: it is built with the driver but does not ship.
 */
#include <windows.h>
#include <stdio.h>

#define MODEMSIM_IOCTL 0x222000u
#define MODEMSIM_IOCTL_RESET 0x22A004u

static DWORD ControlReadOnly(const char* device, DWORD code) {
    BYTE block[36] = {0x04, 0x00, 0x00, 0xf0, 0x04, 0, 0, 0, 0, 0, 0,
                      0,    0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 7};
    BOOL withBlock = code == MODEMSIM_IOCTL;
    DWORD returned = 0, result = 0;
    HANDLE h =
        CreateFileA(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return 0x10000 | GetLastError(); /* not even opened */
    if (!DeviceIoControl(h, code, withBlock ? block : NULL, withBlock ? sizeof(block) : 0,
                         withBlock ? block : NULL, withBlock ? sizeof(block) : 0, &returned, NULL))
        result = GetLastError();
    CloseHandle(h);
    return result;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: modemsim_access_probe \\\\.\\NAME\n");
        return 2;
    }
    printf("reset_readonly=%lu request_readonly=%lu\n",
           (unsigned long)ControlReadOnly(argv[1], MODEMSIM_IOCTL_RESET),
           (unsigned long)ControlReadOnly(argv[1], MODEMSIM_IOCTL));
    fflush(stdout);
    return 0;
}
