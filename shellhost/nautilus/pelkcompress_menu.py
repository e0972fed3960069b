"""PelkCompress in the Nautilus context menu.

A Nautilus menu provider that hosts the PelkCompress context-menu handler (PelkCompressShellExt.so)
as a file manager hosts it on Windows: for each selection of local files it asks the handler, through
PelkShellHost.so beside this file, which commands it offers, shows each with its text and help, and
when one is chosen invokes that command on the handler that built the menu. The handler is the one
registered for its class in the PelkCompress registry (PelkShellHost --register), read on every
request, so registering or unregistering takes effect at the next right-click.

Install per user by linking this file into ~/.local/share/nautilus-python/extensions/ (see README).
A system-wide package installs a copy with INSTALLED_FOLDER set instead: the host library and the
handler are then loaded from that folder by path, and no registration is needed.
$PELK_SHELL_HOST_LIBRARY names another PelkShellHost.so (for tests); with $PELK_NAUTILUS_LOG set, each
menu given to Nautilus and each invocation is appended to that file (for the real Nautilus check).
"""
import ctypes
import os

import gi

gi.require_version("Nautilus", "4.0")
from gi.repository import GObject, Nautilus  # noqa: E402

# Menus kept alive so that an item shown a moment ago can still be invoked on its own handler.
KEPT_MENUS = 4

# The program folder of a system-wide install (set by its package), else None.
INSTALLED_FOLDER = None


def host_library_path():
    folder = INSTALLED_FOLDER or os.path.dirname(os.path.realpath(__file__))
    return os.environ.get("PELK_SHELL_HOST_LIBRARY") or os.path.join(folder, "PelkShellHost.so")


def handler_library_path():
    """The handler to load by path, or None for the one registered for its class."""
    return os.path.join(INSTALLED_FOLDER, "PelkCompressShellExt.so").encode("utf-8") if INSTALLED_FOLDER else None


def load_host_library(path):
    api = ctypes.CDLL(path)
    api.pelk_shell_menu_build.restype = ctypes.c_void_p
    api.pelk_shell_menu_build.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p), ctypes.c_int]
    api.pelk_shell_menu_result.restype = ctypes.c_int32
    api.pelk_shell_menu_result.argtypes = [ctypes.c_void_p]
    api.pelk_shell_menu_count.restype = ctypes.c_int
    api.pelk_shell_menu_count.argtypes = [ctypes.c_void_p]
    for name in ("verb", "text", "help"):
        function = getattr(api, "pelk_shell_menu_" + name)
        function.restype = ctypes.c_char_p
        function.argtypes = [ctypes.c_void_p, ctypes.c_int]
    api.pelk_shell_menu_invoke.restype = ctypes.c_int32
    api.pelk_shell_menu_invoke.argtypes = [ctypes.c_void_p, ctypes.c_int]
    api.pelk_shell_menu_free.restype = ctypes.c_int32
    api.pelk_shell_menu_free.argtypes = [ctypes.c_void_p]
    return api


def log(line):
    path = os.environ.get("PELK_NAUTILUS_LOG")
    if path:
        with open(path, "a", encoding="utf-8") as out:
            out.write(line + "\n")


def selection_paths(files):
    """The UTF-8 paths of a selection of local files; None when any item is not a local file or its
    name is not valid UTF-8 (such a name cannot travel as text to the handler and back)."""
    paths = []
    for info in files:
        location = info.get_location()
        path = location.get_path() if location is not None else None
        if not path:
            return None
        try:
            paths.append(path.encode("utf-8") if isinstance(path, str) else path.decode("utf-8").encode("utf-8"))
        except (UnicodeEncodeError, UnicodeDecodeError):
            return None
    return paths or None


class HostedMenu:
    """One handler with the menu it built for one selection."""

    def __init__(self, api, paths):
        self._api = api
        array = (ctypes.c_char_p * len(paths))(*paths)
        self._menu = api.pelk_shell_menu_build(handler_library_path(), array, len(paths))
        self.items = []
        if self._menu:
            for index in range(api.pelk_shell_menu_count(self._menu)):
                self.items.append(tuple(getattr(api, "pelk_shell_menu_" + field)(self._menu, index).decode("utf-8")
                                        for field in ("verb", "text", "help")))

    @property
    def is_open(self):
        return bool(self._menu)

    def invoke(self, index):
        """The HRESULT of InvokeCommand, or None for a menu already closed."""
        if not self._menu:
            return None
        return self._api.pelk_shell_menu_invoke(self._menu, index)

    def close(self):
        if self._menu:
            self._api.pelk_shell_menu_free(self._menu)
            self._menu = None


class PelkCompressMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    def __init__(self):
        super().__init__()
        self._api = None
        self._menus = []

    def _host(self):
        if self._api is None:
            self._api = load_host_library(host_library_path())
        return self._api

    def _keep(self, menu):
        self._menus.append(menu)
        while len(self._menus) > KEPT_MENUS:
            self._menus.pop(0).close()

    def get_file_items(self, *arguments):
        # Nautilus 4 passes the files alone; older versions passed the window first.
        files = arguments[-1] if arguments else []
        paths = selection_paths(files)
        if not paths:
            return []
        menu = HostedMenu(self._host(), paths)
        if not menu.items:
            menu.close()
            return []
        self._keep(menu)
        log("menu\t" + "\t".join(text for _, text, _ in menu.items))
        items = []
        for index, (verb, text, help_text) in enumerate(menu.items):
            item = Nautilus.MenuItem(name="PelkCompress::" + verb, label=text, tip=help_text)
            item.connect("activate", self._activate, menu, index)
            items.append(item)
        return items

    def get_background_items(self, *arguments):
        return []

    def _activate(self, _item, menu, index):
        result = menu.invoke(index)
        log("invoke\t%s\t%s" % (menu.items[index][1], "closed" if result is None else "0x%08X" % (result & 0xFFFFFFFF)))
