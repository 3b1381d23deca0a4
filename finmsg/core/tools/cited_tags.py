#!/usr/bin/python3
"""Collects the (element id, tag name) pairs that a set of documents cites.

Forms recognised: `TAG` (id ...), `TAG` id, `TAG`, id, TAG (id), id TAG,
(id id, TAG ...). Prints "id TAG" lines sorted by id and reports any id cited
with two names or any name cited with two ids (exit status 1).
"""
import re
import sys

TAG = r"[A-Z][A-Z0-9.]*[A-Z0-9]"
PATTERNS = [
    re.compile(r"`(" + TAG + r")` \((\d{3,4})\b"),
    re.compile(r"`(" + TAG + r")`,? (\d{3,4})\b(?! is )"),
    re.compile(r"(?<![`\w])(" + TAG + r") \((\d{3,4})\)"),
    re.compile(r"\b(\d{3,4}) (" + TAG + r")\b"),
    re.compile(r"\bids? (\d{3,4}), (" + TAG + r")\b"),
]


def cited_pairs(texts):
    pairs = {}
    for text in texts:
        for n, pattern in enumerate(PATTERNS):
            for m in pattern.finditer(text):
                a, b = m.group(1), m.group(2)
                ident, tag = (int(b), a) if n < 3 else (int(a), b)
                if not (1 <= ident <= 1041) or len(tag) < 2:
                    continue
                if not re.search(r"[A-Z]{2}", tag):
                    continue
                pairs.setdefault(ident, set()).add(tag)
    return pairs


def main(paths):
    texts = [open(p, encoding="utf-8").read() for p in paths]
    pairs = cited_pairs(texts)
    bad = 0
    by_tag = {}
    for ident in sorted(pairs):
        tags = pairs[ident]
        if len(tags) > 1:
            print("conflict: %d %s" % (ident, sorted(tags)), file=sys.stderr)
            bad = 1
        for t in tags:
            by_tag.setdefault(t, set()).add(ident)
            print("%d %s" % (ident, t))
    for t, ids in sorted(by_tag.items()):
        if len(ids) > 1:
            print("conflict: %s %s" % (t, sorted(ids)), file=sys.stderr)
            bad = 1
    return bad


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
