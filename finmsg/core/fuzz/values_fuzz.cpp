// Feeds outside leaf texts through the value parsers and converters and
// writes what they read: no input may crash, and every written decimal and
// date must read back as the same value.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "finmsg/core/Converters.h"
#include "finmsg/core/DiagnosticLog.h"
#include "finmsg/core/Element.h"
#include "finmsg/core/TagWriter.h"

namespace {
// Uses abort rather than assert, so the check still works in builds that define NDEBUG and the
// fuzzer sees a failure as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Borrows its text: the pointer must be set before Write, because WriteContent dereferences it
// without a check.
class Leaf : public Element {
public:
  const TagString* text = nullptr;
  int32_t WriteContent(TagWriter& w) override { return w.WriteLeafText(741, *text); }
};

// Cuts the two-character line end, so that the text can go back into a parser. A shorter text is
// returned whole, which keeps size() - 2 from wrapping.
std::string Written(const MessageBuffer& b) {
  std::string s(b.Data(), b.Length());
  return s.size() >= 2 ? s.substr(0, s.size() - 2) : s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input must leave here, since size - 1 below would wrap to a huge length.
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text = text.c_str();  // up to the first zero byte
  TagString in(text.c_str());
  DiagnosticLog::Instance().Clear();

  DecimalAmount amount(text.c_str());
  if (const char* t = amount.Text()) {
    // A sign, 28 digits and a point make 30 characters, whatever the scale.
    Check(std::strlen(t) == 30);
    MessageBuffer b;
    TagWriter w;
    struct Value : Element {
      DecimalAmount* v;
      int32_t WriteContent(TagWriter& wr) override { return wr.WriteDecimal(*v); }
    } value;
    value.v = &amount;
    Check(w.Write(&b, &value) == 0);
    DecimalAmount back(Written(b).c_str());
    Check(back.Equals(amount));
  }

  DateTime date;
  date.Parse(text.c_str());
  TagString dateText;
  // The round trip is asked for only where the text form can hold the value: a valid date and
  // time, a year of four digits, a zone of at most five characters and none of the characters the
  // zone syntax or the markup uses.
  if (date.Text(dateText) && date.IsValidDate() && date.IsValidTime() && date.year <= 9999 && date.zone.Length() <= 5 &&
      !std::strpbrk(date.zone.Text(), "[]:<>&\"")) {
    DateTime back;
    back.Parse(dateText.Text());
    TagString again;
    Check(back.Text(again) && again.Equals(dateText.Text()));
  }
  TimeOfDay time;
  time.Parse(text.c_str());

  int16_t i16;
  uint16_t u16;
  int32_t i32;
  ParseInt16(in, i16);
  ParseCount16(in, u16);
  ParseInt32(in, i32);
  ParseYesNo(in, u16);
  uint32_t index = 0;
  if (TrnTypeFromText(in, index)) Check(index < kTrnTypeNames.count);

  Leaf leaf;
  leaf.text = &in;
  MessageBuffer out;
  TagWriter writer;
  Check(writer.Write(&out, &leaf) == 0);
  std::string escaped(out.Data(), out.Length());
  // The search starts at 1 to pass the bracket that opens the leaf's own tag. A later one could
  // only come from text written without escaping.
  Check(escaped.find('<', 1) == std::string::npos);
  DiagnosticLog::Instance().Clear();
  return 0;
}
