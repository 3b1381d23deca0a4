"""Checks the retrieval engine against SQLite FTS5 (and, when present, Xapian).

Compiles a collection with --dump, indexes the same head and body texts in an
FTS5 table (unicode61, diacritics removed) and, through its API, in Xapian,
then runs about 2,000 seeded random query trees through refquery and both
oracles: match sets must be equal, scores equal bm25(t, 4.0, 1.0) to 1e-9 and
the order equal ORDER BY bm25, rowid (ties within 1e-9 may swap).
Run with Debian's /usr/bin/python3.
"""
import argparse
import json
import os
import random
import re
import sqlite3
import subprocess
import sys

try:
    import xapian
except ImportError:  # the set-up installs python3-xapian; without it FTS5 alone
    xapian = None

SEED = 20241120
QUERIES = 2000


def write_synthetic(work, count, rng):
    """A generated collection of count items in three levels, seeded."""
    syl = ["ta", "re", "mo", "ka", "li", "sun", "de", "pro", "vi", "ne", "ga", "tor"]
    vocab = ["".join(rng.choice(syl) for _ in range(rng.randint(1, 3))) + str(k % 37) for k in range(4000)]
    weights = [1.0 / (k + 1) for k in range(len(vocab))]
    src = os.path.join(work, "synthetic")
    os.makedirs(src, exist_ok=True)
    with open(os.path.join(src, "collection.txt"), "w", encoding="utf-8") as f:
        f.write("@collection Synthetic\n@volumes s.rtx\n")
    with open(os.path.join(src, "s.rtx"), "w", encoding="utf-8") as f:
        f.write("@volume Synthetic volume\n= Root {#root}\nroot text\n")
        for i in range(count):
            level = 2 if i % 50 == 0 else 3
            words = rng.choices(vocab, weights, k=rng.randint(20, 80))
            title = " ".join(rng.choices(vocab, weights, k=3))
            f.write("%s Item %d %s {#s%d}\n> %s\n%s\n" % ("=" * level, i, title, i,
                                                         " ".join(words[:5]), " ".join(words[5:])))
    return os.path.join(src, "collection.txt")


def load_items(args):
    os.makedirs(args.work, exist_ok=True)
    if args.synthetic:
        args.collection = write_synthetic(args.work, args.synthetic, random.Random(SEED + 1))
    rcl = os.path.join(args.work, "oracle.rcl")
    dump = os.path.join(args.work, "oracle.jsonl")
    subprocess.run([args.refcompile, args.collection, "-o", rcl, "--dump", dump], check=True)
    with open(dump, encoding="utf-8") as f:
        items = [json.loads(line) for line in f]
    return rcl, items


def fts_table(items):
    db = sqlite3.connect(":memory:")
    db.execute("CREATE VIRTUAL TABLE t USING fts5(head, body, tokenize='unicode61 remove_diacritics 2')")
    db.executemany("INSERT INTO t(rowid, head, body) VALUES (?, ?, ?)",
                   [(it["index"] + 1, it["head"], it["body"]) for it in items])
    db.execute("CREATE VIRTUAL TABLE v USING fts5vocab(t, 'row')")
    return db


WORD = re.compile(r"[a-z0-9]+")


