#include "document/LinkSettings.h"

#include <cstring>

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"

TD_COMPONENT_CLASS_RECORD(LinkSettings, LinkSettings::kKey, Return, FormDocument)

LinkSettings::LinkSettings(StatusCode* status, FormDocument* document) {
  periodStart = LinkDate{1, 1, 1997};
  periodEnd = LinkDate{31, 12, 1997};
  AttachToDocument(status, document);
}

LinkSettings* LinkSettings::For(StatusCode& status, FormDocument* document) {
  status = kStatusOk;
  if (!document) return nullptr;
  if (DocumentComponent* c = document->FindComponent(kKey)) return static_cast<LinkSettings*>(c);
  LinkSettings* s = new LinkSettings(&status, document);
  if (!s) {
    status = kStatusNoMemory;
  } else if (status) {
    delete s;
    s = nullptr;
  }
  return s;
}

StatusCode LinkSettings::GetDataFileName(TextString& out, FormDocument* document) {
  StatusCode status = kStatusOk;
  LinkSettings* s = For(status, document);
  if (!s) {
    out.Clear();
    return status;
  }
  out = s->dataFileName;
  return status;
}

uint16_t LinkSettings::GetPersonalFinanceVersion(FormDocument* document) {
  StatusCode status = kStatusOk;
  LinkSettings* s = For(status, document);
  return s ? s->personalVersion : 0;
}

uint32_t LinkSettings::GetLastImport(StatusCode& status, FormDocument* document) {
  LinkSettings* s = For(status, document);
  return s ? s->lastImport : 0;
}

uint8_t LinkSettings::GetKind(FormDocument* document) {
  StatusCode status = kStatusOk;
  LinkSettings* s = For(status, document);
  return s ? s->kind : 0;
}

LinkDate LinkSettings::GetPeriodStart(LinkDate& out, StatusCode& status, FormDocument* document) {
  LinkSettings* s = For(status, document);
  out = s ? s->periodStart : LinkDate();
  return out;
}

LinkDate LinkSettings::GetPeriodEnd(LinkDate& out, StatusCode& status, FormDocument* document) {
  LinkSettings* s = For(status, document);
  out = s ? s->periodEnd : LinkDate();
  return out;
}

int32_t LinkSettings::GetBasis(StatusCode& status, FormDocument* document) {
  LinkSettings* s = For(status, document);
  return s ? s->basis : 0;
}

void LinkSettings::SetDataFileName(StatusCode& status, const char* text, FormDocument* document) {
  if (LinkSettings* s = For(status, document)) {
    StatusCode st = s->dataFileName.AssignText(text ? text : "");
    if (st && !status) status = st;
  }
}

void LinkSettings::SetPersonalFinanceVersion(StatusCode& status, uint16_t value,
                                             FormDocument* document) {
  if (LinkSettings* s = For(status, document)) s->personalVersion = value;
}

void LinkSettings::SetLastImport(StatusCode& status, uint32_t value, FormDocument* document) {
  if (LinkSettings* s = For(status, document)) s->lastImport = value;
}

void LinkSettings::SetKind(StatusCode& status, uint8_t value, FormDocument* document) {
  if (LinkSettings* s = For(status, document)) s->kind = value;
}

void LinkSettings::SetPeriodStart(StatusCode& status, const LinkDate& date, FormDocument* document) {
  if (LinkSettings* s = For(status, document)) s->periodStart = date;
}

void LinkSettings::SetPeriodEnd(StatusCode& status, const LinkDate& date, FormDocument* document) {
  if (LinkSettings* s = For(status, document)) s->periodEnd = date;
}

void LinkSettings::SetBasis(StatusCode& status, int32_t value, FormDocument* document) {
  if (LinkSettings* s = For(status, document)) s->basis = value;
}

namespace {
void WriteDate(ByteWriter& out, const LinkDate& d) {
  out.U16(d.day);
  out.U16(d.month);
  out.U32(static_cast<uint32_t>(d.year));
}
void ReadDate(ByteReader& in, LinkDate& d) {
  d.day = in.U16();
  d.month = in.U16();
  d.year = static_cast<int32_t>(in.U32());
  if (d.year >= 0 && d.year < 100) d.year += 1900;
}
}  // namespace

StatusCode LinkSettings::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  out.U32(lastImport);
  size_t n = std::strlen(dataFileName.Text());
  if (n > 255) n = 255;
  out.U8(static_cast<uint8_t>(n));
  out.Bytes(dataFileName.Text(), n);
  out.U8(kind);
  WriteDate(out, periodStart);
  WriteDate(out, periodEnd);
  return kStatusOk;
}

StatusCode LinkSettings::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  lastImport = in.U32();
  uint8_t n = in.U8();
  const uint8_t* name = in.Take(n);
  if (in.Failed()) return kStatusDocCorrupt;
  st = dataFileName.AssignBytes(reinterpret_cast<const char*>(name), n);
  if (st) return st;
  kind = in.U8();
  ReadDate(in, periodStart);
  ReadDate(in, periodEnd);
  return in.Failed() ? StatusCode{kStatusDocCorrupt} : StatusCode{kStatusOk};
}
