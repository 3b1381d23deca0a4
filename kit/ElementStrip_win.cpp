#include "kit/ElementStrip.h"

IMPLEMENT_DYNAMIC(ElementStrip, PanelWindow)

ElementStrip::ElementStrip() : highlight_(RGB(255, 255, 0), 2) {
  highlight_.SetVisible(0);
  Root().AddChild(&highlight_);
}

ElementStrip::~ElementStrip() {
  for (Item& item : items_) {
    if (item.element != nullptr && item.element->GetParentNode() == &Root()) item.element->SetParentNode(nullptr);
  }
  if (m_hWnd != nullptr) DestroyWindow();
  Root().RemoveChild(highlight_.GetNumber());
}

int ElementStrip::AddItem(ButtonElement* element, int32_t value) {
  if (element == nullptr) return -1;
  items_.push_back({element, value});
  element->SetParentNode(&Root());
  if (element->m_hWnd != nullptr) Root().AddChildWindowId(uint32_t(element->GetDlgCtrlID()));
  return int(items_.size()) - 1;
}

ButtonElement* ElementStrip::ItemAt(int index) const {
  return index >= 0 && index < int(items_.size()) ? items_[index].element : nullptr;
}

int32_t ElementStrip::ValueAt(int index) const {
  return index >= 0 && index < int(items_.size()) ? items_[index].value : -1;
}

StatusCode ElementStrip::SelectItem(int index, int32_t value) {
  if (index < -1 || index >= int(items_.size())) return 10250;
  current_ = index;
  if (index >= 0 && value != -1) items_[index].value = value;
  PlaceHighlight();
  return 0;
}

void ElementStrip::SetHighlight(int kind, int size, int dx, int dy, COLORREF colour) {
  kind_ = kind;
  size_ = size;
  dx_ = dx;
  dy_ = dy;
  colour_ = colour;
  highlight_.Set(colour, size);
  PlaceHighlight();
}

void ElementStrip::PlaceHighlight() {
  ButtonElement* e = ItemAt(current_);
  if (kind_ == 0 || e == nullptr || e->m_hWnd == nullptr) {
    highlight_.SetVisible(0);
  } else {
    RECT inRoot;
    e->GetWindowNode().ToRootCoordinates(&inRoot, e->GetWindowNode().Rect());
    ::OffsetRect(&inRoot, dx_, dy_);
    ::InflateRect(&inRoot, size_, size_);
    highlight_.SetRect(inRoot);
    highlight_.SetVisible(1);
  }
  if (m_hWnd != nullptr) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

StatusCode ElementStrip::Animate(int index, uint16_t cell) {
  ButtonElement* e = ItemAt(index);
  if (e == nullptr) return 10250;
  e->SetFaceCell(cell);
  return 0;
}