class Generator:
    def __init__(self, db, items, rng):
        self.rng = rng
        vocab = [(t, n) for t, n in db.execute("SELECT term, doc FROM v") if WORD.fullmatch(t)]
        vocab.sort(key=lambda x: -x[1])
        self.frequent = [t for t, _ in vocab[:60]]
        self.rare = [t for t, _ in vocab[60:]] or self.frequent
        self.texts = [WORD.findall((it["head"] + "\n" + it["body"]).lower()) for it in items]
        self.texts = [t for t in self.texts if len(t) >= 4]
        self.prefixes = sorted({t[:k] for t, _ in vocab for k in (2, 3, 4) if len(t) > k})

    def term(self):
        pool = self.frequent if self.rng.random() < 0.5 else self.rare
        return self.rng.choice(pool)

    def phrase(self):
        words = self.rng.choice(self.texts)
        n = self.rng.randint(2, 3)
        at = self.rng.randint(0, len(words) - n)
        return words[at:at + n]

    def leaf(self):
        r = self.rng.random()
        if r < 0.55:
            return ("phrase", [self.term()], False)
        if r < 0.7:
            return ("phrase", [self.rng.choice(self.prefixes)], True)
        return ("phrase", self.phrase(), self.rng.random() < 0.1)

    def tree(self, depth):
        r = self.rng.random()
        if depth == 0 or r < 0.3:
            return self.leaf()
        if r < 0.42:
            n = self.rng.randint(2, 3)
            return ("near", [self.leaf() for _ in range(n)], self.rng.randint(0, 12))
        op = self.rng.choice(["and", "and", "or", "or", "not"])
        return (op, self.tree(depth - 1), self.tree(depth - 1))


def ours(node):
    kind = node[0]
    if kind == "phrase":
        words, prefix = node[1], node[2]
        text = " ".join(words) + ("*" if prefix else "")
        return text if len(words) == 1 else '"' + text + '"'
    if kind == "near":
        return (" NEAR/%d " % node[2]).join(ours(p) for p in node[1])
    return "(%s) %s (%s)" % (ours(node[1]), kind.upper(), ours(node[2]))


def fts(node):
    kind = node[0]
    if kind == "phrase":
        return '"%s"%s' % (" ".join(node[1]), " *" if node[2] else "")
    if kind == "near":
        return "NEAR(%s, %d)" % (" ".join(fts(p) for p in node[1]), node[2])
    return "(%s %s %s)" % (fts(node[1]), kind.upper(), fts(node[2]))


class XapianOracle:
    """Match sets through the Xapian API (body positions shifted by 100)."""

    def __init__(self, items):
        self.db = xapian.WritableDatabase("", xapian.DB_BACKEND_INMEMORY)
        self.con = sqlite3.connect(":memory:")
        self.terms = set()
        for it in items:
            doc = xapian.Document()
            for part, text, shift in (("head", it["head"], 0), ("body", it["body"], 1000000)):
                for pos, w in enumerate(self.tokens(text)):
                    doc.add_posting(w, pos + shift + 1)
                    self.terms.add(w)
            self.db.replace_document(it["index"] + 1, doc)
        self.sorted_terms = sorted(self.terms)

    def tokens(self, text):
        return XapianOracle._tok(self.con, text)

    @staticmethod
    def _tok(con, text):
        # Tokens exactly as FTS5 makes them, through fts5vocab 'instance'.
        con.execute("CREATE VIRTUAL TABLE IF NOT EXISTS x USING fts5(a, tokenize='unicode61 remove_diacritics 2')")
        con.execute("CREATE VIRTUAL TABLE IF NOT EXISTS xi USING fts5vocab(x, 'instance')")
        con.execute("DELETE FROM x")
        con.execute("INSERT INTO x VALUES (?)", (text,))
        return [t for t, _ in sorted(((r[0], r[3]) for r in con.execute("SELECT term, doc, col, offset FROM xi")),
                                     key=lambda x: x[1])]

    def expand(self, word, prefix):
        if not prefix:
            return [word]
        return [t for t in self.sorted_terms if t.startswith(word)] or ["\x00none"]

    def query(self, node):
        kind = node[0]
        if kind == "phrase":
            words, prefix = node[1], node[2]
            subs = []
            for i, w in enumerate(words):
                ex = self.expand(w, prefix and i == len(words) - 1)
                subs.append(xapian.Query(xapian.Query.OP_OR, ex) if len(ex) > 1 else xapian.Query(ex[0]))
            return subs[0] if len(subs) == 1 else xapian.Query(xapian.Query.OP_PHRASE, subs, len(subs))
        if kind == "near":
            return None
        a, b = self.query(node[1]), self.query(node[2])
        if a is None or b is None:
            return None
        op = {"and": xapian.Query.OP_AND, "or": xapian.Query.OP_OR, "not": xapian.Query.OP_AND_NOT}[kind]
        return xapian.Query(op, a, b)

    def matches(self, node):
        q = self.query(node)
        if q is None:
            return None
        enquire = xapian.Enquire(self.db)
        enquire.set_query(q)
        return {m.docid - 1 for m in enquire.get_mset(0, self.db.get_doccount() + 1)}


