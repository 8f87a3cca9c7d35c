#!/usr/bin/python3
"""Tests of the notation data generator: same bytes on every run, and a
clear error with the previous output left alone when the sources are bad."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, 'generate_notation_data.py')
DATA = os.path.join(os.path.dirname(HERE), 'data')
OUTPUTS = ['Melonta.ttf', 'Melonta1.ttf', 'Melonta2.ttf', 'melonta.db', 'unicode.ini']

GOOD_ROWS = [
    "9001\tnote 1\tnote n=1 oct=0 dur=0\t100\t0:1\t\t",
    "9011\tnote 1 eighth\tnote n=1 oct=0 dur=1\t101\t1:1\t1/1\t",
    "9A12\tconnector\tconnector dur=1\t\t1:_\t\t",
    "8F3C\tcharacter\tlabel font=cjk text=散 height=440\t\t\t1/2\t",
    "8F21\tp\tlabel font=serifbi text=p height=420\t\t\t2/1\t",
    "E001\taccent\tmark type=accent\t\t*:>\t\tattached",
]


def run(data_dir, out_dir):
    env = dict(os.environ, PYTHONDONTWRITEBYTECODE='1')
    return subprocess.run([sys.executable, SCRIPT, data_dir, out_dir],
                          capture_output=True, text=True, env=env)


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.data = os.path.join(self.tmp, 'data')
        os.makedirs(self.data)
        for name in ('settings.txt', 'fontlist.txt'):
            shutil.copy(os.path.join(DATA, name), self.data)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write_table(self, rows):
        with open(os.path.join(self.data, 'glyphs.tsv'), 'w', encoding='utf-8') as f:
            f.write('# test table\n' + '\n'.join(rows) + '\n')

    def read_outputs(self, out):
        result = {}
        for name in OUTPUTS:
            with open(os.path.join(out, name), 'rb') as f:
                result[name] = f.read()
        return result

    def test_two_runs_give_identical_files(self):
        self.write_table(GOOD_ROWS)
        first, second = os.path.join(self.tmp, 'a'), os.path.join(self.tmp, 'b')
        self.assertEqual(run(self.data, first).returncode, 0)
        self.assertEqual(run(self.data, second).returncode, 0)
        self.assertEqual(self.read_outputs(first), self.read_outputs(second))
        self.assertEqual(self.read_outputs(first)['unicode.ini'], b'E001')

    def test_bad_tables_are_reported_and_leave_the_previous_output(self):
        self.write_table(GOOD_ROWS)
        out = os.path.join(self.tmp, 'out')
        self.assertEqual(run(self.data, out).returncode, 0)
        before = self.read_outputs(out)
        cases = [
            ("duplicate code", GOOD_ROWS + ["9001\tagain\tnote n=1 oct=0 dur=0\t\t\t\t"], "9001 appears twice"),
            ("key used twice", GOOD_ROWS + ["9002\tnote 2\tnote n=2 oct=0 dur=0\t200\t0:1\t\t"], "key '1' in mode 0"),
            ("bad key entry", GOOD_ROWS + ["9002\tnote 2\tnote n=2 oct=0 dur=0\t200\t0\t\t"], "bad key entry"),
            ("palette gap", GOOD_ROWS + ["9002\tnote 2\tnote n=2 oct=0 dur=0\t200\t\t3/2\t"], "gaps"),
            ("short descriptor", GOOD_ROWS + ["9002\tnote 2\tnote n=2 oct=0 dur=0\t20\t\t\t"], "shorter than 3"),
            ("unknown recipe", GOOD_ROWS + ["9002\tnote 2\tsquiggle\t\t\t\t"], "unknown recipe kind"),
            ("missing parameter", GOOD_ROWS + ["9002\tlabel\tlabel font=sans\t\t\t\t"], "9002"),
            ("missing character", GOOD_ROWS + ["9002\tlabel\tlabel font=sans text=\u6587\t\t\t\t"], "U+6587"),
            ("wrong column count", GOOD_ROWS + ["9002\tnote 2"], "7 tab-separated columns"),
            ("ink above the line box", GOOD_ROWS + ["9002\tlabel\tlabel font=sans text=A height=400 y=600\t\t\t\t"],
             "9002 (Melonta): ink from 600 to 1000 leaves the line box"),
        ]
        for label, rows, message in cases:
            with self.subTest(label):
                self.write_table(rows)
                result = run(self.data, out)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertNotIn('Traceback', result.stderr)
                self.assertEqual(self.read_outputs(out), before)
                self.assertEqual(sorted(os.listdir(out)), sorted(OUTPUTS))


class OutlineSourcesTest(unittest.TestCase):
    def test_only_fonts_of_the_setup_packages_are_read(self):
        # fonts-dejavu-core and fonts-noto-cjk; DejaVu's italics and
        # condensed faces are in fonts-dejavu-extra, which the setup lacks.
        sys.path.insert(0, HERE)
        from melontadata.sources import FILES
        allowed = {'DejaVuSans.ttf', 'DejaVuSans-Bold.ttf', 'DejaVuSansMono.ttf', 'DejaVuSansMono-Bold.ttf',
                   'DejaVuSerif.ttf', 'DejaVuSerif-Bold.ttf', 'NotoSansCJK-Regular.ttc'}
        for key, (path, _, _) in FILES.items():
            self.assertIn(os.path.basename(path), allowed, key)


if __name__ == '__main__':
    unittest.main()
