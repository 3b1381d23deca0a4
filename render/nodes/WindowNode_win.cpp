#include "render/nodes/WindowNode.h"

void WindowNode::SetRect(const RECT& rect) {
  ViewNode::SetRect(rect);
  Sync();
}

void WindowNode::Sync() {
  if (window_ == nullptr || !::IsWindow(window_)) return;
  RECT r;
  ToRootCoordinates(&r, rect_);
  RECT now;
  ::GetWindowRect(window_, &now);
  HWND parent = ::GetParent(window_);
  if (parent != nullptr) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
  if (now.left == r.left && now.top == r.top && now.right - now.left == r.right - r.left &&
      now.bottom - now.top == r.bottom - r.top) {
    return;
  }
  ::MoveWindow(window_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void WindowNode::SyncSubtree(ViewNode* node) {
  if (node == nullptr) return;
  if (auto* w = dynamic_cast<WindowNode*>(node)) w->Sync();
  for (uint16_t i = 0; i < node->GetChildCount(); ++i) SyncSubtree(node->GetChildAt(i));
}
