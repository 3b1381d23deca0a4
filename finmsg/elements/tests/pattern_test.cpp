// The element class pattern, one table per mechanism: write order of every
// class, failing writes, presence bits, validity rules, children and leaves
// the classes do not take, children opened under another id.
#include <gtest/gtest.h>

#include <functional>

#include "finmsg/elements/tests/ElementTestSupport.h"

namespace {

// Runs the element classes through shared checks, mostly driven by tables with one row per case.
// Make builds an object by class name from GeneratedTables, a row's function or tokens act on it,
// and then its presence bits, validity, children, diagnostics and written text are compared.
// FailingWriter and RecordingHandler stand where the real writer and reader would, to force
// failures and to see what a parent attaches. The DiagnosticLog is shared, so tests that compare
// Diagnostics clear it before they act.
DateTime SampleDateTime() {
  DateTime d;
  d.Parse("20260315120000");
  return d;
}
TimeOfDay SampleTime() {
  TimeOfDay t;
  t.Parse("170000");
  return t;
}
DecimalAmount SampleDecimal() {
  DecimalAmount a;
  a.Parse("1.5");
  return a;
}

// The row type of GeneratedTables, so it has to be declared before the include below. The caller
// owns what make returns and puts it into a unique_ptr.
struct ClassTable {
  const char* name;
  Element* (*make)();
  bool (*fill)(Element&);
  std::vector<uint32_t> order;     // ids of the children written, in order
  std::vector<uint32_t> required;  // the REQUIRED list
  std::vector<uint32_t> fresh;     // children a new object already holds
};

#include "finmsg/elements/tests/generated_tables.inc"

// Names of the tags written at the top level of a content.
std::vector<std::string> TopTags(const std::string& text) {
  std::vector<std::string> tags;
  int depth = 0;
  size_t pos = 0;
  std::string textLeaf;  // the leaf just opened: its end tag closes no aggregate
  while ((pos = text.find('<', pos)) != std::string::npos) {
    size_t end = text.find('>', pos);
    std::string name = text.substr(pos + 1, end - pos - 1);
    bool close = !name.empty() && name[0] == '/';
    bool aggregate = end + 1 < text.size() && text[end + 1] == '\n';
    if (close) {
      // A leaf may come with its own end tag: the one in <A>x</A> must not lower the depth, while
      // that of an aggregate must. The name just opened as a leaf is exempt, and the next end tag
      // uses that exemption up.
      if (name.substr(1) != textLeaf) --depth;
      textLeaf.clear();
    } else {
      if (depth == 0) tags.push_back(name);
      if (aggregate) ++depth;
      textLeaf = aggregate ? "" : name;
    }
    pos = end + 1;
  }
  return tags;
}

std::vector<std::string> Names(const std::vector<uint32_t>& ids) {
  std::vector<std::string> names;
  for (uint32_t id : ids) names.push_back(TagDictionary::Instance().NameOf(id));
  return names;
}

// A writer whose tag write number `failAt` (from 1) fails with 3.
class FailingWriter : public TagWriter {
public:
  explicit FailingWriter(int failAt) : failAt_(failAt) {}
  int32_t WriteTag(TagKind kind, const char* name) override {
    // The count includes the failing tag and starts at 0, so a failAt of 0 never matches and the
    // writer merely counts.
    if (++calls_ == failAt_) return kWriteNoTag;
    return TagWriter::WriteTag(kind, name);
  }
  int calls() const { return calls_; }

private:
  int failAt_;
  int calls_ = 0;
};

// Records the elements attached; refuses when told to.
class RecordingHandler : public ParseHandler {
public:
  uint16_t Attach(Element* element) override {
    // Recorded before the refusal, so the vector holds refused elements too. Its pointers are
    // borrowed, and a parent may have dropped a child since, so the tests use just the size and
    // the last pointer.
    attached.push_back(element);
    if (refuse) return 0;
    element->SetParseHandler(this);
    return 1;
  }
  void CloseCurrent() override {}
  std::vector<Element*> attached;
  bool refuse = false;
};

std::unique_ptr<Element> Make(const char* name) {
  for (const ClassTable& t : GeneratedTables())
    if (std::string(t.name) == name) return std::unique_ptr<Element>(t.make());
  // This records the failure and goes on, so an unknown name still gives the caller null.
  ADD_FAILURE() << "no class " << name;
  return nullptr;
}

TEST(ElementPattern, EveryClassWritesItsChildrenInItsOrder) {
  // A floor for the size of the table: with an empty one the loop below would pass without
  // checking a class.
  ASSERT_GT(GeneratedTables().size(), 40u);
  for (const ClassTable& t : GeneratedTables()) {
    SCOPED_TRACE(t.name);
    std::unique_ptr<Element> e(t.make());
    ASSERT_NE(e, nullptr);
    // Fresh: nothing written but its presets, invalid when something is
    // required.
    int32_t result = -1;
    // A new object need not be empty; a SonRs, for example, starts with its LANGUAGE already set
    // to ENG.
    EXPECT_EQ(TopTags(Written(*e, &result)), Names(t.fresh));
    EXPECT_EQ(result, 0);
    // Classes without required children are left out, as they may be valid while empty, like
    // EnrollRs.
    if (!t.required.empty()) { EXPECT_EQ(e->IsValid(), 0); }
    ASSERT_TRUE(t.fill(*e));
    EXPECT_EQ(TopTags(Written(*e, &result)), Names(t.order));
    EXPECT_EQ(result, 0);
    for (uint32_t id : t.required) EXPECT_EQ(e->IsPresent(id), 1) << id;
  }
}

// Any failing write ends the content with its result, carried rows too: no
// tag follows the failure.
TEST(ElementPattern, AFailedWriteEndsTheContent) {
  for (const ClassTable& t : GeneratedTables()) {
    SCOPED_TRACE(t.name);
    std::unique_ptr<Element> e(t.make());
    ASSERT_TRUE(t.fill(*e));
    FailingWriter counter(0);
    MessageBuffer all;
    counter.Write(&all, e.get());
    // Each tag of the full write fails once in its turn. If the third tag fails, the result must
    // be that failure and the count must stop at 3; a count of 4 would mean that the class went on
    // after the error.
    for (int n = 1; n <= counter.calls(); ++n) {
      SCOPED_TRACE(n);
      FailingWriter writer(n);
      MessageBuffer buffer;
      EXPECT_EQ(writer.Write(&buffer, e.get()), kWriteNoTag);
      EXPECT_EQ(writer.calls(), n);
    }
  }
}

struct PresenceCase {
  const char* name;
  const char* cls;
  std::function<void(Element&)> act;
  uint32_t id;
  uint16_t present;
  // Null leaves the text unchecked, as for the unreadable date, where just the mark is of
  // interest.
  const char* written;  // the content afterwards
};

TEST(ElementPattern, PresenceBits) {
  const PresenceCase cases[] = {
      {"a leaf set twice is written once with the last value", "Fi",
       [](Element& e) {
         static_cast<Fi&>(e).SetOrg("A");
         static_cast<Fi&>(e).SetOrg("B");
       },
       769, 1, "<ORG>B\n"},
      {"an id outside the list marks nothing", "Fi",
       [](Element& e) { EXPECT_EQ(e.MarkPresent(940), 0); }, 940, 0, ""},
      {"a name outside the enumeration leaves the child absent", "ProfRq",
       [](Element& e) { static_cast<ProfRq&>(e).SetClientRoutingFromText(TagString("ELSEWHERE")); },
       499, 0, ""},
      {"an index outside the enumeration is refused", "ProfRq",
       [](Element& e) { EXPECT_EQ(static_cast<ProfRq&>(e).SetClientRouting(3), 0); }, 499, 0, ""},
      {"a flag that is neither Y nor N leaves the child absent", "SonRq",
       [](Element& e) { static_cast<SonRq&>(e).SetGenUserKeyFromText(TagString("y")); }, 616, 0,
       ""},
      {"an unreadable date still marks the child", "SonRq",
       [](Element& e) { static_cast<SonRq&>(e).SetDtClientFromText(TagString("soon")); }, 549, 1,
       nullptr},
      {"the application version is written with four digits", "SonRq",
       [](Element& e) { static_cast<SonRq&>(e).SetAppVerFromText(TagString("5")); }, 400, 1,
       "<APPVER>0005\n"},
      {"a version that is no number leaves the child absent", "SonRq",
       [](Element& e) { static_cast<SonRq&>(e).SetAppVerFromText(TagString("v5")); }, 400, 0, ""},
      {"the preset language of a sign-on response is marked and written", "SonRs",
       [](Element&) {}, 703, 1, "<LANGUAGE>ENG\n"},
      {"a third host is refused", "MsgSetCore",
       [](Element& e) {
         auto& c = static_cast<MsgSetCore&>(e);
         EXPECT_EQ(c.SetIntxHostFromText(TagString("a")), 1);
         EXPECT_EQ(c.SetIntxHostFromText(TagString("b")), 1);
         // The list holds two hosts. A third answers 0 and leaves the first two as they were.
         EXPECT_EQ(c.SetIntxHostFromText(TagString("c")), 0);
         EXPECT_EQ(c.IntxHostCount(), 2);
       },
       660, 1, "<INTX.HOST>a\n<INTX.HOST>b\n"},
      {"an index past the count is refused and marks nothing", "XferProf",
       [](Element& e) { EXPECT_EQ(static_cast<XferProf&>(e).SetProcDaysOff(2, 0), 0); }, 834, 0,
       ""},
      {"days off are written in the order read", "XferProf",
       [](Element& e) {
         auto& x = static_cast<XferProf&>(e);
         // Day names are taken in either case and written in capitals, unlike the Y or N flag
         // above, where "y" is not accepted.
         x.SetProcDaysOffFromText(TagString("sunday"));
         x.SetProcDaysOffFromText(TagString("MONDAY"));
       },
       834, 1, "<PROCDAYSOFF>SUNDAY\n<PROCDAYSOFF>MONDAY\n"},
      {"a child of another kind is not taken", "SonRq",
       [](Element& e) {
         Element* status = ElementFactory::Instance()->CreateStatus();
         EXPECT_EQ(static_cast<SonRq&>(e).SetFi(status), 0);
         // The refused element was not taken over, so it is deleted here.
         delete status;
       },
       600, 0, ""},
  };
  for (const PresenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    std::unique_ptr<Element> e = Make(c.cls);
    c.act(*e);
    EXPECT_EQ(e->IsPresent(c.id), c.present);
    if (c.written) { EXPECT_EQ(Written(*e), c.written); }
  }
}

struct ValidityCase {
  const char* name;
  const char* cls;
  std::function<void(Element&)> build;
  uint16_t valid;
};

Element* Child(const char* cls, uint32_t kind) {
  std::unique_ptr<Element> e = Make(cls);
  // One class serves several tags, so the kind is set after making: BankAcctFrom is used for both
  // 415 and 417. The release then passes ownership to the setter that receives the child.
  e->SetKind(kind);
  return e.release();
}

void SignOn(Element& e, bool id, bool pass, bool key) {
  auto& s = static_cast<SonRq&>(e);
  // These four fields are the same in each case, so that the three credentials alone decide the
  // validity.
  s.SetDtClient(SampleDateTime());
  s.SetLanguage("ENG");
  s.SetAppId("TAXD");
  s.SetAppVer(500);
  if (id) s.SetUserId("u");
  if (pass) s.SetUserPass("p");
  if (key) s.SetUserKey("k");
}

void Signup(Element& e, std::initializer_list<const char*> enrolments) {
  auto& s = static_cast<SignupMsgSetV1&>(e);
  // The core and the three flags are given in each case, which leaves the enrolments as the sole
  // difference.
  s.SetMsgSetCore(Child("MsgSetCore", 739));
  s.SetChgUserInfo(1);
  s.SetAvailAccts(1);
  s.SetClientActReq(0);
  // A word other than the three below adds nothing, so a misspelt one would turn the case into one
  // without that enrolment.
  for (const char* which : enrolments) {
    std::string w = which;
    if (w == "client") s.SetClientEnroll(Child("ClientEnroll", 498));
    if (w == "web") s.SetWebEnroll(Child("WebEnroll", 1015));
    if (w == "other") s.SetOtherEnroll(Child("OtherEnroll", 771));
  }
}

void Change(Element& e, uint32_t kind, std::initializer_list<uint32_t> accounts) {
  auto& s = static_cast<SvcChg&>(e);
  // SvcChg serves for addition (972), change (973) and deletion (974), told apart by this kind.
  // With 371, which is none of them, the element is invalid even when both accounts are there.
  s.SetKind(kind);
  for (uint32_t id : accounts) {
    // An id that is neither a bank nor a card account is taken for an investment account, such as
    // 666 or 668.
    const char* cls = id == 415 || id == 417 ? "BankAcctFrom" : id == 461 || id == 463 ? "CcAcctFrom" : "InvAcctFrom";
    Element* a = Child(cls, id);
    // 415, 461 and 666 are from-accounts; any other id goes in as a to-account. With 415, 417 and
    // 463 the second to-account replaces the first, and the change stays valid.
    if (id == 415 || id == 461 || id == 666)
      EXPECT_EQ(s.SetAcctFrom(a), 1);
    else
      EXPECT_EQ(s.SetAcctTo(a), 1);
  }
}

TEST(ElementPattern, ValidityRules) {
  // Sign-on is valid with a user id and password, with a user key, or with all three. Signup wants
  // exactly one enrolment. A change needs both accounts, an addition is valid with a to-account
  // but not with a from-account alone, and a deletion is valid with just a from-account.
  const ValidityCase cases[] = {
      {"sign-on with user id and password", "SonRq", [](Element& e) { SignOn(e, 1, 1, 0); }, 1},
      {"sign-on without password", "SonRq", [](Element& e) { SignOn(e, 1, 0, 0); }, 0},
      {"sign-on with a user key", "SonRq", [](Element& e) { SignOn(e, 0, 0, 1); }, 1},
      {"sign-on with all three", "SonRq", [](Element& e) { SignOn(e, 1, 1, 1); }, 1},
      {"signup with one enrolment", "SignupMsgSetV1", [](Element& e) { Signup(e, {"web"}); }, 1},
      {"signup without enrolment", "SignupMsgSetV1", [](Element& e) { Signup(e, {}); }, 0},
      {"signup with two enrolments", "SignupMsgSetV1",
       [](Element& e) { Signup(e, {"client", "other"}); }, 0},
      {"service change from bank to card", "SvcChg", [](Element& e) { Change(e, 973, {415, 463}); }, 1},
      {"service addition of an investment account", "SvcChg",
       [](Element& e) { Change(e, 972, {668}); }, 1},
      {"service addition naming only a from-account", "SvcChg",
       [](Element& e) { Change(e, 972, {415}); }, 0},
      {"service deletion", "SvcChg", [](Element& e) { Change(e, 974, {461}); }, 1},
      {"service change whose to-account was replaced", "SvcChg",
       [](Element& e) { Change(e, 973, {415, 417, 463}); }, 1},
      {"service change without a kind", "SvcChg", [](Element& e) { Change(e, 371, {415, 463}); }, 0},
      {"security id with only its id", "SecId",
       [](Element& e) { static_cast<SecId&>(e).SetUniqueId("037833100"); }, 0},
      {"empty enrolment response", "EnrollRs", [](Element&) {}, 1},
      {"account request without a service", "AcctRq",
       [](Element& e) { static_cast<AcctRq&>(e).SetSvc(0); }, 0},
      {"account request with a service", "AcctRq",
       [](Element& e) {
         // Svc alone leaves the request invalid, as the row before shows; the service element
         // completes it.
         static_cast<AcctRq&>(e).SetSvc(0);
         static_cast<AcctRq&>(e).SetService(Child("SvcChg", 974));
       },
       1},
  };
  for (const ValidityCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Element> e = Make(c.cls);
    c.build(*e);
    EXPECT_EQ(e->IsValid(), c.valid);
  }
}

TEST(ElementPattern, MoreThanOneEnrolmentIsNotWritten) {
  std::unique_ptr<Element> e = Make("SignupMsgSetV1");
  Signup(*e, {"client", "web"});
  // Preset to 0, the value of success, so that the refusal has to overwrite it.
  int32_t result = 0;
  // The text is empty although the core and the flags are set, so no partial content comes out.
  EXPECT_EQ(Written(*e, &result), "");
  EXPECT_EQ(result, kWriteNotAccepted);
}

struct ReaderCase {
  const char* name;
  const char* cls;
  bool leaf;  // a leaf (with value "X1"), else a child aggregate
  uint32_t id;
  int32_t result;
  const char* logged;  // the diagnostics afterwards
};

TEST(ElementPattern, ChildrenAndLeavesNotTaken) {
  // A result of 0 means that reading may go on, whether the child was logged or silently ignored;
  // Status answers 2 instead and logs nothing. The logged codes are 2 for an aggregate, 3 for a
  // leaf and 4 for a value that does not convert. In the last case the value stands where the
  // others have the tag.
  const ReaderCase cases[] = {
      {"unknown leaf", "Fi", true, 940, 0, "3 STATUS X1\n"},
      {"unknown aggregate", "Fi", false, 940, 0, "2 STATUS \n"},
      {"a misplaced password is logged without its value", "Fi", true, 1011, 0,
       "3 USERPASS (withheld)\n"},
      {"original currency in a balance", "Bal", false, 770, 0, "2 ORIGCURRENCY \n"},
      {"status refuses leaves quietly", "Status", true, 600, 2, ""},
      {"status refuses aggregates quietly", "Status", false, 600, 2, ""},
      {"enrolment request ignores leaves", "EnrollRq", true, 791, 0, ""},
      {"enrolment request ignores an investment account", "EnrollRq", false, 666, 0, ""},
      {"enrolment response ignores leaves", "EnrollRs", true, 791, 0, ""},
      {"enrolment response logs aggregates", "EnrollRs", false, 415, 0, "2 BANKACCTFROM \n"},
      {"user information ignores aggregates", "ChgUserInfoRq", false, 415, 0, ""},
      {"user information ignores leaves", "ChgUserInfoRs", true, 791, 0, ""},
      {"message-set descriptions take no leaves", "ProfMsgSetV1", true, 1014, 0, "3 VER X1\n"},
      {"message-set lists take no leaves", "MsgSetList", true, 1014, 0, "3 VER X1\n"},
      {"a bad balance type", "Bal", true, 414, 0, "4 X1 \n"},
      {"a bad status code", "Status", true, 504, 0, "4 X1 \n"},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    std::unique_ptr<Element> e = Make(c.cls);
    RecordingHandler handler;
    // This handler accepts whatever it is given, so an empty attached list proves that the parent
    // opened no child.
    e->SetParseHandler(&handler);
    Token token{c.id, TagDictionary::Instance().NameOf(c.id)};
    EXPECT_EQ(c.leaf ? e->OnLeaf(token, "X1") : e->OnChildStart(token), c.result);
    EXPECT_TRUE(handler.attached.empty());
    EXPECT_EQ(Diagnostics(), c.logged);
    EXPECT_EQ(Written(*e), "");
  }
}

TEST(ElementPattern, ChildrenNeedAHandler) {
  for (const char* cls : {"SonRq", "ProfRs", "MsgSetList", "EnrollRq", "ChgUserInfoRq", "SvcChg"}) {
    SCOPED_TRACE(cls);
    std::unique_ptr<Element> e = Make(cls);
    Token token{600, "FI"};
    // The same token goes to all six classes: 4 answers the missing handler, whether or not FI is
    // a child of the class. No half-opened child may remain, hence the null at place 0.
    EXPECT_EQ(e->OnChildStart(token), 4);
    EXPECT_EQ(e->ChildAt(0), nullptr);
  }
}

struct OpenCase {
  const char* name;
  const char* cls;
  std::vector<uint32_t> opened;  // child start tags, in order
  uint16_t at;                   // ChildAt place of the last child
  uint32_t kind;                 // its kind
  const char* written;           // the content written
};

TEST(ElementPattern, ChildrenOpenedUnderTheirIds) {
  // The order of reading, the places of ChildAt and the order of writing are separate. A
  // MsgSetList opened with 836, 425, 920, 425 has the second 425 at place 3, but writes 920, both
  // 425 and then 836.
  const OpenCase cases[] = {
      {"a to-account is a bank account of kind 417", "SvcChg", {417}, 0, 417,
       "<BANKACCTTO>\n</BANKACCTTO>\n"},
      {"from-account written before the to-account", "SvcChg", {463, 415}, 1, 415,
       "<BANKACCTFROM>\n</BANKACCTFROM>\n<CCACCTTO>\n</CCACCTTO>\n"},
      {"a later account replaces the earlier", "EnrollRq", {461, 415}, 0, 415,
       "<BANKACCTFROM>\n</BANKACCTFROM>\n"},
      {"a second status replaces the first", "SonRs", {940, 940}, 0, 940,
       "<STATUS>\n</STATUS>\n<LANGUAGE>ENG\n"},
      {"message sets are written in the fixed kind order", "MsgSetList", {836, 425, 920, 425}, 3, 425,
       "<SIGNONMSGSET>\n</SIGNONMSGSET>\n<BANKMSGSET>\n</BANKMSGSET>\n<BANKMSGSET>\n</BANKMSGSET>\n"
       "<PROFMSGSET>\n</PROFMSGSET>\n"},
      {"descriptions in reading order", "ProfMsgSet", {921, 837}, 1, 837,
       "<SIGNONMSGSETV1>\n</SIGNONMSGSETV1>\n<PROFMSGSETV1>\n</PROFMSGSETV1>\n"},
      {"account information of mixed kinds", "AcctInfo", {416, 667, 416}, 2, 416,
       "<BANKACCTINFO>\n</BANKACCTINFO>\n<INVACCTINFO>\n</INVACCTINFO>\n<BANKACCTINFO>\n"
       "</BANKACCTINFO>\n"},
      {"the signup content under id 927", "ProfMsgSet", {927}, 0, 927,
       "<SIGNUPMSGSETV2>\n</SIGNUPMSGSETV2>\n"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    DiagnosticLog::Instance().Clear();
    std::unique_ptr<Element> e = Make(c.cls);
    RecordingHandler handler;
    e->SetParseHandler(&handler);
    for (uint32_t id : c.opened) {
      Token token{id, TagDictionary::Instance().NameOf(id)};
      EXPECT_EQ(e->OnChildStart(token), 0);
      // Asked straight after each start tag, because a later account in EnrollRq takes the mark
      // off the earlier one.
      EXPECT_EQ(e->IsPresent(id), 1);
    }
    // Each start tag attaches a new object, including one that replaces an earlier child.
    EXPECT_EQ(handler.attached.size(), c.opened.size());
    ASSERT_NE(e->ChildAt(c.at), nullptr);
    // The parent must give out the very object that it attached.
    EXPECT_EQ(e->ChildAt(c.at), handler.attached.back());
    EXPECT_EQ(e->ChildAt(c.at)->Kind(), c.kind);
    EXPECT_EQ(Written(*e), c.written);
    EXPECT_EQ(Diagnostics(), "");
  }
}

TEST(ElementPattern, ReplacedAlternativeIsNoLongerMarked) {
  std::unique_ptr<Element> e = Make("EnrollRq");
  RecordingHandler handler;
  e->SetParseHandler(&handler);
  e->OnChildStart(Token{461, "CCACCTFROM"});
  // Both ids fill the single account of the request, so this start tag drops the card account
  // along with its mark.
  e->OnChildStart(Token{415, "BANKACCTFROM"});
  EXPECT_EQ(e->IsPresent(461), 0);
  EXPECT_EQ(e->IsPresent(415), 1);
}

TEST(ElementPattern, AMessageSetTheReaderRefusesIsSeven) {
  std::unique_ptr<Element> e = Make("MsgSetList");
  RecordingHandler handler;
  handler.refuse = true;
  e->SetParseHandler(&handler);
  // A handler that refuses gives 7 here, where a missing one gives 4, and the refused set leaves
  // no mark.
  EXPECT_EQ(e->OnChildStart(Token{425, "BANKMSGSET"}), 7);
  EXPECT_EQ(e->IsPresent(425), 0);
}

TEST(ElementPattern, StatusCodesOutOfRangeAreKeptAs2000) {
  // Codes from -99999 to 999999 are kept. Both ends are in the table, along with the nearest value
  // beyond each, 1000000 and -100000, which turn into 2000.
  const struct {
    const char* text;
    int32_t stored;
  } cases[] = {{"1000000", 2000}, {"-100000", 2000}, {"999999", 999999}, {"-99999", -99999},
               {"15500", 15500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Status s;
    RecordingHandler handler;
    s.SetParseHandler(&handler);
    // The answer is 0 for each row: a code out of range is replaced, not refused.
    EXPECT_EQ(s.OnLeaf(Token{504, "CODE"}, c.text), 0);
    EXPECT_EQ(s.GetCode(), c.stored);
    EXPECT_EQ(Written(s), "<CODE>" + std::to_string(c.stored) + "\n");
  }
}

TEST(ElementPattern, StatusSeverityIsTheWrappersIndex) {
  Status s;
  // Lower-case text is accepted; the field then holds the enumeration's index, and writing uses
  // the enumeration's own spelling.
  EXPECT_EQ(s.SetSeverityFromText(TagString("error")), 1);
  EXPECT_EQ(s.severity, kSeverityError);
  EXPECT_EQ(Written(s), "<SEVERITY>ERROR\n");
}

}  // namespace