def not_under_or(node, under_or=False):
    """True when a NOT sits inside an OR. FTS5 then counts instances by where its
    iterators stand (a failed NOT can add or drop instances), so only the match
    set is compared; the ranking of every other tree must equal bm25's."""
    kind = node[0]
    if kind in ("phrase", "near"):
        return False
    if kind == "not" and under_or:
        return True
    inner = under_or or kind == "or"
    return not_under_or(node[1], inner) or not_under_or(node[2], inner)


def check_fold(refquery):
    """Our fold table against FTS5's tokenizer, byte by byte (cp1252)."""
    out = subprocess.run([refquery, "--fold"], stdout=subprocess.PIPE, check=True).stdout.decode()
    ours = {int(b): int(f) for b, f in (line.split() for line in out.splitlines())}
    db = sqlite3.connect(":memory:")
    db.execute("CREATE VIRTUAL TABLE t USING fts5(x, tokenize='unicode61 remove_diacritics 2')")
    db.execute("CREATE VIRTUAL TABLE v USING fts5vocab(t, 'row')")
    failures = 0
    for b in range(256):
        try:
            c = bytes([b]).decode("cp1252")
        except UnicodeDecodeError:
            c = None
        want = 0
        if c is not None:
            db.execute("DELETE FROM t")
            db.execute("INSERT INTO t VALUES (?)", ("q" + c + "q",))
            terms = [r[0] for r in db.execute("SELECT term FROM v")]
            if len(terms) == 1 and len(terms[0]) == 3:
                want = ord(terms[0][1])
        got = ours[b]
        got_text = bytes([got]).decode("cp1252", "replace") if got else None
        want_text = chr(want) if want else None
        # U+00B5 folds to U+03BC in FTS5, outside cp1252: we keep it, and FTS5
        # folds the query text the same way, so matching agrees.
        if b == 0xB5 and got == 0xB5 and want == 0x3BC:
            continue
        if got_text != want_text:
            failures += 1
            print("FAIL fold of byte 0x%02x: ours %r, FTS5 %r" % (b, got_text, want_text))
    return failures


def highlight_ranges(db, rowid, query):
    """FTS5 highlight() of both columns as (part, start, length) ranges."""
    out = []
    row = db.execute("SELECT highlight(t, 0, char(1), char(2)), highlight(t, 1, char(1), char(2)) "
                     "FROM t WHERE t MATCH ? AND rowid = ?", (query, rowid)).fetchone()
    for part, text in enumerate(row or []):
        at, start = 0, None
        for ch in text:
            if ch == "\x01":
                start = at
            elif ch == "\x02":
                out.append((part, start, at - start))
            else:
                at += 1
    return out


# Queries as a preparer types them; refquery's canonical tree of each is
# translated to FTS5, so the parser is checked too.
PREPARER_QUERIES = [
    "gross receipts", "\"gross receipts\"", "cost of goods sold", "1120-S", "Form 1125-A", "501(c)(3)",
    "section 179", "$500,000", "depreci*", "deduct*", "interest OR royalties", "rent OR lease expense",
    "tax NOT penalty", "charitable -board", "accrual NEAR/5 method", "\"net operating loss\" carried",
    "(salaries OR wages) AND employment", "schedule C dividends", "estimated tax penalty", "amount owed",
    "overpayment refunded", "bad debts", "officers compensation", "taxes licenses", "repairs maintenance",
    "capital gain", "Form 4797", "inventory", "energy efficient", "pension profit-sharing",
    "employee benefit", "advertising", "depletion timber", "special deductions", "line 29a",
    "\"page 1\"", "income NOT total", "receipts NEAR sales", "returns allowances", "royalt*",
    "statement attach*", "(a OR b", "\"unclosed quote", "tax AND", "NEAR/3 alone", "11",
    "Schedule J", "Part III", "refundable credits", "carried back forward", "80%", "10%",
    "15th day", "fourth month", "calendar year", "fiscal year", "books return", "gifts paid",
    "qualified organizations", "the", "Line 1a",
]


