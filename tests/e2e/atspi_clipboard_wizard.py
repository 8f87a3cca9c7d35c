#!/usr/bin/python3
"""The new-score wizard and the element clipboard, end to end through AT-SPI
and the real X clipboard.

Starts the editor on a virtual X display with a private user folder and the
wizard on. The first score's wizard is accepted and the score saved; its
title block is checked with `melonta --dump`. A second score (wizard
cancelled) gets four typed notes, which are copied; xclip must see the block
under the private type. A third score takes the paste; both are saved and
their notes compared. Then a malformed block is put on the clipboard with
xclip and pasted into the third score: the message is shown, and the score
saved again is byte-identical to before.

    atspi_clipboard_wizard.py MELONTA_BINARY DATA_DIR

Exits 77 (skipped) when Xvfb, xdotool, xclip, D-Bus, the AT-SPI bus
launcher or pyatspi are missing.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_eighth_notes as e2e  # noqa: E402  (shared helpers of the AT-SPI tests)
from atspi_eighth_notes import Failure, descendants, do_action, find, has_state, log, name_of, plain, wait_for  # noqa

MIME = "application/x-melonta-element"
WIZARD_TITLE = "简谱生成向导"
OK = "确定"
CANCEL = "取消"
TYPED = "1234"
CELL_SIZE = 2628
REFUSED = "剪贴板中的简谱数据已损坏，无法粘贴。"


def missing_tools():
    missing = e2e.missing_tools()
    if shutil.which("xclip") is None:
        missing.append("xclip")
    return missing


def outer(binary, data):
    missing = missing_tools()
    if missing:
        log("skipped: missing " + ", ".join(missing))
        return e2e.SKIP
    with tempfile.TemporaryDirectory(prefix="melonta-clipboard-") as work:
        env = e2e.private_environment(work, data)
        # This run wants the wizard: the shared environment turns it off.
        e2e.set_setting(os.path.join(work, "melonta", "melonta.db"), "ShowGuide", 1)
        code = e2e.run_session(os.path.abspath(__file__), ["--inside", binary, work], env,
                               seconds=e2e.SESSION_SECONDS * 2)
        if code != 0:
            return code
        return check_files(binary, env, work)


def dump(binary, env, path):
    dump_env = dict(env)
    dump_env["QT_QPA_PLATFORM"] = "offscreen"
    result = subprocess.run([binary, "--dump", path], env=dump_env, capture_output=True, timeout=30)
    if result.returncode != 0:
        raise Failure("--dump %s failed: %s" % (path, result.stderr.decode(errors="replace")))
    return json.loads(result.stdout.decode("utf-8"))


def notes_of(document):
    """Every cell but the closing line end, with what a copy must keep."""
    keep = ("code_word", "display_text", "font", "colour", "line_spacing_preset", "line_spacing_value",
            "column_spacing_preset", "column_spacing_value", "channel", "program", "volume", "tempo", "transpose")
    return [{k: c[k] for k in keep} for c in document["text"]["cells"][:-1]]


def check_files(binary, env, work):
    try:
        wizard = dump(binary, env, os.path.join(work, "wizard.mlo"))
        texts = [p["text"] for p in wizard["parts"]]
        log("title block parts: %r" % texts)
        if len(wizard["parts"]) != 8 or texts[0] != "歌曲主标题" or texts[7] != "第 p% 页":
            raise Failure("the wizard's title block is not in the saved score")
        if (wizard["page_width"], wizard["page_height"], wizard["left_margin"]) != (840, 1188, 80):
            raise Failure("the wizard's page format is not in the saved score")
        if len(wizard["text"]["cells"]) != 6:
            raise Failure("expected six empty rows, found %d cells" % len(wizard["text"]["cells"]))

        source = notes_of(dump(binary, env, os.path.join(work, "source.mlo")))
        pasted = notes_of(dump(binary, env, os.path.join(work, "pasted.mlo")))
        with open(os.path.join(work, "block.count")) as f:
            copied = int(f.read())
        log("%d cells in the source, %d on the clipboard, %d pasted" % (len(source), copied, len(pasted)))
        notes = [c for c in source if ((c["code_word"] >> 16) & 0x7F) in (ord(k) for k in TYPED)]
        if len(notes) != len(TYPED) or copied != len(source) or source != pasted:
            raise Failure("the pasted notes differ from the copied ones")
        log("the title block, the copied notes and the refused paste are as expected")
        return 0
    except Failure as e:
        log("failed: %s" % e)
        return 1


# --- inside the D-Bus session ----------------------------------------------------


def inside(binary, work):
    return e2e.run_with_editor(binary, [], work, lambda editor, display: Session(editor, display, work).run(),
                               "atspi_clipboard_wizard.png")


class Session:
    def __init__(self, editor, display, work):
        os.environ["DISPLAY"] = display
        import pyatspi
        self.pyatspi = pyatspi
        self.editor = editor
        self.work = work
        self.app = wait_for("the editor on the accessibility bus", self.application, interval=0.2)

    def application(self):
        if self.editor.poll() is not None:
            raise Failure("the editor ended with code %s" % self.editor.returncode)
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.editor.pid and app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def key(self, keys):
        subprocess.run(["xdotool", "key", "--delay", "80"] + keys.split(), check=True, timeout=e2e.STEP_SECONDS)

    def focus_main_window(self):
        window = wait_for("the main window", lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.editor.pid), "--name", "^Melonta"],
            capture_output=True, text=True).stdout.split())[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=e2e.STEP_SECONDS)

    def focus_view(self):
        """The keyboard to the score view of the active window: the newest
        score window's view, unless a view has the keyboard already."""
        self.focus_main_window()

        def views():
            return [n for n in descendants(self.app)
                    if plain(name_of(n)) == e2e.SCORE_VIEW and has_state(n, self.pyatspi.STATE_SHOWING)]
        found = wait_for("the score view", views)
        focused = [v for v in found if has_state(v, self.pyatspi.STATE_FOCUSED)]
        if focused:
            return
        view = found[-1]
        component = view.queryComponent()
        x, y, w, h = component.getExtents(self.pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=True)
        component.grabFocus()
        wait_for("the score view to take the keyboard", lambda: has_state(view, self.pyatspi.STATE_FOCUSED))

    def answer_wizard(self, button):
        dialog = find(self.app, WIZARD_TITLE, (self.pyatspi.ROLE_DIALOG,), "the new-score wizard")
        press = wait_for("the wizard's %s button" % button, lambda: next(
            (n for n in descendants(dialog) if n.getRole() == self.pyatspi.ROLE_PUSH_BUTTON
             and plain(name_of(n)) == button), None))
        do_action(press, ("Press", "Click"))
        wait_for("the wizard to close", lambda: not has_state(dialog, self.pyatspi.STATE_SHOWING))
        log("wizard answered with " + button)

    def save_as(self, path):
        self.focus_main_window()
        self.key("ctrl+s")
        dialog = find(self.app, e2e.SAVE_TITLE, (self.pyatspi.ROLE_DIALOG, self.pyatspi.ROLE_FILE_CHOOSER),
                      "the Save As dialog")
        texts = (self.pyatspi.ROLE_TEXT, self.pyatspi.ROLE_ENTRY, self.pyatspi.ROLE_EDITBAR)
        field = wait_for("the file name field", lambda: next(
            (n for n in descendants(dialog) if n.getRole() in texts and has_state(n, self.pyatspi.STATE_EDITABLE)
             and plain(name_of(n)).lower() in e2e.FILE_NAME_FIELD), None))
        field.queryEditableText().setTextContents(path)
        wait_for("the file name to be taken", lambda: field.queryText().getText(0, -1) == path)
        save = wait_for("the Save button", lambda: next(
            (n for n in descendants(dialog) if n.getRole() == self.pyatspi.ROLE_PUSH_BUTTON
             and plain(name_of(n)).lower() in e2e.SAVE_BUTTON), None))
        do_action(save, ("Press", "Click"))
        wait_for("the saved score " + path, lambda: os.path.exists(path) and os.path.getsize(path) > 4)
        wait_for("the Save As dialog to close", lambda: not has_state(dialog, self.pyatspi.STATE_SHOWING))
        log("saved " + path)

    def clipboard_targets(self):
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"], capture_output=True,
                                timeout=10)
        return result.stdout.decode(errors="replace").split()

    def run(self):
        work = self.work
        # 1. The first score's wizard, accepted; the title block saved.
        self.answer_wizard(OK)
        self.save_as(os.path.join(work, "wizard.mlo"))

        # 2. A second score: four notes typed, selected and copied.
        self.focus_main_window()
        self.key("ctrl+n")
        self.answer_wizard(CANCEL)
        self.focus_view()
        subprocess.run(["xdotool", "type", "--delay", "60", TYPED], check=True)
        self.key("ctrl+f ctrl+c")
        wait_for("the element block on the X clipboard", lambda: MIME in self.clipboard_targets())
        block = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", MIME], capture_output=True,
                               timeout=10).stdout
        if len(block) < 8 + len(TYPED) * CELL_SIZE or (len(block) - 8) % CELL_SIZE != 0:
            raise Failure("the block on the clipboard has %d bytes" % len(block))
        log("xclip reads a block of %d bytes under %s" % (len(block), MIME))
        with open(os.path.join(work, "block.count"), "w") as f:
            f.write(str((len(block) - 8) // CELL_SIZE))
        self.save_as(os.path.join(work, "source.mlo"))

        # 3. A third score takes the paste.
        self.focus_main_window()
        self.key("ctrl+n")
        self.answer_wizard(CANCEL)
        self.focus_view()
        self.key("ctrl+v")
        pasted = os.path.join(work, "pasted.mlo")
        self.save_as(pasted)
        with open(pasted, "rb") as f:
            before = f.read()

        # 4. A malformed block from another program: refused with a message.
        bad = os.path.join(work, "bad.block")
        with open(bad, "wb") as f:
            f.write(b"\x00\x00\x00\x80" + b"\x00" * 20)  # a cell count of 2^31 in 24 bytes
        subprocess.run(["xclip", "-selection", "clipboard", "-t", MIME, "-i", bad], check=True, timeout=10)
        wait_for("the malformed block on the X clipboard", lambda: MIME in self.clipboard_targets())
        self.focus_view()
        self.key("ctrl+v")

        def message_box():
            for node in descendants(self.app):
                try:
                    if node.getRole() in (self.pyatspi.ROLE_DIALOG, self.pyatspi.ROLE_ALERT) and any(
                            REFUSED in name_of(n) for n in descendants(node)):
                        return node
                except Exception:
                    continue
            return None
        box = wait_for("the message about the malformed block", message_box)
        log("message shown: " + REFUSED)
        button = wait_for("the message's button", lambda: next(
            (n for n in descendants(box) if n.getRole() == self.pyatspi.ROLE_PUSH_BUTTON), None))
        do_action(button, ("Press", "Click"))
        wait_for("the message to close", lambda: not has_state(box, self.pyatspi.STATE_SHOWING))

        os.remove(pasted)
        self.focus_main_window()
        self.key("ctrl+s")  # the score has its name now: saved without a dialog
        wait_for("the score saved again", lambda: os.path.exists(pasted) and os.path.getsize(pasted) > 4)
        time.sleep(0.5)
        with open(pasted, "rb") as f:
            after = f.read()
        if after != before:
            raise Failure("the score changed after the refused paste")
        log("the score saved after the refused paste is byte-identical")


def main(argv):
    if len(argv) == 4 and argv[1] == "--inside":
        return inside(argv[2], argv[3])
    if len(argv) != 3:
        log(__doc__)
        return 2
    return outer(os.path.abspath(argv[1]), os.path.abspath(argv[2]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
