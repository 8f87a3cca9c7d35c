"""Reads data/glyphs.tsv, the glyph table, and checks it for consistency."""

import shlex
from dataclasses import dataclass, field

MODES = 5


class TableError(Exception):
    pass


@dataclass
class GlyphRow:
    code: int
    name: str
    kind: str                       # recipe kind, e.g. "note"
    params: dict                    # recipe parameters
    descriptor: str                 # "" when the glyph makes no sound
    keys: list = field(default_factory=list)      # [(mode, key char)]
    palette: list = field(default_factory=list)   # [(category, position)]
    attached: bool = False

    def param(self, name, default=None):
        return self.params.get(name, default)

    def int_param(self, name, default=0):
        value = self.params.get(name)
        return default if value is None else int(value)


def _parse_keys(text, line_no):
    keys = []
    for item in text.split():
        mode, sep, key = item.partition(':')
        if not sep or not key:
            raise TableError(f"line {line_no}: bad key entry {item!r}")
        if key == 'SP':
            key = ' '
        if len(key) != 1 or not (32 <= ord(key) <= 126):
            raise TableError(f"line {line_no}: key {key!r} is not one printable ASCII character")
        modes = range(MODES) if mode == '*' else [int(mode)]
        for m in modes:
            if not 0 <= m < MODES:
                raise TableError(f"line {line_no}: mode {m} out of range")
            keys.append((m, key))
    return keys


def _parse_palette(text, line_no):
    entries = []
    for item in text.split():
        cat, sep, pos = item.partition('/')
        if not sep:
            raise TableError(f"line {line_no}: bad palette entry {item!r}")
        entries.append((int(cat), int(pos)))
    return entries


def read_table(path):
    rows = []
    with open(path, encoding='utf-8') as f:
        for line_no, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            cols = line.split('\t')
            if len(cols) != 7:
                raise TableError(f"line {line_no}: expected 7 tab-separated columns, found {len(cols)}")
            code_text, name, recipe, descriptor, keys, palette, flags = cols
            try:
                code = int(code_text, 16)
            except ValueError:
                raise TableError(f"line {line_no}: bad code {code_text!r}") from None
            words = shlex.split(recipe)
            if not words:
                raise TableError(f"line {line_no}: empty recipe")
            params = {}
            for word in words[1:]:
                k, sep, v = word.partition('=')
                if not sep:
                    raise TableError(f"line {line_no}: recipe parameter {word!r} has no '='")
                params[k] = v
            if descriptor and len(descriptor) < 3:
                raise TableError(f"line {line_no}: descriptor {descriptor!r} is shorter than 3 characters")
            rows.append(GlyphRow(code, name, words[0], params, descriptor,
                                 _parse_keys(keys, line_no), _parse_palette(palette, line_no),
                                 flags.strip() == 'attached'))
    check_table(rows)
    return rows


def check_table(rows):
    seen = set()
    for r in rows:
        if r.code in seen:
            raise TableError(f"code {r.code:04X} appears twice")
        seen.add(r.code)
    owner = {}
    for r in rows:
        for m, k in r.keys:
            if (m, k) in owner:
                raise TableError(f"key {k!r} in mode {m} gives both {owner[(m, k)]:04X} and {r.code:04X}")
            owner[(m, k)] = r.code
    places = {}
    for r in rows:
        for cat, pos in r.palette:
            if not 1 <= cat <= 10 or not 1 <= pos <= 256:
                raise TableError(f"{r.code:04X}: palette place {cat}/{pos} out of range")
            if (cat, pos) in places:
                raise TableError(f"palette place {cat}/{pos} holds {places[(cat, pos)]:04X} and {r.code:04X}")
            places[(cat, pos)] = r.code
    for cat in range(1, 11):
        used = sorted(p for c, p in places if c == cat)
        if used != list(range(1, len(used) + 1)):
            raise TableError(f"palette category {cat} has gaps in its positions")


def keyboard_map(rows):
    """Glyph code per (mode, key) from the table's key columns."""
    result = {}
    for r in rows:
        for m, k in r.keys:
            result[(m, k)] = r.code
    return result
