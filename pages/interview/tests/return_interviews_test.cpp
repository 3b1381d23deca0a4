// The interviews of the 1120-S, 1065, 1040 and 1120 libraries walked over the
// real compiled libraries: each answer lands in its field, the pages a return
// does not need are skipped, and loops add a copy or a row for each member.
#include "pages/interview/tests/LibraryWalk.h"

namespace {

// These fixtures add nothing to LibraryWalk but the library's name. With no ReturnWorker behind
// them, the tests here check what the answers store and which pages open, not amounts that are
// worked out.
class F1120SWalk : public LibraryWalk {
 public:
  F1120SWalk() { Use("F1120S"); }
};
class F1065Walk : public LibraryWalk {
 public:
  F1065Walk() { Use("F1065"); }
};
class F1040CWalk : public LibraryWalk {
 public:
  F1040CWalk() { Use("F1040C"); }
};
class F1120Walk : public LibraryWalk {
 public:
  F1120Walk() { Use("F1120"); }
};

// The expected outcomes read the same in all the walks: a page name with moved is the page the
// step leads to, typed is an accepted entry, finished ends the interview, and a bare page name
// means continue was refused and the same page stays open. Here HOLDDATA holds the walk until the
// first shareholder's percentage is in.
TEST_F(F1120SWalk, AnswersTheCommonPathWithThreeShareholders) {
  Walk({
      {"start", "CORPNAME moved"},
      {"type F1120S.NAME Lakeside Outfitters Inc", "typed"},
      {"type F1120S.EIN 12-3456789", "typed"},
      {"type F1120S.SELDATE 01/01/2019", "typed"},
      {"continue", "CORPADDR moved"},
      {"type F1120S.STATE MN", "typed"},
      {"continue", "CORPBOXES moved"},
      {"type F1120S.SHCOUNT 3", "typed"},
      {"continue", "GROSS moved"},
      {"type F1120S.L1A 900000", "typed"},
      {"type F1120S.L1B 10000", "typed"},
      {"continue", "COGSQ moved"},
      {"press Yes", "OTHINC moved"},
      {"type F1120S.L5 5000", "typed"},
      {"continue", "INVENT moved"},  // Yes made Form 1125-A
      {"type F1125A.L1 40000", "typed"},
      {"type F1125A.L2 300000", "typed"},
      {"type F1125A.L3 50000", "typed"},
      {"type F1125A.L7 30000", "typed"},
      {"continue", "INVMETH moved"},
      {"continue", "DED1 moved"},
      {"type F1120S.L7 120000", "typed"},
      {"type F1120S.L8 150000", "typed"},
      {"type F1120S.L12 20000", "typed"},
      {"continue", "DEPRQ moved"},
      {"var DEPRMODE Line 14 only", "typed"},
      {"continue", "DED14 moved"},
      {"type F1120S.L14 15000", "typed"},
      {"continue", "DED2 moved"},
      {"type F1120S.L16 5000", "typed"},
      {"continue", "TAXES moved"},  // no Form 4562 activities
      {"continue", "SCHB1 moved"},
      {"type SCHB.B1B 1", "typed"},
      {"continue", "KITEMS moved"},
      {"type SCHK.L4 1200", "typed"},
      {"continue", "HOLDLIST moved"},
      {"press Add a shareholder", "HOLDDATA moved"},
      {"type SCHK1.SHNAME Ann Lake", "typed"},
      {"continue", "HOLDDATA"},  // no percentage yet
      {"type SCHK1.PCT 50", "typed"},
      {"continue", "HOLDLIST moved"},
      {"press Add a shareholder", "HOLDDATA moved"},
      {"type SCHK1.SHNAME Ben Lake", "typed"},
      {"type SCHK1.PCT 30", "typed"},
      {"continue", "HOLDLIST moved"},
      {"press Add a shareholder", "HOLDDATA moved"},
      {"type SCHK1.SHNAME Cara Lake", "typed"},
      {"type SCHK1.PCT 20", "typed"},
      {"continue", "HOLDLIST moved"},
      {"press Done", "OFFLIST moved"},
      {"press Add an officer", "OFFDATA moved"},
      {"type F1125E.NAME#1 Ann Lake", "typed"},
      {"type F1125E.COMP#1 120000", "typed"},
      {"continue", "OFFLIST moved"},
      {"press Done", "BALASSET moved"},
      {"type SCHL.E1 100000", "typed"},
      {"type SCHL.E10A 200000", "typed"},
      {"type SCHL.E10B 50000", "typed"},
      {"continue", "BALLIAB moved"},
      {"type SCHL.E22 10000", "typed"},
      {"type SCHL.E23 40000", "typed"},
      {"type SCHL.E24 200000", "typed"},
      {"continue", "BALLIAB finished"},  // nothing overpaid: line 28 is skipped
  });
  EXPECT_EQ(doc_->CountCopies(NameKey("SCHK1")), 3);
  // Each answer in its form: the shareholders' copies in the order added,
  // the officer's row, the answers that are no line in the worksheet.
  ExpectStored({
      {"F1120S", 1, "NAME", "LAKESIDE OUTFITTERS INC"}, {"F1120S", 1, "EIN", "123456789"},
      {"F1120S", 1, "STATE", "MN"},       {"F1120S", 1, "SHCOUNT", "3"},    {"F1120S", 1, "L1A", "900000"},
      {"F1120S", 1, "L1B", "10000"},      {"F1120S", 1, "L5", "5000"},      {"F1120S", 1, "L7", "120000"},
      {"F1120S", 1, "L14", "15000"},      {"F1120S", 1, "L16", "5000"},     {"F1125A", 1, "L2", "300000"},
      {"F1125A", 1, "L7", "30000"},       {"SCHB", 1, "B1B", "1"},          {"SCHK", 1, "L4", "1200"},
      {"SCHK1", 1, "SHNAME", "ANN LAKE"}, {"SCHK1", 1, "PCT", "50"},
      {"SCHK1", 2, "SHNAME", "BEN LAKE"}, {"SCHK1", 2, "PCT", "30"},
      {"SCHK1", 3, "SHNAME", "CARA LAKE"}, {"SCHK1", 3, "PCT", "20"},
      {"F1125E", 1, "NAME#1", "ANN LAKE"}, {"F1125E", 1, "COMP#1", "120000"},
      {"SCHL", 1, "E1", "100000"},        {"SCHL", 1, "E10B", "50000"},     {"SCHL", 1, "E24", "200000"},
      {"IVW", 1, "HASCOGS", "1"},         {"IVW", 1, "DEPRMODE", "Line 14 only"},
  });
}

TEST_F(F1065Walk, AnswersTheCommonPathWithAGuaranteedPayment) {
  // PARTSHARE refuses to go on while the ending profit share is blank, so the steps for each
  // partner type PROFEND before the continue that leaves it. Only Dana gets a PSSN, which shows
  // that PARTDATA lets a partner with just a name through. The K1 steps name no copy: what is
  // typed goes to the partner being added, so the order of the presses decides which copy holds
  // it.
  Walk({
      {"start", "PSNAME moved"},
      {"type F1065.NAME Three Rivers Partners", "typed"},
      {"type F1065.EIN 98-7654321", "typed"},
      {"continue", "PSADDR moved"},
      {"type F1065.STATE PA", "typed"},
      {"continue", "PSACT moved"},
      {"type F1065.ACCRUAL 1", "typed"},
      {"continue", "PSBOXES moved"},
      {"continue", "GROSS moved"},
      {"type F1065.L1A 600000", "typed"},
      {"continue", "COGSQ moved"},
      {"press No", "OTHINC moved"},
      {"continue", "DED1 moved"},  // no Form 1125-A
      {"type F1065.L9 100000", "typed"},
      {"type F1065.L13 24000", "typed"},
      {"continue", "DEPRQ moved"},
      {"var DEPRMODE Line 16a only", "typed"},
      {"continue", "DED16 moved"},
      {"type F1065.L16A 16000", "typed"},
      {"continue", "DED2 moved"},
      {"continue", "SCHB1 moved"},
      {"type SCHB.Q1A 1", "typed"},
      {"continue", "KITEMS moved"},
      {"type SCHK.L5 3000", "typed"},
      {"continue", "PARTLIST moved"},
      {"press Add a partner", "PARTDATA moved"},
      {"type K1.PNAME Dana Reyes", "typed"},
      {"type K1.PSSN 123-45-6781", "typed"},
      {"continue", "PARTSHARE moved"},
      {"continue", "PARTSHARE"},  // the ending profit share is asked for
      {"type K1.PROFEND 50", "typed"},
      {"type K1.LOSSEND 50", "typed"},
      {"type K1.CAPEND 50", "typed"},
      {"continue", "PARTCAP moved"},
      {"type K1.LBEG 100000", "typed"},
      {"type K1.B4A 40000", "typed"},
      {"continue", "PARTLIST moved"},
      {"press Add a partner", "PARTDATA moved"},
      {"type K1.PNAME Eli Reyes", "typed"},
      {"continue", "PARTSHARE moved"},
      {"type K1.PROFEND 30", "typed"},
      {"type K1.LOSSEND 30", "typed"},
      {"type K1.CAPEND 30", "typed"},
      {"continue", "PARTCAP moved"},
      {"continue", "PARTLIST moved"},
      {"press Add a partner", "PARTDATA moved"},
      {"type K1.PNAME Fay Reyes", "typed"},
      {"continue", "PARTSHARE moved"},
      {"type K1.PROFEND 20", "typed"},
      {"type K1.LOSSEND 20", "typed"},
      {"type K1.CAPEND 20", "typed"},
      {"continue", "PARTCAP moved"},
      {"continue", "PARTLIST moved"},
      {"press Done", "BALASSET moved"},
      {"type SCHL.E1 50000", "typed"},
      {"continue", "BALLIAB moved"},
      {"type SCHL.E21 50000", "typed"},
      {"continue", "PAYMENTS moved"},
      {"continue", "PAYMENTS finished"},
  });
  // Nine pages are passed in the loop and one continue is refused, yet just the three presses of
  // Add may make a K-1. The blank B4A expected on copies 2 and 3 shows that Dana's 40,000 did not
  // spill over to the partners added after her.
  EXPECT_EQ(doc_->CountCopies(NameKey("K1")), 3);
  // The guaranteed payment sits on the K-1 of the partner who received it.
  ExpectStored({
      {"F1065", 1, "NAME", "THREE RIVERS PARTNERS"}, {"F1065", 1, "EIN", "987654321"},
      {"F1065", 1, "STATE", "PA"},       {"F1065", 1, "ACCRUAL", "1"},     {"F1065", 1, "L1A", "600000"},
      {"F1065", 1, "L9", "100000"},      {"F1065", 1, "L13", "24000"},     {"F1065", 1, "L16A", "16000"},
      {"SCHB", 1, "Q1A", "1"},           {"SCHK", 1, "L5", "3000"},
      {"K1", 1, "PNAME", "DANA REYES"},  {"K1", 1, "PSSN", "123456781"}, {"K1", 1, "PROFEND", "50"},
      {"K1", 1, "LBEG", "100000"},       {"K1", 1, "B4A", "40000"},
      {"K1", 2, "PNAME", "ELI REYES"},   {"K1", 2, "PROFEND", "30"},       {"K1", 2, "B4A", ""},
      {"K1", 3, "PNAME", "FAY REYES"},   {"K1", 3, "LOSSEND", "20"},       {"K1", 3, "B4A", ""},
      {"SCHL", 1, "E1", "50000"},        {"SCHL", 1, "E21", "50000"},
      {"IVW", 1, "HASCOGS", "0"},        {"IVW", 1, "DEPRMODE", "Line 16a only"},
  });
  // HASCOGS holding 0 shows just that the question was answered. The form has to be looked for as
  // well, since a blank 1125-A in the return would pass the checks above.
  EXPECT_FALSE(First("F1125A")) << "No on the cost-of-goods page makes no Form 1125-A";
}

// Three pages refuse to go on here: NAMES without the SSN although both names are in, BUSDATA
// without the business's name, and BUSINC once receipts of 100,000 stand without a business code.
// Other pages are left out by what is blank or chosen: FSSINGLE skips SPOUSE, and no car expenses
// on L9 skips BUSCAR.
TEST_F(F1040CWalk, AnswersTheSoleProprietorsReturn) {
  Walk({
      {"start", "NAMES moved"},
      {"type F1040.FIRSTNM Grace", "typed"},
      {"type F1040.LASTNM Holt", "typed"},
      {"continue", "NAMES"},  // the SSN is required
      {"type F1040.SSN 123-45-6783", "typed"},
      {"continue", "ADDRESS moved"},
      {"continue", "STATUS moved"},
      {"type F1040.FSSINGLE 1", "typed"},
      {"continue", "AGEBLIND moved"},  // no spouse page when single
      {"continue", "INCOME moved"},
      {"continue", "BUSLIST moved"},
      {"press Add a business", "BUSDATA moved"},
      {"continue", "BUSDATA"},
      {"type SCHC.BUSNAME Holt Design", "typed"},
      {"continue", "BUSINC moved"},
      {"type SCHC.L1 100000", "typed"},
      {"continue", "BUSINC"},  // gross receipts without a business code
      {"type SCHC.BUSCODE 541400", "typed"},
      {"continue", "BUSCOGS moved"},
      {"continue", "BUSEXP1 moved"},
      {"type SCHC.L18 20000", "typed"},
      {"continue", "BUSEXP2 moved"},
      {"continue", "BUSHOME moved"},  // no car expenses: no vehicle page
      {"continue", "BUSLIST moved"},
      {"press Done", "SETAX moved"},
      {"continue", "SCH1ADJ moved"},
      {"type SCH1.L17 4800", "typed"},
      {"continue", "SCH2TAX moved"},
      {"continue", "QBIDED moved"},
      {"continue", "TAXPAY moved"},
      {"continue", "TAXPAY finished"},  // nothing overpaid: no refund page
  });
  // Unlike the 1120-S, 1065 and 1120 walks, this library is expected to keep the case of what was
  // typed: Holt stays Holt. The SSN still loses its hyphens. An expectation copied in capitals
  // from one of the other tests would fail here.
  ExpectStored({
      {"F1040", 1, "FIRSTNM", "Grace"},  {"F1040", 1, "LASTNM", "Holt"},   {"F1040", 1, "SSN", "123456783"},
      {"F1040", 1, "FSSINGLE", "1"},     {"SCHC", 1, "BUSNAME", "Holt Design"}, {"SCHC", 1, "BUSCODE", "541400"},
      {"SCHC", 1, "L1", "100000"},       {"SCHC", 1, "L18", "20000"},  {"SCH1", 1, "L17", "4800"},
  });
  // No step types into SCH2, so the form has to be brought in by the walk itself.
  EXPECT_TRUE(First("SCH2")) << "Schedule 2 carries the self-employment tax";
}

// Page conditions inside a loop must read the copy being filled in. Holt Design has 3,000 on L9
// and gets BUSCAR; Holt Photo has nothing there and goes from BUSEXP2 straight to BUSHOME. Were
// the condition read from copy 1, Holt Photo would be sent to BUSCAR as well.
TEST_F(F1040CWalk, EachBusinessHasItsOwnVehicleAndHomeOfficePages) {
  // Holt Design passes BUSINC without a business code because it has no receipts; Holt Photo has
  // 10,000, so its code goes in first. FSMFJ is typed early, on NAMES, and takes effect when
  // STATUS is left, which then opens SPOUSE.
  Walk({
      {"start", "NAMES moved"},
      {"type F1040.LASTNM Holt", "typed"},
      {"type F1040.SSN 123-45-6783", "typed"},
      {"type F1040.FSMFJ 1", "typed"},
      {"continue", "ADDRESS moved"},
      {"continue", "STATUS moved"},
      {"continue", "SPOUSE moved"},  // married filing jointly
      {"type F1040.SPLAST Holt", "typed"},
      {"continue", "AGEBLIND moved"},
      {"continue", "INCOME moved"},
      {"continue", "BUSLIST moved"},
      {"press Add a business", "BUSDATA moved"},
      {"type SCHC.BUSNAME Holt Design", "typed"},
      {"continue", "BUSINC moved"},
      {"continue", "BUSCOGS moved"},
      {"continue", "BUSEXP1 moved"},
      {"type SCHC.L9 3000", "typed"},
      {"continue", "BUSEXP2 moved"},
      {"continue", "BUSCAR moved"},  // car expenses ask for the vehicle
      {"type SCHC.L44A 5000", "typed"},
      {"continue", "BUSHOME moved"},
      {"continue", "BUSLIST moved"},
      {"press Add a business", "BUSDATA moved"},
      {"type SCHC.BUSNAME Holt Photo", "typed"},
      {"type SCHC.BUSCODE 812190", "typed"},
      {"continue", "BUSINC moved"},
      {"type SCHC.L1 10000", "typed"},
      {"continue", "BUSCOGS moved"},
      {"continue", "BUSEXP1 moved"},
      {"continue", "BUSEXP2 moved"},
      {"continue", "BUSHOME moved"},  // the second business has no car expenses
      {"var HOMEMODE Simplified method", "typed"},
      {"type SCHC.L30A 1500", "typed"},
      {"type SCHC.L30B 200", "typed"},
      {"continue", "BUSLIST moved"},
      {"press Done", "SETAX moved"},
  });
  // Copy 2 must exist before its fields can say much. The blank L30B on copy 1 and the blank L44A
  // on copy 2 then show that neither business took the other's entries.
  EXPECT_EQ(doc_->CountCopies(NameKey("SCHC")), 2);
  // The second business's entries land on its own copy.
  ExpectStored({
      {"F1040", 1, "FSMFJ", "1"},        {"F1040", 1, "SPLAST", "Holt"},
      {"SCHC", 1, "BUSNAME", "Holt Design"}, {"SCHC", 1, "L9", "3000"},  {"SCHC", 1, "L44A", "5000"},
      {"SCHC", 1, "L30B", ""},
      {"SCHC", 2, "BUSNAME", "Holt Photo"},  {"SCHC", 2, "L1", "10000"}, {"SCHC", 2, "L30A", "1500"},
      {"SCHC", 2, "L30B", "200"},        {"SCHC", 2, "L44A", ""},          {"IVW", 1, "HOMEMODE", "Simplified method"},
  });
}

TEST_F(F1120Walk, OfficersAndTheBalanceSheetFollowTheTax) {
  Walk({
      {"start", "CORPNAME moved"},
      {"type F1120.NAME Harbor Tools Inc", "typed"},
  });
  EXPECT_EQ(RunTo("SCHJ3"), "SCHJ3");
  // Officers are rows of a single F1125E, so the step itself names the row, NAME#1 and then
  // NAME#2, where a shareholder's steps name just SCHK1 and leave the copy to the loop. A further
  // officer therefore needs the next number in both fields. The refused continue shows that the
  // name is what OFFDATA insists on.
  Walk({
      {"continue", "OFFLIST moved"},  // nothing overpaid: line 37 is skipped
      {"press Add an officer", "OFFDATA moved"},
      {"continue", "OFFDATA"},  // the officer's name first
      {"type F1125E.NAME#1 Mara Lind", "typed"},
      {"type F1125E.COMP#1 90000", "typed"},
      {"continue", "OFFLIST moved"},
      {"press Add an officer", "OFFDATA moved"},
      {"type F1125E.NAME#2 Tom Lind", "typed"},
      {"type F1125E.COMP#2 60000", "typed"},
      {"continue", "OFFLIST moved"},
      {"press Done", "BALASSET moved"},
      {"type SCHL.E1 80000", "typed"},
      {"type SCHL.E2A 30000", "typed"},
      {"type SCHL.E2B 2000", "typed"},
      {"continue", "BALLIAB moved"},
      {"type SCHL.E16 18000", "typed"},
      {"type SCHL.E22B 50000", "typed"},
      {"type SCHL.E25 40000", "typed"},
      {"continue", "BALLIAB finished"},
  });
  ExpectStored({
      {"F1125E", 1, "NAME#1", "MARA LIND"}, {"F1125E", 1, "COMP#1", "90000"},
      {"F1125E", 1, "NAME#2", "TOM LIND"},  {"F1125E", 1, "COMP#2", "60000"},
      {"SCHL", 1, "E1", "80000"},  {"SCHL", 1, "E2B", "2000"},  {"SCHL", 1, "E22B", "50000"},  {"SCHL", 1, "E25", "40000"},
  });
}

}  // namespace
