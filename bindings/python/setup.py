# SPDX-License-Identifier: MIT
"""Builds the formulalex package: its extension compiled from the library's
own sources, the shipped keyword lists as package data, and the typing stub,
whose token codes come from the built module's token table.

The library's sources are those of the checkout two folders up, or, in an
sdist, the copy it carries in library/.  In a checkout, setuptools' build
folders and egg-info go to build/python/ of the checkout (or to
$FORMULALEX_PYTHON_BUILD), never into the source tree.
"""
import glob
import importlib.util
import os
import re
import shutil
import sys
import tempfile

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py
from setuptools.command.sdist import sdist

try:  # setuptools 64 and later: editable installs (pip install -e)
    from setuptools.command.editable_wheel import editable_wheel
except ImportError:
    editable_wheel = None

HERE = os.path.dirname(os.path.abspath(__file__))
BUNDLED = os.path.join(HERE, "library")


def library_root():
    for root in (BUNDLED, os.path.normpath(os.path.join(HERE, "..", ".."))):
        if os.path.isfile(os.path.join(root, "include", "formulalex.h")):
            return root
    sys.exit("setup.py: the formulalex library's sources are in neither ../../ nor library/")


ROOT = library_root()

# The library's files that the package is built from, relative to ROOT.
LIBRARY_FILES = sorted(
    set(
        glob.glob("src/scanner/*", root_dir=ROOT)
        + glob.glob("src/keywords/*", root_dir=ROOT)
        + glob.glob("src/text/*", root_dir=ROOT)
        + glob.glob("src/problems/*", root_dir=ROOT)
        + [
            "CMakeLists.txt",
            "LICENSE",
            "include/formulalex.h",
            "src/exports/encoding_code.h",
            "src/exports/scanner_api.cpp",
            "src/exports/problems_api.cpp",
            "src/exports/style_api.cpp",
            "src/exports/text_api.cpp",
            "src/exports/version_api.cpp",
            "programs/common/text_encoding.cpp",
            "programs/common/text_encoding.h",
            "share/keywords1.txt",
            "share/keywords2.txt",
        ]
    )
)
KEYWORD_LISTS = ["share/keywords1.txt", "share/keywords2.txt"]


def project_version():
    """The one version of the project, from its CMakeLists.txt."""
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        found = re.search(r"project\(formulalex VERSION (\d+\.\d+\.\d+)", cmake.read())
    if not found:
        sys.exit("setup.py: no project version in CMakeLists.txt")
    return found.group(1)


VERSION = project_version()


def build_folder():
    """Where setuptools builds: $FORMULALEX_PYTHON_BUILD, else build/python/
    of the checkout; None from an sdist (its tree is a temporary one)."""
    folder = os.environ.get("FORMULALEX_PYTHON_BUILD")
    if not folder and ROOT != BUNDLED:
        folder = os.path.join(ROOT, "build", "python")
    if folder:
        folder = os.path.abspath(folder)
        os.makedirs(folder, exist_ok=True)
    return folder


def extension():
    sources = [os.path.join(ROOT, path) for path in LIBRARY_FILES if path.endswith(".cpp")]
    sources += sorted(glob.glob(os.path.join(HERE, "ext", "*.cpp")))
    return Extension(
        "formulalex._formulalex",
        sources=sources,
        include_dirs=[
            os.path.join(ROOT, "include"),
            os.path.join(ROOT, "src"),
            os.path.join(ROOT, "programs"),
            os.path.join(HERE, "ext"),
        ],
        define_macros=[("FORMULALEX_BUILD_VERSION", '"%s"' % VERSION)],
        extra_compile_args=[
            "-std=c++17",
            "-fvisibility=hidden",
            "-fvisibility-inlines-hidden",
            "-Wall",
            "-Wextra",
            "-Wshadow",
            "-Wconversion",
        ],
        language="c++",
    )


STUB_TEMPLATE = os.path.join(HERE, "src", "formulalex", "__init__.pyi.in")


def write_stub(module_path, package_dir):
    """__init__.pyi from its template, the token codes and start conditions
    read from the built module itself."""
    location = importlib.util.spec_from_file_location("formulalex._formulalex", module_path)
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    codes = "".join(
        "    %s = %d\n" % (row[1][len("TOKEN_") :], row[0]) for row in module.TOKEN_TABLE
    )
    class_codes = "".join(
        "    %s: ClassVar[TokenCode]\n" % row[1][len("TOKEN_") :] for row in module.TOKEN_TABLE
    )
    conditions = "".join("    %s = %d\n" % pair for pair in module.CONDITIONS)
    with open(STUB_TEMPLATE, encoding="utf-8") as template:
        text = template.read()
    for marker, lines in (
        ("TOKEN_CODES", codes),
        ("TOKEN_CLASS_CODES", class_codes),
        ("CONDITIONS", conditions),
    ):
        text = text.replace("    # @%s@\n" % marker, lines)
    with open(os.path.join(package_dir, "__init__.pyi"), "w", encoding="utf-8") as stub:
        stub.write(text)


