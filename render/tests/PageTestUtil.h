#pragma once
// Shared by the page engine's Win32 tests: the compiled 1120 library of
// data/forms opened through the resource database, the font codes of
// data/render, a fixture text source, and a renderer that records the
// primitives it is asked to draw.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/FormShape.h"
#include "document/ResourceForms.h"
#include "foundation/ItemArray.h"
#include "foundation/TextString.h"
#include "render/PageDrawing.h"
#include "render/PageRenderer.h"
#include "resources/FormLibrary.h"
#include "resources/ResourceRoot.h"
#include "resources/tests/ResourceTestFiles.h"

namespace page_test {

// The font codes compiled from their source, as the program's resource holds them.
inline const FontCodeList& SourceFontCodes() {
  static FontCodeList list;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    std::ifstream in(std::string(TD_SOURCE_ROOT_HOST) + "/data/render/fontcodes.txt");
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> bytes;
    std::string error;
    if (FontCodeList::Compile(text.str(), &bytes, &error))
      list.Decode(bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  return list;
}

// Compiled libraries of data/forms, copied into a scratch folder of the
// name and opened through the resource database (by default the corporate
// libraries and the 990). A form is named FORM (of F1120) or LIBRARY:FORM.
class Library {
public:
  Library(const std::string& scratch = "page_forms",
          const std::vector<std::string>& files = {"F1120.RES", "F1120S.RES", "F990.RES", "CARRY.RES", "D1120.RES"}) {
    folder_ = restest::ScratchFolder(scratch);
    for (const std::string& lib : files) {
      if (!restest::CopyFile(restest::Join(TD_FORMS_DIR, lib), restest::Join(folder_, lib))) return;
      StatusCode st = 0;
      names_.push_back(new TextString(&st, lib.c_str()));
      list_.Add(names_.back());
    }
    StatusCode st = 0;
    FilePath folder(&st, restest::ProgramPath(folder_).c_str());
    TextString name(&st, "forms");
    root_ = new ResourceRoot(&st, name, list_, folder, 0);
    if (st != kStatusOk || root_->Load() != kStatusOk) return;
    forms_ = new RootForms(&st, root_);
    ok_ = st == kStatusOk;
  }
  ~Library() {
    delete forms_;
    delete root_;
    list_.RemoveAll();
    for (TextString* t : names_) delete t;
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  bool Ok() const { return ok_; }
  RootForms* Forms() { return forms_; }
  const std::string& Folder() const { return folder_; }
  FormCatalog* Catalog(const char* library) { return forms_ ? forms_->FindLibrary(library) : nullptr; }
  DefinitionShape* Form(const char* name) {
    const char* colon = std::strchr(name, ':');
    const std::string library = colon ? std::string(name, colon) : "F1120";
    FormCatalog* lib = forms_ ? forms_->FindLibrary(library.c_str()) : nullptr;
    return lib ? dynamic_cast<DefinitionShape*>(lib->FindForm(NameKey(colon ? colon + 1 : name))) : nullptr;
  }
  // The form's layout, decoded from the library.
  PageLayout* Layout(const char* name) {
    DefinitionShape* shape = Form(name);
    PageLayout* layout = nullptr;
    StatusCode st = shape ? PageLayout::Load(shape->Definition(), &layout) : StatusCode(kStatusNoLayout);
    EXPECT_EQ(st, 0) << name;
    return layout;
  }

private:
  std::string folder_;
  std::vector<TextString*> names_;
  ItemArray list_;
  ResourceRoot* root_ = nullptr;
  RootForms* forms_ = nullptr;
  bool ok_ = false;
};

inline Library& SharedLibrary() {
  static Library library;
  return library;
}

inline std::string Trim(const NameKey& k) {
  char text[16] = {};
  k.ToText(text);
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Texts by field name; an option reads "1" when named.
class FixtureSource : public FieldTextSource {
public:
  std::map<std::string, std::string> texts;
  const FormShape* shape = nullptr;
  StatusCode CellText(FormInstance*, uint16_t field, uint16_t sub, TextString& text, uint16_t& attrWord,
                      uint8_t& attrByte) override {
    attrWord = 3;
    attrByte = 0;
    const FieldEntry* e = shape ? shape->Entry(field) : nullptr;
    std::string key = e ? Trim(e->name) : "";
    if (sub) key += "#" + std::to_string(sub);
    auto found = texts.find(key);
    return text.AssignText(found == texts.end() ? "" : found->second.c_str());
  }
};


// Records each primitive with its device values; draws nothing.
class RecordingRenderer : public EnginePageRenderer {
public:
  explicit RecordingRenderer(int dpi, int use = kScreen) : EnginePageRenderer(use), dpi_(dpi) {}
  struct Entry {
    std::string kind;
    int x, y, w, h;
    int a;  // kind, shade, font, ...
    std::string text;
    int points = 0;
  };
  std::vector<Entry> list;
  StatusCode QueryDeviceResolution(int16_t& x, int16_t& y) override {
    x = y = static_cast<int16_t>(dpi_);
    return kStatusOk;
  }
  StatusCode DrawLine(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) override {
    list.push_back({"line", x, y, w, h, kind, ""});
    return kStatusOk;
  }
  StatusCode DrawFrame(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t kind) override {
    list.push_back({"frame", x, y, w, h, kind, ""});
    return kStatusOk;
  }
  StatusCode FillArea(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t shade) override {
    list.push_back({"fill", x, y, w, h, shade, ""});
    return kStatusOk;
  }
  StatusCode DrawComb(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t cells, uint8_t) override {
    list.push_back({"comb", x, y, w, h, cells, ""});
    return kStatusOk;
  }
  StatusCode DrawCheckBox(int16_t x, int16_t y, int16_t size, uint8_t checked) override {
    list.push_back({"check", x, y, size, size, checked, ""});
    return kStatusOk;
  }
  StatusCode DrawPushButton(int16_t x, int16_t y, int16_t w, int16_t h, uint16_t state) override {
    list.push_back({"button", x, y, w, h, state, ""});
    return kStatusOk;
  }
  StatusCode DrawBitmap(int16_t x, int16_t y, uint16_t id) override {
    list.push_back({"bitmap", x, y, 0, 0, id, ""});
    return kStatusOk;
  }
  StatusCode DrawTextRun(int16_t x, int16_t y, const TextRun& r) override {
    list.push_back({"text", x, y, r.w, r.h, r.font, std::string(r.text, r.length)});
    return kStatusOk;
  }
  StatusCode DrawFieldText(int16_t x, int16_t y, const FieldText& f) override {
    Entry e{"field", x, y, f.w, f.h, f.font, std::string(f.text ? f.text : "", f.length)};
    e.points = f.shrink;
    list.push_back(e);
    return kStatusOk;
  }

private:
  int dpi_;
};

// A memory DC for calls that need one.
class MemoryDC {
public:
  MemoryDC() {
    cdc_.Attach(::CreateCompatibleDC(nullptr));
  }
  ~MemoryDC() { ::DeleteDC(cdc_.Detach()); }
  CDC* dc() { return &cdc_; }

private:
  CDC cdc_;
};

}  // namespace page_test
