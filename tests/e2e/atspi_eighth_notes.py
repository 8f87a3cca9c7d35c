#!/usr/bin/python3
"""Drives the real editor through its accessibility interface (AT-SPI).

Starts the editor on a virtual X display with a private user folder, presses
the eighth-note button of the toolbar through its accessible Toggle action,
types "1 2", saves the score through the Save dialog found by its accessible
names, and checks with `melonta --dump` that both typed notes are eighths.

    atspi_eighth_notes.py MELONTA_BINARY DATA_DIR

Exits 77 (skipped) when Xvfb, xdotool, D-Bus, the AT-SPI bus launcher or
pyatspi are missing. Everything it starts runs in one process group of its
own, which is ended however the run finishes.
"""

import importlib.util
import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

SKIP = 77
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SESSION_SECONDS = 60        # the whole run inside the D-Bus session
STEP_SECONDS = 20           # one wait for the program to show something
DATA_FILES = ("melonta.db", "unicode.ini", "Melonta.ttf", "Melonta1.ttf", "Melonta2.ttf",
              "manual.md", "keyboard.md")

EIGHTH = "八分音符输入"
QUARTER = "四分音符输入"
SCORE_VIEW = "简谱"
SAVE_TITLE = "另存为"
TYPED = "1 2"
# Qt's file dialog speaks English, or Chinese where its translations load.
FILE_NAME_FIELD = ("file name", "文件名", "文件名称")
SAVE_BUTTON = ("save", "保存")


class Failure(Exception):
    pass


def log(text):
    print(text, flush=True)


