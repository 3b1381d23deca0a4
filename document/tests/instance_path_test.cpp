#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/ReturnInstanceWalk.h"
#include "document/InstancePath.h"
#include "document/tests/DocumentFixture.h"
#include "foundation/StreamBase.h"
#include "resources/ResourceStatus.h"

namespace {

// A text stream that keeps what it writes.
class StringStream : public StreamBase {
public:
  explicit StringStream(StatusCode* status) : StreamBase(status, kText | kWritable | kOwnBuffer) {}
  StatusCode DeviceWrite(const void* buffer, uint32_t count) override {
    text.append(static_cast<const char*>(buffer), count);
    return kStatusOk;
  }
  std::string text;
};

class InstancePathTest : public ::testing::Test {
protected:
  std::string Path(const char* form, std::vector<uint16_t> copies, bool skip, StatusCode* st = nullptr) {
    TextString out;
    StatusCode s = ret->BuildInstancePath(out, NameKey(form), copies, skip);
    if (st) *st = s;
    EXPECT_EQ(s, kStatusOk) << form;
    return out.CStr();
  }
  DocFixture fx{TestPath("instance_path.doc")};
  FormDocument* ret = fx.NewReturn();
};

TEST_F(InstancePathTest, PathsReadFromTheOutermostForm) {
  struct Case { const char* name; const char* form; std::vector<uint16_t> copies; bool skip; const char* want; };
  const Case cases[] = {
      {"child under a repeating parent", "SUB", {3, 1}, false, "SCHED#3\\SUB#1"},
      {"skip leaves the child out", "SUB", {3}, true, "SCHED#3"},
      {"child under a one-copy form", "CHILD", {2}, false, "MAIN\\CHILD#2"},
      {"repeating top form", "SCHED", {4}, false, "SCHED#4"},
      {"one-copy form", "MAIN", {}, false, "MAIN"},
      {"unknown form", "NOSUCH", {1}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Path(c.form, c.copies, c.skip), c.want);
  }
}

TEST_F(InstancePathTest, FindOrCreateMakesTheMissingLevelsOnce) {
  FormInstance* found = reinterpret_cast<FormInstance*>(1);
  ASSERT_EQ(ret->FindOrCreateByPath(&found, NameKey("SUB"), {3, 1}, true), kStatusOk);
  EXPECT_EQ(found, nullptr) << "no-create finds nothing and makes nothing";
  EXPECT_EQ(ret->GetInstanceCount(), 0);

  ASSERT_EQ(ret->FindOrCreateByPath(&found, NameKey("SUB"), {3, 1}, false), kStatusOk);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetCopyNumber(), 1);
  ASSERT_TRUE(found->GetParent());
  EXPECT_EQ(*found->GetParent()->GetNameKey(), NameKey("SCHED"));
  EXPECT_EQ(found->GetParent()->GetCopyNumber(), 3);
  uint16_t count = ret->GetInstanceCount();

  FormInstance* again = nullptr;
  ASSERT_EQ(ret->FindOrCreateByPath(&again, NameKey("SUB"), {3, 1}, false), kStatusOk);
  EXPECT_EQ(again, found);
  EXPECT_EQ(ret->GetInstanceCount(), count);

  StatusCode st = kStatusOk;
  InstancePath back(&st, found);
  ASSERT_EQ(st, kStatusOk);
  EXPECT_STREQ(back.GetText().CStr(), "SCHED#3\\SUB#1");
}

TEST_F(InstancePathTest, BadPathTextsAreRefused) {
  const char* texts[] = {"", "\\MAIN", "MAIN\\", "SCHED#", "SCHED#x", "SCHED#99999", "TOOLONGNAME", "SCHED#1x"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    StatusCode st = kStatusOk;
    InstancePath path(&st, ret, t);
    ASSERT_EQ(st, kStatusOk);
    EXPECT_EQ(path.Find(st), nullptr);
    EXPECT_EQ(st, kStatusBadPath);
    EXPECT_EQ(path.Create(st), nullptr);
    EXPECT_EQ(st, kStatusBadPath);
  }
  EXPECT_EQ(ret->GetInstanceCount(), 0);
  StatusCode st = kStatusOk;
  EXPECT_EQ(InstancePath().Find(st), nullptr);
  EXPECT_EQ(st, kStatusNoDocumentFile);
}

