#!/usr/bin/python3
"""Crash recovery with the real editor, twice launched, driven through AT-SPI.

First launch: an example score is opened from a private user folder, three
notes are typed, and the editor is killed with SIGKILL once its automatic
copy has been written (the copy interval is shortened through
MELONTA_AUTOSAVE_INTERVAL_MS). Second launch: the recovery dialog is found by
its accessible names, must list the score, and 恢复 is pressed; the restored
score is saved with Ctrl+S. The score file must then equal the automatic copy
(compared through `melonta --dump`), hold the typed notes, and the recovery
folder must be empty again.

    atspi_recovery.py MELONTA_BINARY DATA_DIR SCORE.mlo

Exits 77 (skipped) where Xvfb, xdotool, D-Bus, the AT-SPI bus launcher or
pyatspi are missing. The helpers are those of atspi_eighth_notes.py.
"""

import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_eighth_notes as base  # noqa: E402

SCORE_VIEW = "简谱"
DIALOG_TITLE = "恢复简谱"
ENTRY_LIST = "可恢复的简谱"
RESTORE_BUTTON = "恢复"
FILE_MENU = "文件"
SAVE_ITEM = "保存"
TYPED = "567"
AUTOSAVE_MS = "400"


def recovery_files(work, suffix):
    return sorted(glob.glob(os.path.join(work, "data", "**", "recovery", "*" + suffix), recursive=True))


def dump(binary, env, path):
    headless = dict(env)
    headless["QT_QPA_PLATFORM"] = "offscreen"
    result = subprocess.run([binary, "--dump", path], env=headless, capture_output=True, timeout=30)
    if result.returncode != 0:
        raise base.Failure("--dump %s failed: %s" % (path, result.stderr.decode(errors="replace")))
    document = json.loads(result.stdout.decode("utf-8"))
    # Where the caret stood is not part of the score's content.
    for field in ("caret", "anchor"):
        document["text"].pop(field, None)
    return document


def typed_keys(document):
    return "".join(chr((c["code_word"] >> 16) & 0x7F) for c in document["text"]["cells"][:len(TYPED)])


def outer(binary, data, example):
    missing = base.missing_tools()
    if missing:
        base.log("skipped: missing " + ", ".join(missing))
        return base.SKIP
    with tempfile.TemporaryDirectory(prefix="melonta-recovery-") as work:
        env = base.private_environment(work, data)
        env["MELONTA_AUTOSAVE_INTERVAL_MS"] = AUTOSAVE_MS
        env.pop("MELONTA_RECOVERY_ANSWER", None)
        score = os.path.join(work, "song.mlo")
        shutil.copy(example, score)
        kept_copy = os.path.join(work, "autosaved.mlo")
        for stage in ("crash", "recover"):
            code = base.run_session(os.path.abspath(__file__), ["--" + stage, binary, work], env)
            if code != 0:
                return code
        try:
            saved, autosaved = dump(binary, env, score), dump(binary, env, kept_copy)
            original = dump(binary, env, example)
        except base.Failure as e:
            base.log("failed: %s" % e)
            return 1
        if saved != autosaved:
            base.log("the saved score differs from the automatic copy")
            return 1
        if typed_keys(saved) != TYPED or saved == original:
            base.log("the recovered score lacks the typed notes: %r" % typed_keys(saved))
            return 1
        left = recovery_files(work, ".mlo") + recovery_files(work, ".json")
        if left:
            base.log("recovery files left after saving: %s" % left)
            return 1
        base.log("the recovered score equals the automatic copy and holds the typed notes")
        return 0


def crash(binary, work):
    score = os.path.join(work, "song.mlo")
    return base.run_with_editor(binary, [score], work, lambda editor, display: type_and_kill(editor, display, work),
                                "atspi_recovery_crash.png")


def type_and_kill(editor, display, work):
    os.environ["DISPLAY"] = display  # for xdotool; pyatspi does not need it
    app = base.editor_application(editor)
    base.focus_score_view(editor, app)
    subprocess.run(["xdotool", "key", "ctrl+Home"], check=True)
    subprocess.run(["xdotool", "type", "--delay", "60", TYPED], check=True)

    # The copy is complete once its note is there and nothing changes for a
    # while (no further edits, so no further copies).
    def settled():
        records, notes = recovery_files(work, ".mlo"), recovery_files(work, ".json")
        if len(records) != 1 or len(notes) != 1:
            return None
        before = os.stat(records[0])
        time.sleep(1.5)
        after = os.stat(records[0])
        return records[0] if (before.st_size, before.st_mtime_ns) == (after.st_size, after.st_mtime_ns) else None

    record = base.wait_for("the automatic copy", settled)
    shutil.copy(record, os.path.join(work, "autosaved.mlo"))
    os.kill(editor.pid, signal.SIGKILL)
    editor.wait(timeout=base.STEP_SECONDS)
    base.log("killed the editor after its automatic copy " + os.path.basename(record))


def recover(binary, work):
    return base.run_with_editor(binary, [], work, lambda editor, display: restore_and_save(editor, display, work),
                                "atspi_recovery_restore.png")


def restore_and_save(editor, display, work):
    os.environ["DISPLAY"] = display
    import pyatspi

    score = os.path.join(work, "song.mlo")
    before = os.stat(score).st_mtime_ns
    app = base.editor_application(editor)
    dialog = base.find(app, DIALOG_TITLE, (pyatspi.ROLE_DIALOG,), "the recovery dialog")
    entries = base.find(dialog, ENTRY_LIST, None, "the list of recoverable scores")
    names = [base.name_of(entries.getChildAtIndex(i)) for i in range(entries.childCount)]
    base.log("the recovery dialog offers: %s" % names)
    if not any("song" in name and score in name for name in names):
        raise base.Failure("the recovery dialog does not offer song.mlo")
    restore = base.find(dialog, RESTORE_BUTTON, (pyatspi.ROLE_PUSH_BUTTON,), "the 恢复 button")
    base.do_action(restore, ("Press", "Click"))

    # File, 保存, by clicks: it saves the active score, the restored one.
    base.wait_for("the recovery dialog to close", lambda: not base.has_state(dialog, pyatspi.STATE_SHOWING))
    base.click_centre(base.find(app, FILE_MENU, (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM), "the File menu"))
    base.click_centre(base.wait_for("the enabled 保存 item", lambda: next(
        (n for n in base.descendants(app) if n.getRole() == pyatspi.ROLE_MENU_ITEM
         and base.plain(base.name_of(n).split("\t")[0]) == SAVE_ITEM
         and base.has_state(n, pyatspi.STATE_SHOWING) and base.has_state(n, pyatspi.STATE_ENABLED)), None)))
    base.wait_for("the restored score saved to its own path", lambda: os.stat(score).st_mtime_ns != before)
    base.wait_for("the recovery copy removed after saving",
                  lambda: not recovery_files(work, ".mlo") and not recovery_files(work, ".json"))
    base.log("restored and saved " + score)


def main(argv):
    if len(argv) == 4 and argv[1] in ("--crash", "--recover"):
        return (crash if argv[1] == "--crash" else recover)(argv[2], argv[3])
    if len(argv) != 4:
        base.log(__doc__)
        return 2
    return outer(os.path.abspath(argv[1]), os.path.abspath(argv[2]), os.path.abspath(argv[3]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
