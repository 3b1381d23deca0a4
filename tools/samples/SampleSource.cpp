#include "tools/samples/SampleSource.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/FormShape.h"
#include "document/ValueStore.h"
#include "document/value/ValueRecord.h"
#include "foundation/NameKey.h"

namespace {

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool ValidName(const std::string& n) {
  if (n.empty() || n.size() > 8) return false;
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), ::toupper);
  return s;
}

bool Count(const std::string& t, uint16_t* out) {
  if (t.empty() || t.size() > 5) return false;
  long v = 0;
  for (char c : t) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > 65535) return false;
  *out = static_cast<uint16_t>(v);
  return true;
}

// FORM[#COPY]
bool FormRef(const std::string& t, std::string* form, uint16_t* copy) {
  const size_t hash = t.find('#');
  *form = Upper(t.substr(0, hash));
  *copy = 1;
  if (hash != std::string::npos && !Count(t.substr(hash + 1), copy)) return false;
  return ValidName(*form);
}

// FORM[#COPY].FIELD[[ROW]]
bool FieldRef(const std::string& t, std::string* form, uint16_t* copy, std::string* field, uint16_t* row) {
  const size_t dot = t.find('.');
  if (dot == std::string::npos || !FormRef(t.substr(0, dot), form, copy)) return false;
  std::string rest = t.substr(dot + 1);
  *row = 0;
  const size_t open = rest.find('[');
  if (open != std::string::npos) {
    if (rest.back() != ']' || !Count(rest.substr(open + 1, rest.size() - open - 2), row)) return false;
    rest = rest.substr(0, open);
  }
  *field = Upper(rest);
  return ValidName(*field);
}

// The text of a value: a quoted text (with \" and \\), or the rest of the
// line up to a comment.
bool ValueText(const std::string& raw, std::string* out) {
  std::string v = Trim(raw);
  out->clear();
  if (!v.empty() && v[0] == '"') {
    size_t i = 1;
    for (; i < v.size() && v[i] != '"'; ++i) {
      if (v[i] == '\\' && i + 1 < v.size()) ++i;
      out->push_back(v[i]);
    }
    if (i >= v.size()) return false;
    const std::string after = Trim(v.substr(i + 1));
    return after.empty() || after[0] == '#';
  }
  const size_t hash = v.find('#');
  *out = Trim(v.substr(0, hash));
  return !out->empty();
}

std::string At(const std::string& file, uint32_t line) { return file + ":" + std::to_string(line) + ": "; }

}  // namespace

