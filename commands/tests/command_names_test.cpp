// The fixed names of the document's modules and of a form window's
// handlers: attachment order, one class each, and no two names whose
// character sums collide (a handler list would take one for the other).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commands/CommandNames.h"
#include "document/HandlerList.h"

namespace {

TEST(CommandNames, DocumentModulesInAttachmentOrder) {
  const char* const order[] = {
      "LibrarySwitchModule",       "AddFormModule",            "ShowFormsModule",
      "GuardedFormInstanceCommand", "EngineRangeModule",        "PrintModule",
      "GuardedListCommandModule",  "GuardedTextValueModule",   "NavigationModule",
      "PositionDialogModule",      "GuardedReturnToggleModule", "GuardedWindowOwnerModule",
      "GuardedOwnerCommandModule", "ReferenceListModule",      "FormChooserModule",
      "LinkController",            "Row4FormModule",           "FormPartsModule",
      "LookupWindowModule",        "ZoomCommandModule"};
  static_assert(sizeof order / sizeof order[0] == kDocumentModuleCount, "twenty modules");
  for (size_t k = 0; k < kDocumentModuleCount; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_STREQ(order[k], kDocumentModuleNames[k].className);
    EXPECT_STREQ(kDocumentModuleNames[k].name, DocumentModuleName(static_cast<DocumentModule>(k)));
  }
  EXPECT_EQ(nullptr, DocumentModuleName(static_cast<DocumentModule>(kDocumentModuleCount)));
}

TEST(CommandNames, FormWindowHandlersInAttachmentOrder) {
  const char* const order[] = {"ConfirmingDataHandler", "WindowCommandHandler",    "WindowValueHandler",
                               "NamedDataHandler",      "FieldWindowModule",       "BoundFormModeOneCommand",
                               "BoundFormModeTwoCommand", "EngineWindowHandler"};
  static_assert(sizeof order / sizeof order[0] == kFormWindowHandlerCount, "eight handlers");
  for (size_t k = 0; k < kFormWindowHandlerCount; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_STREQ(order[k], kFormWindowHandlerNames[k].className);
    EXPECT_STREQ(kFormWindowHandlerNames[k].name, FormWindowHandlerName(static_cast<FormWindowHandler>(k)));
  }
}

// Every fixed name against every other, across both tables: a module
// found by name in a document's list, a handler in a window's.
TEST(CommandNames, NoTwoFixedNamesHashAlike) {
  std::vector<const CommandName*> all;
  for (const CommandName& n : kDocumentModuleNames) all.push_back(&n);
  for (const CommandName& n : kFormWindowHandlerNames) all.push_back(&n);
  std::map<uint32_t, std::string> seen;
  for (const CommandName* n : all) {
    ASSERT_TRUE(n->name && *n->name) << n->className << " has no name";
    const uint32_t hash = NamedHandler::HashOf(n->name);
    EXPECT_NE(0u, hash) << n->className;
    auto [it, added] = seen.emplace(hash, n->className);
    EXPECT_TRUE(added) << n->className << " (\"" << n->name << "\") hashes to " << hash << " as " << it->second
                       << " does";
  }
}

}  // namespace
