/*
 * Builds two libraries of hand-made forms in memory and hands the catalog, allocated with new, to
 * the caller. Fields are numbered in the order they are added, and the header's enums repeat those
 * numbers, so a field put in the middle of MAIN, SCHED or IDS shifts each later one.
 */
#include "document/SampleForms.h"

#include "document/value/FieldRules.h"

MemoryCatalog* MakeSampleCatalog(uint32_t fileFlag) {
  MemoryCatalog* cat = new MemoryCatalog(77);
  MemoryLibrary* lib = cat->Add(new MemoryLibrary("F1120", "MAIN"));
  MemoryForm* main = lib->Add(new MemoryForm("MAIN", 0, 1, fileFlag));
  main->SetTitle("Form 1120");
  main->AddField("NAME", 7);
  main->AddField("L1A", 10);
  main->AddField("L1C", 10, kEntryEngineField);
  main->AddField("OPTHEAD", 1);
  // These follow OPTHEAD, field 4, and so become fields 5 to 8.
  for (const char* n : {"OPT1", "OPT2", "OPT3", "OPT4"}) main->AddField(n, 3);
  main->AddField("CNTHEAD", 2);
  for (const char* n : {"CNT1", "CNT2", "CNT3"}) main->AddField(n, 3);
  // Group columns take field numbers too: ROW10 and ROW11 are 13 and 14, which makes DATE 15.
  main->AddGroup(2, {"ROW10", "ROW11"}, 12);
  main->AddField("DATE", 4);
  MemoryForm* sched = lib->Add(new MemoryForm("SCHED", 2, 5, fileFlag));
  sched->SetTitle("Schedule");
  sched->SetLabelField(sched->AddField("TITLE", 7));
  sched->AddGroup(kVariableRows, {"AMOUNT", "NOTE"}, 12, 'a');
  MemoryForm* child = lib->Add(new MemoryForm("CHILD", 4, 5, fileFlag | kFormChildMayGo));
  child->SetParent("MAIN");
  child->AddField("AMT", 12);
  MemoryForm* sub = lib->Add(new MemoryForm("SUB", 4, 5, fileFlag));
  sub->SetParent("SCHED");
  sub->AddField("AMT", 12);
  // Passes 0 in place of fileFlag, so this form stays out of the document file whatever the caller
  // asks for.
  MemoryForm* outside = lib->Add(new MemoryForm("OUTSIDE", 0, 0, 0));
  outside->AddField("X", 10);
  MemoryForm* unnum = lib->Add(new MemoryForm("UNNUM", 0, 3, fileFlag | kFormUnnumbered));
  unnum->AddField("X", 10);
  MemoryForm* cls2 = lib->Add(new MemoryForm("CLASS2", 0, 0, fileFlag));
  cls2->SetInstanceClass(2);
  cls2->AddField("X", 10);
  MemoryForm* ids = lib->Add(new MemoryForm("IDS", 0, 1, fileFlag));
  ids->AddField("SSN", 8);
  ids->AddField("EIN", 9);
  ids->SetRule(ids->AddField("REQ", 7), kRuleRequired);
  ids->AddField("YEAR", 6);
  ids->SetRule(ids->AddField("RATE", 16), 0, "0", "50");
  MemoryLibrary* other = cat->Add(new MemoryLibrary("F1065", "PMAIN"));
  MemoryForm* pmain = other->Add(new MemoryForm("PMAIN", 0, 1, fileFlag));
  pmain->AddField("NAME", 7);
  pmain->AddField("L1", 10);
  return cat;
}

