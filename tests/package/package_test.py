#!/usr/bin/python3
"""The Debian package as a user gets it: scripts/package makes it from this build; its name, fields and files
are checked, lintian finds no error, and the program installed from it into a temporary root (dpkg -x) runs
in a virtual session, shows the closed notch and runs the relay from the package's library folder.

    package_test.py --source DIR --build DIR --tools DIR --version V --libdir LIBDIR [--artifacts DIR]
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from desktop_tests import AWAY, DEADLINE, Desktop, read  # noqa: E402
from nolta_session import Session, wait_until  # noqa: E402


def run(*argv, **kwargs):
    return subprocess.run(argv, check=True, capture_output=True, text=True, timeout=240, **kwargs).stdout


def relation_names(field):
    """Package names of a relation field: "a (>= 1), b | c" gives a, b and c."""
    return {re.split(r"[\s(:]", alternative.strip())[0] for alternative in re.split(r"[,|]", field) if alternative.strip()}


def qml_modules_imported(source):
    modules = set()
    for path in glob.glob(os.path.join(source, "src", "**", "*.qml"), recursive=True):
        for line in read(path).splitlines():
            match = re.match(r"\s*import\s+([A-Za-z][\w.]*)", line)
            if match and match.group(1) != "Nolta":
                modules.add(match.group(1))
    return modules


def packages_of_qml_modules(modules):
    """The Debian packages holding the QML modules and the modules their qmldir files import or depend on.
    A module imported by another one may also be registered by its C++ library alone, without a qmldir
    (QtQml.Models); one the views import themselves must be installed."""
    qml = os.path.join("/usr/lib", run("gcc", "-print-multiarch").strip(), "qt6", "qml")
    packages, seen, todo = set(), set(), [(module, True) for module in modules]
    while todo:
        module, direct = todo.pop()
        if module in seen:
            continue
        seen.add(module)
        qmldir = os.path.join(qml, *module.split("."), "qmldir")
        if not os.path.exists(qmldir):
            assert not direct, f"QML module {module} is not installed ({qmldir})"
            continue
        packages.add(run("dpkg-query", "-S", qmldir).split(":")[0])
        for line in read(qmldir).splitlines():
            words = line.split()
            if len(words) >= 2 and words[0] in ("import", "depends"):
                todo.append((words[1], False))
    return packages


def check_package(args, deb):
    arch = run("dpkg", "--print-architecture").strip()
    assert os.path.basename(deb) == f"nolta_{args.version}_{arch}.deb", deb

    fields = {key: run("dpkg-deb", "-f", deb, key).strip()
              for key in ("Package", "Version", "Architecture", "Maintainer", "Description", "Depends")}
    assert (fields["Package"], fields["Version"], fields["Architecture"]) == ("nolta", args.version, arch), fields
    assert re.fullmatch(r".+ <[^@\s]+@[^@\s]+>", fields["Maintainer"]), fields["Maintainer"]
    assert "\n" in fields["Description"], "the description has no long part"
    depends = fields["Depends"]
    # Computed from the shared libraries: versioned by their symbols files.
    for library in ("libc6", "libqt6core6", "libqt6quick6", "libqt6opengl6", "libglib2.0-0", "libtag1v5", "libxcb-xinput0",
                    "libwayland-client0"):
        assert re.search(rf"(^|, ){library} \(>= ", depends), f"{library} missing from Depends: {depends}"
    names = relation_names(depends)
    listed = [relation.split()[0] for relation in depends.split(", ")]
    assert len(listed) == len(set(listed)), f"Depends names a package twice: {depends}"
    needed = {"perl", "libqt6svg6", "libcurl4"} | packages_of_qml_modules(qml_modules_imported(args.source))
    assert needed <= names, f"Depends lacks {sorted(needed - names)}: {depends}"
    unknown = [name for name in names if subprocess.run(["dpkg-query", "-W", name], capture_output=True).returncode]
    assert not unknown, f"Depends names packages that are not installed here: {unknown}"

    relay = f"usr/{args.libdir}/nolta"
    files = {line.split()[-1].lstrip("./") for line in run("dpkg-deb", "-c", deb).splitlines()
             if not line.startswith("d")}
    assert files == {
        "usr/bin/nolta", f"{relay}/PlaybackRelay.so", f"{relay}/playback-relay.pl",
        "usr/share/applications/nolta.desktop", "usr/share/icons/hicolor/scalable/apps/nolta.svg",
        "usr/share/metainfo/de.vexa.nolta.metainfo.xml", "usr/share/man/man1/nolta.1.gz",
        "usr/share/doc/nolta/copyright", "usr/share/doc/nolta/changelog.gz",
    }, sorted(files)

    lintian = subprocess.run(["lintian", "--no-tag-display-limit", deb], capture_output=True, text=True, timeout=240)
    tags = [line for line in lintian.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
    print("lintian:", *(tags or ["no tags"]), sep="\n  ")
    errors = [line for line in tags if line.startswith("E: ")]
    assert not errors and lintian.returncode == 0, f"lintian errors: {errors or lintian.stderr}"


def child_processes(pid):
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            status = read(f"/proc/{entry}/status")
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = [word.decode() for word in f.read().split(b"\0") if word]
        except OSError:
            continue
        if re.search(rf"^PPid:\s+{pid}$", status, re.M):
            children.append(argv)
    return children


def run_installed(args, session, root):
    nolta = os.path.join(root, "usr", "bin", "nolta")
    relay = os.path.join(root, "usr", args.libdir, "nolta")
    d = Desktop(session, nolta)
    d.move(AWAY)
    d.start(defaults=None)  # the first start: the welcome, and the autostart entry for this program
    d.wait_closed("the welcome to end in the closed notch")

    expected = ["/usr/bin/perl", os.path.join(relay, "playback-relay.pl"), os.path.join(relay, "PlaybackRelay.so")]
    wait_until(lambda: expected in child_processes(session.nolta.pid), DEADLINE,
               f"the relay {expected} (children: {child_processes(session.nolta.pid)})")

    entry = os.path.join(session.config_home, "autostart", "nolta.desktop")
    wait_until(lambda: os.path.exists(entry), DEADLINE, "the autostart entry")
    text = read(entry)
    assert f'Exec="{os.path.realpath(nolta)}"\n' in text and "\nIcon=nolta\n" in text, text
    assert session.stop_nolta() == 0


def main():
    parser = argparse.ArgumentParser()
    for option in ("--source", "--build", "--tools", "--version", "--libdir"):
        parser.add_argument(option, required=True)
    parser.add_argument("--artifacts")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="nolta-package-")
    session = Session(args.tools)
    try:
        deb = run(os.path.join(args.source, "scripts", "package"), "--from", args.build, "--output", work)
        deb = deb.strip().splitlines()[-1]
        check_package(args, deb)
        root = os.path.join(work, "root")
        run("dpkg", "-x", deb, root)
        session.start()
        run_installed(args, session, root)
    except BaseException:
        traceback.print_exc()
        if args.artifacts and session.display:
            os.makedirs(args.artifacts, exist_ok=True)
            try:
                print("screenshot:", session.screenshot(os.path.join(args.artifacts, "package.png")))
            except Exception:
                pass
            session.keep_dir = os.path.join(args.artifacts, "package")
        session.close()
        shutil.rmtree(work, ignore_errors=True)
        return 1
    session.close()
    shutil.rmtree(work, ignore_errors=True)
    print("package: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
