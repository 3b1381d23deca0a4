// The form commands' window-free decisions: the delete step for each
// deletion-test answer, the copies of a form with the wrap between them,
// and the bounded menu texts with the linked form's title.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/FormCommandRules.h"
#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"

namespace {

// An allowed instance is decided by the ask flag alone, whatever the reasons hold. For a
// disallowed one the reasons are read as bits: 8 gives kShowBlocking unless bit 1 is set too, so
// 10 (8 + 2) shows the blocking child while 9 (8 + 1) refuses. No reason at all, 0, still refuses.
TEST(DeleteStep, RefusedInstancesNeverRun) {
  struct Case {
    uint16_t allowed, reasons;
    bool ask;
    DeleteStep step;
  } cases[] = {
      {1, 0, true, DeleteStep::kAsk},          {1, 0, false, DeleteStep::kRun},
      {1, 2, true, DeleteStep::kAsk},          {1, 6, false, DeleteStep::kRun},
      {0, 1, true, DeleteStep::kRefuse},       {0, 1, false, DeleteStep::kRefuse},
      {0, 8, true, DeleteStep::kShowBlocking}, {0, 10, false, DeleteStep::kShowBlocking},
      {0, 9, true, DeleteStep::kRefuse},       {0, 0, true, DeleteStep::kRefuse},
      {0, 2, false, DeleteStep::kRefuse},      {0, 4, true, DeleteStep::kRefuse},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.step, DeleteStepFor(c.allowed, c.reasons, c.ask))
        << "allowed " << c.allowed << " reasons " << c.reasons << " ask " << c.ask;
}

// One return with a form of each copy rule: A unlimited (0), B at most one,
// C at most five; D a child form of A.
struct Forms {
  Forms() {
    MemoryLibrary* l = catalog.Add(new MemoryLibrary("LIB", "A", 0x10000));
    // The last argument is the copy maximum the tests rely on: 0 for A and D, 1 for B, 5 for C.
    a = l->Add(new MemoryForm("A", 2, 0));
    b = l->Add(new MemoryForm("B", 0, 1));
    c = l->Add(new MemoryForm("C", 2, 5));
    d = l->Add(new MemoryForm("D", 2, 0));
    d->SetParent("A");
    StatusCode st = kStatusOk;
    set.reset(new DocumentSet(&st, &catalog, nullptr));
    file = new DocumentFile(&st, set.get());
    doc = new FormDocument(&st, file, "LIB");
    EXPECT_EQ(kStatusOk, st);
  }
  // With a parent the instance is made through it; without one it is built on the document and
  // attached under no parent. A copy of 0 leaves the number to the document, so repeated calls
  // give separate copies. A failed status is reported but does not stop the test.
  FormInstance* Add(MemoryForm* form, FormInstance* parent = nullptr, uint16_t copy = 0) {
    StatusCode st = kStatusOk;
    FormInstance* i = nullptr;
    if (parent) {
      i = parent->CreateChildOfForm(st, form, copy);
    } else {
      i = new FormInstance(doc);
      st = i->Attach(nullptr, form, form->FormName(), copy);
    }
    EXPECT_EQ(kStatusOk, st);
    return i;
  }
  // Declared before the set, so it is built first and destroyed last; the set holds a pointer to
  // it.
  MemoryCatalog catalog;
  std::unique_ptr<DocumentSet> set;
  DocumentFile* file = nullptr;
  FormDocument* doc = nullptr;
  MemoryForm *a, *b, *c, *d;
};

TEST(FormCopies, NextAndPreviousWrapInCopyOrder) {
  Forms f;
  FormInstance* a1 = f.Add(f.a);
  FormInstance* a3 = f.Add(f.a, nullptr, 3);  // makes copy 2 first
  std::vector<FormInstance*> copies = CopiesOf(a1);
  ASSERT_EQ(3u, copies.size());
  // Asking for copy 3 returned only that instance, so the filled-in copy 2 can be reached only
  // through the list, which runs in copy number order.
  FormInstance* a2 = copies[1];
  EXPECT_EQ(a3, copies[2]);
  EXPECT_LT(a1->GetCopyNumber(), a2->GetCopyNumber());
  EXPECT_EQ(a2, StepCopy(a1, true));
  EXPECT_EQ(a3, StepCopy(a2, true));
  EXPECT_EQ(a1, StepCopy(a3, true)) << "after the last comes the first";
  EXPECT_EQ(a3, StepCopy(a1, false)) << "before the first comes the last";
  EXPECT_EQ(a1, StepCopy(a2, false));
  EXPECT_EQ(1, HasOtherCopies(a2));
}

// Copies are grouped by form and parent together: d1 and d2 share form D but hang under a1 and a2,
// and the C instance shares the parent level but not the form.
TEST(FormCopies, OnlySameFormUnderTheSameParentCount) {
  Forms f;
  FormInstance* a1 = f.Add(f.a);
  FormInstance* a2 = f.Add(f.a);
  FormInstance* d1 = f.Add(f.d, a1);
  FormInstance* d2 = f.Add(f.d, a2);
  f.Add(f.c);
  EXPECT_EQ(0, HasOtherCopies(d1)) << "one child under each parent";
  // A lone instance steps to null and not back to itself, so a caller can tell that there is
  // nowhere to go.
  EXPECT_EQ(nullptr, StepCopy(d1, true));
  EXPECT_EQ(1u, CopiesOf(d2).size());
  FormInstance* d1b = f.Add(f.d, a1);
  // With two copies the wrap makes each the next of the other.
  EXPECT_EQ(d1b, StepCopy(d1, true));
  EXPECT_EQ(d1, StepCopy(d1b, true));
  EXPECT_EQ(2u, CopiesOf(a1).size()) << "the children are not copies of their parent";
  EXPECT_EQ(0, HasOtherCopies(nullptr));
}

TEST(FormCopies, OneCopyFormsTakeNoNewCopy) {
  Forms f;
  FormInstance* b = f.Add(f.b);
  EXPECT_EQ(0, HasOtherCopies(b));
  // CanAddCopy is handed only the form, so this answer comes from the form's maximum: 1 means no
  // second copy, while 0 and 5 leave room.
  EXPECT_EQ(0, CanAddCopy(f.b));
  EXPECT_EQ(1, CanAddCopy(f.a)) << "a maximum of 0 is no limit";
  EXPECT_EQ(1, CanAddCopy(f.c));
  EXPECT_EQ(0, CanAddCopy(nullptr));
}

// The title goes in, after a space, where the label ends in "o" just before the tab or the end of
// the text. The o inside "form" does not count, so "Open linked form" stays as it is. An empty
// title or an empty label changes nothing.
TEST(MenuTexts, TitleGoesAfterTheLetterO) {
  struct Case {
    const char* text;
    const char* title;
    bool changed;
    const char* result;
  } cases[] = {
      {"&Go to\tF5", "Form 4562", true, "&Go to Form 4562\tF5"},
      {"Go to", "Schedule D", true, "Go to Schedule D"},
      {"Open linked form\tF5", "Form 4562", false, "Open linked form\tF5"},
      {"Go to", "", false, "Go to"},
      {"", "Form 4562", false, ""},
      {"\tF5", "Form 4562", false, "\tF5"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(c.changed, InsertTitleAfterO(c.text, c.title, out)) << c.text;
    // The output is filled even when nothing was inserted; it then holds the original text.
    EXPECT_EQ(c.result, out) << c.text;
  }
}

TEST(MenuTexts, BoundedToTheLimit) {
  // Longer than the limit by itself, so a result of exactly kMenuTextLimit characters shows that
  // the text was filled up to the limit and cut there.
  const std::string longTitle(600, 'x');
  std::string out;
  EXPECT_TRUE(InsertTitleAfterO("Go to\tF5", longTitle.c_str(), out));
  EXPECT_EQ(kMenuTextLimit, out.size());
  // "Go to " takes six characters, so the first eight end with two characters of the title.
  EXPECT_EQ("Go to xx", out.substr(0, 8));
  EXPECT_EQ(kMenuTextLimit, FormatMenuText("&Delete %s", longTitle.c_str()).size());
  EXPECT_EQ("&Delete Form 4562", FormatMenuText("&Delete %s", "Form 4562"));
  EXPECT_EQ("&Delete ", FormatMenuText("&Delete %s", nullptr));
  EXPECT_EQ("100% of %d", FormatMenuText("100% of %d", "x")) << "only %s is replaced";
}

TEST(FormsTakingACopy, TopLevelFormsBelowTheirMaximum) {
  Forms f;
  // The list is asked for again on each call, so every check below sees the instances added just
  // before it. The names come in the order the forms were added to the library.
  auto names = [&]() {
    std::string out;
    for (FormShape* form : FormsTakingACopy(f.doc)) {
      char name[9] = "";
      form->FormName().ToText(name);
      out += std::string(name) + " ";
    }
    return out;
  };
  EXPECT_EQ("A B C ", names()) << "D hangs under A";
  f.Add(f.b);
  EXPECT_EQ("A C ", names()) << "B allows one copy";
  // Five instances reach the maximum of C exactly, which is where it must leave the list; one
  // fewer would keep it in.
  for (int k = 0; k < 5; ++k) f.Add(f.c);
  EXPECT_EQ("A ", names()) << "C holds its five";
  for (int k = 0; k < 3; ++k) f.Add(f.a);
  EXPECT_EQ("A ", names()) << "no limit";
  EXPECT_TRUE(FormsTakingACopy(nullptr).empty());
}

}  // namespace
