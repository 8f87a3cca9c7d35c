#!/usr/bin/python3
"""Places a palette symbol over typed notes through AT-SPI and checks that it
follows them.

Starts the editor on a virtual X display with a private user folder, types
four notes, selects them, presses the first button of the first palette page
(the slur arch) by its accessible name, types two notes in front, saves, and
checks with `melonta --dump` that the score holds an arch part lying over the
four notes, which moved right with them. Then it makes the arch the current
part (all parts selected with Ctrl+B, a click on the arch found by its
handles on the screen), opens "部件属性" from the Format menu, sets X on the
"位置" page, confirms, saves again and finds the new left edge with --dump.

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
BINARY = None
FORMAT_MENU = "格式"
PART_PROPERTIES = "部件属性"
POSITION_PAGE = "位置"
X_FIELD = "X位置"
OK_BUTTON = "确定"
HANDLE_COLOUR = (20, 20, 150)  # resize handles of a selected part
PAGE_CORNER = 20  # X counts from the first page's corner
WIDENED = 10  # the sheet moves the arch's left edge this far left


def outer(binary, data):
    missing = base.missing_tools()
    if missing:
        base.log("skipped: missing " + ", ".join(missing))
        return base.SKIP
    with tempfile.TemporaryDirectory(prefix="melonta-atspi-") as work:
        env = base.private_environment(work, data)
        score = os.path.join(work, "arch.mlo")
        code = base.run_session(os.path.abspath(__file__), ["--inside", binary, score], env)
        if code != 0:
            return code
        return check_moved_left_edge(binary, env, score)


def dump_of(binary, env, score):
    dump_env = dict(env)
    dump_env["QT_QPA_PLATFORM"] = "offscreen"
    result = subprocess.run([binary, "--dump", score], env=dump_env, capture_output=True, timeout=30)
    if result.returncode != 0:
        base.log("--dump failed: " + result.stderr.decode(errors="replace"))
        return None
    return json.loads(result.stdout.decode("utf-8"))


def arch_rect(dump):
    arches = [p for p in dump["parts"] if p["kind"] & 0xFFFF == ARCH_KIND]
    return arches[0]["rect"] if len(arches) == 1 else None


def check_moved_left_edge(binary, env, score):
    """The second save: the arch's left edge where the sheet put it, its other edges kept."""
    with open(score + ".before.json", encoding="utf-8") as f:
        before = json.load(f)
    dump = dump_of(binary, env, score)
    if dump is None:
        return 1
    old, new = arch_rect(before), arch_rect(dump)
    base.log("arch before the sheet %s, after %s" % (old, new))
    if old is None or new is None or new != [old[0] - WIDENED, old[1], old[2], old[3]]:
        base.log("expected the left edge moved by %d and the rest kept" % -WIDENED)
        return 1
    base.log("the property sheet moved the arch's left edge")
    return 0


def check_dump(binary, env, score):
    dump = dump_of(binary, env, score)
    if dump is None:
        return 1
    with open(score + ".before.json", "w", encoding="utf-8") as f:
        json.dump(dump, f)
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

    def key(*keys):
        subprocess.run(["xdotool", "key", "--delay", "60"] + list(keys), check=True)

    app = base.editor_application(editor)
    window = base.focus_main_window(editor)
    view = base.focus_score_view(editor, app)
    component = view.queryComponent()
    x, y, w, h = component.getExtents(pyatspi.DESKTOP_COORDS)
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
    if check_dump(BINARY, dict(os.environ), score) != 0:
        raise base.Failure("the first save does not hold the arch over its notes")
    with open(score + ".before.json", encoding="utf-8") as f:
        left = arch_rect(json.load(f))[0]

    # All parts selected show their handles; a click on the arch makes it current.
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=base.STEP_SECONDS)
    component.grabFocus()
    key("ctrl+b")
    hx, hy = base.wait_for("the arch's handles on the screen", lambda: handles_centre(display, (x, y, w, h)))
    subprocess.run(["xdotool", "mousemove", str(hx), str(hy), "click", "1"], check=True, timeout=base.STEP_SECONDS)

    # Format menu, "部件属性", by clicks: the command runs the sheet modally,
    # and an accessible action would wait for the sheet to close.
    menu = base.find(app, FORMAT_MENU, (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM), "the Format menu")
    base.click_centre(menu)
    item = base.wait_for("the enabled 部件属性 item", lambda: next(
        (n for n in base.descendants(app) if n.getRole() == pyatspi.ROLE_MENU_ITEM
         and base.plain(base.name_of(n)) == PART_PROPERTIES and base.has_state(n, pyatspi.STATE_SHOWING)
         and base.has_state(n, pyatspi.STATE_ENABLED)), None))
    base.click_centre(item)
    sheet = base.find(app, PART_PROPERTIES, (pyatspi.ROLE_DIALOG,), "the part property sheet")
    page = base.find(sheet, POSITION_PAGE, (pyatspi.ROLE_PAGE_TAB,), "the position page's tab")
    base.do_action(page, ("Press", "Switch", "Click"))
    field = base.find(sheet, X_FIELD, (pyatspi.ROLE_SPIN_BUTTON,), "the X field")
    value = field.queryValue()
    wanted = left - PAGE_CORNER - WIDENED
    value.currentValue = wanted
    base.wait_for("X to show %d" % wanted, lambda: int(round(value.currentValue)) == wanted)
    base.do_action(base.find(sheet, OK_BUTTON, (pyatspi.ROLE_PUSH_BUTTON,), "the OK button"), ("Press", "Click"))
    base.wait_for("the sheet to close", lambda: not any(
        n.getRole() == pyatspi.ROLE_DIALOG and base.plain(base.name_of(n)) == PART_PROPERTIES
        for n in base.descendants(app)))
    base.log("the sheet set X to %d" % wanted)

    saved = os.path.getmtime(score)
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=base.STEP_SECONDS)
    key("ctrl+s")  # the score has its name: saved without a dialog
    base.wait_for("the second save", lambda: os.path.getmtime(score) != saved)
    base.log("saved again")


def handles_centre(display, area):
    """Centre of the handle pixels inside area (x, y, w, h) of the screen, or None."""
    size = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True,
                          check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    shot = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True, timeout=base.STEP_SECONDS).stdout
    if len(shot) < width * height * 3:
        return None
    ax, ay, aw, ah = area
    found = []
    pattern = bytes(HANDLE_COLOUR)
    at = shot.find(pattern)
    while at >= 0:
        if at % 3 == 0:
            px, py = (at // 3) % width, (at // 3) // width
            if ax <= px < ax + aw and ay <= py < ay + ah:
                found.append((px, py))
        at = shot.find(pattern, at + 1)
    if len(found) < 8:
        return None
    xs, ys = [p[0] for p in found], [p[1] for p in found]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def main(argv):
    if len(argv) == 4 and argv[1] == "--inside":
        global BINARY
        BINARY = argv[2]  # for the --dump between the two saves
        base.run_editor = run_editor  # the shared session runs this test's steps
        return base.inside(argv[2], argv[3])
    if len(argv) != 3:
        base.log(__doc__)
        return 2
    return outer(os.path.abspath(argv[1]), os.path.abspath(argv[2]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
