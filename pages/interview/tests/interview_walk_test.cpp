// Walking the fixture script: answers, Continue, Back, jumps, form-view
// edits, step codes, finished, moved, uncounted, position and completion.
#include <string>
#include <vector>

#include "pages/interview/tests/InterviewFixture.h"
#include "document/DocumentStatus.h"
#include "foundation/StreamBase.h"
#include "render/FormattedText.h"

namespace {

// The probe is a plain function without arguments, so what it answers and what it records have to
// live at file level.
bool pendingWork = false;
int workProbes = 0;
InterviewEngine* reentrant = nullptr;
StatusCode reentrantStatus = 0;
// The engine calls this from inside its own Step. With reentrant set, the probe calls Step on that
// engine again and keeps the status for the test to check.
bool Probe() {
  ++workProbes;
  if (reentrant) {
    uint16_t c = 0, f = 0, m = 0;
    reentrantStatus = reentrant->Step(nullptr, &c, &f, &m);
  }
  return pendingWork;
}

// Drives the fixture's engine through short text actions. Do parses an action and calls the
// engine, Settle steps until a page shows, and Summary turns the result into the text that the
// walk tables compare.
class InterviewWalkTest : public InterviewFixture {
 public:
  // Steps until the engine stands on a page (code 0), as the page controller
  // does: code 2 runs the pending work, code 1 is noted. The codes seen go
  // to codes_.
  StatusCode Settle(const std::string& chosen) {
    TextString pressed;
    pressed.AssignText(chosen.c_str());
    codes_.clear();
    finished_ = moved_ = 0;
    // An engine that does not reach kStepShow within 20 steps gives status 10250 instead of
    // hanging the test.
    for (int guard = 0; guard < 20; ++guard) {
      uint16_t code = 0, finished = 0, moved = 0;
      StatusCode st = engine_->Step(&pressed, &code, &finished, &moved);
      if (st) return st;
      // The label belongs to the first step alone. Left in place, the follow-up steps would press
      // the same button again on the next page.
      pressed.Clear();
      codes_.push_back(code);
      // A move in one of the steps counts for the whole action, whereas finished is taken from the
      // step that shows the page.
      if (moved) moved_ = 1;
      // Clearing the flag stands in for doing the work. Without it Probe would go on reporting
      // work on the following steps.
      if (code == kStepRunWork) pendingWork = false;
      if (code == kStepShow) {
        finished_ = finished;
        return kStatusOk;
      }
    }
    return 10250;
  }
  // One action of a walk table: "start", "continue", "press LABEL", "back",
  // "type FORM.FIELD[#sub] TEXT" (into the first copy, or the page's copy
  // for a loop form), "select TEXT" (the hub list), "jump FORM COPY",
  // "move FORM FIELD".
  std::string Do(const std::string& action) {
    // The verb ends at the first space and the rest keeps its own spaces: "press Add an activity"
    // gives "press" and "Add an activity". Without a space the rest is empty.
    std::string verb = action.substr(0, action.find(' '));
    std::string rest = action.size() > verb.size() ? action.substr(verb.size() + 1) : std::string();
    StatusCode st = kStatusOk;
    if (verb == "start") {
      // With no position given, the walk begins at the script's first page. GoToPage sets the
      // target and Settle takes the steps that reach it.
      st = engine_->GoToPage(nullptr, 1);
      if (!st) st = Settle("");
    } else if (verb == "continue") {
      st = Settle("");
    } else if (verb == "press") {
      st = Settle(rest);
    } else if (verb == "back") {
      // Back does not go through Settle, so the results of the action before it are cleared by
      // hand. Otherwise Summary would print an old "moved" or "finished".
      st = engine_->StepBack();
      moved_ = 0;
      finished_ = 0;
    } else if (verb == "type") {
      // For "MAIN.PNAME#1 Ann" the target is MAIN.PNAME#1, which splits into form MAIN, field
      // PNAME and sub 1, and the text is Ann.
      std::string target = rest.substr(0, rest.find(' '));
      std::string text = rest.substr(target.size() + 1);
      std::string form = target.substr(0, target.find('.'));
      std::string field = target.substr(form.size() + 1);
      uint16_t sub = 0;
      if (field.find('#') != std::string::npos) {
        // The number is read before the field is cut at the '#', since the cut removes it.
        sub = static_cast<uint16_t>(std::stoi(field.substr(field.find('#') + 1)));
        field.resize(field.find('#'));
      }
      FieldBinding binding(&st, doc_);
      Describe(&binding);
      FormInstance* page = binding.GetFormInstance(&st);
      // On a page of the same form the page's own copy takes the text, so ASSET.DESC typed on the
      // second asset's page does not overwrite the first asset.
      FormInstance* into = page && *page->GetNameKey() == NameKey(form.c_str()) ? page : First(form.c_str());
      Type(into, field.c_str(), text.c_str(), sub);
      // Typing takes no step, so it returns before the summary. The effect on the walk shows with
      // the next action.
      return "typed";
    } else if (verb == "select") {
      uint16_t count = 0;
      Describe(nullptr, &count);
      for (uint16_t i = 0; i < count; ++i) {
        const EntryDescription* e = nullptr;
        engine_->GetEntryLayout(i, nullptr, &e);
        // The text is stored as the value of the list's variable, which is how a later press of
        // Remove knows which row is meant. The answer is "selected" whatever the status, so a
        // wrong choice shows at the next step.
        if (e->kind == kEntryList) {
          StatusCode vs = kStatusOk;
          st = engine_->SetVariableValue(e->variableId, ValueRecord::Make(&vs, 7, 0, rest.c_str()));
        }
      }
      return "selected";
    } else if (verb == "jump") {
      std::string form = rest.substr(0, rest.find(' '));
      TextString f, c;
      f.AssignText(form.c_str());
      c.AssignText(rest.substr(form.size() + 1).c_str());
      // GoToNamed sets the target and Settle walks to it. When the target is refused, no step is
      // taken.
      st = engine_->GoToNamed(f, c);
      if (!st) st = Settle("");
    } else if (verb == "move") {
      std::string form = rest.substr(0, rest.find(' '));
      std::string field = rest.substr(form.size() + 1);
      // The move goes to the form's first copy, sub 0, so a table cannot reach a later copy this
      // way.
      st = engine_->Move(First(form.c_str()), Field(form.c_str(), field.c_str()), 0);
      if (!st) st = Settle("");
    }
    // A status other than zero replaces the summary, which is how a table can expect "status
    // 25323".
    if (st) return "status " + std::to_string(st);
    return Summary();
  }
  // The words come in a fixed order: finished, moved, uncounted. Expected texts must follow it, as
  // in "AMOUNTS moved uncounted". Without a page the key reads "-".
  std::string Summary() {
    TextString key = engine_->GetPageKey();
    return std::string(key.Text() ? key.Text() : "-") + (finished_ ? " finished" : "") + (moved_ ? " moved" : "") +
           (engine_->IsStepUncounted() ? " uncounted" : "");
  }
  // A caller passes pointers for just the results it wants. The engine still gets a variable for
  // each output, and the binding goes straight through to be filled with the page's form and
  // field.
  StatusCode Describe(FieldBinding* binding, uint16_t* count = nullptr, std::string* text = nullptr,
                      std::string* chosenOut = nullptr, uint16_t* canBack = nullptr) {
    TextString clip, none, key, band, chosen;
    FormattedText* formatted = nullptr;
    const PageReference* ref = nullptr;
    uint16_t cont = 0, back = 0, n = 0;
    int32_t mode = 0, tab = 0;
    uint32_t picture = 0;
    StatusCode st = engine_->DescribePage(&clip, &none, &key, &band, &formatted, &ref, &cont, &back, binding, &n,
                                          &chosen, &mode, &tab, &picture);
    if (count) *count = n;
    // A page without formatted text gives an empty string.
    if (text) *text = formatted ? formatted->PlainText() : std::string();
    if (chosenOut) *chosenOut = chosen.Text() ? chosen.Text() : "";
    if (canBack) *canBack = back;
    return st;
  }
  // Gathers the choices of the page's entries of one kind, in entry order. Entries of the same
  // kind run together in the result.
  std::vector<std::string> Choices(uint16_t kind) {
    uint16_t count = 0;
    Describe(nullptr, &count);
    std::vector<std::string> out;
    for (uint16_t i = 0; i < count; ++i) {
      const EntryDescription* e = nullptr;
      engine_->GetEntryLayout(i, nullptr, &e);
      if (e->kind != kind) continue;
      for (const TextString& c : e->choices) out.push_back(c.Text() ? c.Text() : "");
    }
    return out;
  }

