"""The Nautilus menu provider with the system Python's gi and stand-in file objects: which items a
selection gets, and that choosing one starts the program on the handler's behalf.

Usage: nautilus_provider_test.py BIN_FOLDER. Exits 77 (skipped) in a sanitizer build, whose
libraries a plain Python cannot load.
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BIN = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else None


class FakeLocation:
    def __init__(self, path):
        self._path = path

    def get_path(self):
        return self._path


class FakeFile:
    """What the provider reads of a Nautilus.FileInfo: its location."""

    def __init__(self, path):
        self._location = FakeLocation(path)

    def get_location(self):
        return self._location


def load_provider():
    spec = importlib.util.spec_from_file_location("pelkcompress_menu", os.path.join(BIN, "pelkcompress_menu.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class NautilusProvider(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.module = load_provider()

    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        self.files = os.path.join(self.root, "files")
        self.recordings = os.path.join(self.root, "recordings")
        install = os.path.join(self.root, "install")
        for folder in (self.files, self.recordings, install):
            os.mkdir(folder)
        for name, value in (("PELK_REGISTRY_FOLDER", os.path.join(self.root, "registry")),
                            ("PELK_RECORDER_FOLDER", self.recordings)):
            self.addCleanup(os.environ.__setitem__, name, os.environ[name]) if name in os.environ else \
                self.addCleanup(os.environ.pop, name, None)
            os.environ[name] = value
        # An installation whose main program is the recorder, registered as the installer does.
        shutil.copy(os.path.join(BIN, "PelkCompressShellExt.so"), install)
        shutil.copy(os.path.join(BIN, "shell_recorder"), os.path.join(install, "PelkCompress"))
        self.host_command("--register", os.path.join(install, "PelkCompressShellExt.so"))
        self.provider = self.module.PelkCompressMenuProvider()
        self.addCleanup(lambda: [menu.close() for menu in self.provider._menus])

    def host_command(self, *arguments):
        run = subprocess.run([os.path.join(BIN, "PelkShellHost"), *arguments], capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)

    def make(self, name):
        path = os.path.join(self.files, name)
        with open(path, "w") as out:
            out.write(name)
        return path

    def items(self, *paths):
        return [(item.props.label, item.props.tip)
                for item in self.provider.get_file_items([FakeFile(path) for path in paths])]

    def wait_for_record(self):
        record = os.path.join(self.recordings, "record")
        deadline = time.monotonic() + 30
        while not os.path.exists(record) and time.monotonic() < deadline:
            os.sched_yield()
        with open(record, "rb") as source:
            fields = source.read().split(b"\0")[:-1]
        return [field.decode("utf-8") for field in fields]

    def test_one_archive_gets_the_archive_commands(self):
        archive = self.make("photos.7z")
        self.assertEqual(self.items(archive), [
            ("用Pelk压缩打开(Q)", "用Pelk压缩打开压缩包"),
            ("解压到(F)...", "选择目标位置并解压"),
            ("解压到当前文件夹(X)", "解压到当前文件夹"),
            ('解压到 "photos\\" (E)', "解压到同名文件夹"),
        ])

    def test_two_files_get_the_add_commands(self):
        self.assertEqual(self.items(self.make("a.txt"), self.make("b.txt")), [
            ("添加到压缩文件(A)...", "打开 Pelk压缩的压缩设置窗口"),
            ('添加到 "files.zip" (T)', "压缩为同名 ZIP 文件"),
        ])

    def test_choosing_an_item_invokes_it_on_its_handler(self):
        archive = self.make("中文 -x.zip")
        items = self.provider.get_file_items([FakeFile(archive)])
        extract_here = [item for item in items if item.props.label == "解压到当前文件夹(X)"][0]
        extract_here.activate()
        self.assertEqual(self.wait_for_record(), ["--extract-here", archive, self.files])

    def test_selections_that_cannot_travel_get_nothing(self):
        undecodable = os.fsdecode(os.path.join(self.files, "bad").encode() + b"\xff.zip")
        self.assertEqual(self.items(undecodable), [], "a name that is not UTF-8")
        self.assertEqual(self.items(self.make("ok.zip"), undecodable), [])
        self.assertEqual(self.provider.get_file_items([FakeFile(None)]), [], "not a local file")
        self.assertEqual(self.provider.get_file_items([]), [])

    def test_nothing_registered_gives_nothing(self):
        self.host_command("--unregister", os.path.join(self.root, "install", "PelkCompressShellExt.so"))
        self.assertEqual(self.items(self.make("a.zip")), [])

    def test_old_menus_are_closed_and_stay_silent(self):
        archive = self.make("a.zip")
        self.provider.get_file_items([FakeFile(archive)])
        oldest = self.provider._menus[-1]
        for _ in range(self.module.KEPT_MENUS):
            self.provider.get_file_items([FakeFile(archive)])
        self.assertEqual(len(self.provider._menus), self.module.KEPT_MENUS)
        self.assertFalse(oldest.is_open, "its handler was released and its library may be gone")
        self.assertIsNone(oldest.invoke(2))


if __name__ == "__main__":
    if os.environ.get("PELK_SANITIZED"):
        print("skipped: a sanitizer build's libraries cannot be loaded into Python")
        sys.exit(77)
    unittest.main()