def wait_for(what, probe, seconds=STEP_SECONDS, interval=0.1):
    """Polls probe() until it returns something true; fails after seconds."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(interval)


def missing_tools():
    missing = [tool for tool in ("Xvfb", "xdotool", "dbus-run-session", "dbus-send")
               if shutil.which(tool) is None]
    if not os.access(BUS_LAUNCHER, os.X_OK):
        missing.append(BUS_LAUNCHER)
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("pyatspi (python3-pyatspi)")
    return missing


def private_environment(work, data):
    """A user of its own: settings, runtime folder, caches and data copy."""
    env = dict(os.environ)
    for name in ("config", "data", "cache", "runtime", "home", "melonta"):
        os.makedirs(os.path.join(work, name), exist_ok=True)
    os.chmod(os.path.join(work, "runtime"), 0o700)
    for name in DATA_FILES:
        source = os.path.join(data, name)
        if os.path.exists(source):
            shutil.copy(source, os.path.join(work, "melonta", name))
    set_setting(os.path.join(work, "melonta", "melonta.db"), "ShowGuide", 0)
    env.update({
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_CACHE_HOME": os.path.join(work, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
        "HOME": os.path.join(work, "home"),
        "MELONTA_DATA_DIR": os.path.join(work, "melonta"),
    })
    for name in ("DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                 "QT_ACCESSIBILITY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


def set_setting(database, entry, value):
    """Stores one integer setting in the private database copy (a new score
    would otherwise open the wizard, which takes the typed keys)."""
    if not os.path.exists(database):
        return
    with sqlite3.connect(database) as db:
        db.execute("insert into tb_config values('Melonta', ?, '', ?)", (entry, value))


def run_session(script, arguments, env, seconds=SESSION_SECONDS):
    """Runs `script arguments` (a test's inside half) in a D-Bus session of
    its own and process group of its own, which is ended however it finishes;
    returns its exit code."""
    session = subprocess.Popen(["dbus-run-session", "--", sys.executable, script] + list(arguments), env=env,
                               start_new_session=True)
    try:
        return session.wait(timeout=seconds + 15)
    except subprocess.TimeoutExpired:
        log("the session did not finish in time")
        return 1
    finally:
        end_group(session.pid)


def end_group(pgid):
    """Ends every process of the group: politely first, then for sure."""
    for sig, pause in ((signal.SIGTERM, 1.0), (signal.SIGKILL, 0)):
        try:
            os.killpg(pgid, sig)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + pause
        while time.monotonic() < deadline:
            try:
                os.killpg(pgid, 0)
            except ProcessLookupError:
                return
            time.sleep(0.05)


def outer(binary, data):
    missing = missing_tools()
    if missing:
        log("skipped: missing " + ", ".join(missing))
        return SKIP
    with tempfile.TemporaryDirectory(prefix="melonta-atspi-") as work:
        env = private_environment(work, data)
        score = os.path.join(work, "eighths.mlo")
        code = run_session(os.path.abspath(__file__), ["--inside", binary, score], env)
        if code != 0:
            return code
        return check_dump(binary, env, score)


def check_dump(binary, env, score):
    dump_env = dict(env)
    dump_env["QT_QPA_PLATFORM"] = "offscreen"
    result = subprocess.run([binary, "--dump", score], env=dump_env, capture_output=True, timeout=30)
    if result.returncode != 0:
        log("--dump failed: " + result.stderr.decode(errors="replace"))
        return 1
    cells = json.loads(result.stdout.decode("utf-8"))["text"]["cells"]
    notes = [c for c in cells if (c["code_word"] >> 16) & 0x7F in (ord("1"), ord("2"))]
    summary = ["key %s mode %d glyph %04X" % (chr((c["code_word"] >> 16) & 0x7F), (c["code_word"] >> 24) & 0xF,
                                             c["code_word"] & 0xFFFF) for c in notes]
    log("typed notes in the saved score: " + "; ".join(summary))
    if len(notes) != 2:
        log("expected the two typed notes, found %d" % len(notes))
        return 1
    for c in notes:
        # Mode 1 is eighth-note input; the glyph's underline digit says the same.
        if (c["code_word"] >> 24) & 0xF != 1 or (c["code_word"] >> 4) & 0xF != 1:
            log("a typed note is not an eighth note")
            return 1
    log("both notes are eighths")
    return 0


# --- inside the D-Bus session ----------------------------------------------------


def start_xvfb(processes):
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    processes.append(xvfb)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + STEP_SECONDS
    while not number.endswith(b"\n"):
        if time.monotonic() > deadline or xvfb.poll() is not None:
            raise Failure("Xvfb did not start")
        chunk = os.read(read_end, 16)
        if not chunk:
            raise Failure("Xvfb did not report its display")
        number += chunk
    os.close(read_end)
    return ":" + number.decode().strip()


def accessibility_bus_up():
    # Asked without activating the service, so only the launcher started
    # here answers.
    probe = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                           capture_output=True)
    return probe.returncode == 0 and b"boolean true" in probe.stdout


def descendants(node, depth=0):
    """Every accessible below node, depth first; broken nodes are passed over."""
    if depth > 40:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def name_of(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def plain(name):
    """A visible text as read aloud: without mnemonic and closing colon, so
    "文件名称(N)：", "File &name:" and "保存(S)" read "文件名称", "File name" and "保存"."""
    name = re.sub(r"\(&?[A-Za-z0-9]\)", "", name).replace("&", "")
    return name.strip().rstrip(":：").strip()


def find(root, name, roles, what):
    """The first accessible below root with that visible name and one of the roles (None: any)."""
    def probe():
        for node in descendants(root):
            try:
                role = node.getRole()
            except Exception:
                continue
            if (roles is None or role in roles) and plain(name_of(node)) == name:
                return node
        return None
    return wait_for(what, probe)


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def do_action(node, wanted):
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    for want in wanted:
        for i, name in enumerate(names):
            if name.lower() == want.lower():
                actions.doAction(i)
                return name
    raise Failure("no action of %s among %s on %r" % (wanted, names, name_of(node)))


def editor_application(editor):
    """Waits for the editor process to show on the accessibility bus and
    returns its application node."""
    import pyatspi

    def application():
        if editor.poll() is not None:
            raise Failure("the editor ended with code %s" % editor.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == editor.pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    return wait_for("the editor on the accessibility bus", application, interval=0.2)


def focus_main_window(editor):
    """Gives the editor's main window the X input focus (there is no window
    manager to make it active, which accelerators need); returns its id."""
    window = wait_for("the main window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(editor.pid), "--name", "^Melonta"],
        capture_output=True, text=True).stdout.split())[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=STEP_SECONDS)
    return window


def focus_score_view(editor, app):
    """The keyboard to the score view, the pointer over it; returns the view."""
    import pyatspi
    focus_main_window(editor)
    view = find(app, SCORE_VIEW, None, "the score view")
    component = view.queryComponent()
    x, y, w, h = component.getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=True)
    component.grabFocus()
    wait_for("the score view to take the keyboard", lambda: has_state(view, pyatspi.STATE_FOCUSED))
    return view


def click_centre(node):
    """A real click in the middle of node, for commands that open modal
    dialogs (an accessible action would wait for the dialog to close)."""
    import pyatspi
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True,
                   timeout=STEP_SECONDS)


def run_with_editor(binary, arguments, work, drive, shot_name):
    """Starts Xvfb, the accessibility bus and the editor (in folder `work`, with
    `arguments`), runs drive(editor, display), and ends every process it
    started. On a failure the editor's output is logged and, when
    MELONTA_E2E_SHOTS names a folder, a picture of the screen saved there."""
    processes = []
    try:
        display = start_xvfb(processes)
        # Started without DISPLAY: with one, the launcher ends when it closes.
        processes.append(subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL))
        wait_for("the accessibility bus", accessibility_bus_up)

        app_env = dict(os.environ)
        app_env.update({"DISPLAY": display, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        log_path = os.path.join(work, "melonta.log")
        with open(log_path, "wb") as app_log:
            editor = subprocess.Popen([binary, "--no-splash"] + arguments, env=app_env, cwd=work, stdout=app_log,
                                      stderr=subprocess.STDOUT)
            processes.append(editor)
            try:
                drive(editor, display)
            except Exception:
                shots = os.environ.get("MELONTA_E2E_SHOTS")
                if shots and shutil.which("import"):
                    subprocess.run(["import", "-display", display, "-window", "root",
                                    os.path.join(shots, shot_name)], timeout=10)
                app_log.flush()
                with open(log_path, "rb") as f:
                    output = f.read().decode(errors="replace").strip()
                if output:
                    log("editor output:\n" + output)
                raise
        return 0
    except Failure as e:
        log("failed: %s" % e)
        return 1
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def inside(binary, score):
    # run_editor is looked up when the session runs, so a test reusing this
    # session can put its own steps in its place.
    return run_with_editor(binary, [], os.path.dirname(score), lambda editor, display: run_editor(editor, display, score),
                           "atspi_eighth_notes.png")


def run_editor(editor, display, score):
    os.environ["DISPLAY"] = display  # for xdotool; pyatspi does not need it
    import pyatspi

    app = editor_application(editor)
    buttons = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX)
    eighth = find(app, EIGHTH, buttons, "the eighth-note button")
    quarter = find(app, QUARTER, buttons, "the quarter-note button")
    log("found the mode buttons")

    used = do_action(eighth, ("Toggle", "Press"))
    log("eighth-note button: %s" % used)

    wait_for("the eighth-note button to show pressed", lambda: has_state(eighth, pyatspi.STATE_CHECKED))
    wait_for("the quarter-note button to show released",
             lambda: not has_state(quarter, pyatspi.STATE_CHECKED))

    focus_score_view(editor, app)
    subprocess.run(["xdotool", "type", "--delay", "60", TYPED], check=True)

    # Ctrl+S on an untitled score asks for a name.
    subprocess.run(["xdotool", "key", "ctrl+s"], check=True)
    dialog = find(app, SAVE_TITLE, (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER), "the Save As dialog")
    texts = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_EDITBAR)
    try:
        field = wait_for("the file name field", lambda: next(
            (n for n in descendants(dialog) if n.getRole() in texts and has_state(n, pyatspi.STATE_EDITABLE)
             and plain(name_of(n)).lower() in FILE_NAME_FIELD), None))
    except Failure:
        log("the dialog holds: " + "; ".join("%s %r" % (n.getRoleName(), name_of(n)) for n in descendants(dialog)))
        raise
    field.queryEditableText().setTextContents(score)
    wait_for("the file name to be taken", lambda: field.queryText().getText(0, -1) == score)
    save = wait_for("the Save button", lambda: next(
        (n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
         and plain(name_of(n)).lower() in SAVE_BUTTON), None))
    do_action(save, ("Press", "Click"))
    wait_for("the saved score", lambda: os.path.exists(score) and os.path.getsize(score) > 4)
    log("saved " + score)


def main(argv):
    if len(argv) == 4 and argv[1] == "--inside":
        return inside(argv[2], argv[3])
    if len(argv) != 3:
        log(__doc__)
        return 2
    return outer(os.path.abspath(argv[1]), os.path.abspath(argv[2]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