  // Settle alone fills this and starts it afresh, so it describes the last action that stepped.
  // Type, select and back leave it as it was.
  std::vector<uint16_t> codes_;
  uint16_t finished_ = 0, moved_ = 0;
};

// The expected text is compared with the whole answer of Do. A "*" accepts any answer, for steps
// that merely lead up to the ones under test.
struct WalkCase {
  const char* action;
  const char* expect;
};

void RunTable(InterviewWalkTest* t, const std::vector<WalkCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    // The trace names the row and its action. A mismatch does not stop the table, so later rows
    // may fail just because the walk has left its path; look at the first failure.
    SCOPED_TRACE(std::to_string(i) + ": " + cases[i].action);
    std::string got = t->Do(cases[i].action);
    if (std::string(cases[i].expect) != "*") {
      EXPECT_EQ(got, cases[i].expect);
    }
  }
}

TEST_F(InterviewWalkTest, WalksTheScriptWithGatesLoopsAndBack) {
  // Both assets are called Truck, so the hub list tells the second one apart as "Truck (2)". A
  // third Add is refused and stays on the hub. Line L1 stays empty in this walk, so nothing
  // follows PLIST and Done ends the interview there.
  RunTable(this, {
      {"start", "ID moved"},
      {"continue", "ID uncounted"},  // the guard wants the name
      {"type MAIN.NAME Acme", "typed"},
      {"continue", "AMOUNTS moved uncounted"},  // an uncounted page
      {"continue", "INVQ moved"},
      {"press No", "ALIST moved"},  // the inventory topic is gated off
      {"back", "INVQ"},
      {"press Yes", "INV1 moved"},
      {"continue", "ALIST moved"},
      {"press Add", "ADATA moved"},
      {"type ASSET.DESC Truck", "typed"},
      {"continue", "ALIST moved"},  // the loop returns to its hub
      {"press Add", "ADATA moved"},
      {"type ASSET.DESC Truck", "typed"},
      {"continue", "ALIST moved"},
      {"press Add", "ALIST uncounted"},  // two copies at most
      {"select Truck (2)", "selected"},
      {"press Remove", "ADEL moved"},
      {"press No", "ALIST moved"},
      {"select Truck (2)", "selected"},
      {"press Remove", "ADEL moved"},
      {"press Yes", "ALIST moved"},
      {"press Done", "PLIST moved"},
      {"press Add", "PDATA moved"},
      {"type MAIN.PNAME#1 Ann", "typed"},
      {"continue", "PLIST moved"},
      {"press Done", "PLIST finished uncounted"},  // the split topic does not apply
  });
  // Two assets were added. No on the delete page kept both, and Yes removed one.
  EXPECT_EQ(doc_->CountCopies(NameKey("ASSET")), 1);
  EXPECT_EQ(Text(First("MAIN"), "PNAME", 1), "Ann");
  // No was pressed first, then Yes after going back, so the later answer has replaced the earlier
  // one.
  EXPECT_EQ(Text(First("VARS"), "HASINV"), "1");
}

