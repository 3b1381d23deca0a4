#include "kit/ElementWindow.h"

#include "render/NodePainter.h"

IMPLEMENT_DYNAMIC(ElementWindow, CWnd)

BEGIN_MESSAGE_MAP(ElementWindow, CWnd)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

ElementWindow::ElementWindow() { style_.SetForeColour(::GetSysColor(COLOR_BTNTEXT)); }

ElementWindow::~ElementWindow() {
  if (parentNode_ != nullptr && node_.GetParent() == parentNode_) parentNode_->RemoveChild(node_.GetNumber());
  if (m_hWnd != nullptr) DestroyWindow();
}

void ElementWindow::SetParentNode(ViewNode* node) {
  if (parentNode_ == node) return;
  if (parentNode_ != nullptr && node_.GetParent() == parentNode_) parentNode_->RemoveChild(node_.GetNumber());
  parentNode_ = node;
  style_.SetParentNode(node);
  if (node != nullptr) node->AddChild(&node_);
  PlaceNode();
}

void ElementWindow::SetOutsidePane(int outside) {
  outside_ = outside;
  if (m_hWnd != nullptr && outside) ModifyStyle(WS_TABSTOP, 0);
}

void ElementWindow::PlaceNode() {
  node_.SetWindowHandle(m_hWnd);
  if (m_hWnd == nullptr || parentNode_ == nullptr) return;
  CRect r;
  GetWindowRect(&r);
  HWND parent = ::GetParent(m_hWnd);
  if (parent != nullptr) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  RECT inNode;
  node_.FromRootCoordinates(&inNode, r);
  node_.ViewNode::SetRect(inNode);
}

void ElementWindow::OnSize(UINT, int, int) {
  Default();
  PlaceNode();
}

BOOL ElementWindow::OnEraseBkgnd(CDC*) { return TRUE; }

void ElementWindow::DrawBackground(HDC dc, const RECT& client) {
  ViewNode* root = parentNode_ != nullptr ? parentNode_->GetRoot() : nullptr;
  if (root == nullptr) {
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  // The tree draws in its root's coordinates, and a painter keeps to its
  // surface: the picture is drawn into one shared buffer as large as the
  // element's corner in the root, within the element's rectangle only, and
  // copied from there.
  static OffscreenBuffer shared;
  RECT inRoot;
  node_.ToRootCoordinates(&inRoot, node_.Rect());
  if (inRoot.left < 0 || inRoot.top < 0 || shared.Prepare(dc, inRoot.right, inRoot.bottom) != 0) {
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  {
    WindowPainter painter(root, shared.DC());
    painter.SetClip(inRoot);
    root->Draw(&painter);
  }
  shared.CopyOut(dc, client.left, client.top, inRoot);
}
