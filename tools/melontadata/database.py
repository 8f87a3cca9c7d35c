"""Writes melonta.db: the tables the program reads and inserts into, and the
rows it ships with (note descriptors, palette, font list, default blobs)."""

import os
import sqlite3
import struct

from .table import MODES, keyboard_map

SCHEMA = [
    # Inserts replace the row stored under the same key, so a write
    # followed by a read returns the value written last.
    "CREATE TABLE tb_config (strSection TEXT NOT NULL, strEntry TEXT NOT NULL, strValue TEXT, nValue INTEGER,"
    " UNIQUE (strSection, strEntry) ON CONFLICT REPLACE)",
    "CREATE TABLE tb_hexfile (strFileName TEXT NOT NULL UNIQUE ON CONFLICT REPLACE, data BLOB)",
    "CREATE TABLE tb_symbol (nCategory INTEGER NOT NULL, nPosition INTEGER NOT NULL, strCode TEXT NOT NULL)",
    "CREATE TABLE tb_midi (strKey TEXT NOT NULL UNIQUE ON CONFLICT REPLACE, strDescriptor TEXT NOT NULL)",
    "CREATE TABLE tb_fontlist (strFontName TEXT NOT NULL)",
]

BLOB_SIZE = 102000
FONT_RECORD_SIZE = 92
KEYMAP_SIZE = 2540
KEYMAP_BLOCK = 127


def font_record(face, point_size, weight=400, italic=False, charset=1):
    """A 92-byte logical-font record, little-endian, for a font of the given
    point size on a 96 dpi screen (negative height: em height in pixels)."""
    height = -((point_size * 96 + 36) // 72)
    face16 = face.encode('utf-16-le')
    if len(face16) > 62:
        raise ValueError(f"face name {face!r} is longer than 31 UTF-16 units")
    rec = struct.pack('<5i8B', height, 0, 0, 0, weight, 1 if italic else 0, 0, 0, charset, 0, 0, 0, 0)
    rec += face16 + b'\0' * (64 - len(face16))
    assert len(rec) == FONT_RECORD_SIZE
    return rec


def read_settings(path):
    """data/settings.txt: "name = face, points[, bold]" lines."""
    fonts = {}
    with open(path, encoding='utf-8') as f:
        for line_no, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            name, sep, value = line.partition('=')
            parts = [p.strip() for p in value.split(',')]
            if not sep or len(parts) < 2:
                raise ValueError(f"{path}:{line_no}: expected 'name = face, points[, bold]'")
            bold = len(parts) > 2 and parts[2] == 'bold'
            fonts[name.strip()] = (parts[0], int(parts[1]), bold)
    return fonts


def _record(entry):
    face, points, bold = entry
    charset = 1 if face.startswith('Melonta') else 134   # GB2312 for the Chinese text faces
    return font_record(face, points, 700 if bold else 400, charset=charset)


def config_blob(fonts):
    blob = bytearray(BLOB_SIZE)
    for i, key in enumerate(['note_edit', 'text_edit', 'part_note', 'part_text']):
        blob[i * 92:(i + 1) * 92] = _record(fonts[key])
    return bytes(blob)


def guide_blob(fonts):
    blob = bytearray(BLOB_SIZE)
    for i in range(50):
        note = _record(fonts['wizard_note'])
        text = _record(fonts.get(f'wizard_text_{i}', fonts['wizard_text_default']))
        blob[i * 184:i * 184 + 92] = note
        blob[i * 184 + 92:i * 184 + 184] = text
    return bytes(blob)


def keymap_blob(rows):
    kmap = keyboard_map(rows)
    blob = bytearray(KEYMAP_SIZE)
    for m in range(MODES):
        for j in range(95):
            code = kmap.get((m, chr(j + 32)), 0)
            struct.pack_into('<I', blob, m * KEYMAP_BLOCK * 4 + j * 4, code)
    return bytes(blob)


def read_font_list(path):
    with open(path, encoding='utf-8') as f:
        return [line.strip() for line in f if line.strip() and not line.startswith('#')]


def build_database(rows, data_dir, path):
    if os.path.exists(path):
        os.remove(path)
    fonts = read_settings(os.path.join(data_dir, 'settings.txt'))
    con = sqlite3.connect(path)
    try:
        for stmt in SCHEMA:
            con.execute(stmt)
        for r in sorted(rows, key=lambda r: r.code):
            if r.descriptor:
                con.execute("INSERT INTO tb_midi VALUES (?, ?)", (f"${r.code:X}", r.descriptor))
        palette = sorted((cat, pos, r.code) for r in rows for cat, pos in r.palette)
        for cat, pos, code in palette:
            con.execute("INSERT INTO tb_symbol VALUES (?, ?, ?)", (cat, pos, f"{code:X}"))
        for name in read_font_list(os.path.join(data_dir, 'fontlist.txt')):
            con.execute("INSERT INTO tb_fontlist VALUES (?)", (name,))
        blobs = [("\\config.cfg", config_blob(fonts)), ("\\guide.cfg", guide_blob(fonts)),
                 ("\\keyboard\\key1.ipt", keymap_blob(rows))]
        for name, blob in blobs:
            con.execute("INSERT INTO tb_hexfile VALUES (?, ?)", (name, blob))
        con.commit()
        con.execute("VACUUM")
    finally:
        con.close()


def write_unicode_ini(rows, path):
    codes = [f"{r.code:04X}" for r in sorted(rows, key=lambda r: r.code) if r.attached]
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(','.join(codes))