TEST_F(InterviewWalkTest, GuardNoticeComesFirstAndFocusesItsEntry) {
  ASSERT_EQ(Do("start"), "ID moved");
  std::string text;
  Describe(nullptr, nullptr, &text);
  // The name is still empty, so nothing stands between "of" and the full stop.
  EXPECT_EQ(text, "Enter the name of .");
  ASSERT_EQ(Do("continue"), "ID uncounted");
  Describe(nullptr, nullptr, &text);
  EXPECT_EQ(text, "Enter the name before you continue.\nEnter the name of .");
  uint16_t focus = 0;
  // The call answers 1 when an entry has the focus. The index it fills in is then used to look up
  // that entry's layout.
  ASSERT_EQ(engine_->GetFocusEntry(&focus), 1);
  const EntryDescription* e = nullptr;
  ASSERT_EQ(engine_->GetEntryLayout(focus, nullptr, &e), kStatusOk);
  EXPECT_EQ(e->fieldName, NameKey("NAME"));
  // No step follows the typing, so the notice stays while the page text already shows the new
  // name. The field stores it in capitals.
  Do("type MAIN.NAME Acme & Co");
  Describe(nullptr, nullptr, &text);
  EXPECT_EQ(text, "Enter the name before you continue.\nEnter the name of ACME & CO.")
      << "the value is inserted as text, not as markup";
}

