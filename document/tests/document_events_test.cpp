/*
 * Checks how events are registered, posted and delivered across three levels: the set, a file
 * handle and a return. The delivery tests register recorders, cause an event by posting it
 * directly or by creating, removing, loading or deleting objects, and compare the log with an
 * exact list. Because the recorders of a test write to one log, that comparison also checks the
 * order between listeners and that no extra event was heard. Tests clear the log where entries of
 * an earlier step would otherwise count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/tests/DocumentFixture.h"

namespace {

// Records (listener name, code) of every event it hears.
struct Log {
  std::vector<std::string> entries;
};

class Recorder : public ModelListener {
public:
  Recorder(const char* name, Log* log) : name_(name), log_(log) {}
  // Logs before answering, so a recorder set to fail still leaves its entry. Recorder a hearing
  // code 48 adds "a:48".
  StatusCode OnModelEvent(const ModelEvent& e, const void*, uint32_t) override {
    log_->entries.push_back(name_ + ":" + std::to_string(e.Code()));
    return answer;
  }
  // What every later event gets as its answer, until a test changes it again.
  StatusCode answer = kStatusOk;

private:
  std::string name_;
  Log* log_;
};

class DocumentEventsTest : public ::testing::Test {
protected:
  // The listeners outlive the set, whose handles post 17 when they go.
  Log log;
  Recorder a{"a", &log}, b{"b", &log}, c{"c", &log};
  // Declared last so that it is destroyed first, while the recorders and the log still exist.
  DocFixture fx{TestPath("events.doc")};
};

TEST_F(DocumentEventsTest, RegistrationLevels) {
  FormDocument* d = fx.NewReturn();
  // level picks the object registered on: 0 the set, 1 the file, 2 the return.
  struct Case { const char* name; int level; uint16_t code; StatusCode add; };
  const Case cases[] = {
      {"return level refuses a file event", 2, kEventAfterCommit, kStatusBadListenerCode},
      {"file level takes a file event", 1, kEventAfterCommit, kStatusOk},
      {"file level takes a form event", 1, kEventForm82, kStatusOk},
      {"set level refuses a form event", 0, kEventForm81, kStatusBadListenerCode},
      {"set level takes a return event", 0, kEventReturnMade, kStatusOk},
      {"unknown code", 0, 99, kStatusBadListenerCode},
  };
  // The rows share one fixture, so accepted registrations pile up, and the checks after the loop
  // depend on them.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    StatusCode st = k.level == 0 ? fx.set->AddListener(k.code, &a)
                    : k.level == 1 ? fx.file->AddListener(k.code, &a)
                                   : d->AddListener(k.code, &a);
    EXPECT_EQ(st, k.add);
  }
  EXPECT_TRUE(fx.set->HasListenerFor(kEventAfterCommit, fx.file, &a)) << "the handle is the source";
  // No row registers for this code; the binding comes with the file-level registrations.
  EXPECT_TRUE(fx.set->HasListenerFor(kEventFileClosing, fx.file, &a)) << "closing-bound";
  // File level accepts this code in AddListener but refuses it in RemoveListener.
  EXPECT_EQ(fx.file->RemoveListener(kEventForm82, &a), kStatusBadListenerCode);
  // One call clears what was added at both set and file level, the closing binding included, hence
  // the count of 0.
  EXPECT_EQ(fx.set->DropListener(&a), kStatusOk);
  EXPECT_EQ(fx.set->Dispatcher().Count(), 0u);
}

TEST_F(DocumentEventsTest, UpwardRegistrationStaysSingle) {
  FormDocument* d = fx.NewReturn();
  ASSERT_EQ(fx.file->AddListener(kEventInstance, &a), kStatusOk);
  ASSERT_EQ(d->AddListener(kEventInstance, &a), kStatusOk);
  StatusCode st;
  FormInstance* i = Make(d, "MAIN", 0, &st);
  // The event needs a target; an empty context would be refused with kStatusEventNeedsTarget.
  EventContext ctx;
  ctx.target = i;
  ASSERT_EQ(d->PostEvent(kEventInstance, ctx), kStatusOk);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"a:48"})) << "heard once";
  ASSERT_EQ(d->AddListener(kEventInstanceDetached, &b), kStatusOk);
  EXPECT_TRUE(fx.set->HasListener(kEventInstanceDetached, &b)) << "upward to the file, then the set";
  // Removing at the return also undoes the registration that adding there had passed up to the
  // file.
  ASSERT_EQ(d->RemoveListener(kEventInstanceDetached, &b), kStatusOk);
  EXPECT_FALSE(fx.file->HasListener(kEventInstanceDetached, &b));
}

// Two refusals are told apart: a code that may be posted at that level but lacks its target, and a
// code that may not be posted there at all. The set refuses to post kEventFileClosing although it
// accepts listeners for it.
TEST_F(DocumentEventsTest, PostingRules) {
  FormDocument* d = fx.NewReturn();
  EXPECT_EQ(d->PostEvent(kEventInstance, EventContext::Empty()), kStatusEventNeedsTarget);
  EXPECT_EQ(d->PostEvent(36, EventContext::Empty()), kStatusBadEventCode);
  EXPECT_EQ(fx.set->PostEvent(kEventFileClosing, EventContext::Empty()), kStatusBadEventCode);
  EXPECT_EQ(fx.file->PostEvent(kEventReturnMade, EventContext::Empty()), kStatusEventNeedsTarget);
  EXPECT_EQ(fx.file->PostEvent(40, EventContext::Empty()), kStatusBadEventCode);
}

TEST_F(DocumentEventsTest, DeliveryOrderSourcesAndAnswers) {
  FormDocument* d1 = fx.NewReturn();
  FormDocument* d2 = fx.NewReturn("F1065");
  ASSERT_EQ(d1->AddListener(kEventReturn34, &a), kStatusOk);
  ASSERT_EQ(fx.set->AddListener(kEventReturn34, &b), kStatusOk);
  ASSERT_EQ(d2->AddListener(kEventReturn34, &c), kStatusOk);
  // a answers OK before b answers 7, so the result shows that an earlier success does not hide a
  // later failure.
  b.answer = 7;
  EXPECT_EQ(d1->PostEvent34(), 7) << "the first failing answer; all listeners heard it";
  EXPECT_EQ(log.entries, (std::vector<std::string>{"a:34", "b:34"})) << "registration order; c listens to d2";
  log.entries.clear();
  b.answer = 0;
  EXPECT_EQ(d2->PostEvent34(), kStatusOk);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"b:34", "c:34"}));
}

// A listener that removes another one while an event is delivered.
class Remover : public ModelListener {
public:
  Remover(FormDocument* d, ModelListener* victim) : d_(d), victim_(victim) {}
  StatusCode OnModelEvent(const ModelEvent&, const void*, uint32_t) override {
    // The removal's status becomes the event's answer, so an OK from PostEvent35 also shows that
    // the removal worked.
    return d_->RemoveListener(kEventReturn35, victim_);
  }

private:
  FormDocument* d_;
  ModelListener* victim_;
};

TEST_F(DocumentEventsTest, ListenerRemovedDuringDeliveryIsNotCalled) {
  FormDocument* d = fx.NewReturn();
  Remover r(d, &a);
  // The remover must be registered before its victim: delivery follows registration order, and a
  // would otherwise be called before it is removed.
  ASSERT_EQ(d->AddListener(kEventReturn35, &r), kStatusOk);
  ASSERT_EQ(d->AddListener(kEventReturn35, &a), kStatusOk);
  EXPECT_EQ(d->PostEvent35(), kStatusOk);
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(DocumentEventsTest, LifecycleEvents) {
  for (uint16_t code : {kEventFileMade, kEventFileClosing, kEventReturnMade, kEventReturnClosing,
                        kEventInstanceDetached}) {
    ASSERT_EQ(fx.set->AddListener(code, &a), kStatusOk);
  }
  StatusCode st = kStatusOk;
  // The fixture's own file existed before the listeners were added, so the first entry comes from
  // this second handle.
  DocumentFile* f2 = new DocumentFile(&st, fx.set);
  EXPECT_EQ(log.entries.back(), "a:16");
  FormDocument* d = new FormDocument(&st, f2, "F1120");
  EXPECT_EQ(log.entries.back(), "a:32");
  FormInstance* i = Make(d, "MAIN", 0, &st);
  i->Remove(st);
  EXPECT_EQ(log.entries.back(), "a:49");
  // Gives the file a live instance again, so that deleting the file would show an unwanted 49.
  Make(d, "MAIN", 0, &st);
  log.entries.clear();
  delete f2;
  // 17 before the returns go; a return of a closing file posts no 33, and its
  // instances post no 49.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"a:17"}));
  log.entries.clear();
  FormDocument* alone = fx.NewReturn();
  delete alone;
  EXPECT_EQ(log.entries, (std::vector<std::string>{"a:32", "a:33"}));
}

TEST_F(DocumentEventsTest, ReturnReadEvents) {
  FormDocument* d = fx.NewReturn();
  StatusCode st;
  Make(d, "MAIN", 0, &st);
  ASSERT_EQ(fx.file->SaveAll(), kStatusOk);
  // A second session on the same path reads what the first one saved. It is local to the test, so
  // it goes before the recorder it reports to.
  DocFixture other(TestPath("events.doc"));
  ASSERT_EQ(other.file->AddListener(kEventBeforeReturnRead, &a), kStatusOk);
  ASSERT_EQ(other.file->AddListener(kEventAfterReturnRead, &a), kStatusOk);
  ASSERT_EQ(other.file->LoadAll(), kStatusOk);
  // The file holds one return, hence a single pair, with 20 before 21.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"a:20", "a:21"}));
}

}  // namespace