bool ParseSample(const std::string& file, const std::string& text, SampleSource* out, std::string* error) {
  out->file = file;
  uint32_t number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string raw = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // '#' at the start or after a blank starts a comment, unless it is inside
    // a value (after '=').
    std::string line = raw;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '=') break;
      if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
        line.erase(i);
        break;
      }
    }
    const size_t eq = line.find('=');
    const std::string head = Trim(eq == std::string::npos ? line : line.substr(0, eq));
    if (head.empty()) {
      if (eq != std::string::npos) {
        *error = At(file, number) + "a value line names FORM.FIELD before '='";
        return false;
      }
      continue;
    }
    std::vector<std::string> words;
    for (size_t i = 0; i < head.size();) {
      while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
      size_t j = i;
      while (j < head.size() && !std::isspace(static_cast<unsigned char>(head[j]))) ++j;
      if (j > i) words.push_back(head.substr(i, j - i));
      i = j;
    }
    if (out->library.empty()) {
      if (eq != std::string::npos || words.size() != 2 || words[0] != "library" || !ValidName(words[1])) {
        *error = At(file, number) + "a sample begins with: library NAME";
        return false;
      }
      out->library = Upper(words[1]);
      continue;
    }
    if (eq != std::string::npos) {
      SampleValue v;
      v.line = number;
      v.imported = words.size() == 2 && words[0] == "imported";
      if (words.size() != (v.imported ? 2u : 1u) || !FieldRef(words.back(), &v.form, &v.copy, &v.field, &v.row)) {
        *error = At(file, number) + "expected [imported] FORM[#COPY].FIELD[[ROW]] = VALUE";
        return false;
      }
      if (!ValueText(line.substr(eq + 1), &v.text)) {
        *error = At(file, number) + "a value follows '=' (a quoted text, or the rest of the line)";
        return false;
      }
      out->values.push_back(v);
      continue;
    }
    if (!words.empty() && words[0] == "workspace") {
      uint16_t code = 0;
      if (words.size() != 2 || !Count(words[1], &code) || code == 0) {
        *error = At(file, number) + "expected: workspace SCREEN";
        return false;
      }
      out->workspaceScreen = code;
      continue;
    }
    SampleInstance inst;
    inst.line = number;
    bool ok = words.size() == 3 && FormRef(words[0], &inst.form, &inst.copy);
    if (ok && words[1] == "under") {
      ok = FormRef(words[2], &inst.parentForm, &inst.parentCopy);
    } else if (ok && words[1] == "on") {
      ok = FieldRef(words[2], &inst.parentForm, &inst.parentCopy, &inst.parentField, &inst.parentRow);
    } else {
      ok = false;
    }
    if (!ok) {
      *error = At(file, number) + "expected FORM[#COPY] under FORM[#COPY], or FORM[#COPY] on FORM[#COPY].FIELD[[ROW]]";
      return false;
    }
    for (const SampleInstance& other : out->instances)
      if (other.form == inst.form && other.copy == inst.copy) {
        *error = At(file, number) + inst.form + "#" + std::to_string(inst.copy) + " is declared twice";
        return false;
      }
    out->instances.push_back(inst);
  }
  if (out->library.empty()) {
    *error = file + ": no library line";
    return false;
  }
  return true;
}

std::vector<FormInstance*> SampleInstancesOf(FormDocument* document, const std::string& form) {
  std::vector<FormInstance*> found;
  const NameKey name(form.c_str());
  for (FormInstance* i : document->GetInstanceList())
    if (*i->GetNameKey() == name) found.push_back(i);
  std::stable_sort(found.begin(), found.end(),
                   [](const FormInstance* a, const FormInstance* b) { return a->GetInstanceId() < b->GetInstanceId(); });
  return found;
}

namespace {

class Builder {
public:
  Builder(const SampleSource& sample, FormDocument* document, std::string* error)
      : sample_(sample), doc_(document), error_(error) {}

  bool Run() {
    FormCatalog* lib = doc_->GetFormLibrary();
    if (!lib) return Fail(0, "library " + sample_.library + " is not loaded");
    NameKey mainName;
    if (lib->MainFormName(mainName)) return Fail(0, "library " + sample_.library + " names no main form");
    char name[16] = {};
    mainName.ToText(name);
    main_ = name;
    if (!Instance(main_, 1, 0)) return false;
    for (const SampleInstance& inst : sample_.instances)
      if (!Instance(inst.form, inst.copy, inst.line)) return false;
    for (const SampleValue& v : sample_.values)
      if (!Value(v)) return false;
    return true;
  }

private:
  bool Fail(uint32_t line, const std::string& message) {
    *error_ = (line ? At(sample_.file, line) : sample_.file + ": ") + message;
    return false;
  }

  const SampleInstance* Declared(const std::string& form, uint16_t copy) const {
    for (const SampleInstance& inst : sample_.instances)
      if (inst.form == form && inst.copy == copy) return &inst;
    return nullptr;
  }