TEST_F(InterviewWalkTest, JumpsSettleOnTheTargetOrTheFirstPageThatApplies) {
  // SPLITA is asked for twice. With L1 empty its topic does not apply and the walk ends on
  // AMOUNTS; with L1 at 5 the same move reaches SPLIT1. The two refused jumps return their status
  // without a step.
  RunTable(this, {
      {"start", "ID moved"},
      {"move MAIN L2", "AMOUNTS moved uncounted"},
      {"move MAIN SPLITA", "AMOUNTS finished uncounted"},  // its topic does not apply
      {"type MAIN.L1 5", "typed"},
      {"move MAIN SPLITA", "SPLIT1 moved"},
      {"jump MAIN 0", "ID moved"},
      {"jump INV 0", "status 25323"},  // no copy of INV yet
      {"jump VARS 1", "status 25323"},
  });
  EXPECT_EQ(engine_->Move(First("MAIN"), Field("MAIN", "M2"), 0), kStatusNoPageForField) << "the radio entry asks the head";
}

TEST_F(InterviewWalkTest, BackSkipsPagesThatNoLongerApplyAndHonoursBackOff) {
  RunTable(this, {
      {"start", "ID moved"},
      {"type MAIN.NAME A", "typed"},
      {"continue", "AMOUNTS moved uncounted"},
      {"continue", "INVQ moved"},
      {"press Yes", "INV1 moved"},
      {"continue", "ALIST moved"},
  });
  // The answer changes in the form view: the inventory page leaves the way back.
  Type(First("VARS"), "HASINV", "0");
  EXPECT_EQ(Do("back"), "INVQ");
  std::string chosen;
  Describe(nullptr, nullptr, nullptr, &chosen);
  // The last button pressed on this page was Yes, so the chosen one must come from the stored
  // value and not from the press.
  EXPECT_EQ(chosen, "No") << "the stored answer's button is the chosen one";
  EXPECT_EQ(Do("back"), "AMOUNTS uncounted");
  EXPECT_EQ(Do("back"), "ID");
  // On the first page there is nothing to go back to, and StepBack answers 4 in agreement with
  // CanStepBack.
  EXPECT_EQ(engine_->StepBack(), 4);
  EXPECT_FALSE(engine_->CanStepBack());

  // A value in L1 makes the split topic apply, so the move below can land on its page.
  Type(First("MAIN"), "L1", "7");
  ASSERT_EQ(Do("move MAIN SPLITB"), "SPLIT1 moved");
  // Starts at 1 so that the 0 expected below has to come from the engine.
  uint16_t canBack = 1;
  Describe(nullptr, nullptr, nullptr, nullptr, &canBack);
  EXPECT_EQ(canBack, 0) << "back off";
  EXPECT_EQ(Do("continue"), "SPLIT1 finished uncounted");
}

TEST_F(InterviewWalkTest, StepCodesForFollowUpPendingWorkAndReentry) {
  // The probe is set on the class and not on one engine, so this works without going through
  // engine_.
  InterviewEngine::SetPendingWorkProbe(&Probe);
  ASSERT_EQ(Do("start"), "ID moved");
  Do("type MAIN.NAME A");
  // The walk now needs three steps. The second reports the waiting work, Settle clears the flag,
  // and the third shows the page.
  pendingWork = true;
  ASSERT_EQ(Do("continue"), "AMOUNTS moved uncounted");
  EXPECT_EQ(codes_, (std::vector<uint16_t>{kStepAgain, kStepRunWork, kStepShow}));
  Do("continue");
  ASSERT_EQ(Do("press Yes"), "INV1 moved");
  EXPECT_EQ(codes_, (std::vector<uint16_t>{kStepFollowUp, kStepShow})) << "create … tell added a form";
  EXPECT_TRUE(First("INV"));

  // Arms Probe to call Step while the engine is already inside Step. The inner call must be
  // refused as busy, and the outer one must still arrive at ALIST.
  reentrant = engine_.get();
  reentrantStatus = 0;
  Do("continue");
  // The pointer outlives this test, while the engine belongs to the fixture. Clearing it keeps a
  // later probe from calling an engine that is gone.
  reentrant = nullptr;
  EXPECT_EQ(reentrantStatus, kStatusInterviewBusy);
  EXPECT_EQ(engine_->GetPageKey().Text(), std::string("ALIST"));
}

