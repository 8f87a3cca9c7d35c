#!/usr/bin/python3
"""Places a palette symbol over typed notes through AT-SPI and checks that it
follows them.

Starts the editor on a virtual X display with a private user folder, types
four notes, selects them, presses the first button of the first palette page
(the slur arch) by its accessible name, types two notes in front, saves, and
checks with `melonta --dump` that the score holds an arch part lying over the
four notes, which moved right with them.

    atspi_palette_arch.py MELONTA_BINARY DATA_DIR

Exits 77 (skipped) like atspi_eighth_notes.py, whose helpers it uses.
"""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_eighth_notes as base  # noqa: E402

ARCH_BUTTON = "part icon: slur arch"
ARCH_KIND = 955
SCORE_VIEW = "简谱"
SAVE_TITLE = "另存为"


def outer(binary, data):
    missing = base.missing_tools()
    if missing:
        base.log("skipped: missing " + ", ".join(missing))
        return base.SKIP
    with tempfile.TemporaryDirectory(prefix="melonta-atspi-") as work:
        env = base.private_environment(work, data)
        score = os.path.join(work, "arch.mlo")
        session = subprocess.Popen(
            ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inside", binary, score],
            env=env, start_new_session=True)
        try:
            code = session.wait(timeout=base.SESSION_SECONDS + 15)
        except subprocess.TimeoutExpired:
            base.log("the session did not finish in time")
            code = 1
        finally:
            base.end_group(session.pid)
        if code != 0:
            return code
        return check_dump(binary, env, score)


def check_dump(binary, env, score):
    dump_env = dict(env)
    dump_env["QT_QPA_PLATFORM"] = "offscreen"
    result = subprocess.run([binary, "--dump", score], env=dump_env, capture_output=True, timeout=30)
    if result.returncode != 0:
        base.log("--dump failed: " + result.stderr.decode(errors="replace"))
        return 1
    dump = json.loads(result.stdout.decode("utf-8"))
    cells = dump["text"]["cells"]
    arches = [p for p in dump["parts"] if p["kind"] & 0xFFFF == ARCH_KIND]
    notes = [c for c in cells if (c["code_word"] >> 16) & 0x7F in (ord(k) for k in "123456")]
    base.log("%d notes, parts: %s" % (len(notes), [(p["kind"], p["rect"]) for p in dump["parts"]]))
    if len(notes) != 6 or len(arches) != 1:
        base.log("expected six notes and one arch")
        return 1
    rect = arches[0]["rect"]
    first, last = notes[2]["glyph_box"], notes[5]["glyph_box"]
    # The arch spans the four first-typed notes, now the third to sixth.
    if not (first[0] <= rect[0] < last[0] and first[0] < rect[2] <= last[2] and rect[0] > notes[1]["glyph_box"][2]):
        base.log("the arch %s does not lie over the notes %s .. %s" % (rect, first, last))
        return 1
    base.log("the arch followed its notes")
    return 0


def run_editor(editor, display, score):
    os.environ["DISPLAY"] = display
    import pyatspi

    def application():
        if editor.poll() is not None:
            raise base.Failure("the editor ended with code %s" % editor.returncode)
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == editor.pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def key(*keys):
        subprocess.run(["xdotool", "key", "--delay", "60"] + list(keys), check=True)

    app = base.wait_for("the editor on the accessibility bus", application, interval=0.2)
    window = base.wait_for("the main window", lambda: subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--pid", str(editor.pid), "--name", "^Melonta"],
        capture_output=True, text=True).stdout.split())[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=base.STEP_SECONDS)
    view = base.find(app, SCORE_VIEW, None, "the score view")
    component = view.queryComponent()
    x, y, w, h = component.getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=True)
    component.grabFocus()
    base.wait_for("the score view to take the keyboard", lambda: base.has_state(view, pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "type", "--delay", "60", "1234"], check=True)
    key("shift+Home")

    arch = base.find(app, ARCH_BUTTON, (pyatspi.ROLE_PUSH_BUTTON,), "the arch button of the palette")
    base.log("palette button: %s" % base.do_action(arch, ("Press", "Click")))

    component.grabFocus()
    base.wait_for("the score view to take the keyboard again", lambda: base.has_state(view, pyatspi.STATE_FOCUSED))
    key("Home")
    subprocess.run(["xdotool", "type", "--delay", "60", "56"], check=True)

    key("ctrl+s")
    dialog = base.find(app, SAVE_TITLE, (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER), "the Save As dialog")
    texts = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_EDITBAR)
    field = base.wait_for("the file name field", lambda: next(
        (n for n in base.descendants(dialog) if n.getRole() in texts and base.has_state(n, pyatspi.STATE_EDITABLE)
         and base.plain(base.name_of(n)).lower() in base.FILE_NAME_FIELD), None))
    field.queryEditableText().setTextContents(score)
    base.wait_for("the file name to be taken", lambda: field.queryText().getText(0, -1) == score)
    save = base.wait_for("the Save button", lambda: next(
        (n for n in base.descendants(dialog) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
         and base.plain(base.name_of(n)).lower() in base.SAVE_BUTTON), None))
    base.do_action(save, ("Press", "Click"))
    base.wait_for("the saved score", lambda: os.path.exists(score) and os.path.getsize(score) > 4)
    base.log("saved " + score)


def main(argv):
    if len(argv) == 4 and argv[1] == "--inside":
        base.run_editor = run_editor  # the shared session runs this test's steps
        return base.inside(argv[2], argv[3])
    if len(argv) != 3:
        base.log(__doc__)
        return 2
    return outer(os.path.abspath(argv[1]), os.path.abspath(argv[2]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
