#include "kit/DialogTemplate.h"

#include <cstring>
#include <new>
#include <string>

namespace {

struct ClassAtom {
  uint16_t atom;
  const char* name;
};

const ClassAtom kClassAtoms[] = {
    {kAtomButton, "BUTTON"},       {kAtomEdit, "EDIT"},       {kAtomStatic, "STATIC"},
    {kAtomListBox, "LISTBOX"},     {kAtomScrollBar, "SCROLLBAR"}, {kAtomComboBox, "COMBOBOX"},
    {0, nullptr},
};

bool SameNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = char(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = char(cb - 32);
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

const char* AtomName(uint16_t atom) {
  for (const ClassAtom* c = kClassAtoms; c->name != nullptr; ++c) {
    if (c->atom == atom) return c->name;
  }
  return nullptr;
}

// Reads little-endian fields off the template; the first read past the end
// makes every later one fail too.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }

  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    uint32_t lo = U16();
    uint32_t hi = U16();
    return lo | (hi << 16);
  }
  uint8_t U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
  }
  void Skip(size_t n) {
    if (Need(n)) pos_ += n;
  }
  // Alignment counts from the start of the resource, as the system's does.
  void AlignDword() {
    size_t pad = (4 - (pos_ & 3)) & 3;
    if (pos_ + pad <= size_) {
      pos_ += pad;
    } else {
      pos_ = size_;  // padding after the last item may be missing
    }
  }
  // A zero-terminated UTF-16 string; each unit kept as its low byte.
  bool String(TextString& out) {
    std::string text;
    for (;;) {
      uint16_t unit = U16();
      if (!ok_) return false;
      if (unit == 0) break;
      text.push_back(char(unit & 0xFF));
    }
    return Assign(out, text);
  }
  // sz_Or_Ord: 0 none, 0xFFFF then an ordinal, else a string.
  bool StringOrOrdinal(TextString& out, uint16_t* ordinal) {
    *ordinal = 0xFFFF;
    if (!Need(2)) return false;
    uint16_t first = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    if (first == 0) {
      pos_ += 2;
      out.Clear();
      return true;
    }
    if (first == 0xFFFF) {
      pos_ += 2;
      *ordinal = U16();
      out.Clear();
      return ok_;
    }
    return String(out);
  }
  bool Assign(TextString& out, const std::string& text) {
    if (text.size() > TextString::kMaxLength) return Fail();
    if (text.empty()) {
      out.Clear();
      return true;
    }
    if (out.AssignBytes(text.data(), text.size()) != kStatusOk) {
      noMemory_ = true;
      return Fail();
    }
    return true;
  }
  bool noMemory() const { return noMemory_; }

 private:
  bool Need(size_t n) {
    if (!ok_ || n > size_ - pos_) return Fail();
    return true;
  }
  bool Fail() {
    ok_ = false;
    return false;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
  bool noMemory_ = false;
};

}  // namespace

bool TemplateItem::IsClass(const char* name) const {
  if (name == nullptr) return false;
  if (atom != 0) {
    const char* own = AtomName(atom);
    return own != nullptr && SameNoCase(own, name);
  }
  return SameNoCase(className.Text(), name);
}

void DialogTemplate::Clear() {
  extended_ = false;
  style_ = exStyle_ = 0;
  x_ = y_ = cx_ = cy_ = 0;
  caption_.Clear();
  fontName_.Clear();
  pointSize_ = 0;
  items_.clear();
}

StatusCode DialogTemplate::Parse(const uint8_t* data, size_t size) {
  Clear();
  if (data == nullptr) return kStatusTemplateBad;
  Reader in(data, size);
  uint16_t first = in.U16();
  uint16_t second = in.U16();
  extended_ = in.ok() && first == 1 && second == 0xFFFF;
  uint16_t count = 0;
  if (extended_) {
    in.U32();  // help id
    exStyle_ = in.U32();
    style_ = in.U32();
  } else {
    style_ = uint32_t(first) | (uint32_t(second) << 16);
    exStyle_ = in.U32();
  }
  count = in.U16();
  x_ = int16_t(in.U16());
  y_ = int16_t(in.U16());
  cx_ = int16_t(in.U16());
  cy_ = int16_t(in.U16());
  if (!in.ok() || count > kMaxItems) {
    Clear();
    return kStatusTemplateBad;
  }
  TextString scratch;
  uint16_t ordinal;
  in.StringOrOrdinal(scratch, &ordinal);  // menu
  in.StringOrOrdinal(scratch, &ordinal);  // window class
  in.String(caption_);
  if (style_ & (0x40 | 0x08)) {            // DS_SETFONT, DS_SHELLFONT
    pointSize_ = in.U16();
    if (extended_) {
      in.U16();  // weight
      in.U8();   // italic
      in.U8();   // character set
    }
    in.String(fontName_);
  }
  if (!in.ok()) {
    bool noMemory = in.noMemory();
    Clear();
    return noMemory ? StatusCode(kStatusNoMemory) : StatusCode(kStatusTemplateBad);
  }
  try {
    items_.reserve(count);
  } catch (const std::bad_alloc&) {
    Clear();
    return kStatusNoMemory;
  }
  for (uint16_t i = 0; i < count && in.ok(); ++i) {
    in.AlignDword();
    TemplateItem item;
    if (extended_) {
      item.helpId = in.U32();
      item.exStyle = in.U32();
      item.style = in.U32();
    } else {
      item.style = in.U32();
      item.exStyle = in.U32();
    }
    item.x = in.U16();
    item.y = in.U16();
    item.cx = in.U16();
    item.cy = in.U16();
    item.id = extended_ ? uint16_t(in.U32()) : in.U16();
    uint16_t classOrdinal;
    if (!in.StringOrOrdinal(item.className, &classOrdinal)) break;
    if (classOrdinal != 0xFFFF) {
      item.atom = classOrdinal;
    } else {
      for (const ClassAtom* c = kClassAtoms; c->name != nullptr; ++c) {
        if (SameNoCase(c->name, item.className.Text())) {
          item.atom = c->atom;
          item.className.Clear();
          break;
        }
      }
    }
    if (!in.StringOrOrdinal(item.text, &item.textOrdinal)) break;
    item.extraSize = in.U16();
    in.Skip(item.extraSize);
    if (!in.ok()) break;
    items_.push_back(std::move(item));
  }
  if (!in.ok()) {
    bool noMemory = in.noMemory();
    Clear();
    return noMemory ? StatusCode(kStatusNoMemory) : StatusCode(kStatusTemplateBad);
  }
  return kStatusOk;
}