  // The instance FORM#COPY, made (with its missing lower copies) when the
  // return lacks it; null after a message.
  FormInstance* Instance(const std::string& form, uint16_t copy, uint32_t line) {
    FormShape* shape = doc_->GetFormLibrary()->FindForm(NameKey(form.c_str()));
    if (!shape) {
      Fail(line, "library " + sample_.library + " has no form " + form);
      return nullptr;
    }
    std::vector<FormInstance*> have = SampleInstancesOf(doc_, form);
    while (have.size() < copy) {
      const uint16_t next = static_cast<uint16_t>(have.size() + 1);
      const SampleInstance* decl = Declared(form, next);
      FormInstance* parent = nullptr;
      uint16_t parentField = 0, parentSub = 0;
      if (decl) {
        if (decl->parentForm == form) {
          Fail(decl->line, form + " cannot hang under a copy of itself");
          return nullptr;
        }
        parent = Instance(decl->parentForm, decl->parentCopy, decl->line);
        if (!parent) return nullptr;
        if (!decl->parentField.empty()) {
          parentField = parent->GetDefinition()->FindField(NameKey(decl->parentField.c_str()));
          if (!parentField) {
            Fail(decl->line, "form " + decl->parentForm + " has no field " + decl->parentField);
            return nullptr;
          }
          parentSub = decl->parentRow;
        }
      } else if (form != main_) {
        parent = Instance(main_, 1, line);
        if (!parent) return nullptr;
      }
      FormInstance* made = new FormInstance(doc_);
      if (!made) {
        Fail(line, "out of memory");
        return nullptr;
      }
      made->SetParentField(parentField, parentSub);
      const StatusCode st = made->Attach(parent, shape, shape->FormName(), 0);
      if (st) {
        StatusCode ignored = 0;
        made->Remove(ignored);
        Fail(decl ? decl->line : line, "cannot add copy " + std::to_string(next) + " of form " + form +
                                           " (status " + std::to_string(st) + ")");
        return nullptr;
      }
      have.push_back(made);
    }
    return have[copy - 1];
  }

  bool Value(const SampleValue& v) {
    FormInstance* inst = Instance(v.form, v.copy, v.line);
    if (!inst) return false;
    FormShape* shape = inst->GetDefinition();
    const uint16_t field = shape->FindField(NameKey(v.field.c_str()));
    if (!field) return Fail(v.line, "form " + v.form + " has no field " + v.field);
    const FieldEntry* e = shape->Entry(field);
    const uint16_t rows = shape->RepeatCount(field);
    const bool table = e->group != kNoGroup;
    if (table && v.row == 0) return Fail(v.line, v.form + "." + v.field + " is a table line: name its row, " + v.field + "[1]");
    if (!table && v.row != 0) return Fail(v.line, v.form + "." + v.field + " has one row; it takes no [row]");
    if (table && rows != kVariableRows && v.row > rows)
      return Fail(v.line, v.form + "." + v.field + " has rows 1 to " + std::to_string(rows));
    if (e->part2) return Fail(v.line, v.form + "." + v.field + " is a part-2 field; it holds no value");
    if (e->flags & kEntryEngineField)
      return Fail(v.line, v.form + "." + v.field + " is calculated; a sample holds entered values only");
    StatusCode st = 0;
    std::unique_ptr<ValueRecord> value(ValueRecord::Make(&st, e->code, e->subKind, v.text.c_str()));
    if (!value) return Fail(v.line, "out of memory");
    if (st) return Fail(v.line, "\"" + v.text + "\" is not a value of " + v.form + "." + v.field +
                                    " (status " + std::to_string(st) + ")");
    st = inst->SetFieldValue(field, table ? v.row : 0, value.get(), v.imported ? StoreOrigin::Transfer : StoreOrigin::User);
    if (st) return Fail(v.line, v.form + "." + v.field + " refused \"" + v.text + "\" (status " + std::to_string(st) + ")");
    return true;
  }

  const SampleSource& sample_;
  FormDocument* doc_;
  std::string* error_;
  std::string main_;
};

}  // namespace

bool FillSampleReturn(const SampleSource& sample, FormDocument* document, std::string* error) {
  Builder b(sample, document, error);
  return b.Run();
}

