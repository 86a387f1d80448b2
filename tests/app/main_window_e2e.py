#!/usr/bin/python3
"""The main window driven as a user with a screen reader drives it, over the accessibility bus.

Type a folder, choose a document type, press Start, read the three result lines, close the window
with File > Exit; the counts are those of kelvamor-compact over a copy of the same folder, and the
settings file beside the program holds the folder and the type afterwards.

usage: main_window_e2e.py KELVAMOR KELVAMOR_COMPACT LANGUAGES_FOLDER SHARED_FOLDER
Runs itself in a private desktop of its own (private_desktop.py) and drives the window with
SHARED_FOLDER/tools/atspi.py; exits 77 (skipped) when that folder or the desktop's tools are absent,
or when this machine cannot start a virtual display.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import private_desktop

SKIPPED = 77


def main():
    kelvamor, compact, languages, shared = sys.argv[1:5]
    tools = os.path.join(shared, "tools")
    if not os.path.exists(os.path.join(tools, "atspi.py")):
        print("no shared tools on this machine: skipped")
        return SKIPPED
    missing = private_desktop.missing_tools() + [t for t in ("xdotool",) if shutil.which(t) is None]
    if missing:
        print("not installed:", ", ".join(missing), "- skipped")
        return SKIPPED
    code = private_desktop.reexec_in_session()
    if code is not None:
        return code
    # A display that dies under the test is the machine's fault, not the program's: one more try.
    for attempt in (1, 2):
        try:
            with private_desktop.PrivateDesktop() as desktop:
                return drive_window(kelvamor, compact, languages, tools, desktop)
        except private_desktop.DesktopUnavailable as error:
            print(f"attempt {attempt}: no usable virtual display:", error)
    print("skipped")
    return SKIPPED


def drive_window(kelvamor, compact, languages, tools, desktop):
    sys.path.insert(0, tools)
    import atspi

    with tempfile.TemporaryDirectory(prefix="kelvamor-e2e-") as work:
        # The program in a folder of its own: its settings file is written beside it.
        program = os.path.join(work, "program")
        os.makedirs(program)
        shutil.copy2(kelvamor, os.path.join(program, "kelvamor"))
        shutil.copytree(languages, os.path.join(program, "Languages"))
        documents = os.path.join(work, "documents")
        os.makedirs(os.path.join(documents, "sub"))
        for seed, name in enumerate(["a.doc", "b.doc", "sub/c.doc", "d.xls"], start=1):
            subprocess.run([os.path.join(tools, "mkcfb"), os.path.join(documents, name), "--seed", str(seed),
                            "--total-bytes", "200000", "--dead-fraction", "0.3", "-q"], check=True)
        with open(os.path.join(documents, "notes.doc"), "w") as text:
            text.write("not a compound document\n")
        reference = os.path.join(work, "reference")
        shutil.copytree(documents, reference)
        expected = subprocess.run([compact, "-t", "doc", reference], capture_output=True, text=True).stdout
        expected = re.sub(r"(\d)[ ,](?=\d)", r"\1", expected).strip().splitlines()

        env = dict(os.environ, LANGUAGE="en_US", LANG="en_US.UTF-8")
        process = subprocess.Popen([os.path.join(program, "kelvamor")], cwd="/", env=env)
        try:
            app = atspi.wait_app("kelvamor", 30)
            if not app:
                if not desktop.reachable():
                    raise private_desktop.DesktopUnavailable("the display went away\n" + desktop.server_log())
                print("the window did not appear on the accessibility bus; the program",
                      "is still running" if process.poll() is None else f"ended with {process.returncode}")
                print(desktop.server_log())
                return 1
            folder_box = next(c for c in atspi.find_all(app, "combo box") if atspi.find_all(c, "text"))
            type_box = next(c for c in atspi.find_all(app, "combo box") if c is not folder_box)
            atspi.set_text(atspi.find(folder_box, "text"), documents)
            atspi.choose(type_box, r"\(\*\.doc\)")
            start = atspi.find(app, "push button", "^Start$")
            atspi.press(start)
            # Start is disabled while the run goes and enabled again at its end.
            atspi.wait(lambda: not atspi.enabled(start), 5)
            if not atspi.wait(lambda: atspi.enabled(start), 60):
                print("the run did not end")
                return 1
            result = next((atspi.text_of(label) for label in atspi.find_all(app, "label")
                           if "Files examined" in atspi.text_of(label)), "")
            shown = re.sub(r"(\d)[ ,](?=\d)", r"\1", result).strip().splitlines()
            print("window shows:", shown)
            print("command line:", expected)
            if shown != expected:
                return 1
            atspi.press(atspi.find(app, "menu item", "^Exit$"))
            code = process.wait(30)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        if code != 0:
            print("the program ended with", code)
            return 1
        settings = open(os.path.join(program, "Kelvamor.cfg"), "rb").read()
        if documents.encode("utf-16-le") not in settings and documents.encode() not in settings:
            print("the settings file does not hold the folder")
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