TEST_F(InstancePathTest, WriteTextListsTheInstances) {
  StatusCode st = kStatusOk;
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  ASSERT_TRUE(main) << st;
  ASSERT_EQ(main->StoreValue(kL1A, 0, 1234, false, StoreOrigin::User), kStatusOk);
  StringStream stream(&st);
  ASSERT_EQ(st, kStatusOk);
  ASSERT_EQ(ret->WriteText(stream, 7, true, 9), kStatusOk);
  const std::string& text = stream.text;
  std::string id = std::to_string(main->GetInstanceId());
  EXPECT_EQ(text.rfind("F1120\n2\n7\n1\n9\n[RETURN]\n0\n[INSTANCES]\n" + id + "\n[FORM]\n0\n", 0), 0u) << text;
  EXPECT_NE(text.find("MAIN\t0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2\t0\t1234\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 12), "[END]\n[END]\n") << text;
}

TEST_F(InstancePathTest, IteratorSurvivesRemovalOnTheWay) {
  StatusCode st = kStatusOk;
  for (uint16_t c : {1, 2, 3}) ASSERT_TRUE(Make(ret, "SCHED", c, &st)) << st;
  ASSERT_TRUE(Make(ret, "MAIN", 0, &st));
  ReturnInstanceWalk it(&st, ret);
  ASSERT_EQ(st, kStatusOk);
  std::vector<std::string> seen;
  for (FormInstance* i = it.First(); i; i = it.Next()) {
    char name[9] = {};
    i->GetNameKey()->ToText(name);
    seen.push_back(std::string(name) + "#" + std::to_string(i->GetCopyNumber()));
    if (seen.size() == 2) {
      // Remove the instance the walk stands on.
      StatusCode rm = kStatusOk;
      i->Remove(rm);
      ASSERT_EQ(rm, kStatusOk);
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"MAIN#0", "SCHED#1", "SCHED#2", "SCHED#3"}));
  StatusCode none = kStatusOk;
  ReturnInstanceWalk empty(&none, nullptr);
  EXPECT_EQ(none, kStatusNoDocumentFile);
}

TEST_F(InstancePathTest, EntryNameAndListQueries) {
  StatusCode st = kStatusOk;
  FormInstance* sched = Make(ret, "SCHED", 1, &st);
  ASSERT_TRUE(sched) << st;
  EXPECT_EQ(sched->QueryListed(st), 1);
  EXPECT_EQ(sched->QueryState(st), 0) << "an empty copy";
  StatusCode made = kStatusOk;
  ValueRecord* v = ValueRecord::Make(&made, 7, 0, "Rent");
  ASSERT_TRUE(v);
  ASSERT_EQ(sched->SetFieldValue(kSchedTitle, 0, v, StoreOrigin::User), kStatusOk);
  delete v;
  EXPECT_EQ(sched->QueryState(st), 1);
  TextString name;
  ASSERT_EQ(sched->GetEntryName(name), kStatusOk);
  EXPECT_STREQ(name.CStr(), "Rent");
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  ASSERT_EQ(main->GetEntryName(name), kStatusOk);
  TextString qualified;
  ASSERT_EQ(main->GetQualifiedName(qualified, 0, 0), kStatusOk);
  EXPECT_STREQ(name.CStr(), qualified.CStr()) << "without a label field the qualified name";
}

}  // namespace

namespace {

class CopyLabelTest : public InstancePathTest {};

TEST_F(CopyLabelTest, DefaultLabelIsSetKeptAndRecognised) {
  StatusCode st = kStatusOk;
  FormInstance* sched = Make(ret, "SCHED", 3, &st);
  ASSERT_TRUE(sched) << st;
  EXPECT_EQ(sched->GetLabelFieldNumber(), kSchedTitle);
  TextString label;
  ASSERT_EQ(sched->FormatDefaultCopyLabel(label), kStatusOk);
  EXPECT_STREQ(label.CStr(), "Copy 3");
  ASSERT_EQ(sched->GetCopyLabel(label), kStatusOk);
  EXPECT_STREQ(label.CStr(), kCopyLabelNone) << "no label yet";

  ASSERT_EQ(sched->SetDefaultCopyLabel(false), kStatusOk);
  ASSERT_EQ(sched->GetCopyLabel(label), kStatusOk);
  EXPECT_STREQ(label.CStr(), "Copy 3");
  sched->Lock();
  FieldObject* title = sched->GetFieldObject(st, kSchedTitle, 0, false);
  ASSERT_TRUE(title);
  EXPECT_EQ(sched->IsDefaultCopyLabel(st, *title), 1);
  sched->Unlock();

  // A label the user typed is kept by keep, replaced without it.
  ASSERT_EQ(sched->SetLabelFieldText("Rent", 0, false), kStatusOk);
  ASSERT_EQ(sched->SetDefaultCopyLabel(true), kStatusOk);
  ASSERT_EQ(sched->GetCopyLabel(label), kStatusOk);
  EXPECT_STREQ(label.CStr(), "Rent");
  sched->Lock();
  title = sched->GetFieldObject(st, kSchedTitle, 0, false);
  EXPECT_EQ(sched->IsDefaultCopyLabel(st, *title), 0);
  sched->Unlock();
  ASSERT_EQ(sched->SetDefaultCopyLabel(false), kStatusOk);
  ASSERT_EQ(sched->GetCopyLabel(label), kStatusOk);
  EXPECT_STREQ(label.CStr(), "Copy 3");
}

TEST_F(CopyLabelTest, FormsWithoutALabelField) {
  StatusCode st = kStatusOk;
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  ASSERT_TRUE(main) << st;
  EXPECT_EQ(main->GetLabelFieldNumber(), 0) << "a one-copy form has none";
  EXPECT_EQ(main->SetDefaultCopyLabel(false), kStatusOk);
  EXPECT_EQ(main->SetLabelFieldText("x", 0, false), kStatusResMissing);
  FormInstance* sub = Make(ret, "SUB", 1, &st, Make(ret, "SCHED", 1, &st));
  ASSERT_TRUE(sub) << st;
  EXPECT_EQ(sub->GetLabelFieldNumber(), 0) << "the form names no label field";
  EXPECT_EQ(sub->SetDefaultCopyLabel(false), kStatusOk);
}

}  // namespace
