"""Writes the site's service worker: stamp_worker.py TEMPLATE SITE.

The worker keeps every file of the site in a cache named after a hash of all
their bytes, so any change to any file makes a new worker with a new cache,
and the old one is dropped when the new one takes over. The file is only
rewritten when its text changes.
"""
import hashlib
import json
import pathlib
import sys

SKIPPED = {"sw.js", "page.stamp"}


def main():
    template, site = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    files = sorted(p.name for p in site.iterdir() if p.is_file() and p.name not in SKIPPED)
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode() + b"\0" + (site / name).read_bytes())
    text = template.read_text()
    text = text.replace("'@VERSION@'", json.dumps(digest.hexdigest()[:16]))
    text = text.replace("['@FILES@']", json.dumps(["./"] + files))
    out = site / "sw.js"
    if not out.exists() or out.read_text() != text:
        out.write_text(text)


if __name__ == "__main__":
    main()
