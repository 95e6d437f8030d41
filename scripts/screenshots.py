#!/usr/bin/env python3
"""make screenshots: pictures of Orvanta under Wine, taken from the session's Xvfb display
and cropped to the window: docs/img/orvanta-main.png (the main window during a scroll
test), docs/img/orvanta-result.png (the result dialog), docs/img/orvanta-settings.png
(the settings dialog).

The session's windows are unmanaged (X11 driver "Managed" = N, set in every session's
prefix), so Wine draws the window frames itself, as there is no window manager on the display. A dialog is photographed with the main window's X window
unmapped: on this display a dialog over the main window is otherwise shown black."""
import ctypes
import ctypes.util
import subprocess
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
from harness import session

OUT = REPO / "docs" / "img"
REG_ROOT = "HKEY_CURRENT_USER\\Software\\OrvantaScreenshots"


class X11:
    """Just enough Xlib (through ctypes) to unmap a top-level X window by its name."""

    def __init__(self, display):
        lib = ctypes.util.find_library("X11") or "libX11.so.6"
        self.x = ctypes.cdll.LoadLibrary(lib)
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
        self.x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        self.x.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open X display %s" % display)

    def unmap(self, name):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        self.x.XQueryTree(self.dpy, self.x.XDefaultRootWindow(self.dpy), ctypes.byref(root), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count))
        found = 0
        for i in range(count.value):
            title = ctypes.c_char_p()
            if self.x.XFetchName(self.dpy, children[i], ctypes.byref(title)) and title.value:
                if title.value.decode("latin-1") == name:
                    self.x.XUnmapWindow(self.dpy, children[i])
                    found += 1
                self.x.XFree(title)
        if children:
            self.x.XFree(children)
        self.x.XFlush(self.dpy)
        return found

    def close(self):
        self.x.XCloseDisplay(self.dpy)


def shoot(s, hwnd, name):
    left, top, right, bottom = (int(v) for v in s.wintool("rect", hwnd).split())
    whole = OUT / (name + "-screen.png")
    s.screenshot(whole)
    target = OUT / (name + ".png")
    subprocess.run(["convert", str(whole), "-crop", "%dx%d+%d+%d" % (right - left, bottom - top, left, top),
                    "+repage", str(target)], check=True, stdin=subprocess.DEVNULL)
    whole.unlink()
    print("wrote %s (%dx%d)" % (target.relative_to(REPO), right - left, bottom - top))


def main():
    s = session()
    OUT.mkdir(parents=True, exist_ok=True)
    orvanta = s.exe("Orvanta.exe")
    x11 = X11(s.display)
    try:
        # The main window with its pane while the scroll test runs.
        s.modemsim.reset()
        proc = s.start(orvanta, ["/A", "/TM0", "/R", REG_ROOT, s.modemsim.name])
        main_window = s.find_window("Orvanta", wait_ms=15000)
        s.modemsim.wait_for_requests(1, 30)
        time.sleep(2.0)
        shoot(s, main_window, "orvanta-main")
        proc.wait(60)

        # The result dialog of a run with a move and a do-nothing test.
        s.modemsim.reset()
        s.modemsim.script(Verdict_101=0, Verdict_102=3)
        proc = s.start(orvanta, ["/A", "/TS0", "/N", s.modemsim.name])
        dialog = s.find_window("Orvanta result", wait_ms=30000)
        x11.unmap("Orvanta")
        time.sleep(1.0)
        shoot(s, dialog, "orvanta-result")
        s.wintool("key", dialog, "27")
        proc.wait(30)

        # The settings dialog of manual mode.
        s.modemsim.reset()
        proc = s.start(orvanta, ["/R", REG_ROOT, s.modemsim.name])
        main_window = s.find_window("Orvanta", wait_ms=15000)
        time.sleep(0.5)
        s.wintool("command", main_window, "32771")
        dialog = s.find_window("Manual test ", wait_ms=15000)
        x11.unmap("Orvanta")
        time.sleep(1.0)
        shoot(s, dialog, "orvanta-settings")
        s.wintool("key", dialog, "27")
        s.wintool("wait-gone", dialog, "10000")
        s.wintool("close", main_window)
        proc.wait(30)
    finally:
        x11.close()
        s.reg_delete_key(REG_ROOT)
        s.modemsim.reset()


if __name__ == "__main__":
    main()