bool CheckSampleReturn(const SampleSource& sample, FormDocument* document, std::string* error) {
  error->clear();
  auto fail = [&](uint32_t line, const std::string& m) {
    if (!error->empty()) *error += "\n";
    *error += At(sample.file, line) + m;
  };
  for (const SampleValue& v : sample.values) {
    const std::vector<FormInstance*> have = SampleInstancesOf(document, v.form);
    if (have.size() < v.copy) {
      fail(v.line, "the return has no copy " + std::to_string(v.copy) + " of form " + v.form);
      continue;
    }
    FormInstance* inst = have[v.copy - 1];
    const uint16_t field = inst->GetDefinition()->FindField(NameKey(v.field.c_str()));
    const FieldEntry* e = field ? inst->GetDefinition()->Entry(field) : nullptr;
    if (!e) {
      fail(v.line, "form " + v.form + " has no field " + v.field);
      continue;
    }
    StatusCode st = 0;
    std::unique_ptr<ValueRecord> want(ValueRecord::Make(&st, e->code, e->subKind, v.text.c_str()));
    const FieldObject* o = inst->Values().Find(field, e->group != kNoGroup ? v.row : 0);
    std::unique_ptr<ValueRecord> got(o && o->IsSet() ? o->Snapshot(&st) : nullptr);
    if (!want || !got || !got->Equals(*want, 0)) {
      TextString t;
      if (got) got->ToText(t, kCanonicalText, 0);
      fail(v.line, v.form + "." + v.field + " holds \"" + std::string(t.Text() ? t.Text() : "") + "\", not \"" +
                       v.text + "\"");
    } else if (((o->link & kLinkImported) != 0) != v.imported) {
      fail(v.line, v.form + "." + v.field + (v.imported ? " is not marked imported" : " is marked imported"));
    }
  }
  return error->empty();
}

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/NavigationState.h"
#include "document/ResourceForms.h"
#include "foundation/FilePath.h"
#include "foundation/ItemArray.h"
#include "foundation/StreamBase.h"
#include "resources/ResourceRoot.h"

namespace {
struct SourceNames {
  ItemArray list{false, 4, 4};
  std::vector<TextString*> texts;
  ~SourceNames() {
    list.RemoveAll();
    for (TextString* t : texts) delete t;
  }
};

// The sample's return as the navigation state sees it.
class SampleNavigation : public NavigationContext {
 public:
  SampleNavigation(DocumentFile* file, FormDocument* document) : file_(file), document_(document) {}
  DocumentFile* GetFile() override { return file_; }
  bool LibraryHasFlag10000() override {
    FormCatalog* library = document_->GetFormLibrary();
    return library && (library->LibraryFlags() & 0x10000) != 0;
  }
  StatusCode ResolveLibraryName(TextString& out) override { return ActiveLibraryName(out); }
  StatusCode ActiveLibraryName(TextString& out) override { return out.AssignText(document_->GetName().Text()); }

 private:
  DocumentFile* file_;
  FormDocument* document_;
};

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

bool CopyWhole(const std::string& from, const std::string& to, std::string* error) {
  std::vector<char> bytes;
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) {
    *error = "cannot read " + from;
    return false;
  }
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(in);
  FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (out) ok = std::fclose(out) == 0 && ok;
  if (!ok) *error = "cannot write " + to;
  return ok;
}
}  // namespace

SampleLibrary::~SampleLibrary() {
  delete forms_;
  delete root_;
  delete static_cast<SourceNames*>(names_);
}

bool SampleLibrary::Load(const std::string& formsFolder, const std::string& scratchFolder, const std::string& library,
                         std::string* error) {
  return Load(formsFolder, scratchFolder, std::vector<std::string>{library}, error);
}

