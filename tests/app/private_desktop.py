"""A private desktop for driving a window over the accessibility bus.

Xvfb picks a free display itself (-displayfd: the first number whose sockets it can bind), never
resets when its last client leaves (-noreset) and runs without GLX, which no test needs; its output
is kept for the failure message. A window manager and the accessibility bus run beside it.
Everything started here ends when the desktop is closed.

Run the caller inside a D-Bus session of its own (`dbus-run-session`): `reexec_in_session` does that.
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

TOOLS = ("Xvfb", "openbox", "dbus-run-session", "dbus-send", "xdpyinfo", "wmctrl")
LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
SESSION_MARK = "KELVAMOR_PRIVATE_DESKTOP_SESSION"


class DesktopUnavailable(Exception):
    """The machine cannot show a virtual display (tools missing or the X server does not start)."""


def missing_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if not any(os.path.exists(path) for path in LAUNCHERS):
        missing.append("at-spi-bus-launcher")
    return missing


def reexec_in_session():
    """Runs this script again inside a private D-Bus session and returns its exit code, or None when
    already inside one."""
    if os.environ.get(SESSION_MARK):
        return None
    env = dict(os.environ, **{SESSION_MARK: "1"})
    return subprocess.call(["dbus-run-session", "--config-file=/usr/share/dbus-1/session.conf", "--",
                            sys.executable, *sys.argv], env=env)


class PrivateDesktop:
    def __init__(self, width=1600, height=1200, start_seconds=30):
        self.size = f"{width}x{height}x24"
        self.start_seconds = start_seconds
        self.processes = []
        self.runtime = None
        self.log = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def server_log(self):
        if self.log is None:
            return ""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def _start(self):
        self.log = tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        try:
            server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
                                       "-extension", "GLX", "-screen", "0", self.size], pass_fds=(write_end,),
                                      stdout=self.log, stderr=subprocess.STDOUT)
            self.processes.append(server)
            os.close(write_end)
            write_end = -1
            number = b""
            deadline = time.monotonic() + self.start_seconds
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                if not ready:
                    raise DesktopUnavailable(f"Xvfb did not start in {self.start_seconds} s\n{self.server_log()}")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise DesktopUnavailable(f"Xvfb ended with {server.wait()}\n{self.server_log()}")
                number += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)

        self.runtime = tempfile.mkdtemp(prefix="kelvamor-desktop-")
        os.chmod(self.runtime, 0o700)
        os.environ.update(DISPLAY=":" + number.decode().strip(), XDG_RUNTIME_DIR=self.runtime,
                          QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        if not self.reachable():
            raise DesktopUnavailable(f"no client can reach {os.environ['DISPLAY']}\n{self.server_log()}")
        launcher = next(path for path in LAUNCHERS if os.path.exists(path))
        for command in (["openbox"], [launcher, "--launch-immediately"]):
            self.processes.append(subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # A program started before the accessibility bus answers never shows on it, and one started
        # before the window manager runs gets no frame and no focus: wait for both, however long a
        # loaded machine takes, within the deadline.
        self._wait_until(self.window_manager_running, "the window manager did not start")
        self._wait_until(self.accessibility_bus_running, "the accessibility bus did not start")

    def _wait_until(self, ready, failure):
        deadline = time.monotonic() + self.start_seconds
        while not ready():
            if time.monotonic() > deadline:
                raise DesktopUnavailable(f"{failure} in {self.start_seconds} s\n{self.server_log()}")
            time.sleep(0.1)

    def window_manager_running(self):
        return subprocess.call(["wmctrl", "-m"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0

    def accessibility_bus_running(self):
        """The bus launcher owns its name on the session bus and answers with the address of the
        accessibility bus (which it starts, if it has not yet)."""
        def call(*args):
            return subprocess.run(["dbus-send", "--session", "--print-reply=literal", *args], capture_output=True,
                                  text=True, timeout=self.start_seconds)
        owned = call("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                     "string:org.a11y.Bus")
        # Asking before the name is owned would start a second launcher beside the one started here.
        if owned.returncode != 0 or "true" not in owned.stdout:
            return False
        address = call("--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
        return address.returncode == 0 and "unix:" in address.stdout

    def reachable(self):
        return subprocess.call(["xdpyinfo"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        if self.runtime:
            shutil.rmtree(self.runtime, ignore_errors=True)
            self.runtime = None
