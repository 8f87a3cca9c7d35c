#!/usr/bin/python3
"""Generates the notation data beside the program from data/:
Melonta.ttf, Melonta1.ttf, Melonta2.ttf, melonta.db and unicode.ini.

Usage: generate_notation_data.py DATA_DIR OUTPUT_DIR

Everything is written to temporary files first and put in place only when all
of it was built, so a broken table never leaves a half-updated set behind."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    import fontTools  # noqa: F401
except ImportError:
    sys.exit("generate_notation_data: this interpreter cannot import fontTools; "
             "run it with Debian's /usr/bin/python3 and install python3-fonttools")

from melontadata.database import build_database, write_unicode_ini  # noqa: E402
from melontadata.fonts import build_font  # noqa: E402
from melontadata.geometry import VARIANTS  # noqa: E402
from melontadata.recipes import RecipeError  # noqa: E402
from melontadata.sources import SourceError  # noqa: E402
from melontadata.table import TableError, read_table  # noqa: E402

TEMP_SUFFIX = '.partial'


def generate(data_dir, out_dir):
    rows = read_table(os.path.join(data_dir, 'glyphs.tsv'))
    os.makedirs(out_dir, exist_ok=True)
    outputs = [os.path.join(out_dir, v.family + '.ttf') for v in VARIANTS]
    outputs += [os.path.join(out_dir, 'melonta.db'), os.path.join(out_dir, 'unicode.ini')]
    temps = [path + TEMP_SUFFIX for path in outputs]
    try:
        for variant, temp in zip(VARIANTS, temps):
            build_font(rows, variant, temp)
        build_database(rows, data_dir, temps[3])
        write_unicode_ini(rows, temps[4])
        for temp, path in zip(temps, outputs):
            os.replace(temp, path)
    finally:
        for temp in temps:
            if os.path.exists(temp):
                os.remove(temp)
    return rows


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    # Fixed build time for every tool that looks at it: same bytes every build.
    os.environ.setdefault('SOURCE_DATE_EPOCH', '1704067200')
    started = time.monotonic()
    try:
        rows = generate(argv[1], argv[2])
    except (TableError, RecipeError, SourceError, OSError, ValueError) as e:
        print(f"generate_notation_data: {e}", file=sys.stderr)
        return 1
    print(f"notation data: {len(rows)} glyphs in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
