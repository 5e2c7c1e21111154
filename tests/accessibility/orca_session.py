"""A private desktop session in which the real screen reader, Orca, listens to
a program: an Xvfb display, a session bus with the accessibility bus,
speech-dispatcher speaking through espeak-ng into a null sound device, and
Orca writing its debug log line by line. Every process it starts is stopped
by its process id when the session closes; nothing outside the session's own
folder is touched.

Orca logs each utterance as a line "SPEECH OUTPUT: '...'"; OrcaLog reads the
log as it grows and waits, with a deadline, for the utterances a step should
produce."""

import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

# "hh:mm:ss.micro - SPEECH OUTPUT: 'text'" and, for most, the voice after it.
# An utterance with line breaks goes on over the next lines of the log.
# The voice after it is a dict or a list of one.
SPEECH_LINE = re.compile(r"SPEECH OUTPUT: '(.*)'(?:\s*\[?\{[^{}]*\}\]?)?\s*$", re.DOTALL)
# Each new line of the log starts with the time; continued ones do not.
NEW_LOG_LINE = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - |^\S")
SPEECH_START = "SPEECH OUTPUT: '"
LONGEST_UTTERANCE_LINES = 200

# Orca buffers its debug file and loses the last lines when it is stopped;
# a line-buffered file keeps every line up to the moment it stops. The
# start-up watchdog gets more time than its 10 seconds: on a loaded machine
# Orca's own start can take longer, and a hang would still end the run.
ORCA_CUSTOMIZATIONS = """\
import orca.debug
import orca.settings
if orca.debug.debugFile is not None:
    orca.debug.debugFile.reconfigure(line_buffering=True)
orca.settings.timeoutTime = 30
orca.settings.enableBraille = False
"""

# Orca refuses to start while another Orca of the same user runs anywhere on
# the machine (it asks pgrep). Answered within Orca's own process session,
# so a colleague's session on the same machine does not stop this one.
PGREP_IN_OWN_SESSION = """\
#!/bin/sh
exec /usr/bin/pgrep -s 0 "$@"
"""


# Holds the clipboard of the display with the text of a file, and tells on
# the given descriptor once it does.
CLIPBOARD_OWNER = """
import os, sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk
with open(sys.argv[1], encoding="utf-8") as f:
    text = f.read()
clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
clipboard.set_text(text, -1)
os.write(int(sys.argv[2]), b"ready\\n")
os.close(int(sys.argv[2]))
GLib.timeout_add_seconds(60, Gtk.main_quit)
Gtk.main()
"""


# Outlives the test program to stop the session if the program itself is
# killed (a test timeout's SIGKILL leaves no way out through Python): reads the
# process groups as they start; if its pipe ends without "done", stops them.
SENTINEL = """
import os, signal, sys, time
groups, done = [], False
with os.fdopen(int(sys.argv[1])) as pipe:
    for line in pipe:
        if line.strip() == "done":
            done = True
        elif line.strip():
            groups.append(int(line))
if not done:
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for group in reversed(groups):
            try:
                os.killpg(group, sig)
            except (ProcessLookupError, PermissionError):
                pass
        time.sleep(1)
"""


class SessionError(Exception):
    pass


def _require(*tools):
    missing = [t for t in tools if shutil.which(t) is None and not os.path.exists(t)]
    if missing:
        raise SessionError("missing: %s (bash tools/dev.sh installs them)" % ", ".join(missing))


