"""Generators for the notation data shipped beside Melonta: the three notation
fonts, melonta.db and unicode.ini, all derived from data/glyphs.tsv."""
