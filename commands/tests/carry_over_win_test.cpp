// The carry-over: what an entry field sees of a carried value (no import
// mark, so no re-import question), the step modules by name, and the
// answers of carrying from a file that cannot give anything.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/CarryOverModule.h"
#include "document/tests/DocumentFixture.h"
#include "engine/FormEngine.h"
#include "engine/ReturnTransfer.h"
#include "engine/document/DocumentEngineHost.h"
#include "fields/value/FieldValue.h"

namespace {

// Both cases go through the same field occurrence: store 125000 with an origin, load it through a
// FieldValue, compare the marks, then parse "130000" over it. Only the Transfer row may be linked,
// and after the typing neither row may be.
TEST(CarryOver, ACarriedValueIsNoImportAndTypingOverItKeepsTheEntry) {
  DocFixture fx(TestPath("carry_shared_a.doc"));
  FormDocument* ret = fx.NewReturn();
  StatusCode st = kStatusOk;
  FormInstance* main = Make(ret, "MAIN", 0, &st);
  ASSERT_EQ(st, kStatusOk);
  const uint16_t field = main->GetDefinition()->FindField(NameKey("L1A"));
  struct Case {
    const char* name;
    StoreOrigin origin;
    bool linked;  // the import mark the re-import question reads
  };
  const Case cases[] = {
      {"carried from last year", StoreOrigin::Carry, false},
      {"imported from the bookkeeping", StoreOrigin::Transfer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case stores over the entry that the first one typed, so the store has to replace
    // the entered state as well as the amount.
    ASSERT_EQ(main->StoreValue(field, 0, 125000, false, c.origin), kStatusOk);
    FieldValue value(&st);
    ASSERT_EQ(st, kStatusOk);
    TextString shown;
    ASSERT_EQ(value.Load(shown, main, field, 0), kStatusOk);
    EXPECT_EQ(value.IsLinked(), c.linked);
    EXPECT_EQ(value.OffersSecondButton(), c.linked);
    // The 0x80 status bit has to agree with IsLinked in both directions, hence the comparison with
    // c.linked instead of a plain test for a set bit.
    EXPECT_EQ((value.StatusFlags() & 0x80) != 0, c.linked);
    // Both origins count as transferred, so this bit alone can't tell a carried value from an
    // imported one; the link does that.
    EXPECT_NE(value.StatusFlags() & kStateTransferred, 0);
    // Typed over, the value is the preparer's: no mark of either kind.
    TextString typed(&st, "130000");
    uint16_t warning = 0;
    ASSERT_EQ(value.Parse(typed, warning), kStatusOk);
    const FieldObject* slot = main->Values().Find(field, 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->units, 130000);
    // Masked with both bits, the state must equal the entered bit alone: entered is set and
    // transferred is cleared. Other state bits are left unchecked.
    EXPECT_EQ(slot->state & (kStateEntered | kStateTransferred), kStateEntered);
    EXPECT_EQ(slot->link, 0);
    // The same FieldValue is asked again without a new Load, so it must follow the change its own
    // Parse made.
    EXPECT_FALSE(value.IsLinked());
  }
}

// The factory has to answer null for an unknown, an empty and a null name alike, since the name
// decides which module is made.
TEST(CarryOver, TheStepScreensFindTheirModulesByName) {
  struct Case {
    const char* name;
    bool made;
  };
  const Case cases[] = {{"CarryOver", true}, {"CarryOverFile", true}, {"CarryOverChoose", true},
                        {"CarryOverX", false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    std::unique_ptr<NamedCommandTarget> module(MakeCarryOverModule(nullptr, c.name));
    EXPECT_EQ(module != nullptr, c.made);
    if (module) {
      // Reached only for a module that was made, so the null name of the last row is never hashed.
      EXPECT_EQ(module->NameHash(), NamedHandler::HashOf(c.name));
    }
    // Without a return to carry into, a run does nothing and asks nothing.
    if (auto* step = dynamic_cast<StepModulePort*>(module.get())) {
      // A dynamic_cast of a null pointer gives null, so the rejected names don't get here, and
      // neither does a module without the step interface.
      EXPECT_EQ(step->Run(0, 0, nullptr), 0);
    }
  }
}

TEST(CarryOver, AFileThatGivesNothingSaysWhy) {
  const std::string saved = TestPath("carry_prior.tdr");
  const std::string damaged = TestPath("carry_damaged.tdr");
  {
    // The block ends this fixture before any carry starts, so the cases below read the saved file
    // after the document that wrote it is gone.
    DocFixture prior(TestPath("carry_shared_b.doc"));
    FormDocument* ret = prior.NewReturn("F1120");
    StatusCode st = kStatusOk;
    FormInstance* main = Make(ret, "MAIN", 0, &st);
    ASSERT_EQ(st, kStatusOk);
    // One amount is stored before saving, so the last case finds a return that does hold a value
    // and still carries nothing.
    ASSERT_EQ(main->StoreValue(main->GetDefinition()->FindField(NameKey("L1A")), 0, 5000, false, StoreOrigin::User),
              kStatusOk);
    ASSERT_EQ(prior.file->SaveFileImageAs(saved.c_str()), kStatusOk);
  }
  WriteHostBytes(damaged, {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 't', 'u', 'r', 'n'});

  DocFixture fx(TestPath("carry_shared_c.doc"));
  // A second library, of which the earlier file holds no return.
  MemoryLibrary* other = fx.catalog->Add(new MemoryLibrary("F1065", "MAIN"));
  other->Add(new MemoryForm("MAIN", 0, 1, kFormInDocumentFile));
  // Host and engine refer to each other. The engine needs the host when it is built, so the host
  // can be given its engine only afterwards.
  DocumentEngineHost host(fx.set);
  FormEngine engine(&host);
  host.SetEngine(&engine);
  struct Case {
    const char* name;
    std::string path;
    const char* library;
    StatusCode want;  // 0: any failure of reading
  };
  const Case cases[] = {
      {"no such file", TestPath("no_such_return.tdr"), "F1120", 0},
      {"not a return file", damaged, "F1120", 0},
      {"no return of the library", saved, "F1065", kStatusCarryNoReturn},
      {"a library that carries nothing", saved, "F1120", kStatusCarryNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormDocument* target = fx.NewReturn(c.library);
    // Starts at a value no case expects, so the zero checked below proves that the call writes the
    // count on failure too.
    uint32_t carried = 99;
    const StatusCode st = CarryFromReturnFile(&engine, &host, target, c.path.c_str(), &carried);
    // A row with a status must match it exactly. A row with 0 accepts any failure except the two
    // that presuppose a file that could be read.
    if (c.want) {
      EXPECT_EQ(st, c.want);
    } else {
      EXPECT_NE(st, kStatusOk);
      EXPECT_NE(st, kStatusCarryNoReturn);
      EXPECT_NE(st, kStatusCarryNothing);
    }
    EXPECT_EQ(carried, 0u);
  }
  // The file is the good one, so the refusal comes from the null target. The count pointer is null
  // as well, and this path has to cope with that.
  EXPECT_EQ(CarryFromReturnFile(&engine, &host, nullptr, saved.c_str(), nullptr), kStatusTransferRefused);
  // Removed last, because the cases and the call above still name these files.
  RemoveHostFile(saved);
  RemoveHostFile(damaged);
}

}  // namespace
