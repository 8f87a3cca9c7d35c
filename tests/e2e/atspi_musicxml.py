#!/usr/bin/python3
"""MusicXML through the real editor's accessibility interface (AT-SPI).

Exports an example score to MusicXML with the command line, starts the editor
on a virtual X display with a private user folder and that MusicXML file, so
it opens as a new untitled jianpu score, then chooses "导出 MusicXML" from the
File menu by clicks, types a file name into the dialog found by its
accessible names and presses Save. The file written must hold the same notes
(pitches and durations) as the one the command line wrote.

    atspi_musicxml.py MELONTA_BINARY DATA_DIR SCORE.mlo

Exits 77 (skipped) where Xvfb, xdotool, D-Bus, the AT-SPI bus launcher or
pyatspi are missing. The helpers are those of atspi_eighth_notes.py.
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_eighth_notes as base  # noqa: E402

SCORE_VIEW = "简谱"
FILE_MENU = "文件"
EXPORT_ITEM = "导出 MusicXML..."
EXPORT_TITLE = "导出 MusicXML"


def notes_of(path):
    """(step, alter, octave, duration) of every note and rest, in order."""
    with open(path, encoding="utf-8") as f:
        xml = f.read()
    notes = []
    for note in re.findall(r"<note>(.*?)</note>", xml, re.S):
        step = re.search(r"<step>(.)</step>", note)
        alter = re.search(r"<alter>(-?\d+)</alter>", note)
        octave = re.search(r"<octave>(\d+)</octave>", note)
        duration = re.search(r"<duration>(\d+)</duration>", note)
        notes.append((step.group(1) if step else "rest", alter.group(1) if alter else "0",
                      octave.group(1) if octave else "", duration.group(1) if duration else ""))
    return notes


def outer(binary, data, score):
    missing = base.missing_tools()
    if missing:
        base.log("skipped: missing " + ", ".join(missing))
        return base.SKIP
    with tempfile.TemporaryDirectory(prefix="melonta-musicxml-") as work:
        env = base.private_environment(work, data)
        source = os.path.join(work, "song.musicxml")
        headless = dict(env)
        headless["QT_QPA_PLATFORM"] = "offscreen"
        result = subprocess.run([binary, "--export", source, score], env=headless, capture_output=True, timeout=60)
        if result.returncode != 0:
            base.log("the command-line export failed: " + result.stderr.decode(errors="replace"))
            return 1
        exported = os.path.join(work, "again.musicxml")
        code = base.run_session(os.path.abspath(__file__), ["--inside", binary, source, exported], env)
        if code != 0:
            return code
        before, after = notes_of(source), notes_of(exported)
        if not before or before != after:
            base.log("the exported notes differ:\n%s\n%s" % (before, after))
            return 1
        base.log("the editor exported the same %d notes" % len(after))
        return 0


def inside(binary, source, exported):
    return base.run_with_editor(binary, [source], os.path.dirname(source),
                                lambda editor, display: drive(editor, display, exported), "atspi_musicxml.png")


def drive(editor, display, exported):
    os.environ["DISPLAY"] = display  # for xdotool; pyatspi does not need it
    import pyatspi

    app = base.editor_application(editor)
    base.find(app, SCORE_VIEW, None, "the score view of the imported song")
    base.log("the MusicXML file opened as a score")
    base.focus_main_window(editor)

    # File menu, "导出 MusicXML", by clicks: the command runs its dialog
    # modally, and an accessible action would wait for it to close.
    menu = base.find(app, FILE_MENU, (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM), "the File menu")
    base.click_centre(menu)
    item = base.wait_for("the enabled 导出 MusicXML item", lambda: next(
        (n for n in base.descendants(app) if n.getRole() == pyatspi.ROLE_MENU_ITEM
         and base.plain(base.name_of(n)) == EXPORT_ITEM and base.has_state(n, pyatspi.STATE_SHOWING)
         and base.has_state(n, pyatspi.STATE_ENABLED)), None))
    base.click_centre(item)
    dialog = base.find(app, EXPORT_TITLE, (pyatspi.ROLE_DIALOG, pyatspi.ROLE_FILE_CHOOSER), "the export dialog")
    texts = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_EDITBAR)
    try:
        field = base.wait_for("the file name field", lambda: next(
            (n for n in base.descendants(dialog) if n.getRole() in texts and base.has_state(n, pyatspi.STATE_EDITABLE)
             and base.plain(base.name_of(n)).lower() in base.FILE_NAME_FIELD), None))
    except base.Failure:
        base.log("the dialog holds: " + "; ".join("%s %r" % (n.getRoleName(), base.name_of(n))
                                                  for n in base.descendants(dialog)))
        raise
    field.queryEditableText().setTextContents(exported)
    base.wait_for("the file name to be taken", lambda: field.queryText().getText(0, -1) == exported)
    save = base.wait_for("the Save button", lambda: next(
        (n for n in base.descendants(dialog) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON
         and base.plain(base.name_of(n)).lower() in base.SAVE_BUTTON), None))
    base.do_action(save, ("Press", "Click"))
    base.wait_for("the exported file", lambda: os.path.exists(exported) and os.path.getsize(exported) > 100)
    base.log("exported " + exported)


def main(argv):
    if len(argv) == 5 and argv[1] == "--inside":
        return inside(argv[2], argv[3], argv[4])
    if len(argv) != 4:
        base.log(__doc__)
        return 2
    return outer(os.path.abspath(argv[1]), os.path.abspath(argv[2]), os.path.abspath(argv[3]))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
