#!/usr/bin/python3
"""Plays a score in the real editor through its accessibility interface (AT-SPI).

Starts the editor on a virtual X display with a private user folder and an
example score, presses "播放所有" by its accessible action, accepts the one
message saying that no sound device could be opened (these machines have
none), checks that the play dialog shows the score's total time, presses
"停止" and checks that the dialog closes and the editor still answers.

    atspi_play.py MELONTA_BINARY DATA_DIR SCORE.mlo TOTAL

TOTAL is the total time the dialog must show, e.g. 00:24:00. Exits 77
(skipped) where Xvfb, xdotool, D-Bus, the AT-SPI bus launcher or pyatspi are
missing. The helpers (private user, Xvfb, bus, tree search) are those of
atspi_eighth_notes.py beside this file.
"""

import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("atspi_common", os.path.join(HERE, "atspi_eighth_notes.py"))
common = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(common)

Failure, log, wait_for, find, plain, name_of, descendants, has_state, do_action = (
    common.Failure, common.log, common.wait_for, common.find, common.plain, common.name_of, common.descendants,
    common.has_state, common.do_action)

PLAY_ALL = "播放所有"
STOP = "停止"
PLAY_DIALOG = "播放"
OK_BUTTONS = ("ok", "确定")


def outer(binary, data, score, total):
    missing = common.missing_tools()
    if missing:
        log("skipped: missing " + ", ".join(missing))
        return common.SKIP
    with tempfile.TemporaryDirectory(prefix="melonta-play-") as work:
        env = common.private_environment(work, data)
        copy = os.path.join(work, os.path.basename(score))
        shutil.copy(score, copy)
        return common.run_session(os.path.abspath(__file__), ["--inside", binary, copy, total], env)


def inside(binary, score, total):
    return common.run_with_editor(binary, [score], os.path.dirname(score),
                                  lambda editor, display: play(editor, total, display), "atspi_play.png")


def play(editor, total, display):
    os.environ["DISPLAY"] = display  # for xdotool; pyatspi does not need it
    import pyatspi

    app = common.editor_application(editor)
    buttons = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
    button = find(app, PLAY_ALL, buttons, "the play-all button")
    wait_for("play all to be enabled", lambda: has_state(button, pyatspi.STATE_ENABLED))
    # A click rather than the accessible action: the command stays in the
    # play dialog's modal loop for the whole performance, and an action call
    # would wait that long for its reply.
    x, y, w, h = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True,
                   timeout=common.STEP_SECONDS)
    log("clicked " + PLAY_ALL)

    def dialog_or_alert():
        for node in descendants(app):
            try:
                role = node.getRole()
            except Exception:
                continue
            if role == pyatspi.ROLE_ALERT:
                return ("alert", node)
            if role == pyatspi.ROLE_DIALOG and plain(name_of(node)) == PLAY_DIALOG:
                return ("dialog", node)
        return None

    kind, node = wait_for("the play dialog or a message", dialog_or_alert)
    if kind == "alert":
        texts = [name_of(n) for n in descendants(node) if name_of(n)]
        log("message: " + " | ".join(texts))
        ok = wait_for("the message's OK button", lambda: next(
            (n for n in descendants(node) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
             and plain(name_of(n)).lower() in OK_BUTTONS), None))
        do_action(ok, ("Press", "Click"))
        kind, node = wait_for("the play dialog", lambda: (dialog_or_alert() or (None, None))[0] == "dialog"
                              and dialog_or_alert())
    dialog = node
    expected = "总时间:" + total
    wait_for("the total time " + expected, lambda: any(name_of(n) == expected for n in descendants(dialog)))
    log("the play dialog shows " + expected)

    stop = find(dialog, STOP, (pyatspi.ROLE_PUSH_BUTTON,), "the stop button")
    do_action(stop, ("Press", "Click"))
    wait_for("the play dialog to close", lambda: (dialog_or_alert() or (None,))[0] is None)
    log("the play dialog closed")
    # The editor goes on: its play button answers again.
    button = find(app, PLAY_ALL, buttons, "the play-all button again")
    wait_for("play all to be enabled again", lambda: has_state(button, pyatspi.STATE_ENABLED))
    if editor.poll() is not None:
        raise Failure("the editor ended after the performance")
    log("the editor goes on")


def main(argv):
    if len(argv) == 5 and argv[1] == "--inside":
        return inside(argv[2], argv[3], argv[4])
    if len(argv) != 5:
        log(__doc__)
        return 2
    return outer(os.path.abspath(argv[1]), os.path.abspath(argv[2]), os.path.abspath(argv[3]), argv[4])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
