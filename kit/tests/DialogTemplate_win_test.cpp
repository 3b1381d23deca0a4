// The template reader against the system's dialog manager: each compiled
// template, read by us and created by CreateDialogIndirectParam, agrees child
// by child; missing templates give 149.
#include "kit/DialogTemplate.h"

#include <gtest/gtest.h>

#include "kit/tests/KitTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

const char* AtomClass(uint16_t atom) {
  static const char* const names[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  return atom >= 0x80 && atom <= 0x85 ? names[atom - 0x80] : "";
}

TEST(DialogTemplateWin, AgreesWithTheDialogManagerChildByChild) {
  HMODULE self = ::GetModuleHandleA(nullptr);
  for (uint16_t id : {101, 102, 103, 104}) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    DialogTemplate tpl;
    ASSERT_EQ(tpl.Load(self, id), kStatusOk);
    HRSRC res = ::FindResourceA(self, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));
    auto bytes = static_cast<LPCDLGTEMPLATEA>(::LockResource(::LoadResource(self, res)));
    HWND owner = ::CreateWindowExA(0, "TestNamedClass", "owner", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr,
                                   self, nullptr);
    HWND dlg = ::CreateDialogIndirectParamA(self, bytes, owner, &NoDialogProc, 0);
    ASSERT_NE(dlg, nullptr);
    char text[128];
    ::GetWindowTextA(dlg, text, sizeof text);
    EXPECT_STREQ(tpl.Caption().Text(), text);
    HWND child = ::GetWindow(dlg, GW_CHILD);
    for (uint16_t i = 0; i < tpl.Count(); ++i, child = ::GetWindow(child, GW_HWNDNEXT)) {
      SCOPED_TRACE("item " + std::to_string(i));
      const TemplateItem& item = tpl.At(i);
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(uint16_t(::GetDlgCtrlID(child)), item.id);
      char cls[64];
      ::GetClassNameA(child, cls, sizeof cls);
      if (item.atom != 0) {
        EXPECT_STREQ(cls, AtomClass(item.atom));
      } else {
        EXPECT_TRUE(item.IsClass(cls)) << cls;
      }
      if (item.textOrdinal == 0xFFFF) {
        ::GetWindowTextA(child, text, sizeof text);
        EXPECT_STREQ(text, item.text.Text());
      }
      // The window styles the dialog manager keeps as written (it trades
      // WS_BORDER for a client edge, and controls adjust their scroll bars).
      const uint32_t kept = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | WS_GROUP;
      EXPECT_EQ(uint32_t(::GetWindowLongA(child, GWL_STYLE)) & kept, item.style & kept);
    }
    EXPECT_EQ(child, nullptr);  // no more children than items
    ::DestroyWindow(dlg);
    ::DestroyWindow(owner);
  }
}

TEST(DialogTemplateWin, PanelsAreNamedAndMissingOnesGive149) {
  HMODULE self = ::GetModuleHandleA(nullptr);
  DialogTemplate tpl;
  ASSERT_EQ(tpl.LoadPanel(self, 105), kStatusOk);
  ASSERT_EQ(tpl.Count(), 1);
  EXPECT_EQ(tpl.At(0).id, 1050);
  EXPECT_EQ(tpl.HeaderRect(), CRect(0, 0, 120, 80));
  EXPECT_EQ(tpl.LoadPanel(self, 101), kStatusTemplateMissing);  // a numbered dialog is no panel
  EXPECT_EQ(tpl.Count(), 0);
  EXPECT_EQ(tpl.Load(self, 999), kStatusTemplateMissing);
  EXPECT_EQ(tpl.Load(nullptr, 101), kStatusOk);  // null: the program's own module
}

}  // namespace
