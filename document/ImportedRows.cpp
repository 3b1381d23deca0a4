#include "document/ImportedRows.h"

#include "document/DocumentStatus.h"
#include "document/FormDocument.h"

TD_COMPONENT_CLASS_RECORD(ImportedRows, ImportedRows::kKey, Return, FormDocument)

ImportedRows::ImportedRows(StatusCode* status, FormDocument* document) {
  AttachToDocument(status, document);
}

ImportedRows* ImportedRows::GetOrCreate(StatusCode& status, FormDocument* document) {
  status = kStatusOk;
  if (!document) return nullptr;
  if (DocumentComponent* c = document->FindComponent(kKey)) return static_cast<ImportedRows*>(c);
  ImportedRows* c = new ImportedRows(&status, document);
  if (status) {
    delete c;
    c = nullptr;
  }
  return c;
}

const ImportedRows::Line* ImportedRows::FindLine(uint16_t taxLine) const {
  for (const Line& l : lines_) {
    if (l.taxLine == taxLine) return &l;
  }
  return nullptr;
}

ImportedRows::Line& ImportedRows::LineFor(uint16_t taxLine) {
  for (Line& l : lines_) {
    if (l.taxLine == taxLine) return l;
  }
  lines_.push_back(Line());
  lines_.back().taxLine = taxLine;
  MarkDocumentModified();
  return lines_.back();
}

int ImportedRows::RemoveLine(uint16_t taxLine) {
  for (auto at = lines_.begin(); at != lines_.end(); ++at) {
    if (at->taxLine == taxLine) {
      lines_.erase(at);
      MarkDocumentModified();
      return 1;
    }
  }
  return 0;
}

void ImportedRows::Clear() {
  lines_.clear();
  MarkDocumentModified();
}

namespace {

void WriteText(ByteWriter& out, const std::string& text) {
  size_t n = text.size() > ImportedRows::kMaxText ? ImportedRows::kMaxText : text.size();
  out.U8(static_cast<uint8_t>(n));
  out.Bytes(text.data(), n);
}

bool ReadText(ByteReader& in, std::string& text) {
  uint8_t n = in.U8();
  const uint8_t* bytes = in.Take(n);
  if (in.Failed()) return false;
  text.assign(reinterpret_cast<const char*>(bytes), n);
  return true;
}

// Smallest stored row and place: an empty text and the fixed fields.
constexpr size_t kMinRow = 1 + 8 + 4 + 2;
constexpr size_t kMinPlace = 1 + 2 + 2 + 8;
constexpr size_t kMinLine = 2 + 2 + 2;

}  // namespace

void ImportedRows::WriteBody(ByteWriter& out) const {
  out.U16(kVersion);
  out.U16(static_cast<uint16_t>(lines_.size()));
  for (const Line& l : lines_) {
    out.U16(l.taxLine);
    out.U16(static_cast<uint16_t>(l.rows.size()));
    for (const Row& r : l.rows) {
      WriteText(out, r.title);
      out.I64(r.amount);
      out.U32(r.date);
      out.U16(r.copy);
    }
    out.U16(static_cast<uint16_t>(l.places.size()));
    for (const Place& p : l.places) {
      WriteText(out, p.instancePath);
      out.U16(p.field);
      out.U16(p.sub);
      out.I64(p.units);
    }
  }
}

StatusCode ImportedRows::Write(ByteWriter& out) const {
  StatusCode st = DocumentComponent::Write(out);
  if (st) return st;
  for (const Line& l : lines_) {
    if (l.rows.size() > 0xFFFF || l.places.size() > 0xFFFF) return kStatusGeneralFailure;
  }
  if (lines_.size() > 0xFFFF) return kStatusGeneralFailure;
  WriteBody(out);
  return kStatusOk;
}

StatusCode ImportedRows::ReadBody(ByteReader& in) {
  lines_.clear();
  uint16_t version = in.U16();
  uint16_t count = in.U16();
  if (in.Failed() || version != kVersion || count > in.Remaining() / kMinLine) {
    lines_.clear();
    return kStatusDocCorrupt;
  }
  std::vector<Line> lines;
  for (uint16_t i = 0; i < count; ++i) {
    Line line;
    line.taxLine = in.U16();
    uint16_t rows = in.U16();
    if (in.Failed() || rows > in.Remaining() / kMinRow) return kStatusDocCorrupt;
    for (const Line& l : lines) {
      if (l.taxLine == line.taxLine) return kStatusDocCorrupt;
    }
    line.rows.resize(rows);
    for (Row& r : line.rows) {
      if (!ReadText(in, r.title)) return kStatusDocCorrupt;
      r.amount = in.I64();
      r.date = in.U32();
      r.copy = in.U16();
    }
    uint16_t places = in.U16();
    if (in.Failed() || places > in.Remaining() / kMinPlace) return kStatusDocCorrupt;
    line.places.resize(places);
    for (Place& p : line.places) {
      if (!ReadText(in, p.instancePath)) return kStatusDocCorrupt;
      p.field = in.U16();
      p.sub = in.U16();
      p.units = in.I64();
    }
    if (in.Failed()) return kStatusDocCorrupt;
    lines.push_back(std::move(line));
  }
  if (in.Remaining() != 0) return kStatusDocCorrupt;
  lines_ = std::move(lines);
  return kStatusOk;
}

StatusCode ImportedRows::Read(ByteReader& in, int& keep) {
  StatusCode st = DocumentComponent::Read(in, keep);
  if (st) return st;
  return ReadBody(in);
}
