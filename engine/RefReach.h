#pragma once
// The instances a compiled reference reaches from the instance evaluating it,
// as the engine reads them and as the detail request finds a field's source.
#include "engine/EngineHost.h"
#include "engine/calc/CalcProgram.h"

// Calls visit(instance) for each instance `ref` reaches from `id`, in copy
// order; stops and answers false as soon as a visit answers false.
template <class Visit>
bool ForEachReached(const EngineHost& host, InstanceId id, const CalcRef& ref, Visit visit) {
  auto ret = [&] { return host.ReturnOf(id); };
  auto one = [&](InstanceId src) { return src == kNoInstance || visit(src); };
  auto firstOf = [&](InstanceSpan span) { return span.count == 0 || visit(span.ids[0]); };
  switch (ref.relation) {
    case CalcRelation::Self: return visit(id);
    case CalcRelation::Parent: return one(host.ParentOf(id));
    case CalcRelation::Main: return one(host.MainOf(ret()));
    case CalcRelation::FirstCopy: return firstOf(host.InstancesOf(ret(), ref.form));
    case CalcRelation::Linked: {
      const ReturnId r = ret(), linked = host.LinkedReturn(r);
      return linked == kNoInstance || linked == r || firstOf(host.InstancesOf(linked, ref.form));
    }
    case CalcRelation::Prev: {
      const InstanceSpan span = host.InstancesOf(ret(), ref.form);
      for (size_t i = 1; i < span.count; ++i)
        if (span.ids[i] == id) return visit(span.ids[i - 1]);
      return true;
    }
    case CalcRelation::All: {
      const InstanceSpan span = host.InstancesOf(ret(), ref.form);
      for (size_t i = 0; i < span.count; ++i)
        if (!visit(span.ids[i])) return false;
      return true;
    }
    case CalcRelation::Children:
    case CalcRelation::Statement: {
      const InstanceSpan span = host.ChildrenOf(id);
      for (size_t i = 0; i < span.count; ++i) {
        const InstanceId c = span.ids[i];
        if (host.FormOf(c) != ref.form) continue;
        if (ref.relation == CalcRelation::Statement && host.AttachedField(c) != ref.field2) continue;
        if (!visit(c)) return false;
      }
      return true;
    }
    default:
      return true;
  }
}
