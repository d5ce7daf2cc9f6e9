#!/usr/bin/env python3
"""Every translatable text has a translation.

Reads the translation file as lupdate regenerates it from the sources
(on a copy: the project's file stays as it is), so that a text added to the
sources without its translation fails here until the file is updated
(`cmake --build <build folder> --target update_translations`) and the text
translated.

usage: check_translations.py LUPDATE SOURCE_DIR TS_FILE [LUPDATE OPTIONS...]
"""

import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

PLACEHOLDER = re.compile(r"%\d")


def access_keys(text):
    """The characters a text marks with a single "&"."""
    return re.findall(r"(?<!&)&([^&\s])", text.replace("&&", ""))


def faults_of(message, context):
    source = message.findtext("source") or ""
    translation = message.find("translation")
    where = f"{context}: \"{source}\""
    kind = translation.get("type") if translation is not None else "missing"
    if kind in ("vanished", "obsolete"):
        return []
    text = "".join(translation.itertext()) if translation is not None else ""
    if kind in ("unfinished", "missing") or not text:
        return [f"{where} has no translation"]
    faults = []
    if sorted(PLACEHOLDER.findall(source)) != sorted(PLACEHOLDER.findall(text)):
        faults.append(f"{where}: the translation \"{text}\" changes the placeholders")
    if len(access_keys(source)) != len(access_keys(text)):
        faults.append(f"{where}: the translation \"{text}\" has not one access key as the source has")
    if source.endswith("\n") != text.endswith("\n"):
        faults.append(f"{where}: the translation ends differently")
    return faults


def main():
    lupdate, sources, ts_file, *options = sys.argv[1:]
    with tempfile.TemporaryDirectory() as work:
        regenerated = Path(work) / Path(ts_file).name
        shutil.copyfile(ts_file, regenerated)
        run = subprocess.run([lupdate, *options, sources, "-ts", str(regenerated)],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            print(f"lupdate failed (exit status {run.returncode})")
            return 1
        root = ElementTree.parse(regenerated).getroot()

    faults = []
    count = 0
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            count += 1
            faults += faults_of(message, name)
    if count == 0:
        faults.append("lupdate found no translatable text in " + sources)
    if faults:
        print("\n".join(faults))
        print(f"{len(faults)} fault(s) among {count} texts: update {ts_file} with "
              "`cmake --build <build folder> --target update_translations` and translate them")
        return 1
    print(f"All {count} texts have a translation")
    return 0


if __name__ == "__main__":
    sys.exit(main())