TEST_F(InterviewWalkTest, DescribesEntriesChoicesAndBinding) {
  ASSERT_EQ(Do("start"), "ID moved");
  uint16_t count = 0;
  StatusCode bst = kStatusOk;
  FieldBinding binding(&bst, doc_);
  ASSERT_EQ(Describe(&binding, &count), kStatusOk);
  // A hard stop, because the loop below uses count as its limit on an array of six kinds.
  ASSERT_EQ(count, 6);
  const uint16_t kinds[] = {kEntryText, kEntryEdit, kEntryEdit, kEntryDrop, kEntryCheck, kEntryCheck};
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t kind = 0;
    ASSERT_EQ(engine_->GetEntryKind(i, &kind), kStatusOk);
    EXPECT_EQ(kind, kinds[i]) << i;
  }
  uint16_t kind = 0;
  // The index equal to count is one past the last entry and is answered with 4.
  EXPECT_EQ(engine_->GetEntryKind(count, &kind), 4);
  EXPECT_EQ(Choices(kEntryDrop), (std::vector<std::string>{"NY", "TX"})) << "the library list's values";
  StatusCode st = kStatusOk;
  // Describe filled the binding above. It names the form copy and the field that the focus is on,
  // which is what Do relies on when it types into a page's own copy.
  EXPECT_EQ(binding.GetFormInstance(&st), First("MAIN"));
  EXPECT_EQ(binding.GetFieldNumber(&st), Field("MAIN", "NAME")) << "focus 2 names the second entry";

  const EntryDescription* e = nullptr;
  ASSERT_EQ(engine_->GetEntryLayout(1, nullptr, &e), kStatusOk);
  // The entry object answers from the layout attached to it, here the second entry of the page,
  // which edits NAME.
  EngineEntryBase entry;
  entry.AttachEngineEntry(e);
  EXPECT_EQ(entry.IsFieldBound(), 1);
  EXPECT_EQ(entry.GetWidthChars(), 30);
  EXPECT_EQ(entry.GetValueType(), 7);
  NameKey name;
  // Starts at 9 so that the 0 checked below must have been written by the call.
  uint16_t sub = 9;
  EXPECT_EQ(entry.GetFieldName(&name, &sub), kStatusOk);
  EXPECT_EQ(name, NameKey("NAME"));
  EXPECT_EQ(sub, 0);
}

TEST_F(InterviewWalkTest, VariablesLiveInTheWorksheetFormsFirstCopy) {
  // A variable without a value gives a null pointer, so callers have to test for it before reading
  // the record.
  EXPECT_EQ(engine_->GetVariableValue(Field("VARS", "STYLE")), nullptr);
  StatusCode st = kStatusOk;
  ASSERT_EQ(engine_->SetVariableValue(Field("VARS", "STYLE"), ValueRecord::Make(&st, 7, 0, "Fancy")), kStatusOk);
  EXPECT_EQ(Text(First("VARS"), "STYLE"), "Fancy");
  // A value of another kind is stored through its text.
  ASSERT_EQ(engine_->SetVariableValue(Field("VARS", "HASINV"), ValueRecord::Make(&st, 7, 0, "1")), kStatusOk);
  // The caller has to delete the record it gets back, hence the unique_ptr.
  std::unique_ptr<ValueRecord> v(engine_->GetVariableValue(Field("VARS", "HASINV")));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->GetKind(), 14);
  EXPECT_EQ(v->ToInteger(), 1);
  EXPECT_EQ(engine_->SetVariableValue(999, ValueRecord::Make(&st, 7, 0, "x")), kStatusNoFieldEntry);
}