def canonical_to_fts(tree):
    """Translates refquery's canonical tree text to an FTS5 query."""
    pos = 0

    def parse():
        nonlocal pos
        if tree[pos] == '"':
            end = tree.index('"', pos + 1)
            words = tree[pos + 1:end]
            pos = end + 1
            prefix = words.endswith("*")
            return '"%s"%s' % (words.rstrip("*"), " *" if prefix else "")
        for op in ("AND", "OR", "NOT", "NEAR"):
            if tree.startswith(op + "(", pos):
                pos += len(op) + 1
                kids = []
                while True:
                    kids.append(parse())
                    if tree.startswith(", ", pos) and op != "NEAR":
                        pos += 2
                        continue
                    if tree[pos] == " " and op == "NEAR":
                        pos += 1
                        continue
                    break
                if op == "NEAR":
                    assert tree.startswith(", ", pos)
                    end = tree.index(")", pos)
                    n = int(tree[pos + 2:end])
                    pos = end + 1
                    return "NEAR(%s, %d)" % (" ".join(kids), n)
                assert tree[pos] == ")"
                pos += 1
                return "(" + (" %s " % op).join(kids) + ")"
        raise ValueError("bad tree at %d: %s" % (pos, tree))

    return parse()


def check_preparer_queries(args, rcl, db):
    lines = "".join("-1\t0\t1\t%s\n" % q for q in PREPARER_QUERIES)
    out = subprocess.run([args.refquery, rcl], input=lines.encode("cp1252"), stdout=subprocess.PIPE, check=True)
    failures = checked = 0
    for q, line in zip(PREPARER_QUERIES, out.stdout.decode("cp1252").splitlines()):
        msg, count, pairs, tree = line.split("\t")[:4]
        if not tree:
            continue
        fts_query = canonical_to_fts(tree)
        checked += 1
        want = [r[0] for r in db.execute("SELECT rowid - 1 FROM t WHERE t MATCH ? ORDER BY bm25(t, 4.0, 1.0), rowid",
                                         (fts_query,))]
        got = [int(p.split(":")[0]) for p in pairs.split()]
        if sorted(got) != sorted(want) or ("NOT(" not in tree and got != want and
                                           not near_ties(pairs, db, fts_query)):
            failures += 1
            print("FAIL preparer query %r (message %s)\n  tree %s\n  fts5 %s\n  ours %s\n  want %s" %
                  (q, msg, tree, fts_query, got[:8], want[:8]))
    print("%d preparer queries checked, %d failures" % (checked, failures))
    return failures


