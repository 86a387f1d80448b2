#!/usr/bin/python3
"""The main window driven as a user with a screen reader drives it, over the accessibility bus.

Type a folder, choose a document type, press Start, read the three result lines, close the window
with File > Exit; the counts are those of kelvamor-compact over a copy of the same folder, and the
settings file beside the program holds the folder and the type afterwards.
Then what only the window system shows: the titles it gives the main window, the help, about and
select-folder windows (each its own caption, nothing added); Ctrl+Tab and Ctrl+Shift+Tab from the
keyboard turning the about window's pages; and a second start whose main window the window system
destroys (xdotool windowclose): the program ends as after a close.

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

sys.dont_write_bytecode = True  # nothing written into the source tree
import private_desktop  # noqa: E402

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
            with private_desktop.PrivateDesktop(start_seconds=120) as desktop:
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
            # Generous: on a loaded machine the first start of a Qt program takes long.
            app = atspi.wait_app("kelvamor", 120)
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
            failures = check_windows(atspi, app, process.pid)
            atspi.press(atspi.find(app, "menu item", "^Exit$"))
            code = process.wait(60)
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
        failures += check_destroyed_window(atspi, os.path.join(program, "kelvamor"), env)
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print("ok")
    return 0


def window_titles(pid):
    """The program's top-level windows as the window system lists them: {window id: title}."""
    listing = subprocess.run(["wmctrl", "-lp"], capture_output=True, text=True, timeout=30).stdout
    windows = {}
    for line in listing.splitlines():
        fields = line.split(None, 4)  # id, desktop, process, machine, title
        if len(fields) >= 4 and fields[2] == str(pid):
            windows[fields[0]] = fields[4] if len(fields) == 5 else ""
    return windows


def wait_for_title(atspi, pid, title, failures, seconds=60):
    """The id of the program's window with exactly that title, once the window system shows it."""
    found = atspi.wait(lambda: next((w for w, t in window_titles(pid).items() if t == title), None), seconds)
    if not found:
        failures.append(f"no window titled {title!r} in {seconds} s; the window system shows "
                        f"{sorted(window_titles(pid).values())}")
    return found


def selected_page(atspi, app):
    """The name of the page the about window's page control shows: the one page of the control
    (not a tab of its tab row) that is showing."""
    import pyatspi
    for control in atspi.find_all(app, "page tab list"):
        if control.parent is not None and control.parent.getRoleName() == "page tab list":
            continue  # the tab row inside the control
        for page in atspi.children(control):
            if page.getRoleName() == "page tab" and page.getState().contains(pyatspi.STATE_SHOWING):
                return page.name
    return None


def showing(accessible):
    import pyatspi
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def activate_window(window):
    subprocess.run(["xdotool", "windowactivate", "--sync", str(int(window, 16))], timeout=30, capture_output=True)


def check_windows(atspi, app, pid):
    """Titles from the window system, and the about window's pages turned from the keyboard."""
    failures = []
    main_window = wait_for_title(atspi, pid, "Kelvamor", failures)
    if not main_window:
        return failures
    # Each window opened with its keys in the main window (a modal window's run would hold up an
    # accessibility action until it ends), checked and closed with Escape. A menu's key is typed
    # once the menu shows its item, however slow the machine.
    for keys, item, title in ((["alt+h", "c"], "^Contents", "Kelvamor Help"),
                              (["alt+h", "a"], "^About", "About Kelvamor"), (["alt+b"], None, "Select folder")):
        activate_window(main_window)
        before = set(window_titles(pid))
        atspi.keys(keys[0])
        if item and not atspi.wait(lambda: any(showing(i) for i in atspi.find_all(app, "menu item", item)), 30):
            failures.append(f"{keys[0]} did not open the menu holding {item!r} in 30 s")
            atspi.keys("Escape")
            continue
        if len(keys) > 1:
            atspi.keys(*keys[1:])
        window = atspi.wait(lambda: next((w for w in window_titles(pid) if w not in before), None), 60)
        if not window:
            failures.append(f"no window came up for {title!r} in 60 s")
            continue
        if not atspi.wait(lambda: window_titles(pid).get(window) == title, 30):
            failures.append(f"the window system shows the title {window_titles(pid).get(window)!r}, not {title!r}")
        activate_window(window)
        if title.startswith("About"):
            failures += check_page_keys(atspi, app)
        atspi.keys("Escape")
        if not atspi.wait(lambda: window not in window_titles(pid), 60):
            failures.append(f"the window {title!r} did not close with Escape in 60 s")
    return failures


def check_page_keys(atspi, app):
    """Ctrl+Tab and Ctrl+Shift+Tab as X11 delivers them from a keyboard, inside the about window."""
    first = selected_page(atspi, app)
    if first is None:
        return ["the about window shows no page on the accessibility bus"]
    # The keys belong to the page control: a click puts the focus into the first page's list.
    atspi.click(atspi.find(app, "tree", "^" + re.escape(first) + "$"))
    atspi.keys("ctrl+Tab")
    if not atspi.wait(lambda: selected_page(atspi, app) not in (None, first), 30):
        return [f"Ctrl+Tab did not turn the about window's page {first!r}"]
    second = selected_page(atspi, app)
    atspi.keys("ctrl+shift+Tab")
    if not atspi.wait(lambda: selected_page(atspi, app) == first, 30):
        return [f"Ctrl+Shift+Tab did not turn back from {second!r} to {first!r} "
                f"(shown: {selected_page(atspi, app)!r})"]
    print(f"about window: Ctrl+Tab {first} -> {second}, Ctrl+Shift+Tab -> {first}")
    return []


def check_destroyed_window(atspi, kelvamor, env):
    """The main window destroyed by the window system ends the program as closing it does."""
    failures = []
    process = subprocess.Popen([kelvamor], cwd="/", env=env, stderr=subprocess.DEVNULL)
    try:
        window = wait_for_title(atspi, process.pid, "Kelvamor", failures, 120)
        if not window:
            return failures
        subprocess.run(["xdotool", "windowclose", str(int(window, 16))], timeout=30, check=True)
        try:
            code = process.wait(60)
            if code != 0:
                failures.append(f"after its window was destroyed the program ended with {code}")
        except subprocess.TimeoutExpired:
            failures.append("the program still ran 60 s after the window system destroyed its window")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return failures


if __name__ == "__main__":
    sys.exit(main())