class BuildPy(build_py):
    """The package, with the shipped keyword lists as its data."""

    def run(self):
        super().run()
        if self.dry_run:
            return
        # An editable install's package is its folder of the build tree.
        if getattr(self, "editable_mode", False):
            target = self.get_package_dir("formulalex")
        else:
            target = os.path.join(self.build_lib, "formulalex")
        os.makedirs(target, exist_ok=True)
        for path in KEYWORD_LISTS:
            shutil.copyfile(os.path.join(ROOT, path), os.path.join(target, os.path.basename(path)))

    def get_outputs(self, include_bytecode=1):
        target = os.path.join(self.build_lib, "formulalex")
        return super().get_outputs(include_bytecode) + [
            os.path.join(target, os.path.basename(path)) for path in KEYWORD_LISTS
        ]


class BuildExt(build_ext):
    """The extension, then the stub made from it."""

    def finalize_options(self):
        super().finalize_options()
        if self.parallel is None:
            self.parallel = int(os.environ.get("FORMULALEX_PYTHON_JOBS", "0")) or min(
                8, os.cpu_count() or 1
            )

    def run(self):
        super().run()
        if self.dry_run or (self.inplace and not getattr(self, "editable_mode", False)):
            return
        # The built extension; in an editable install, the one copied into
        # the package's folder.
        module_path = self.get_ext_fullpath("formulalex._formulalex")
        write_stub(module_path, os.path.dirname(module_path))

    def get_outputs(self):
        module_path = self.get_ext_fullpath("formulalex._formulalex")
        return super().get_outputs() + [os.path.join(os.path.dirname(module_path), "__init__.pyi")]


class EditableWheel(editable_wheel or object):
    """An editable install (pip install -e) that writes nothing into the
    source tree: the package it installs is the folder editable/formulalex
    of $FORMULALEX_PYTHON_BUILD, else of build/python-dev/ of the checkout
    (the Python stage empties build/python/), of links to the modules of
    src/formulalex, so that an edit of one counts at once, beside the
    extension, the keyword lists and the stub built for it.  A new module,
    or a change of the C++, needs the install again."""

    def finalize_options(self):
        if ROOT == BUNDLED:
            sys.exit("setup.py: an editable install is made from a checkout, not an sdist")
        folder = os.environ.get("FORMULALEX_PYTHON_BUILD") or os.path.join(
            ROOT, "build", "python-dev"
        )
        self.package_root = os.path.join(os.path.abspath(folder), "editable")
        # A path from here, as setuptools takes package folders.
        self.distribution.package_dir = {"": os.path.relpath(self.package_root, HERE)}
        super().finalize_options()

    def run(self):
        source = os.path.join(HERE, "src", "formulalex")
        package = os.path.join(self.package_root, "formulalex")
        shutil.rmtree(self.package_root, ignore_errors=True)
        os.makedirs(package)
        for name in sorted(os.listdir(source)):
            if name.endswith(".py") or name == "py.typed":
                os.symlink(os.path.join(source, name), os.path.join(package, name))
        super().run()


class Sdist(sdist):
    """The sdist carries the library's sources in library/, so that a wheel
    builds from it alone; its tree is made in a temporary folder, not here."""

    def make_distribution(self):
        base_dir = self.distribution.get_fullname()
        base_name = os.path.join(os.path.abspath(self.dist_dir), base_dir)
        with tempfile.TemporaryDirectory(dir=build_folder()) as root:
            tree = os.path.join(root, base_dir)
            self.make_release_tree(tree, self.filelist.files)
            for path in LIBRARY_FILES:
                target = os.path.join(tree, "library", path)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(os.path.join(ROOT, path), target)
            os.makedirs(self.dist_dir, exist_ok=True)
            self.archive_files = [
                self.make_archive(base_name, fmt, root_dir=root, base_dir=base_dir)
                for fmt in self.formats
            ]
        for archive in self.archive_files:
            self.distribution.dist_files.append(("sdist", "", archive))


def command_options():
    folder = build_folder()
    if not folder:
        return {}
    return {
        "build": {"build_base": os.path.join(folder, "setuptools")},
        "egg_info": {"egg_base": folder},
    }


setup(
    version=VERSION,
    ext_modules=[extension()],
    cmdclass=dict(
        {"build_py": BuildPy, "build_ext": BuildExt, "sdist": Sdist},
        **({"editable_wheel": EditableWheel} if editable_wheel else {}),
    ),
    options=command_options(),
)