def near_ties(pairs, db, fts_query):
    """True when the orders differ only among scores within 1e-9."""
    got = [float(p.split(":")[1]) for p in pairs.split()]
    want = [r[0] for r in db.execute("SELECT -bm25(t, 4.0, 1.0) FROM t WHERE t MATCH ? "
                                     "ORDER BY bm25(t, 4.0, 1.0), rowid", (fts_query,))]
    return all(abs(a - b) <= 1e-9 * max(1.0, abs(b)) for a, b in zip(got, want))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--refcompile", required=True)
    ap.add_argument("--refquery", required=True)
    ap.add_argument("--collection")
    ap.add_argument("--work", required=True)
    ap.add_argument("--synthetic", type=int, default=0, help="check a generated collection of N items")
    ap.add_argument("--queries", type=int, default=QUERIES)
    args = ap.parse_args()

    rcl, items = load_items(args)
    db = fts_table(items)
    rng = random.Random(SEED)
    gen = Generator(db, items, rng)

    cases = []
    previous = None
    for _ in range(args.queries):
        node = gen.tree(rng.randint(0, 3))
        scope, refine = -1, False
        r = rng.random()
        if r < 0.15:
            parents = [it for it in items if it["end"] > it["index"] + 1]
            scope = rng.choice(parents)["index"]
        elif r < 0.25 and previous is not None:
            refine = True
        cases.append((node, scope, refine))
        previous = node

    lines = "".join("%d\t%d\t1\t%s\n" % (scope, 1 if refine else 0, ours(node)) for node, scope, refine in cases)
    out = subprocess.run([args.refquery, rcl, "--hits"], input=lines.encode("cp1252"), stdout=subprocess.PIPE, check=True)
    results = out.stdout.decode("cp1252").splitlines()
    assert len(results) == len(cases), "refquery gave %d lines for %d queries" % (len(results), len(cases))

    xo = XapianOracle(items) if xapian else None
    failures = 0
    prev_rows = []
    ends = {it["index"]: it["end"] for it in items}
    checked_xapian = 0
    ranked = 0
    hit_checks = 0
    for (node, scope, refine), line in zip(cases, results):
        msg, count, pairs, tree, hitText = line.split("\t")
        got = [(int(p.split(":")[0]), float(p.split(":")[1])) for p in pairs.split()] if pairs else []
        sql = "SELECT rowid - 1, -bm25(t, 4.0, 1.0) FROM t WHERE t MATCH ?"
        params = [fts(node)]
        if refine:
            sql += " AND rowid IN (%s)" % ",".join(str(i + 1) for i in prev_rows) if prev_rows else " AND 0"
        elif scope >= 0:
            sql += " AND rowid BETWEEN ? AND ?"
            params += [scope + 1, ends[scope]]
        sql += " ORDER BY bm25(t, 4.0, 1.0), rowid"
        want = list(db.execute(sql, params))
        prev_rows = [i for i, _ in got]
        problem = None
        if msg != "0":
            problem = "message %s" % msg
        elif {i for i, _ in got} != {i for i, _ in want}:
            only_ours = sorted({i for i, _ in got} - {i for i, _ in want})[:5]
            only_fts = sorted({i for i, _ in want} - {i for i, _ in got})[:5]
            problem = "match sets differ: only ours %s, only FTS5 %s" % (only_ours, only_fts)
        elif not not_under_or(node):
            ranked += 1
            for k, ((gi, gs), (wi, ws)) in enumerate(zip(got, want)):
                if abs(gs - ws) > 1e-9 * max(1.0, abs(ws)):
                    problem = "rank %d: ours item %d score %.12g, FTS5 item %d score %.12g" % (k, gi, gs, wi, ws)
                    break
        if problem is None and got and not not_under_or(node):
            ours_hits = [tuple(int(x) for x in h.split(":")) for h in hitText.split()]
            want_hits = highlight_ranges(db, got[0][0] + 1, fts(node))
            hit_checks += 1 if want_hits else 0
            if ours_hits != want_hits:
                problem = "hit ranges of item %d: ours %s, highlight() %s" % (got[0][0], ours_hits[:6], want_hits[:6])
        if problem is None and xo is not None and not refine and scope < 0:
            x = xo.matches(node)
            if x is not None:
                checked_xapian += 1
                if x != {i for i, _ in got}:
                    problem = "Xapian match set differs: %s" % sorted(x ^ {i for i, _ in got})[:5]
        if problem:
            failures += 1
            if failures <= 10:
                print("FAIL %s\n  ours: %s\n  fts5: %s\n  scope %d refine %s" %
                      (problem, ours(node), fts(node), scope, refine))
    failures += check_fold(args.refquery)
    if not args.synthetic:
        failures += check_preparer_queries(args, rcl, db)
    print("%d queries, %d failures, %d ranked like bm25, %d hit sets like highlight(), "
          "%d also checked with Xapian" % (len(cases), failures, ranked, hit_checks, checked_xapian))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