bool SampleLibrary::Load(const std::string& formsFolder, const std::string& scratchFolder,
                         const std::vector<std::string>& libraries, std::string* error) {
  SourceNames* names = new SourceNames;
  names_ = names;
  StatusCode st = 0;
  for (const std::string& library : libraries) {
    const std::string file = library + ".RES";
    if (!CopyWhole(Join(formsFolder, file), Join(scratchFolder, file), error)) return false;
    std::remove(Join(scratchFolder, library + ".IDX").c_str());
    TextString* text = new TextString(&st, file.c_str());
    names->texts.push_back(text);
    if (!st) st = names->list.Add(text);
  }
  const std::string file = libraries.empty() ? std::string() : libraries[0] + ".RES";
  FilePath folder(&st, SampleProgramPath(scratchFolder).c_str());
  TextString setName(&st, "forms");
  if (!st) root_ = new ResourceRoot(&st, setName, names->list, folder, 0);
  if (!st && root_) st = root_->Load();
  if (!st && root_) forms_ = new RootForms(&st, root_);
  if (st || !forms_) {
    *error = "cannot load " + Join(scratchFolder, file) + " (status " + std::to_string(st) + ")";
    return false;
  }
  return true;
}

bool WriteSampleFile(const SampleSource& sample, RootForms* forms, const std::string& work, const std::string& output,
                     std::string* error) {
  return WriteSampleFile(std::vector<SampleSource>{sample}, forms, work, output, error);
}

bool WriteSampleFile(const std::vector<SampleSource>& samples, RootForms* forms, const std::string& work,
                     const std::string& output, std::string* error) {
  std::remove(work.c_str());
  StatusCode st = 0;
  FilePath* path = new FilePath(&st, SampleProgramPath(work).c_str());
  std::unique_ptr<DocumentSet> set(new DocumentSet(&st, forms, path));
  DocumentFile* file = st ? nullptr : new DocumentFile(&st, set.get());
  if (st || !file || samples.empty()) {
    *error = output + ": no return to write (status " + std::to_string(st) + ")";
    return false;
  }
  for (const SampleSource& sample : samples) {
    if (file->FindDocumentByName(sample.library.c_str())) {
      *error = sample.file + ": the file already holds a return of library " + sample.library;
      return false;
    }
    FormDocument* document = new FormDocument(&st, file, sample.library.c_str());
    if (st || !document) {
      // A return that was not made is not the file's to delete.
      const std::vector<FormDocument*>& made = file->GetReturnList();
      if (std::find(made.begin(), made.end(), document) == made.end()) delete document;
      *error = sample.file + ": cannot make a return of library " + sample.library + " (status " + std::to_string(st) +
               ")";
      return false;
    }
    if (!FillSampleReturn(sample, document, error)) return false;
    if (!sample.workspaceScreen) continue;
    // The return was left in its workspace on that screen.
    SampleNavigation navigation(file, document);
    NavigationState* state = NavigationState::GetOrCreate(st, &navigation);
    if (state) {
      const bool first = navigation.LibraryHasFlag10000();
      state->SetSwitch(first, 1);
      st = first ? state->SetFirstScreen(sample.workspaceScreen, sample.library.c_str())
                 : state->SetSecondScreen(sample.workspaceScreen, sample.library.c_str());
    }
    if (st) {
      *error = sample.file + ": cannot record the workspace screen (status " + std::to_string(st) + ")";
      return false;
    }
  }
  const std::string temp = output + ".tmp";
  std::remove(temp.c_str());
  {
    FileOutputStream stream(&st, SampleProgramPath(temp).c_str(), StreamBase::kBinary | StreamBase::kWritable);
    if (!st) st = file->WriteFileImage(stream);
    const StatusCode closed = stream.Close();
    if (!st) st = closed;
  }
  set.reset();
  std::remove(work.c_str());
  if (!st && std::rename(temp.c_str(), output.c_str()) != 0) st = 107;
  if (st) {
    std::remove(temp.c_str());
    *error = samples.front().file + ": cannot write " + output + " (status " + std::to_string(st) + ")";
    return false;
  }
  return true;
}

std::string SampleProgramPath(const std::string& host) {
#ifdef _WIN32
  return host;
#else
  std::string absolute = host;
  if (absolute.empty() || absolute[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    absolute = std::string(cwd) + "/" + host;
  }
  std::string out = "Z:";
  for (char c : absolute) out.push_back(c == '/' ? '\\' : c);
  return out;
#endif
}