class OrcaLog:
    """Orca's debug log, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.lines = []
        self._offset = 0
        self._partial = b""

    def _read(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except FileNotFoundError:
            return
        self._offset += len(data)
        data = self._partial + data
        *complete, self._partial = data.split(b"\n")
        self.lines.extend(line.decode("utf-8", "replace") for line in complete)

    def mark(self):
        """A place in the log; utterances after it belong to the next step."""
        self._read()
        return len(self.lines)

    def speech(self, since=0):
        self._read()
        spoken = []
        lines = self.lines
        i = since
        while i < len(lines):
            if SPEECH_START not in lines[i]:
                i += 1
                continue
            text = lines[i]
            for more in range(1, LONGEST_UTTERANCE_LINES):
                match = SPEECH_LINE.search(text)
                if match or i + more >= len(lines) or NEW_LOG_LINE.match(lines[i + more]):
                    break
                text += "\n" + lines[i + more]
            else:
                more = 1
            if match:
                spoken.append(match.group(1))
                i += more
            else:
                i += 1
        return spoken

    def wait_line(self, predicate, since=0, seconds=20.0):
        deadline = time.monotonic() + seconds
        while True:
            self._read()
            for line in self.lines[since:]:
                if predicate(line):
                    return line
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.05)

    def wait_speech(self, predicate, since=0, seconds=10.0):
        """The first utterance after `since` for which predicate holds, or None."""
        deadline = time.monotonic() + seconds
        while True:
            for text in self.speech(since):
                if predicate(text):
                    return text
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.05)

    def settle(self, since, quiet=0.6, seconds=8.0):
        """Waits until Orca has logged nothing for `quiet` seconds (or the
        deadline passes) and returns what it spoke after `since`."""
        deadline = time.monotonic() + seconds
        count = self.mark()
        last_change = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.mark()
            if now != count:
                count, last_change = now, time.monotonic()
            elif time.monotonic() - last_change >= quiet:
                break
        return self.speech(since)


class OrcaSession:
    def __init__(self, keep_folder=None):
        _require("Xvfb", "dbus-daemon", "orca", "speech-dispatcher", "xdotool",
                 "/usr/libexec/at-spi-bus-launcher")
        self.folder = keep_folder or tempfile.mkdtemp(prefix="orca-session-")
        self._keep = keep_folder is not None
        os.makedirs(self.folder, exist_ok=True)
        self.processes = []  # (name, Popen), stopped last first
        self.env = None
        self.log = OrcaLog(os.path.join(self.folder, "orca.log"))
        read_end, self._sentinel_pipe = os.pipe()
        self._sentinel = subprocess.Popen(["/usr/bin/python3", "-c", SENTINEL, str(read_end)], pass_fds=(read_end,),
                                          stdin=subprocess.DEVNULL, start_new_session=True)
        os.close(read_end)

    # --- processes -------------------------------------------------------

    def _start(self, name, argv, **kwargs):
        output = open(os.path.join(self.folder, name + ".out"), "wb")
        process = subprocess.Popen(argv, env=kwargs.pop("env", self.env), stdout=kwargs.pop("stdout", output),
                                   stderr=output, stdin=subprocess.DEVNULL, start_new_session=True, **kwargs)
        output.close()
        self.processes.append((name, process))
        os.write(self._sentinel_pipe, b"%d\n" % process.pid)
        return process

    def _stop(self, process):
        if process.poll() is not None:
            return
        # Each was started as the leader of its own process group: the group
        # holds what it spawned itself (Orca's helpers, the bus launcher's
        # buses), stopped with it.
        for sig, wait in ((signal.SIGTERM, 3.0), (signal.SIGKILL, 3.0)):
            try:
                os.killpg(process.pid, sig)
            except ProcessLookupError:
                return
            try:
                process.wait(wait)
                return
            except subprocess.TimeoutExpired:
                continue

    def close(self):
        for _, process in reversed(self.processes):
            self._stop(process)
        self.processes.clear()
        if self._sentinel_pipe is not None:
            os.write(self._sentinel_pipe, b"done\n")
            os.close(self._sentinel_pipe)
            self._sentinel_pipe = None
            self._sentinel.wait(10)
        if not self._keep:
            shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def alive(self, name):
        return any(n == name and p.poll() is None for n, p in self.processes)

    # --- setting up --------------------------------------------------------

    def _home(self):
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        bin_dir = os.path.join(self.folder, "bin")
        for d in (home, runtime, bin_dir):
            os.makedirs(d, mode=0o700, exist_ok=True)
        # Speech goes nowhere: without a sound device speech-dispatcher hangs.
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        # The user's speech-dispatcher settings, where an instance the speech
        # library starts on its own would look too: that one gives up at once
        # (DisableAutoSpawn), so the only server is the one stopped by its id.
        speechd = os.path.join(home, ".config", "speech-dispatcher")
        shutil.copytree("/etc/speech-dispatcher", speechd, symlinks=True)
        with open(os.path.join(speechd, "speechd.conf"), "a") as f:
            f.write('\nAudioOutputMethod "alsa"\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                    'DefaultModule espeak-ng\n'
                    'DisableAutoSpawn\n')
        prefs = os.path.join(self.folder, "orca")
        os.makedirs(prefs, exist_ok=True)
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as f:
            f.write(ORCA_CUSTOMIZATIONS)
        pgrep = os.path.join(bin_dir, "pgrep")
        with open(pgrep, "w") as f:
            f.write(PGREP_IN_OWN_SESSION)
        os.chmod(pgrep, 0o755)
        env = {
            "PATH": bin_dir + ":/usr/local/bin:/usr/bin:/bin",
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "GSETTINGS_BACKEND": "memory",
            "LANG": "C.UTF-8",
            "NO_AT_BRIDGE": "0",
        }
        return env, speechd, prefs

    def start(self, seconds=60.0):
        """Starts the display, the buses, speech and Orca; returns once Orca
        listens to the desktop."""
        env, speechd, prefs = self._home()

        read_end, write_end = os.pipe()
        self._start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                    env=env, pass_fds=(write_end,))
        os.close(write_end)
        display = self._read_line(read_end, 20.0, "Xvfb did not tell its display")
        env["DISPLAY"] = ":" + display

        read_end, write_end = os.pipe()
        self._start("dbus", ["dbus-daemon", "--session", "--nofork", "--nosyslog",
                             "--print-address=%d" % write_end], env=env, pass_fds=(write_end,))
        os.close(write_end)
        env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line(read_end, 20.0, "the session bus did not start")
        self.env = env

        self._start("at-spi-bus", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self._start("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0",
                                          "--config-dir", speechd, "--log-dir", self.folder])
        socket = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        self._wait(lambda: os.path.exists(socket), 20.0, "speech-dispatcher did not open its socket")

        self._start("orca", ["orca", "--user-prefs", prefs, "--debug-file", self.log.path])
        # Speech is up once Orca's greeting has gone to the speech server,
        # and Orca listens once its registry runs.
        for started in ("SPEECH OUTPUT", "ORCA: Starting registry"):
            if self.log.wait_line(lambda line: started in line, seconds=seconds) is None:
                raise SessionError("Orca did not start:\n" + self.tail())

    def start_program(self, argv, extra_env=None):
        env = dict(self.env)
        # A sanitizer build's options reach the program, but for its leak check:
        # Qt 6.4's accessibility bridge drops a key event it held for the screen
        # reader when the answer comes too late and the event's receiver is gone
        # (two small leaks when Orca is slow under a sanitizer). The window
        # tests check for leaks without a screen reader.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":detect_leaks=0"
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        env.update(extra_env or {})
        return self._start("program", argv, env=env)

    def own_clipboard(self, text, seconds=20.0):
        """Puts `text` on the session's clipboard, held by a small GTK program
        until the session closes (or a minute at most)."""
        path = os.path.join(self.folder, "clipboard.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        read_end, write_end = os.pipe()
        self._start("clipboard", ["/usr/bin/python3", "-c", CLIPBOARD_OWNER, path, str(write_end)],
                    pass_fds=(write_end,))
        os.close(write_end)
        self._read_line(read_end, seconds, "the clipboard was not taken")

    def keys(self, *keys, delay_ms=30):
        """Presses keys (xdotool names: Tab, Return, Down, ctrl+t, ...)."""
        subprocess.run(["xdotool", "key", "--delay", str(delay_ms), *keys], env=self.env, check=True, timeout=30)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "60", text], env=self.env, check=True, timeout=30)

    def output_of(self, name):
        """What a process of the session wrote to its stdout and stderr."""
        try:
            with open(os.path.join(self.folder, name + ".out"), encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def tail(self, lines=40):
        self.log.mark()
        return "\n".join(self.log.lines[-lines:])

    @staticmethod
    def _read_line(fd, seconds, failure):
        deadline = time.monotonic() + seconds
        data = b""
        try:
            while b"\n" not in data:
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([fd], [], [], remaining)[0]:
                    raise SessionError(failure)
                chunk = os.read(fd, 256)
                if not chunk:
                    raise SessionError(failure)
                data += chunk
        finally:
            os.close(fd)
        return data.split(b"\n")[0].decode().strip()

    @staticmethod
    def _wait(condition, seconds, failure):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() >= deadline:
                raise SessionError(failure)
            time.sleep(0.05)
