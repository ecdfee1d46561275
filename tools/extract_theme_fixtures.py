#!/usr/bin/env python3
"""Extracts the built-in colour theme table and the custom theme template from
the design notes (markdown) into test fixtures, so the tests compare the code
against the notes rather than against a second hand-typed copy.

Usage: tools/extract_theme_fixtures.py NOTES.md [OUTPUT_DIR]
Writes OUTPUT_DIR/builtin-themes.txt (one theme a line: id|name|32 colours)
and OUTPUT_DIR/custom-theme-template.json (the template text, LF between
lines, no line feed after the last).
"""
import pathlib
import re
import sys

ROW = re.compile(r'^\|\s*(\d+)\s*\|\s*`([A-Za-z0-9]+)`\s*\|\s*"([^"]+)"\s*\|\s*((?:[0-9a-fA-F]{6}\s*){32})\|\s*$')


def extract_themes(lines):
    themes = []
    for line in lines:
        match = ROW.match(line)
        if match:
            colours = match.group(4).split()
            themes.append((int(match.group(1)), match.group(2), match.group(3), colours))
    numbers = [t[0] for t in themes]
    if numbers != list(range(1, len(themes) + 1)) or not themes:
        sys.exit("theme table not found or not numbered 1..N")
    return themes


def extract_template(lines):
    for i, line in enumerate(lines):
        if '"custom-theme-template.json" with the text below' in line:
            start = next(j for j in range(i + 1, len(lines)) if lines[j].startswith('```'))
            end = next(j for j in range(start + 1, len(lines)) if lines[j].startswith('```'))
            return '\n'.join(lines[start + 1:end])
    sys.exit("template block not found")


def main():
    notes = pathlib.Path(sys.argv[1]).read_text(encoding='utf-8').splitlines()
    out = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else 'tests/fixtures')
    out.mkdir(parents=True, exist_ok=True)

    themes = extract_themes(notes)
    with open(out / 'builtin-themes.txt', 'w', encoding='utf-8', newline='\n') as f:
        for _, ident, name, colours in themes:
            f.write('%s|%s|%s\n' % (ident, name, ' '.join(c.lower() for c in colours)))

    with open(out / 'custom-theme-template.json', 'w', encoding='utf-8', newline='\n') as f:
        f.write(extract_template(notes))

    print('%d themes written to %s' % (len(themes), out))


if __name__ == '__main__':
    main()