TEST_F(InterviewWalkTest, CursorListsFormsAndCopiesWithCompletion) {
  RunTable(this, {
      {"start", "ID moved"},
      {"type MAIN.NAME Acme", "typed"},
      {"continue", "*"},
      {"continue", "*"},
      {"press Yes", "INV1 moved"},
      {"continue", "ALIST moved"},
      {"press Add", "ADATA moved"},
  });
  InterviewCursor* cursor = engine_->GetCursor();
  ASSERT_TRUE(cursor);
  std::vector<std::string> rows;
  // Builds one text per form: its name, each copy with + for complete or - for not, then " done"
  // if the whole form is complete. "ASSET: 1-" is one copy named 1, still incomplete.
  for (uint16_t i = 0; i < cursor->GetItemCount(); ++i) {
    TextString name;
    cursor->GetItemName(i, &name);
    std::string row = std::string(name.Text()) + ":";
    const CursorPages* copies = cursor->GetSubItems(i);
    for (uint16_t j = 0; j < copies->GetCount(); ++j) {
      TextString c;
      copies->GetName(j, &c);
      row += std::string(" ") + c.Text() + (cursor->IsSubItemComplete(i, j) ? "+" : "-");
    }
    rows.push_back(row + (cursor->IsItemComplete(i) ? " done" : ""));
  }
  // MAIN is not done (the people hub and the split are not confirmed yet
  // where they apply); INV lacks its required line 1; the new asset lacks its
  // description. VARS is not listed.
  EXPECT_EQ(rows, (std::vector<std::string>{"ASSET: 1-", "INV: 0-", "MAIN: 0-"}));
  // Both start at 9, which is no row here, so the zeros below prove that the call wrote them.
  uint16_t i = 9, j = 9;
  ASSERT_EQ(engine_->GetPosition(&i, &j), 1);
  EXPECT_EQ(i, 0) << "the asset page's row";
  EXPECT_EQ(j, 0);
  // Row 2 is MAIN in the list above. The position set here is what GetPosition reports next,
  // though no step has been taken.
  engine_->SetPosition(2, 0);
  ASSERT_EQ(engine_->GetPosition(&i, &j), 1);
  EXPECT_EQ(i, 2);

  // Typing a required value is followed by Continue in both cases, since a copy counts as complete
  // when its pages are confirmed as well as filled.
  Do("type ASSET.DESC Van");
  Do("continue");
  Do("move INV L1");
  Do("type INV.L1 100");
  Do("continue");
  // The cursor is fetched again because the pointer above was taken before these answers and
  // steps.
  cursor = engine_->GetCursor();
  EXPECT_EQ(cursor->IsSubItemComplete(0, 0), 1) << "confirmed with its required description";
  EXPECT_EQ(cursor->IsItemComplete(1), 1);
}

TEST_F(InterviewWalkTest, StateSurvivesSaveAndReopenWithoutMarkingTheReturn) {
  RunTable(this, {
      {"start", "ID moved"},
      {"type MAIN.NAME Acme", "typed"},
      {"continue", "AMOUNTS moved uncounted"},
      {"continue", "INVQ moved"},
  });
  // Saving clears the modified mark, which gives the checks below a clean starting point.
  ASSERT_EQ(file_->SaveFileImageAs((path_ + ".tdr").c_str()), kStatusOk);
  EXPECT_FALSE(doc_->IsModified());
  // Navigating alone leaves the saved return unmodified.
  ASSERT_EQ(engine_->StepBack(), kStatusOk);
  ASSERT_EQ(Do("continue"), "INVQ moved");
  EXPECT_FALSE(doc_->IsModified());

  // The engine goes first because it works on a document of the set that is deleted next. file_
  // and doc_ belong to the old set too, and both are replaced before they are used again.
  engine_.reset();
  delete set_;
  set_ = nullptr;
  StatusCode st = kStatusOk;
  set_ = new DocumentSet(&st, forms_, new FilePath(&st, path_.c_str()));
  file_ = new DocumentFile(&st, set_);
  FileInputStream input(&st, (path_ + ".tdr").c_str(), StreamBase::kBinary | StreamBase::kReadable);
  // The file is opened on the stream first and the returns are read after that. The document can
  // be found by name once they are loaded.
  ASSERT_EQ(file_->OpenInput(input), kStatusOk);
  ASSERT_EQ(file_->ReadAllReturns(), kStatusOk);
  doc_ = file_->FindDocumentByName(library_.c_str());
  ASSERT_TRUE(doc_);
  NewEngine();
  EXPECT_EQ(engine_->GetState(), kStateReady);
  EXPECT_EQ(engine_->GetPageKey().Text(), std::string("INVQ")) << "resumes on the saved page";
  // The new engine has taken no step yet, so the page and the way back must both come from the
  // saved file.
  EXPECT_TRUE(engine_->CanStepBack());
  EXPECT_EQ(Do("back"), "AMOUNTS uncounted");
  EXPECT_EQ(Text(First("MAIN"), "NAME"), "ACME");
}

