#!/usr/bin/python3
"""Generates the element classes of the financial-message library from the
descriptor table elements.def.

Outputs (checked in beside this script; `--check` compares instead of
writing and fails when any output is stale):
  ElementClasses.h            the class declarations
  ElementClassList.h          the X-macro list of the factory's classes
  Gen<Unit>.cpp               the class definitions, one unit per area
  GenFactory.cpp              the factory's element-class operations
  tests/generated_tables.inc  per-class write-order tables and fillers
  DtdReport.md                the REQUIRED lists against the DTD (only when
                              the DTD is found, or given with --dtd)
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TAG_TABLE = os.path.join(HERE, '..', 'core', 'TagTable.cpp')
DEFAULT_DTD = '/usr/share/libofx7/libofx/dtd/ofx160.dtd'
NO_ELEMENT = 371
MAX_IDS = 96
DEFAULT_CAP = 32767
# Ids whose content is a class of another own kind, for CreateOfKind.
EXTRA_KINDS = [('PROFMSGSETV1', 'ProfMsgSetV1'), ('SIGNONMSGSETV1', 'SignonMsgSetV1'),
               ('BANKACCTTO', 'BankAcctFrom'), ('CCACCTTO', 'CcAcctFrom'),
               ('INVACCTTO', 'InvAcctFrom'), ('CURRENCY', 'Currency'),
               ('ORIGCURRENCY', 'Currency'), ('SVCADD', 'SvcChg'), ('SVCCHG', 'SvcChg'),
               ('SVCDEL', 'SvcChg'), ('X.P299', 'Element299B')]
# The message sets of a MSGSETLIST: a ProfMsgSet given the set's kind.
SET_KINDS = [(tag, 'ProfMsgSet') for tag in (
    'SIGNONMSGSET', 'SIGNUPMSGSET', 'BANKMSGSET', 'CREDITCARDMSGSET', 'INVSTMTMSGSET',
    'INTERXFERMSGSET', 'WIREXFERMSGSET', 'BILLPAYMSGSET', 'EMAILMSGSET', 'SECLISTMSGSET',
    'PROFMSGSET')]

# Value types of leaves: member type, setter argument, text parse, writer.
LEAF_TYPES = {
    'text': ('TagString', 'const TagString&', None, 'writer.WriteLeafText({id}, {m})'),
    'textitem': ('TextItem', 'const char*', None, None),
    'datetime': ('DateTime', 'const DateTime&', 'ParseDateTime', 'writer.WriteLeafDateTime({id}, {m})'),
    'time': ('TimeOfDay', 'const TimeOfDay&', 'ParseTime', 'writer.WriteLeafTime({id}, {m})'),
    'decimal': ('DecimalAmount', 'const DecimalAmount&', 'ParseDecimal', 'writer.WriteLeafDecimal({id}, {m})'),
    'yn': ('uint16_t', 'uint16_t', 'ParseYesNo', 'writer.WriteLeafYesNo({id}, {m})'),
    'int16': ('int16_t', 'int16_t', 'ParseInt16', 'writer.WriteLeafSigned16({id}, {m})'),
    'posint16': ('int16_t', 'int16_t', 'ParsePositiveInt16', 'writer.WriteLeafSigned16({id}, {m})'),
    'count16': ('uint16_t', 'uint16_t', 'ParseCount16', 'writer.WriteLeafUnsigned16({id}, {m})'),
    'int32': ('int32_t', 'int32_t', 'ParseInt32', 'writer.WriteLeafSigned32({id}, {m})'),
}

SAMPLE = {
    'text': 'TagString("T")', 'textitem': '"ENG"', 'yn': '1', 'int16': '1', 'posint16': '1',
    'count16': '1', 'int32': '1',
}


def fail(msg):
    sys.stderr.write('generate.py: %s\n' % msg)
    sys.exit(1)


def read_tags():
    by_name, by_id = {}, {}
    for m in re.finditer(r'\{(\d+), "([^"]*)", (\d)\}', open(TAG_TABLE).read()):
        i, name = int(m.group(1)), m.group(2)
        by_name[name] = i
        by_id[i] = name
    return by_name, by_id


TAGS, NAMES = read_tags()


def tag_id(tag, where):
    if re.fullmatch(r'\d+', tag):
        return int(tag)
    if tag not in TAGS:
        fail('%s: unknown tag %s' % (where, tag))
    return TAGS[tag]


def lower_first(name):
    return name[0].lower() + name[1:]


class Row:
    def __init__(self, kind, name, type_text, opts, where):
        self.kind = kind  # leaf, agg, list
        self.name = name
        self.opts = opts
        self.req = 'req' in opts
        self.carried = 'carried' in opts
        self.member = opts.get('member', lower_first(name) + '_')
        self.inherited = 'member' in opts
        if kind == 'leaf':
            self.type = type_text
            self.enum = None
            if type_text.startswith('enum:') or type_text.startswith('enum16:'):
                self.type, self.enum = type_text.split(':')
            elif type_text not in LEAF_TYPES:
                fail('%s: leaf type %s' % (where, type_text))
            self.tag = opts.get('tag', name.upper())
            self.id = tag_id(self.tag, where)
            self.ids = [self.id]
            self.repeat = int(opts['repeat']) if 'repeat' in opts else 0
            if self.type == 'enum16' and not self.repeat:
                fail('%s: enum16 only repeats' % where)
        else:
            self.alts = []
            for part in type_text.split(','):
                t, c = part.split(':')
                self.alts.append((t, tag_id(t, where), c))
            self.ids = [a[1] for a in self.alts]
            self.fixed = 'fixed' in opts
            self.at = int(opts['at']) if 'at' in opts else None
            self.init = int(opts.get('init', 1))
            self.grow = int(opts.get('grow', 1))
            self.cap = int(opts.get('cap', DEFAULT_CAP))
            self.grouped = 'grouped' in opts
            self.addfail = int(opts.get('addfail', 4))
            classes = set(a[2] for a in self.alts)
            self.single_class = classes.pop() if len(classes) == 1 else None


class Cls:
    def __init__(self, name, opts, unit, where):
        self.name = name
        self.opts = opts
        self.unit = unit
        self.rows = []
        self.base = opts.get('base')
        self.body = 'body' in opts
        self.abstract = 'abstract' in opts
        k = opts.get('kind')
        if k == 'none':
            self.kind = None
        elif k is None:
            if name.upper() not in TAGS:
                fail('%s: no tag %s, give kind=' % (where, name.upper()))
            self.kind = TAGS[name.upper()]
        else:
            self.kind = tag_id(k, where)
        self.where = where


def parse_opts(words):
    opts = {}
    for w in words:
        if '=' in w:
            k, v = w.split('=', 1)
            opts[k] = v
        else:
            opts[w] = True
    return opts


def read_table(path):
    classes, order, unit = {}, [], None
    cur = None
    for n, raw in enumerate(open(path), 1):
        line = raw.split('#', 1)[0].rstrip() if not raw.lstrip().startswith('#') else ''
        if not line.strip():
            continue
        where = '%s:%d' % (os.path.basename(path), n)
        words = line.split()
        if words[0] == 'unit':
            unit = words[1]
        elif words[0] == 'class':
            cur = Cls(words[1], parse_opts(words[2:]), unit, where)
            if cur.name in classes:
                fail('%s: class %s twice' % (where, cur.name))
            classes[cur.name] = cur
            order.append(cur)
        elif words[0] in ('leaf', 'agg', 'list'):
            cur.rows.append(Row(words[0], words[1], words[2], parse_opts(words[3:]), where))
        else:
            fail('%s: %s' % (where, line))
    for c in order:
        if c.base and c.base not in classes:
            fail('%s: base %s' % (c.where, c.base))
        for r in c.rows:
            if r.kind != 'leaf':
                for t, i, k in r.alts:
                    if k not in classes:
                        fail('%s: class %s of %s' % (c.where, k, t))
    return classes, order


CLASSES, ORDER = read_table(os.path.join(HERE, 'elements.def'))


def all_rows(c):
    rows = []
    if c.base:
        rows += all_rows(CLASSES[c.base])
    return rows + c.rows


def base_cpp(c):
    if c.base:
        return c.base
    if 'cppbase' in c.opts:
        return c.opts['cppbase']
    return 'TransactionElement' if c.body else 'Element'


def all_ids(c):
    ids = []
    for r in all_rows(c):
        for i in r.ids:
            if i not in ids:
                ids.append(i)
    if len(ids) > MAX_IDS:
        fail('%s: %d ids' % (c.name, len(ids)))
    return ids


def required_ids(c):
    ids = []
    chain = []
    k = c
    while k:
        chain.insert(0, k)
        k = CLASSES.get(k.base) if k.base else None
    for k in chain:
        for r in k.rows:
            if r.req:
                if len(r.ids) != 1:
                    fail('%s: req on a choice of %s' % (c.name, r.name))
                ids.append(r.ids[0])
        if 'required' in k.opts:
            ids += [tag_id(t, c.where) for t in k.opts['required'].split(',')]
    return ids


def slots(c):
    """Aggregate places in ChildAt order: single children, then lists."""
    single = [r for r in all_rows(c) if r.kind == 'agg']
    placed = sorted(single, key=lambda r: (r.at if r.at is not None else single.index(r)))
    return placed, [r for r in all_rows(c) if r.kind == 'list']


def expr(c, text):
    def one(m):
        ids = [str(tag_id(t.strip(), c.where)) for t in m.group(2).split(',')]
        s = ' + '.join('IsPresent(%s)' % i for i in ids)
        return '(%s %s 1)' % (s, '==' if m.group(1) == 'one' else '<=')
    text = re.sub(r'\b(one|atmost1)\(([^)]*)\)', one, text)
    text = re.sub(r'\bkind\(([A-Z0-9.]+)\)', lambda m: '(Kind() == %d)' % tag_id(m.group(1), c.where), text)
    text = re.sub(r'@(\w+)', r'\1(*this)', text)
    text = re.sub(r'(?<![\w])([A-Z][A-Z0-9.]*[A-Z0-9])(?![\w(])',
                  lambda m: 'IsPresent(%d)' % tag_id(m.group(1), c.where), text)
    return text.replace('&', ' && ').replace('|', ' || ')


def comment_tag(i):
    return NAMES.get(i, str(i))


# ---------------------------------------------------------------- declarations

def leaf_decls(r, virt):
    v = 'virtual ' if virt else ''
    out = []
    if r.type in ('enum', 'enum16'):
        mtype, arg = ('uint32_t', 'uint32_t') if r.type == 'enum' else ('uint16_t', 'uint16_t')
    else:
        mtype, arg = LEAF_TYPES[r.type][0], LEAF_TYPES[r.type][1]
    if r.repeat:
        out.append('  // %s: at most %d, appended in order.' % (r.tag, r.repeat))
        out.append('  %suint16_t Set%s(uint16_t index, %s value);' % (v, r.name, arg))
        out.append('  %suint16_t Set%sFromText(const TagString& text);' % (v, r.name))
        out.append('  uint16_t %sCount() const { return %s.Count(); }' % (r.name, r.member))
        item = {'text': 'TagString', 'textitem': 'TextItem', 'enum16': 'uint16_t'}[r.type]
        out.append('  const %s* Get%s(uint16_t index) const { return %s.Get(index); }' % (item, r.name, r.member))
    else:
        out.append('  %suint16_t Set%s(%s value);' % (v, r.name, arg))
        if r.type == 'text':
            out.append('  uint16_t Set%s(const char* value) { return Set%s(TagString(value)); }' % (r.name, r.name))
        if r.type not in ('text', 'textitem'):
            out.append('  %suint16_t Set%sFromText(const TagString& text);' % (v, r.name))
        out.append('  %sconst %s& Get%s() const { return %s; }' % (v, mtype, r.name, r.member))
    return out


def member_decl(r):
    if r.kind == 'leaf':
        if r.repeat:
            arr = {'text': 'StringArray', 'textitem': 'TextItemArray', 'enum16': 'ShortArray'}[r.type]
            return '  %s %s{1, 1};' % (arr, r.member)
        if r.type == 'enum':
            return '  uint32_t %s = 0;' % r.member
        t = LEAF_TYPES[r.type][0]
        init = ' = 0' if t in ('uint16_t', 'int16_t', 'int32_t') else ''
        return '  %s %s%s;' % (t, r.member, init)
    if r.kind == 'agg':
        return '  Element* %s = nullptr;' % r.member
    return '  ElementArray %s{%d, %d};' % (r.member, r.init, r.grow)


def class_decl(c):
    own = c.rows
    rows = all_rows(c)
    virt = 'virtual' in c.opts
    out = ['', '// %s' % (comment_tag(c.kind) if c.kind else 'content base, kind set by its creator')]
    out.append('class %s : public %s {' % (c.name, base_cpp(c)))
    out.append('public:')
    out.append('  %s();' % c.name)
    if any(r.kind == 'agg' for r in own):
        out.append('  ~%s() override;' % c.name)
    if own or 'leaves' in c.opts or 'aggs' in c.opts:
        out.append('  uint16_t AllChildIds(const uint32_t** ids, uint16_t* count) const override;')
        out.append('  uint16_t RequiredChildIds(const uint32_t** ids, uint16_t* count) const override;')
        out.append('  int32_t WriteContent(TagWriter& writer) override;')
        out.append('  int32_t OnChildStart(const Token& token) override;')
        out.append('  int32_t OnLeaf(const Token& token, const char* value) override;')
        if any(r.kind != 'leaf' for r in rows):
            out.append('  uint16_t ChildCount() const override;')
            out.append('  Element* ChildAt(uint16_t index) const override;')
    if 'valid' in c.opts:
        out.append('  uint16_t IsValid() const override;')
    for r in own:
        if r.kind == 'leaf':
            out += leaf_decls(r, virt)
        elif r.kind == 'agg':
            typ = r.single_class or 'Element'
            out.append('  // Takes the child (its kind one of this place\'s ids): 1; 0 and not taken.')
            out.append('  uint16_t Set%s(Element* child);' % r.name)
            out.append('  %s* Get%s() const;' % (typ, r.name))
        else:
            out.append('  // Appends the child (its kind one of the list\'s ids): 1; 0 and not taken.')
            out.append('  uint16_t Add%s(Element* child);' % r.name)
            if 'bound' in c.opts:
                out.append('  // Appends at the count or replaces (and deletes) the item at index: 1;')
                out.append('  // 0 and not taken beyond the count or at the bound.')
                out.append('  uint16_t Set%s(uint16_t index, Element* child);' % r.name)
            out.append('  uint16_t %sCount() const { return %s.Count(); }' % (r.name, r.member))
            out.append('  Element* Get%s(uint16_t index) const { return %s.Get(index); }' % (r.name, r.member))
    if 'owned' in c.opts:
        out.append('  // The element that opened this one and its kind (null and 371 until set).')
        out.append('  uint16_t SetOwner(Element* owner) {')
        out.append('    owner_ = owner;')
        out.append('    return 1;')
        out.append('  }')
        out.append('  void SetOwnerKind(uint32_t kind) { ownerKind_ = kind; }')
        out.append('  Element* Owner() const { return owner_; }')
        out.append('  uint32_t OwnerKind() const { return ownerKind_; }')
    if 'bound' in c.opts:
        out.append('  // Children of all lists together; at most %s.' % c.opts['bound'])
        out.append('  uint32_t ListedCount() const;')
    if own or 'leaves' in c.opts or 'aggs' in c.opts:
        out.append('  static const uint32_t kAllIds[];')
        out.append('  static const uint16_t kAllCount;')
        out.append('  static const uint32_t kRequiredIds[];')
        out.append('  static const uint16_t kRequiredCount;')
    if own:
        out.append('')
        out.append('protected:')
        if 'owned' in c.opts:
            out.append('  Element* owner_ = nullptr;')
            out.append('  uint32_t ownerKind_ = kNoElement;')
        for r in own:
            if not getattr(r, 'inherited', False):
                out.append(member_decl(r))
    out.append('};')
    return out


def gen_header():
    out = ['// Generated by finmsg/elements/generate.py from elements.def; do not edit.',
           '#pragma once', '#include "finmsg/elements/ElementPattern.h"']
    done = set()

    def emit(c):
        if c.name in done:
            return
        if c.base:
            emit(CLASSES[c.base])
        done.add(c.name)
        out.extend(class_decl(c))
    for c in ORDER:
        emit(c)
    return '\n'.join(out) + '\n'


def gen_list():
    names = [c.name for c in ORDER if not c.abstract]
    out = ['// Generated by finmsg/elements/generate.py from elements.def; do not edit.',
           '// The element classes the factory makes, one create operation each.',
           '#pragma once', '', '#define FINMSG_ELEMENT_CLASSES(X) \\']
    for i, n in enumerate(names):
        out.append('  X(%s)%s' % (n, ' \\' if i + 1 < len(names) else ''))
    return '\n'.join(out) + '\n'


# ----------------------------------------------------------------- definitions

def ids_init(ids):
    if not ids:
        return '{%d}' % NO_ELEMENT
    return '{' + ', '.join(str(i) for i in ids) + '}'


def failed(c, r):
    """What a setter from text answers after a failed conversion."""
    if 'convdiag' in c.opts:
        return 'ConversionFailed(*this, text, %d)' % r.id
    return '0'


def leaf_defs(c, r):
    cn, out = c.name, []
    ids = all_ids(c)
    if r.id in ids:
        mark = 'MarkPresentAt(%d, %d, kAllIds, kAllCount)' % (r.id, ids.index(r.id))
    else:
        mark = 'MarkPresent(%d)' % r.id
    if r.repeat:
        arg = {'text': 'const TagString&', 'textitem': 'const char*', 'enum16': 'uint16_t'}[r.type]
        out.append('uint16_t %s::Set%s(uint16_t index, %s value) {' % (cn, r.name, arg))
        out.append('  if (index > %s.Count() || index >= %d) return 0;' % (r.member, r.repeat))
        if r.type == 'enum16':
            out.append('  if (value >= k%sNames.count) return 0;' % r.enum)
            out.append('  if (!%s.SetValue(index, value)) return 0;' % r.member)
        else:
            item = 'TagString' if r.type == 'text' else 'TextItem'
            make = 'CreateString' if r.type == 'text' else 'CreateTextItem'
            setv = 'Assign(value)'
            out.append('  ElementFactory* factory = ElementFactory::Instance();')
            out.append('  %s* item = factory ? factory->%s() : nullptr;' % (item, make))
            out.append('  if (!item) return 0;')
            out.append('  if (!item->%s || !%s.Set(index, item)) {' % (setv, r.member))
            out.append('    delete item;')
            out.append('    return 0;')
            out.append('  }')
        out.append('  return %s;' % mark)
        out.append('}')
        out.append('uint16_t %s::Set%sFromText(const TagString& text) {' % (cn, r.name))
        if r.type == 'enum16':
            out.append('  uint32_t index = 0;')
            out.append('  if (!%sFromText(text, index)) return 0;' % r.enum)
            out.append('  return Set%s(%s.Count(), uint16_t(index));' % (r.name, r.member))
        elif r.type == 'text':
            out.append('  return Set%s(%s.Count(), text);' % (r.name, r.member))
        else:
            out.append('  return Set%s(%s.Count(), text.Text() ? text.Text() : "");' % (r.name, r.member))
        out.append('}')
        return out
    if r.type == 'enum':
        out.append('uint16_t %s::Set%s(uint32_t value) {' % (cn, r.name))
        out.append('  if (value >= k%sNames.count) return 0;' % r.enum)
        out.append('  %s = value;' % r.member)
        out.append('  return %s;' % mark)
        out.append('}')
        out.append('uint16_t %s::Set%sFromText(const TagString& text) {' % (cn, r.name))
        out.append('  uint32_t index = 0;')
        out.append('  if (!%sFromText(text, index)) return %s;' % (r.enum, failed(c, r)))
        out.append('  return Set%s(index);' % r.name)
        out.append('}')
        return out
    mtype, arg, parse, _ = LEAF_TYPES[r.type]
    out.append('uint16_t %s::Set%s(%s value) {' % (cn, r.name, arg))
    if r.type == 'text':
        out.append('  if (value.IsAllocated() && !%s.Assign(value)) return 0;' % r.member)
        out.append('  if (!value.IsAllocated()) %s.Set("");' % r.member)
    elif r.type == 'textitem':
        out.append('  if (!%s.Assign(value ? value : "")) return 0;' % r.member)
    elif r.type in ('datetime', 'time'):
        out.append('  %s.Assign(value);' % r.member)
    else:
        out.append('  %s = value;' % r.member)
    out.append('  return %s;' % mark)
    out.append('}')
    if r.type not in ('text', 'textitem'):
        out.append('uint16_t %s::Set%sFromText(const TagString& text) {' % (cn, r.name))
        if mtype in ('DateTime', 'TimeOfDay', 'DecimalAmount'):
            out.append('  %s value;' % mtype)
            if 'convdiag' in c.opts or mtype == 'DecimalAmount':
                # An empty amount text is no amount: the leaf stays absent.
                out.append('  if (!%s(text, value)) return %s;' % (parse, failed(c, r)))
            else:
                out.append('  %s(text, value);' % parse)
            out.append('  return Set%s(value);' % r.name)
        else:
            out.append('  %s value = 0;' % mtype)
            out.append('  if (!%s(text, value)) return %s;' % (parse, failed(c, r)))
            if 'filter' in r.opts:
                out.append('  value = %s(value);' % r.opts['filter'])
            out.append('  return Set%s(value);' % r.name)
        out.append('}')
    return out


def write_leaf(r, ids):
    """Statements writing one leaf row (inside WriteContent); ids is the
    class's ALL list, which gives the row's presence bit."""
    out = []
    present = 'present.Has(%d, %d)' % (r.id, ids.index(r.id) if r.id in ids else -1)
    if r.repeat:
        out.append('  if (%s) {' % present)
        out.append('    for (uint16_t i = 0; i < %s.Count(); ++i) {' % r.member)
        out.append('      const auto* item = %s.Get(i);' % r.member)
        out.append('      if (!item) continue;')
        if r.type == 'text':
            out.append('      result = writer.WriteLeafText(%d, *item);' % r.id)
        elif r.type == 'textitem':
            out.append('      result = WriteLeafTextItem(writer, %d, *item);' % r.id)
        else:
            out.append('      result = WriteEnumLeaf(writer, %d, k%sNames, *item);' % (r.id, r.enum))
        out.append('      if (result) return result;')
        out.append('    }')
        out.append('  }')
        return out
    out.append('  if (%s) {' % present)
    if r.type == 'enum':
        out.append('    result = WriteEnumLeaf(writer, %d, k%sNames, %s);' % (r.id, r.enum, r.member))
    elif r.type == 'textitem':
        out.append('    result = WriteLeafTextItem(writer, %d, %s);' % (r.id, r.member))
    elif 'pad4' in r.opts:
        out.append('    result = WritePaddedLeaf(writer, %d, %s, 4);' % (r.id, r.member))
    elif 'unitprice' in r.opts:
        out.append('    result = writer.WriteLeafTag(%d);' % r.id)
        out.append('    if (!result) result = writer.WriteUnitPrice(%s);' % r.member)
    else:
        out.append('    result = %s;' % LEAF_TYPES[r.type][3].format(id=r.id, m=r.member))
    out.append('    if (result) return result;')
    if 'endtag' in r.opts:
        out.append('    result = writer.WriteEndTag(%d);' % r.id)
        out.append('    if (result) return result;')
    out.append('  }')
    return out


def write_agg(r):
    out = []
    if r.kind == 'agg':
        fixed = r.ids[0] if r.fixed else NO_ELEMENT
        out.append('  if (%s) {' % r.member)
        out.append('    result = %s->WriteSelf(writer, %d);' % (r.member, fixed))
        out.append('    if (result) return result;')
        out.append('  }')
        return out
    if r.grouped:
        out.append('  for (uint32_t kind : {%s}) {' % ', '.join(str(i) for i in r.ids))
        out.append('    for (uint16_t i = 0; i < %s.Count(); ++i) {' % r.member)
        out.append('      Element* item = %s.Get(i);' % r.member)
        out.append('      if (!item || item->Kind() != kind) continue;')
        out.append('      result = item->WriteSelf(writer, kNoElement);')
        out.append('      if (result) return result;')
        out.append('    }')
        out.append('  }')
        return out
    out.append('  for (uint16_t i = 0; i < %s.Count(); ++i) {' % r.member)
    out.append('    Element* item = %s.Get(i);' % r.member)
    out.append('    if (!item) continue;')
    out.append('    result = item->WriteSelf(writer, kNoElement);')
    out.append('    if (result) return result;')
    out.append('  }')
    return out


def class_defs(c):
    cn = c.name
    own, rows = c.rows, all_rows(c)
    out = ['', '// ' + '-' * 70, '// ' + cn, '']
    out.append('%s::%s() {' % (cn, cn))
    if c.kind is not None:
        out.append('  SetKind(%d);' % c.kind)
    for r in own:
        if r.kind == 'leaf' and 'preset' in r.opts:
            out.append('  Set%s("%s");' % (r.name, r.opts['preset']))
    out.append('}')
    if any(r.kind == 'agg' for r in own):
        out.append('%s::~%s() {' % (cn, cn))
        for r in own:
            if r.kind == 'agg':
                out.append('  delete %s;' % r.member)
                out.append('  %s = nullptr;' % r.member)
        out.append('}')
    if not (own or 'leaves' in c.opts or 'aggs' in c.opts):
        if 'valid' in c.opts:
            out += valid_def(c)
        return out
    all_list, req = all_ids(c), required_ids(c)
    out.append('const uint32_t %s::kAllIds[] = %s;' % (cn, ids_init(all_list)))
    out.append('const uint16_t %s::kAllCount = %d;' % (cn, len(all_list)))
    out.append('const uint32_t %s::kRequiredIds[] = %s;' % (cn, ids_init(req)))
    out.append('const uint16_t %s::kRequiredCount = %d;' % (cn, len(req)))
    out.append('uint16_t %s::AllChildIds(const uint32_t** ids, uint16_t* count) const {' % cn)
    out.append('  return HandOutIds(kAllIds, kAllCount, ids, count);')
    out.append('}')
    out.append('uint16_t %s::RequiredChildIds(const uint32_t** ids, uint16_t* count) const {' % cn)
    out.append('  return HandOutIds(kRequiredIds, kRequiredCount, ids, count);')
    out.append('}')
    # Leaf accessors.
    for r in own:
        if r.kind == 'leaf':
            out += leaf_defs(c, r)
        elif r.kind == 'agg':
            typ = r.single_class or 'Element'
            out.append('%s* %s::Get%s() const { return static_cast<%s*>(%s); }' % (typ, cn, r.name, typ, r.member))
            out.append('uint16_t %s::Set%s(Element* child) {' % (cn, r.name))
            out.append('  if (!child || !KindIn(child->Kind(), {%s})) return 0;' % ', '.join(str(i) for i in r.ids))
            out.append('  if (%s && %s != child) {' % (r.member, r.member))
            out.append('    if (%s->Kind() != child->Kind()) ClearPresent(%s->Kind());' % (r.member, r.member))
            out.append('    delete %s;' % r.member)
            out.append('  }')
            out.append('  %s = child;' % r.member)
            if 'owner' in r.opts:
                out += link_owner(c, r, 'static_cast<%s*>(child)' % r.single_class, '  ')
            out.append('  MarkPresent(child->Kind());')
            out.append('  return 1;')
            out.append('}')
        else:
            out.append('uint16_t %s::Add%s(Element* child) {' % (cn, r.name))
            out.append('  if (!child || !KindIn(child->Kind(), {%s})) return 0;' % ', '.join(str(i) for i in r.ids))
            if 'bound' in c.opts:
                out.append('  if (ListedCount() >= %s) return 0;' % c.opts['bound'])
            out.append('  if (%s.Count() >= %d || !%s.Set(%s.Count(), child)) return 0;' % (r.member, r.cap, r.member, r.member))
            out.append('  MarkPresent(child->Kind());')
            out.append('  return 1;')
            out.append('}')
            if 'bound' in c.opts:
                out.append('uint16_t %s::Set%s(uint16_t index, Element* child) {' % (cn, r.name))
                out.append('  if (index >= %s.Count()) return index == %s.Count() ? Add%s(child) : 0;' % (r.member, r.member, r.name))
                out.append('  if (!child || !KindIn(child->Kind(), {%s}) || !%s.Set(index, child)) return 0;' % (', '.join(str(i) for i in r.ids), r.member))
                out.append('  MarkPresent(child->Kind());')
                out.append('  return 1;')
                out.append('}')
    if 'bound' in c.opts:
        lists = [r for r in rows if r.kind == 'list']
        out.append('uint32_t %s::ListedCount() const {' % cn)
        out.append('  return %s;' % ' + '.join('uint32_t(%s.Count())' % r.member for r in lists))
        out.append('}')
    # Reader: leaves.
    leaves = c.opts.get('leaves', 'log')
    out.append('int32_t %s::OnLeaf(const Token& token, const char* value) {' % cn)
    leaf_rows = [r for r in rows if r.kind == 'leaf']
    if leaf_rows:
        out.append('  TagString copy(nullptr);')
        out.append('  const TagString& text = LeafText(*this, value, copy);')
        out.append('  uint16_t stored = 1;')
        out.append('  switch (token.id) {')
        for r in leaf_rows:
            call = 'Set%s(text)' % r.name if (r.type == 'text' and not r.repeat) else \
                   'Set%s(text.Text() ? text.Text() : "")' % r.name if (r.type == 'textitem' and not r.repeat) else \
                   'Set%sFromText(text)' % r.name
            out.append('    case %d:  // %s' % (r.id, r.tag))
            if r.repeat and 'boundlog' in r.opts:
                out.append('      if (%s.Count() >= %d) return BoundReached(*this, token, value, 0);' % (r.member, r.repeat))
            out.append('      stored = %s;' % call)
            out.append('      break;')
        out.append('    default:')
        out.append('      return UnknownLeaf(*this, token, value, %s);' % policy(leaves))
        out.append('  }')
        if 'setfail' in c.opts:
            out.append('  return stored ? 0 : %s;' % c.opts['setfail'])
        else:
            out.append('  (void)stored;')
            out.append('  return 0;')
    else:
        out.append('  return UnknownLeaf(*this, token, value, %s);' % policy(leaves))
    out.append('}')
    # Reader: aggregates.
    aggs = c.opts.get('aggs', 'log')
    agg_rows = [r for r in rows if r.kind != 'leaf']
    out.append('int32_t %s::OnChildStart(const Token& token) {' % cn)
    if agg_rows or aggs == 'quiet':
        out.append('  ElementFactory* factory = ElementFactory::Instance();')
        out.append('  if (!Handler() || !factory) return 4;')
    if agg_rows:
        out.append('  switch (token.id) {')
        for r in agg_rows:
            for t, i, k in r.alts:
                out.append('    case %d:  // %s' % (i, t))
                if r.kind == 'agg' and 'owner' in r.opts:
                    out.append('      {')
                    out.append('        %s* made = factory->Create%s();' % (k, k))
                    out.append('        if (made) {')
                    out += link_owner(c, r, 'made', '          ')
                    out.append('        }')
                    out.append('        return OpenInto(*this, token, %s, made);' % r.member)
                    out.append('      }')
                elif r.kind == 'agg':
                    out.append('      return OpenInto(*this, token, %s, factory->Create%s());' % (r.member, k))
                elif 'bound' in c.opts:
                    out.append('      if (ListedCount() >= %s) return BoundReached(*this, token, nullptr, 4);' % c.opts['bound'])
                    out.append('      {')
                    out.append('        Element* made = factory->Create%s();' % k)
                    out.append('        if (!made) return 4;')
                    out.append('        return OpenAppend(*this, token, %s, made, %d, %d);' % (r.member, r.cap, r.addfail))
                    out.append('      }')
                else:
                    if 'boundlog' in r.opts:
                        out.append('      if (%s.Count() >= %d) return BoundReached(*this, token, nullptr, %d);' % (r.member, r.cap, r.addfail))
                    out.append('      return OpenAppend(*this, token, %s, factory->Create%s(), %d, %d);' % (r.member, k, r.cap, r.addfail))
        out.append('    default:')
        out.append('      return UnknownChild(*this, token, %s);' % policy(aggs))
        out.append('  }')
    else:
        out.append('  return UnknownChild(*this, token, %s);' % policy(aggs))
    out.append('}')
    # Writer.
    out.append('int32_t %s::WriteContent(TagWriter& writer) {' % cn)
    if 'guard' in c.opts:
        out.append('  if (!(%s)) return kWriteNotAccepted;' % expr(c, c.opts['guard']))
    out.append('  int32_t result = 0;')
    if any(r.kind == 'leaf' for r in rows):
        out.append('  const PresentBits present(*this, kAllIds, kAllCount);')
    for r in rows:
        out += write_leaf(r, all_list) if r.kind == 'leaf' else write_agg(r)
    out.append('  return result;')
    out.append('}')
    if agg_rows:
        placed, lists = slots(c)
        out.append('uint16_t %s::ChildCount() const {' % cn)
        terms = ['%d' % len(placed)] + ['%s.Count()' % r.member for r in lists]
        out.append('  uint32_t count = %s;' % ' + '.join(terms))
        out.append('  return uint16_t(count > 0x7FFF ? 0x7FFF : count);')
        out.append('}')
        out.append('Element* %s::ChildAt(uint16_t index) const {' % cn)
        for n, r in enumerate(placed):
            out.append('  if (index == %d) return %s;' % (n, r.member))
        if 'childorder' in c.opts:
            ids = [tag_id(t, c.where) for t in c.opts['childorder'].split(',')]
            lists = sorted(lists, key=lambda r: ids.index(r.ids[0]))
        if lists:
            out.append('  uint32_t rest = uint32_t(index) - %d;' % len(placed))
            for r in lists:
                out.append('  if (rest < %s.Count()) return %s.Get(uint16_t(rest));' % (r.member, r.member))
                out.append('  rest -= %s.Count();' % r.member)
        else:
            out.append('  (void)index;')
        out.append('  return nullptr;')
        out.append('}')
    if 'valid' in c.opts:
        out += valid_def(c)
    return out


def link_owner(c, r, child, indent):
    """Statements giving child the owner link: this element's own owner when
    it holds one, otherwise this element itself."""
    if 'owned' in c.opts:
        return [indent + '%s->SetOwner(owner_ ? owner_ : this);' % child,
                indent + '%s->SetOwnerKind(owner_ ? ownerKind_ : Kind());' % child]
    return [indent + '%s->SetOwner(this);' % child, indent + '%s->SetOwnerKind(Kind());' % child]


def valid_def(c):
    return ['uint16_t %s::IsValid() const {' % c.name,
            '  if (!AllRequiredPresent()) return 0;',
            '  return (%s) ? 1 : 0;' % expr(c, c.opts['valid']),
            '}']


def policy(p):
    return {'log': 'kUnknownLogged', 'quiet': 'kUnknownQuiet', 'refuse': 'kUnknownRefused'}[p]


def gen_units():
    units = {}
    for c in ORDER:
        units.setdefault(c.unit, []).append(c)
    files = {}
    for u, cs in units.items():
        out = ['// Generated by finmsg/elements/generate.py from elements.def; do not edit.',
               '#include "finmsg/elements/ElementClasses.h"']
        for c in cs:
            out += class_defs(c)
        files['Gen%s.cpp' % u] = '\n'.join(out) + '\n'
    return files


def gen_factory():
    out = ['// Generated by finmsg/elements/generate.py from elements.def; do not edit.',
           '#include "finmsg/elements/ElementClasses.h"', '']
    for c in ORDER:
        if not c.abstract:
            out.append('%s* ElementFactory::Create%s() { return new %s; }' % (c.name, c.name, c.name))
    out.append('')
    out.append('namespace {')
    out.append('Element* WithKind(Element* e, uint32_t kind) {')
    out.append('  if (e) e->SetKind(kind);')
    out.append('  return e;')
    out.append('}')
    out.append('}  // namespace')
    out.append('')
    out.append('Element* ElementFactory::CreateOfKind(uint32_t kind) {')
    out.append('  switch (kind) {')
    seen = set()
    cases = []
    for c in ORDER:
        if c.abstract or c.kind is None or c.kind in seen or c.kind in (837, 299):
            continue
        seen.add(c.kind)
        cases.append((c.kind, c.name))
    # Kinds a parent gives to the object of another class.
    for tag, name in EXTRA_KINDS:
        cases.append((TAGS[tag], name))
    kinded = set()
    for tag, name in SET_KINDS:
        if TAGS[tag] in seen:
            continue
        cases.append((TAGS[tag], name))
        kinded.add(TAGS[tag])
    for k, name in sorted(cases):
        out.append('    case %d:  // %s' % (k, comment_tag(k)))
        if k in kinded:
            out.append('      return WithKind(Create%s(), %d);' % (name, k))
        else:
            out.append('      return Create%s();' % name)
    out.append('    default:')
    out.append('      return nullptr;')
    out.append('  }')
    out.append('}')
    return '\n'.join(out) + '\n'


# ------------------------------------------------------------------ test tables

def inherited_opt(c, key):
    while c:
        if key in c.opts:
            return c.opts[key]
        c = CLASSES.get(c.base) if c.base else None
    return None


def sample_fill(c):
    """Statements setting every child of an object `e` of class c."""
    out = []
    guard_ids = set()
    guard = inherited_opt(c, 'guard')
    if guard:
        for group in re.findall(r'atmost1\(([^)]*)\)', guard):
            guard_ids |= set(tag_id(t.strip(), c.where) for t in group.split(','))
    guard_done = False
    order = []
    for r in all_rows(c):
        if r.kind == 'leaf' and r.id in guard_ids:
            if guard_done:
                continue
            guard_done = True
        if r.kind == 'leaf':
            if r.type in ('enum', 'enum16'):
                val = '0'
            elif r.type in SAMPLE:
                val = SAMPLE[r.type]
            else:
                val = {'datetime': 'SampleDateTime()', 'time': 'SampleTime()', 'decimal': 'SampleDecimal()'}[r.type]
            if r.repeat:
                out.append('  ok &= e.Set%s(0, %s);' % (r.name, val))
            else:
                out.append('  ok &= e.Set%s(%s);' % (r.name, val))
            order.append(r.id)
        else:
            if r.ids[0] in guard_ids:
                if guard_done:
                    continue
                guard_done = True
            t, i, k = r.alts[0]
            out.append('  {')
            out.append('    Element* child = ElementFactory::Instance()->Create%s();' % k)
            out.append('    child->SetKind(%d);' % i)
            verb = 'Set' if r.kind == 'agg' else 'Add'
            out.append('    ok &= e.%s%s(child);' % (verb, r.name))
            out.append('  }')
            order.append(r.ids[0] if r.kind == 'agg' and r.fixed else i)
    return out, order


def gen_tests():
    out = ['// Generated by finmsg/elements/generate.py from elements.def; do not edit.',
           '// For each class with children: a filler that sets every child through',
           '// its setter, and the ids the content is then written in, in order.', '']
    entries = []
    for c in ORDER:
        if c.abstract or not all_rows(c):
            continue
        body, order = sample_fill(c)
        out.append('inline bool Fill%s(Element& base) {' % c.name)
        out.append('  auto& e = static_cast<%s&>(base);' % c.name)
        out.append('  uint16_t ok = 1;')
        out += body
        out.append('  return ok != 0;')
        out.append('}')
        fresh = [r.ids[0] for r in all_rows(c) if r.kind == 'leaf' and 'preset' in r.opts]
        entries.append('  {"%s", []() -> Element* { return ElementFactory::Instance()->Create%s(); }, Fill%s, {%s}, {%s}, {%s}},' % (
            c.name, c.name, c.name, ', '.join(map(str, order)),
            ', '.join(map(str, required_ids(c))),
            ', '.join(map(str, fresh))))
    out.append('')
    out.append('inline const std::vector<ClassTable>& GeneratedTables() {')
    out.append('  static const std::vector<ClassTable> tables = {')
    out += entries
    out.append('  };')
    out.append('  return tables;')
    out.append('}')
    return '\n'.join(out) + '\n'


# ------------------------------------------------------------------ DTD report

def read_dtd(path):
    text = open(path, encoding='latin-1').read()
    text = re.sub(r'<!--.*?-->', ' ', text, flags=re.S)
    entities = {}
    for m in re.finditer(r'<!ENTITY\s+%\s+(\S+)\s+"([^"]*)"\s*>', text):
        entities[m.group(1)] = m.group(2)

    def expand(s):
        for _ in range(10):
            s2 = re.sub(r'%([\w.]+);?', lambda m: entities.get(m.group(1), m.group(0)), s)
            if s2 == s:
                break
            s = s2
        return s
    models = {}
    for m in re.finditer(r'<!ELEMENT\s+(\([^)]*\)|\S+)\s+[-oO]\s+[-oO]\s+(.*?)>', text, re.S):
        names = re.findall(r'[\w.]+', m.group(1))
        model = ' '.join(expand(m.group(2)).split())
        for n in names:
            models[n] = model
    return models


def dtd_required(model):
    """Children the top-level sequence of a content model always needs, and
    the choice groups it needs one of."""
    s = model.strip()
    if not s.startswith('('):
        return None, []
    # Strip the outer group.
    depth, end = 0, -1
    for i, ch in enumerate(s):
        depth += ch == '('
        depth -= ch == ')'
        if depth == 0:
            end = i
            break
    inner, suffix = s[1:end], s[end + 1:end + 2]
    if suffix in ('?', '*'):
        return set(), []
    items, depth, cur = [], 0, ''
    for ch in inner:
        if ch in ',|' and depth == 0:
            items.append((cur.strip(), ch))
            cur = ''
            continue
        depth += ch == '('
        depth -= ch == ')'
        cur += ch
    items.append((cur.strip(), ''))
    if any(sep == '|' for _, sep in items[:-1]):
        return set(), [tuple(re.findall(r'[A-Z][\w.]*', inner))]
    req, choices = set(), []
    for item, _ in items:
        if not item or item[-1] in '?*':
            continue
        item = item.rstrip('+')
        if item.startswith('('):
            names = re.findall(r'[A-Z][\w.]*', item)
            sub, subchoices = dtd_required(item)
            if sub:
                req |= sub
            choices += subchoices
            if not sub and not subchoices and names:
                choices.append(tuple(names))
        else:
            req.add(item)
    return req, choices


def gen_report(dtd_path):
    models = read_dtd(dtd_path)
    out = ['# Required children against the OFX DTD',
           '',
           'Generated by `generate.py` from `elements.def` and `%s`.' % os.path.basename(dtd_path),
           'For each class with children: the children the DTD requires that its',
           'REQUIRED list lacks, those the list holds that the DTD does not require, and',
           'the choice groups the DTD requires one of (A|B; a group of which the class',
           'knows one name, required here, is no difference). The class list holds;',
           'each line is a difference to review. Classes whose rows are not yet filled',
           'in, and the private names, are left out.',
           '']
    for c in ORDER:
        if c.abstract or not all_rows(c):
            continue
        tags = [comment_tag(c.kind)] if c.kind else []
        if c.name == 'Currency':
            tags = ['CURRENCY']
        if c.name == 'SvcChg':
            tags = ['SVCADD', 'SVCCHG', 'SVCDEL']
        ours = set(comment_tag(i) for i in required_ids(c))
        held_all = set(comment_tag(i) for i in all_ids(c))
        for tag in tags:
            if tag.startswith('X.') or tag.startswith('INTX.'):
                continue
            if tag not in models:
                out.append('- `%s` (%s): not in the DTD.' % (tag, c.name))
                continue
            req, choices = dtd_required(models[tag])
            if req is None:
                continue
            notes, covered = [], set()
            for ch in choices:
                names = list(dict.fromkeys(ch))
                held = [n for n in names if n in held_all]
                if len(held) == 1 and held[0] in ours:
                    covered.add(held[0])  # the one alternative this library knows
                    continue
                notes.append('one of %s required (held: %s)' % ('|'.join(names), ', '.join(held) or 'none'))
            extra = sorted(ours - req - covered)
            missing = sorted(req - ours)
            if extra:
                notes.insert(0, 'required here, optional in the DTD: ' + ', '.join(extra))
            if missing:
                notes.insert(0, 'required by the DTD, not here: ' + ', '.join(missing))
            if notes:
                out.append('- `%s` (%s): %s.' % (tag, c.name, '; '.join(notes)))
    return '\n'.join(out) + '\n'


def main():
    check = '--check' in sys.argv
    dtd = DEFAULT_DTD
    if '--dtd' in sys.argv:
        dtd = sys.argv[sys.argv.index('--dtd') + 1]
    outputs = {'ElementClasses.h': gen_header(), 'ElementClassList.h': gen_list(),
               'GenFactory.cpp': gen_factory(),
               os.path.join('tests', 'generated_tables.inc'): gen_tests()}
    outputs.update(gen_units())
    if os.path.exists(dtd):
        outputs['DtdReport.md'] = gen_report(dtd)
    stale = []
    for name, text in outputs.items():
        path = os.path.join(HERE, name)
        old = open(path).read() if os.path.exists(path) else None
        if old != text:
            stale.append(name)
            if not check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                open(path, 'w').write(text)
    if check and stale:
        fail('stale outputs (run finmsg/elements/generate.py): ' + ', '.join(stale))


if __name__ == '__main__':
    main()
