"""Checks that every relative link of the README, the pages in docs/ and bench/README.md names a
file that exists and, with #anchor, a heading of that file, as GitHub makes anchors of headings.
    python3 tests/setup/doc_links_test.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
FENCE = re.compile(r"^\s*(```|~~~)")


def prose_lines(text):
    """The lines outside fenced code blocks, where links and headings are meant."""
    fenced = False
    for line in text.splitlines():
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield line


def slug(heading):
    """GitHub's anchor of a heading: lower case, punctuation dropped, spaces to hyphens."""
    text = re.sub(r"`([^`]*)`", r"\1", heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    """The anchors of a Markdown file's headings, repeats numbered as GitHub numbers them."""
    seen = {}
    result = set()
    for line in prose_lines(path.read_text(encoding="utf-8")):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        count = seen.get(base, 0)
        seen[base] = count + 1
        result.add(base if count == 0 else f"{base}-{count}")
    return result


def broken_links(source_dir, path):
    """Each relative link of a file that names no file, or no heading of it."""
    for number, line in enumerate(prose_lines(path.read_text(encoding="utf-8")), 1):
        for target in LINK.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # a web address or mailto:, not checked here
            file_part, _, anchor = target.partition("#")
            linked = (path.parent / file_part).resolve() if file_part else path
            where = f"{path.relative_to(source_dir)}: {target}"
            if not linked.exists():
                yield f"{where}: no file {file_part}"
            elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
                yield f"{where}: no heading #{anchor} in {linked.relative_to(source_dir)}"


def main():
    source_dir = Path(sys.argv[1]).resolve()
    files = [source_dir / "README.md", source_dir / "bench" / "README.md"]
    files += sorted((source_dir / "docs").glob("*.md"))
    missing = [f for f in files[:2] if not f.exists()]
    if missing or len(files) < 3:
        print(f"FAIL: the README, bench/README.md or docs/*.md are missing in {source_dir}")
        return 1
    failures = [problem for path in files for problem in broken_links(source_dir, path)]
    for problem in failures:
        print(f"FAIL: {problem}")
    links = sum(len(LINK.findall("\n".join(prose_lines(f.read_text(encoding="utf-8")))))
                for f in files)
    if failures:
        return 1
    print(f"{links} links in {len(files)} files, all of them found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