TEST_F(InterviewWalkTest, ResetForgetsThePageButKeepsAnswers) {
  Do("start");
  Do("type MAIN.NAME Acme");
  Do("continue");
  // Reset drops the current page and the history. The forms are left alone, so the name typed
  // before is still there.
  ASSERT_EQ(engine_->Reset(), kStatusOk);
  EXPECT_EQ(engine_->GetState(), kStateNoPage);
  EXPECT_FALSE(engine_->CanStepBack());
  EXPECT_EQ(Text(First("MAIN"), "NAME"), "ACME");
  EXPECT_EQ(Do("continue"), "ID moved") << "a step without a page starts at the first";
}

TEST_F(InterviewWalkTest, FindsThePageThatAsksAField) {
  ASSERT_EQ(Do("start"), "ID moved");
  TextString topic, page;
  StatusCode st = kStatusOk;
  // This lookup needs the library alone and no walk. It gives the page's title, "Inventory:
  // beginning", whereas a position gives the page's key, such as AMOUNTS.
  EXPECT_EQ(InterviewEngine::FindFieldEntry(&st, Library(), NameKey("INV"), NameKey("L1"), &topic, &page), 1);
  EXPECT_STREQ(topic.Text(), "Inventory");
  EXPECT_STREQ(page.Text(), "Inventory: beginning");
  // No page asks for L9, which is answered with 0.
  EXPECT_EQ(InterviewEngine::FindFieldEntry(&st, Library(), NameKey("INV"), NameKey("L9"), &topic, &page), 0);
  InterviewPosition position(&st, doc_);
  // PointAt answers 1 when a page asks for the field and 0 when none does. It moves nothing: the
  // engine still stands on ID until GoToPage below.
  EXPECT_EQ(position.PointAt(First("MAIN"), Field("MAIN", "L2"), 0), 1);
  EXPECT_STREQ(position.GetPageName().Text(), "AMOUNTS");
  EXPECT_EQ(position.PointAt(First("MAIN"), Field("MAIN", "M2"), 0), 0);
  // Field 0: the form's first page.
  InterviewPosition start(&st, doc_);
  EXPECT_EQ(start.PointAt(First("MAIN"), 0, 0), 1);
  EXPECT_STREQ(start.GetPageName().Text(), "ID");
  EXPECT_EQ(start.GetField(), 0);
  // The engine is handed a heap copy, since position itself is a local of this test. The page is
  // reached by the steps that Settle takes.
  ASSERT_EQ(engine_->GoToPage(new InterviewPosition(position), 1), kStatusOk);
  EXPECT_EQ(Settle(""), kStatusOk);
  EXPECT_EQ(engine_->GetPageKey().Text(), std::string("AMOUNTS"));
}

}  // namespace

#ifndef TD_FORMS_DIR
// The build can name the forms directory; this fallback lets the file compile when it does not.
#define TD_FORMS_DIR ""
#endif

