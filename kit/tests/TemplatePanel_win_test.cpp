// Template panels: the item operations' call sequence, failures that leave
// no window, layout records and anchored rectangles, composed erasing,
// broadcast registration, bitmap buttons sized by their faces.
#include "kit/TemplatePanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ButtonElement.h"
#include "kit/PanelFrame.h"
#include "kit/tests/KitTest.h"

namespace {

::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

// Records the item operations; skips item 1062 in CreateItem.
class RecordingPanel : public TemplatePanel {
 public:
  RecordingPanel(uint16_t templateId, int composed = 0, int broadcasts = 0)
      : TemplatePanel(static_cast<CWnd*>(nullptr), 0xFFFF, templateId, nullptr, composed, broadcasts) {}
  std::vector<std::string> calls;
  std::vector<HWND> made;
  int CreateItem(const TemplateItem& item) override {
    calls.push_back("CreateItem " + std::to_string(item.id));
    if (item.id == 1062) return 1;
    return TemplatePanel::CreateItem(item);
  }
  int CreateControlItem(const TemplateItem& item) override {
    calls.push_back("CreateControlItem " + std::to_string(item.id));
    return TemplatePanel::CreateControlItem(item);
  }
  void OnItemMade(const TemplateItem& item, CWnd* control) override {
    calls.push_back("OnItemMade " + std::to_string(item.id));
    made.push_back(control->m_hWnd);
  }
};

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
  }
  void TearDown() override { host.DestroyWindow(); }
  CWnd host;
};

TEST_F(PanelTest, ItemOperationsRunInTemplateOrder) {
  RecordingPanel panel(106);
  ASSERT_TRUE(panel.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 1));
  std::vector<std::string> want = {
      "CreateItem 1060", "CreateControlItem 1060", "OnItemMade 1060",
      "CreateItem 1061", "CreateControlItem 1061", "OnItemMade 1061",
      "CreateItem 1062",  // skipped by the subclass
      "CreateItem 1063", "CreateControlItem 1063", "OnItemMade 1063",
      "CreateItem 1064", "CreateControlItem 1064", "OnItemMade 1064",
      "CreateItem 1065", "CreateControlItem 1065", "OnItemMade 1065",
  };
  EXPECT_EQ(panel.calls, want);
  EXPECT_EQ(panel.GetTemplateRect(), CRect(0, 0, 300, 200));
  HWND edit = ::GetDlgItem(panel.m_hWnd, 1061);
  char cls[32];
  ::GetClassNameA(edit, cls, sizeof cls);
  EXPECT_STREQ(cls, "Edit");
  ::GetClassNameA(::GetDlgItem(panel.m_hWnd, 1065), cls, sizeof cls);
  EXPECT_STREQ(cls, "TestNamedClass");
  EXPECT_EQ(::GetDlgItem(panel.m_hWnd, 1062), nullptr);
  EXPECT_EQ(HFONT(::SendMessageA(edit, WM_GETFONT, 0, 0)), panel.GetPanelFont());
  EXPECT_EQ(panel.GetDefaultId(), 1063u);
  EXPECT_EQ(panel.SendMessage(DM_GETDEFID), MAKELONG(1063, DC_HASDEFID));

  const LayoutRecord* close = panel.FindLayoutRecord(1064);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->left, 220);
  EXPECT_EQ(close->top, 170);
  EXPECT_EQ(close->right, 10);
  EXPECT_EQ(close->bottom, 8);
  EXPECT_EQ(close->width, 70);
}

TEST_F(PanelTest, UnknownClassFailsTheCreationAndLeavesNoWindow) {
  RecordingPanel panel(107);
  EXPECT_FALSE(panel.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 50), &host, 2));
  EXPECT_EQ(panel.m_hWnd, nullptr);
  EXPECT_EQ(panel.FailedItem(), 1);
  ASSERT_EQ(panel.made.size(), 1u);
  EXPECT_FALSE(::IsWindow(panel.made[0]));  // the first item went with the panel
  std::vector<std::string> want = {"CreateItem 1070", "CreateControlItem 1070", "OnItemMade 1070",
                                   "CreateItem 1071", "CreateControlItem 1071"};
  EXPECT_EQ(panel.calls, want);
  EXPECT_EQ(::GetWindow(host.m_hWnd, GW_CHILD), nullptr);

  RecordingPanel missing(199);
  EXPECT_FALSE(missing.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 3));
  EXPECT_EQ(missing.m_hWnd, nullptr);
  RecordingPanel none(TemplatePanel::kNoTemplate);
  EXPECT_TRUE(none.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 4));
  EXPECT_TRUE(none.calls.empty());
}

TEST_F(PanelTest, ComposedPanelsEraseNothingAndBroadcastersRegister) {
  RecordingKitHost shell;
  RecordingPanel composed(TemplatePanel::kNoTemplate, 1, 1);
  ASSERT_TRUE(composed.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host, 5));
  HDC dc = ::GetDC(composed.m_hWnd);
  EXPECT_EQ(composed.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc)), 1);
  ::ReleaseDC(composed.m_hWnd, dc);
  ASSERT_EQ(shell.registered.size(), 1u);
  EXPECT_EQ(shell.registered[0], &composed);
  composed.DestroyWindow();
  std::vector<std::string> want = {"RegisterWindow", "UnregisterWindow"};
  EXPECT_EQ(shell.calls, want);

  RecordingPanel quiet(TemplatePanel::kNoTemplate, 0, 0);
  ASSERT_TRUE(quiet.Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &host, 6));
  EXPECT_EQ(shell.calls.size(), 2u);
}

