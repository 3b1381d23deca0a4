#include "document/FieldRefList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"

namespace {
FieldRefQueue* sessionQueue = nullptr;
}

FieldRefQueue* FieldRefQueue::Session() { return sessionQueue; }
void FieldRefQueue::SetSession(FieldRefQueue* queue) { sessionQueue = queue; }

StatusCode FieldRefQueue::AddItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub,
                                  uint16_t type) {
  FieldRefItem item;
  item.code = code;
  item.instance = instance;
  item.instanceId = instance ? instance->GetInstanceId() : 0;
  item.field = field;
  item.sub = sub;
  item.type = type;
  item.sequence = SequenceOf(instance);
  items_.push_back(item);
  return Announce(items_.back());
}

StatusCode FieldRefQueue::AddTextItem(uint16_t code, FormInstance* instance, uint16_t field, uint16_t sub,
                                      const char* text) {
  FieldRefItem item;
  item.code = code;
  item.instance = instance;
  item.instanceId = instance ? instance->GetInstanceId() : 0;
  item.field = field;
  item.sub = sub;
  item.text = text ? text : "";
  item.sequence = SequenceOf(instance);
  items_.push_back(item);
  return Announce(items_.back());
}

template <class Match>
void FieldRefQueue::RemoveIf(Match match) {
  for (size_t i = 0; i < items_.size();) {
    if (match(items_[i])) {
      MarkField(items_[i].instance, items_[i].field, items_[i].sub, false);
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void FieldRefQueue::RemoveForInstance(const FormInstance* instance) {
  RemoveIf([&](const FieldRefItem& it) { return it.instance == instance; });
}

void FieldRefQueue::RemoveForField(const FormInstance* instance, uint16_t field, uint16_t sub) {
  RemoveIf([&](const FieldRefItem& it) { return it.instance == instance && it.field == field && it.sub == sub; });
}

void FieldRefQueue::RemoveForCode(uint16_t code, const FormInstance* instance) {
  RemoveIf([&](const FieldRefItem& it) { return it.code == code && it.instance == instance; });
}

std::vector<const FieldRefItem*> FieldRefQueue::ItemsOf(const FormDocument* document) const {
  std::vector<const FieldRefItem*> out;
  for (const FieldRefItem& it : items_) {
    if (it.instance && it.instance->GetDocument() == document) out.push_back(&it);
  }
  return out;
}

bool FieldRefQueue::HasItemAt(const FormInstance* instance, uint16_t field, uint16_t sub) const {
  for (const FieldRefItem& it : items_) {
    if (it.instance == instance && it.field == field && it.sub == sub) return true;
  }
  return false;
}

void FieldRefQueue::Append(FieldRefItem item) {
  if (item.sequence == 0) item.sequence = SequenceOf(item.instance);
  MarkField(item.instance, item.field, item.sub, true);
  items_.push_back(std::move(item));
}

TD_COMPONENT_CLASS_RECORD(FieldRefList, FieldRefList::kKey, Return, FormDocument)

StatusCode FieldRefList::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  FieldRefQueue* queue = FieldRefQueue::Session();
  std::vector<const FieldRefItem*> items;
  if (queue) items = queue->ItemsOf(GetDocument());
  out.U16(static_cast<uint16_t>(items.size() > 0xFFFF ? 0xFFFF : items.size()));
  for (size_t i = 0; i < items.size() && i < 0xFFFF; ++i) {
    const FieldRefItem& it = *items[i];
    out.U16(it.code);
    out.U32(it.instanceId);
    out.U16(it.field);
    out.U16(it.sub);
    out.U16(it.type);
    out.U16(it.sequence);
    size_t n = it.type == 0 ? std::min<size_t>(it.text.size(), kFieldRefTextLimit) : 0;
    out.U16(static_cast<uint16_t>(n));
    out.Bytes(it.text.data(), n);
  }
  return kStatusOk;
}

void FieldRefList::Adopt(FieldRefQueue& queue, FieldRefItem& item) const {
  FormInstance* instance = GetDocument()->FindInstanceById(item.instanceId);
  if (!instance) return;  // a reference to an instance the return no longer has is dropped
  item.instance = instance;
  item.instanceId = instance->GetInstanceId();
  queue.Append(std::move(item));
}

StatusCode FieldRefList::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  if (!GetDocument()) return kStatusNoFieldRefReturn;
  FieldRefQueue* queue = FieldRefQueue::Session();
  uint16_t count = in.U16();
  for (uint16_t k = 0; k < count && !in.Failed(); ++k) {
    FieldRefItem item;
    item.code = in.U16();
    item.instanceId = in.U32();
    item.field = in.U16();
    item.sub = in.U16();
    item.type = in.U16();
    item.sequence = in.U16();
    uint16_t n = in.U16();
    // Longer texts than an item holds are refused rather than cut.
    if (n > kFieldRefTextLimit) return kStatusDocCorrupt;
    const uint8_t* text = in.Take(n);
    if (in.Failed()) break;
    item.text.assign(reinterpret_cast<const char*>(text), n);
    if (queue) Adopt(*queue, item);
  }
  return in.Failed() ? StatusCode{kStatusDocCorrupt} : StatusCode{kStatusOk};
}

StatusCode FieldRefList::WriteText(std::string& out) const {
  FieldRefQueue* queue = FieldRefQueue::Session();
  std::vector<const FieldRefItem*> items;
  if (queue) items = queue->ItemsOf(GetDocument());
  // Only this return's references: another return's would be read back onto
  // unrelated fields that happen to share their instance ids.
  out += std::to_string(items.size()) + "\n";
  for (const FieldRefItem* it : items) {
    out += std::to_string(it->code) + "\n" + std::to_string(it->instanceId) + "\n" + std::to_string(it->field) +
           "\n" + std::to_string(it->sub) + "\n" + std::to_string(it->type) + " " + std::to_string(it->sequence) +
           "\n";
    if (it->type == 0) out += it->text.substr(0, kFieldRefTextLimit) + "\n";
  }
  return kStatusOk;
}

StatusCode FieldRefList::ReadText(const char* text, size_t size) {
  if (!GetDocument()) return kStatusNoFieldRefReturn;
  size_t pos = 0;
  std::string line;
  auto next = [&](size_t limit) -> bool {
    if (pos >= size) return false;
    const char* nl = static_cast<const char*>(std::memchr(text + pos, '\n', size - pos));
    size_t end = nl ? static_cast<size_t>(nl - text) : size;
    line.assign(text + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    return line.size() <= limit;
  };
  auto number = [&]() -> uint32_t { return static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10)); };
  if (!next(15)) return kStatusDocCorrupt;
  uint32_t count = number();
  FieldRefQueue* queue = FieldRefQueue::Session();
  for (uint32_t k = 0; k < count; ++k) {
    FieldRefItem item;
    if (!next(15)) return kStatusDocCorrupt;
    item.code = static_cast<uint16_t>(number());
    if (!next(15)) return kStatusDocCorrupt;
    item.instanceId = number();
    if (!next(15)) return kStatusDocCorrupt;
    item.field = static_cast<uint16_t>(number());
    if (!next(15)) return kStatusDocCorrupt;
    item.sub = static_cast<uint16_t>(number());
    if (!next(31)) return kStatusDocCorrupt;
    item.type = static_cast<uint16_t>(number());
    size_t blank = line.find(' ');
    if (blank != std::string::npos) item.sequence = static_cast<uint16_t>(std::strtoul(line.c_str() + blank + 1, nullptr, 10));
    if (item.type == 0) {
      if (!next(kFieldRefTextLimit)) return kStatusDocCorrupt;
      item.text = line;
    }
    if (queue) Adopt(*queue, item);
  }
  return kStatusOk;
}
