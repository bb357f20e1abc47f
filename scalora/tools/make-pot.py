#!/usr/bin/env python3
"""Writes Scalora's translation template from the program's sources.

Every user-visible text is written in the code as an identifier literal
followed by its English text, for example
    TranslateText("fmain.snoimagestoprocess", "No images to process.")
or a table row {"ucolorbox.sred", "Red", ...}. This script finds each such
pair in scalora/engine and scalora/ui, subfolders included, and writes one
entry per identifier, the identifier in msgctxt, to Languages/scalora.pot
(or the file named on the command line). Catalogues are updated from it with msgmerge or by hand.

Usage: scalora/tools/make-pot.py [OUTPUT]
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[1]
SOURCES = sorted(list((ROOT / "engine").rglob("*.cpp")) + list((ROOT / "ui").rglob("*.cpp")))
DEFAULT_OUTPUT = ROOT / "data" / "Languages" / "scalora.pot"

# An identifier ("unit.name" or "class.component.property", lower case)
# followed by a comma and one or more adjacent C++ string literals.
STRING = r'"(?:[^"\\\n]|\\.)*"'
PAIR = re.compile(r'"([a-z][a-z0-9_]*(?:\.[a-z0-9_]+)+)"\s*,\s*((?:' + STRING + r'\s*)+)')
PIECE = re.compile(STRING)


def c_unescape(literal):
    """The text of a C++ string literal (the escapes the sources use)."""
    body = literal[1:-1]
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            out.append({"n": "\n", "r": "\r", "t": "\t", '"': '"', "\\": "\\"}.get(n, "\\" + n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def po_quote(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\r", "\\r").replace(
        "\n", "\\n").replace("\t", "\\t") + '"'


def collect():
    entries = {}
    for path in SOURCES:
        source = path.read_text(encoding="utf-8")
        for match in PAIR.finditer(source):
            identifier = match.group(1)
            english = "".join(c_unescape(p) for p in PIECE.findall(match.group(2)))
            if not english:
                continue
            line = source.count("\n", 0, match.start()) + 1
            where = f"{path.relative_to(ROOT.parent)}:{line}"
            if identifier in entries:
                if entries[identifier][0] != english:
                    sys.exit(f"{where}: {identifier} has two texts")
                entries[identifier][1].append(where)
            else:
                entries[identifier] = (english, [where])
    return entries


def main():
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else DEFAULT_OUTPUT
    entries = collect()
    lines = [
        "# Translation template of Scalora, written by scalora/tools/make-pot.py.",
        'msgid ""',
        'msgstr ""',
        '"Content-Type: text/plain; charset=UTF-8\\n"',
        '"Content-Transfer-Encoding: 8bit\\n"',
        '"Language: \\n"',
        '"X-Language-Name: \\n"',
        '"X-Language-Name-Native: \\n"',
        '"X-Country: \\n"',
        '"X-Country-Name: \\n"',
        '"X-Translators: \\n"',
        "",
    ]
    for identifier in sorted(entries):
        english, places = entries[identifier]
        lines += [f"#: {' '.join(places)}", f"msgctxt {po_quote(identifier)}", f"msgid {po_quote(english)}",
                  'msgstr ""', ""]
    output.write_text("\n".join(lines), encoding="utf-8")
    print(f"{output}: {len(entries)} texts")


if __name__ == "__main__":
    main()