TEST_F(PanelTest, BitmapButtonsAreSizedByTheirFaceAndKeepTheirTip) {
  RecordingPanel panel(108);
  // The second button names a bitmap that does not exist: creation fails.
  EXPECT_FALSE(panel.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 120), &host, 7));
  ASSERT_EQ(panel.made.size(), 1u);

  class OneButton : public RecordingPanel {
   public:
    OneButton() : RecordingPanel(108) {}
    int CreateItem(const TemplateItem& item) override {
      return item.id == 1081 ? 1 : RecordingPanel::CreateItem(item);
    }
  } good;
  ASSERT_TRUE(good.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 120), &host, 8));
  auto* button = dynamic_cast<ButtonElement*>(CWnd::FromHandlePermanent(::GetDlgItem(good.m_hWnd, 1080)));
  ASSERT_NE(button, nullptr);
  CRect r;
  button->GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(64, 24));
  EXPECT_EQ(button->GetTipId(), 9017);
  EXPECT_EQ(button->GetKey().GetBitmapId(), 300);
  EXPECT_EQ(button->GetParentNode(), &good.Root());
  EXPECT_EQ(button->GetStyle() & 0x0F, DWORD(BS_OWNERDRAW));
}

TEST(AnchorRect, Table) {
  // A control at (20, 30)-(120, 60) in a 300 x 200 template.
  LayoutRecord rec(nullptr, 1, CRect(20, 30, 120, 60), CRect(0, 0, 300, 200));
  struct Case {
    const char* name;
    Anchor h, v;
    CSize client, own;
    CRect want;
  } cases[] = {
      {"near near keeps its place", Anchor::Near, Anchor::Near, {400, 300}, {-1, -1}, {20, 30, 120, 60}},
      {"far far moves with the corner", Anchor::Far, Anchor::Far, {400, 300}, {-1, -1}, {120, 130, 220, 160}},
      {"stretch stretch grows", Anchor::Stretch, Anchor::Stretch, {400, 300}, {-1, -1}, {20, 30, 220, 160}},
      {"stretch never below zero", Anchor::Stretch, Anchor::Near, {150, 300}, {-1, -1}, {20, 30, 20, 60}},
      {"far with an own size", Anchor::Far, Anchor::Near, {300, 200}, {50, 10}, {70, 30, 120, 40}},
      {"the template's own size", Anchor::Far, Anchor::Stretch, {300, 200}, {-1, -1}, {20, 30, 120, 60}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnchorRect(rec, c.client, c.own, c.h, c.v), c.want) << c.name;
  }
}

}  // namespace

namespace {

class DockHost : public RecordingKitHost {
 public:
  CWnd* bar = nullptr;
  CWnd* GetDockBar(DWORD alignment) override { return alignment == 0x2800 ? bar : nullptr; }
};

class FloatingPanel : public RecordingPanel {
 public:
  FloatingPanel() : RecordingPanel(TemplatePanel::kNoTemplate) {}
  PanelFrame* CreateFrame(int kind) override { return kind == 1 ? new PanelToolFrame(this) : nullptr; }
};

TEST(TemplatePanelDock, TogglesBetweenTheDockBarAndItsToolFrame) {
  DockHost shell;
  CWnd main, bar;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400), nullptr, 0));
  ASSERT_TRUE(bar.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 80), &main, 0xE81B));
  FloatingPanel panel;
  ASSERT_TRUE(panel.Create(nullptr, "Find", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 80), &bar, 9));
  EXPECT_FALSE(panel.IsDocked());  // no dock bar known yet
  EXPECT_EQ(panel.ToggleDock(0x2800), kStatusWindowRefused);
  EXPECT_EQ(::GetParent(panel.m_hWnd), bar.m_hWnd);

  shell.bar = &bar;
  EXPECT_TRUE(panel.IsDocked());
  ASSERT_EQ(panel.ToggleDock(0x2800), 0);  // floats in its tool frame
  HWND frame = ::GetParent(panel.m_hWnd);
  EXPECT_NE(frame, bar.m_hWnd);
  EXPECT_TRUE(CWnd::FromHandlePermanent(frame)->IsKindOf(RUNTIME_CLASS(PanelToolFrame)));
  EXPECT_FALSE(panel.IsDocked());
  EXPECT_EQ(panel.ToggleDock(0x1234), kStatusWindowRefused);  // no bar of that alignment

  ASSERT_EQ(panel.ToggleDock(0x2800), 0);  // back on the bar; the frame goes
  EXPECT_EQ(::GetParent(panel.m_hWnd), bar.m_hWnd);
  EXPECT_FALSE(::IsWindow(frame));
  CRect r;
  panel.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(600, 80));
  panel.DestroyWindow();
  main.DestroyWindow();
}

}  // namespace