namespace {

// The program's Form 1120 library and its interview.
// A script whose last topic is a loop: Done on its hub sends the walk past
// the last page, which ends the interview there.
class LoopEndInterviewTest : public InterviewWalkTest {
 public:
  // gtest runs the constructor before SetUp, so the names are in place when the fixture loads its
  // files. They are inherited members and cannot go in an initializer list.
  LoopEndInterviewTest() {
    files_ = {"LOOPEND.RES"};
    library_ = "LOOPEND";
  }
};

TEST_F(LoopEndInterviewTest, DoneOnTheLastTopicsHubFinishes) {
  // The loop works as in the main script, but no topic follows this hub. Done therefore stays on
  // ALIST and reports the end instead of moving on.
  RunTable(this, {
      {"start", "ID moved"},
      {"continue", "ALIST moved"},
      {"press Add", "ADATA moved"},
      {"type ASSET.DESC Truck", "typed"},
      {"continue", "ALIST moved"},
      {"press Done", "ALIST finished uncounted"},
  });
}

class F1120InterviewTest : public InterviewWalkTest {
 public:
  // Takes the forms from the program's directory instead of the fixture's own source, with two
  // resource files loaded and F1120 as the library to interview.
  F1120InterviewTest() {
    source_ = TD_FORMS_DIR;
    files_ = {"F1120.RES", "CARRY.RES"};
    library_ = "F1120";
  }
};

TEST_F(F1120InterviewTest, AnswersTheReturnPageByPage) {
  RunTable(this, {
      {"start", "CORPNAME moved"},
      {"continue", "CORPNAME uncounted"},  // the name is required to go on
      {"type F1120.NAME Harbor Tools Inc", "typed"},
      {"type F1120.EIN 12-3456789", "typed"},
      {"continue", "CORPADDR moved"},
      {"type F1120.STATE NY", "typed"},
      {"continue", "CORPBOXES moved"},
      {"type F1120.INITRET 1", "typed"},
      {"continue", "GROSS moved"},
      {"type F1120.L1A 250000", "typed"},
      {"continue", "COGSQ moved"},
      {"press No", "OTHINC moved"},  // no Form 1125-A
      {"continue", "DED1 moved"},
      {"continue", "DEPRQ moved"},
  });
  StatusCode st = kStatusOk;
  // The answer to DEPRQ is stored straight in its variable, because the select action sets list
  // entries alone. The Continue that follows then acts on it.
  ASSERT_EQ(engine_->SetVariableValue(Field("IVW", "DEPRMODE"), ValueRecord::Make(&st, 7, 0, "Form 4562 for each activity")),
            kStatusOk);
  RunTable(this, {
      {"continue", "DED2 moved"},  // line 20 comes from the activities
      {"continue", "DEPRLIST moved"},
      {"press Add an activity", "DEPRDATA moved"},
      {"continue", "DEPRDATA uncounted"},
      {"type F4562.ACTIVITY Machine shop", "typed"},
      {"continue", "DEPRLIST moved"},
      {"select Machine shop", "selected"},
      {"press Remove", "DEPRDEL moved"},
      {"press No", "DEPRLIST moved"},
      {"press Done", "SCHJ1 moved"},
      {"type SCHJ.L3 100", "typed"},
      {"continue", "SCHJ3 moved"},
      {"continue", "OFFLIST moved"},  // no overpayment figured: line 37 is skipped
  });
  EXPECT_FALSE(First("F1125A")) << "No on the cost-of-goods page makes no Form 1125-A";
  // One activity was added, and No on the delete page kept it.
  EXPECT_EQ(doc_->CountCopies(NameKey("F4562")), 1);
  EXPECT_EQ(Text(First("F1120"), "STATE"), "NY");
  // Pressing No stores a 0 in the worksheet, which differs from a question that was not answered.
  EXPECT_EQ(Text(First("IVW"), "HASCOGS"), "0");
  ASSERT_TRUE(First("SCHJ"));
  EXPECT_EQ(First("SCHJ")->GetParent(), First("F1120")) << "Schedule J hangs under the return's main form";
  EXPECT_EQ(Text(First("SCHJ"), "L3"), "100");

  // The cursor lists the return's forms, the worksheet left out.
  InterviewCursor* cursor = engine_->GetCursor();
  for (uint16_t i = 0; i < cursor->GetItemCount(); ++i) {
    TextString name;
    cursor->GetItemName(i, &name);
    EXPECT_STRNE(name.Text(), "IVW");
  }
  // The walk stopped on OFFLIST, so the position names the row of that page's form. Its name is
  // compared rather than its number, which depends on the forms listed before it.
  uint16_t i = 0, j = 0;
  ASSERT_EQ(engine_->GetPosition(&i, &j), 1);
  TextString form;
  cursor->GetItemName(i, &form);
  EXPECT_STREQ(form.Text(), "F1125E");  // the officers follow the tax pages
}

TEST_F(F1120InterviewTest, YesOnTheCostOfGoodsPageOpensForm1125A) {
  // The move goes to GROSS because that page asks for L1B, and it skips the address and box pages
  // in between. The name is typed first, as the first page requires it.
  RunTable(this, {
      {"start", "CORPNAME moved"},
      {"type F1120.NAME Harbor Tools Inc", "typed"},
      {"move F1120 L1B", "GROSS moved"},
      {"continue", "COGSQ moved"},
      {"press Yes", "OTHINC moved"},
  });
  // The codes belong to the press of Yes, the last action of the table, so they are checked before
  // the next table steps again.
  EXPECT_EQ(codes_, (std::vector<uint16_t>{kStepFollowUp, kStepShow})) << "the answer added Form 1125-A";
  ASSERT_TRUE(First("F1125A"));
  RunTable(this, {
      {"continue", "INVENT moved"},  // its topic follows the income pages
      {"continue", "INVMETH moved"},
      {"type F1125A.L9A3 1", "typed"},
  });
  // The page is described again after the typing, with no step between, so the extra entry must
  // appear from the stored value alone.
  uint16_t count = 0;
  Describe(nullptr, &count);
  EXPECT_EQ(count, 4) << "the other method's text shows once (iii) is checked";
}

}  // namespace
