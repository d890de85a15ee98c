#!/usr/bin/env python3
"""The native texts' check, run by ctest (script/test).

1. lupdate runs over src/ (and the crash reporter's window) into temporary copies of the .ts files: the check fails when the
   copies differ from the committed files (sources changed and the files were not brought up
   to date) or hold an unfinished, vanished or obsolete message.
2. Every string literal handed to a call that puts text in front of the user (setText,
   setWindowTitle, showMessage, QMessageBox, QAction, ...) must come through tr() or
   QCoreApplication::translate(); literals that are no texts (product names, object names) are
   listed in the allow-list file.

Bring the files up to date with
    lupdate -locations none -no-obsolete src tools/crashreporter -ts translations/*.ts
and translate what it marks unfinished.
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

MODULES = ["en", "zh", "zh-TW", "de-DE", "ja", "ru", "ko"]

# Calls whose text arguments a user reads.
SINKS = re.compile(
    r"\b(setText|setWindowTitle|showMessage|QMessageBox|information|warning|critical|question|"
    r"QAction|addAction|addMenu|setTitle|setToolTip|setStatusTip|setWhatsThis|"
    r"setPlaceholderText|setAccessibleName|setAccessibleDescription|setLabelText|setTabText|"
    r"setItemText|addItem|askRetryCancel|QLabel|QPushButton|QCheckBox|QRadioButton|QGroupBox|"
    r"QMenu|setInformativeText|setDetailedText|setButtonText)\s*\(")
TRANSLATED = re.compile(r"\b(tr|translate|QT_TR_NOOP|QT_TRANSLATE_NOOP)\s*\(")
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def strip_comments(text):
    """The source with comments blanked (strings and line numbers kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def arguments(text, open_paren):
    """The text between the parenthesis at open_paren and its partner."""
    depth, i = 0, open_paren
    while i < len(text):
        c = text[i]
        if c == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            i = j
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return text[open_paren + 1:i]
        i += 1
    return text[open_paren + 1:]


def load_allowed(path):
    """{(file, literal)} from lines 'FILE: "LITERAL"  # why'."""
    allowed = set()
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        match = re.match(r'^(\S+):\s*"((?:[^"\\]|\\.)*)"', line)
        if not match:
            raise SystemExit(f"{path}: cannot read line: {line}")
        allowed.add((match.group(1), match.group(2)))
    return allowed


def untranslated_literals(root, sources, allowed):
    found = []
    paths = sorted(path for folder in sources for path in folder.rglob("*"))
    for path in paths:
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        text = strip_comments(path.read_text(encoding="utf-8", errors="replace"))
        for sink in SINKS.finditer(text):
            args = arguments(text, sink.end() - 1)
            if TRANSLATED.search(args):
                continue
            for literal in LITERAL.findall(args):
                if not re.search(r"[^\W\d_]", literal) or (relative, literal) in allowed:
                    continue
                line = text.count("\n", 0, sink.start()) + 1
                found.append(f"{relative}:{line}: \"{literal}\" reaches {sink.group(1)}() "
                             f"without tr()")
    return found


def translation_problems(root, sources, translations, lupdate):
    problems = []
    with tempfile.TemporaryDirectory() as temp:
        copies = []
        for module in MODULES:
            committed = translations / f"zqa300_{module}.ts"
            if not committed.is_file():
                problems.append(f"{committed.relative_to(root)} is missing")
                continue
            copy = pathlib.Path(temp) / committed.name
            shutil.copyfile(committed, copy)
            copies.append((committed, copy))
        if not copies:
            return problems
        run = subprocess.run([lupdate, "-silent", "-locations", "none"]
                             + [str(folder) for folder in sources] + ["-ts"]
                             + [str(copy) for _, copy in copies],
                             capture_output=True, text=True)
        said = (run.stdout + run.stderr).strip()
        if run.returncode != 0 or "won't be updated" in said:
            return problems + [f"lupdate failed: {said}"]
        for committed, copy in copies:
            name = committed.relative_to(root).as_posix()
            for context in ET.parse(copy).getroot().iter("context"):
                for message in context.iter("message"):
                    state = message.find("translation").get("type")
                    if state in ("unfinished", "vanished", "obsolete"):
                        source = message.find("source").text
                        problems.append(f"{name}: {context.findtext('name')}: \"{source}\" "
                                        f"is {state}")
            if committed.read_bytes() != copy.read_bytes():
                problems.append(f"{name} is out of date with the sources")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="the checkout")
    parser.add_argument("--sources", nargs="+", default=["src", "tools/crashreporter"])
    parser.add_argument("--translations", default="translations")
    parser.add_argument("--allowed", required=True, help="the allow-list of non-texts")
    parser.add_argument("--lupdate", default="lupdate")
    options = parser.parse_args()
    root = pathlib.Path(options.root).resolve()
    sources = [root / folder for folder in options.sources]
    problems = untranslated_literals(root, sources, load_allowed(pathlib.Path(options.allowed)))
    problems += translation_problems(root, sources, root / options.translations,
                                     options.lupdate)
    for problem in problems:
        print(problem)
    if problems:
        print("\nBring" + __doc__.split("Bring", 1)[1].rstrip())
        return 1
    print("native texts: every text translated in", ", ".join(MODULES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
