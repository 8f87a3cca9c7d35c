#!/usr/bin/python3
"""Generates the notation data beside the program from data/:
Melonta.ttf, Melonta1.ttf, Melonta2.ttf, melonta.db and unicode.ini.

Usage: generate_notation_data.py DATA_DIR OUTPUT_DIR"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from melontadata.database import build_database, write_unicode_ini  # noqa: E402
from melontadata.fonts import build_font  # noqa: E402
from melontadata.geometry import VARIANTS  # noqa: E402
from melontadata.recipes import RecipeError  # noqa: E402
from melontadata.sources import SourceError  # noqa: E402
from melontadata.table import TableError, read_table  # noqa: E402


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    data_dir, out_dir = argv[1], argv[2]
    # Fixed build time for every tool that looks at it: same bytes every build.
    os.environ.setdefault('SOURCE_DATE_EPOCH', '1704067200')
    started = time.monotonic()
    try:
        rows = read_table(os.path.join(data_dir, 'glyphs.tsv'))
        os.makedirs(out_dir, exist_ok=True)
        for variant in VARIANTS:
            path = os.path.join(out_dir, variant.family + '.ttf')
            tmp = path + '.tmp'
            build_font(rows, variant, tmp)
            os.replace(tmp, path)
        build_database(rows, data_dir, os.path.join(out_dir, 'melonta.db'))
        write_unicode_ini(rows, os.path.join(out_dir, 'unicode.ini'))
    except (TableError, RecipeError, SourceError, OSError, ValueError) as e:
        print(f"generate_notation_data: {e}", file=sys.stderr)
        return 1
    print(f"notation data: {len(rows)} glyphs in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
