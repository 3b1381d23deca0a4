#pragma once
// Walks a return library's own interview page by page: a table of actions,
// each with the page the engine stands on after it, then a table of the
// values the return's forms hold.
#include <string>
#include <vector>

#include "pages/interview/tests/InterviewFixture.h"

#ifndef TD_FORMS_DIR
#define TD_FORMS_DIR ""
#endif

class LibraryWalk : public InterviewFixture {
 protected:
  // Steps until the engine shows a page, running follow-up work as the page
  // controller does.
  StatusCode Settle(const std::string& chosen) {
    TextString pressed;
    pressed.AssignText(chosen.c_str());
    finished_ = moved_ = false;
    for (int guard = 0; guard < 20; ++guard) {
      uint16_t code = 0, finished = 0, moved = 0;
      StatusCode st = engine_->Step(&pressed, &code, &finished, &moved);
      if (st) return st;
      pressed.Clear();
      if (moved) moved_ = true;
      if (code == kStepShow) {
        finished_ = finished != 0;
        return kStatusOk;
      }
    }
    return 10250;
  }
  // The page's form copy: the loop copy a loop page stands on, else the
  // form's first copy.
  FormInstance* PageCopy(const std::string& form) {
    StatusCode st = kStatusOk;
    FieldBinding binding(&st, doc_);
    TextString clip, none, key, band, chosen;
    FormattedText* formatted = nullptr;
    const PageReference* ref = nullptr;
    uint16_t cont = 0, back = 0, n = 0;
    int32_t mode = 0, tab = 0;
    uint32_t picture = 0;
    engine_->DescribePage(&clip, &none, &key, &band, &formatted, &ref, &cont, &back, &binding, &n, &chosen, &mode,
                          &tab, &picture);
    FormInstance* page = binding.GetFormInstance(&st);
    return page && *page->GetNameKey() == NameKey(form.c_str()) ? page : First(form.c_str());
  }
  // "start", "continue", "press LABEL", "type FORM.FIELD[#row] TEXT",
  // "var NAME TEXT" (an interview answer kept in the worksheet); the result
  // is the page's key with " finished" or " moved", or "typed".
  std::string Do(const std::string& action) {
    std::string verb = action.substr(0, action.find(' '));
    std::string rest = action.size() > verb.size() ? action.substr(verb.size() + 1) : std::string();
    StatusCode st = kStatusOk;
    if (verb == "start") {
      st = engine_->GoToPage(nullptr, 1);
      if (!st) st = Settle("");
    } else if (verb == "continue") {
      st = Settle("");
    } else if (verb == "press") {
      st = Settle(rest);
    } else if (verb == "type" || verb == "var") {
      std::string target = rest.substr(0, rest.find(' '));
      std::string text = rest.substr(target.size() + 1);
      if (verb == "var") {
        StatusCode vs = kStatusOk;
        st = engine_->SetVariableValue(Field("IVW", target.c_str()), ValueRecord::Make(&vs, 7, 0, text.c_str()));
        Recalculate();
        return st ? "status " + std::to_string(st) : "typed";
      }
      std::string form = target.substr(0, target.find('.'));
      std::string field = target.substr(form.size() + 1);
      uint16_t sub = 0;
      if (field.find('#') != std::string::npos) {
        sub = static_cast<uint16_t>(std::stoi(field.substr(field.find('#') + 1)));
        field.resize(field.find('#'));
      }
      Type(PageCopy(form), field.c_str(), text.c_str(), sub);
      Recalculate();
      return "typed";
    } else {
      return "unknown action";
    }
    Recalculate();
    if (st) return "status " + std::to_string(st);
    TextString key = engine_->GetPageKey();
    return std::string(key.Text() ? key.Text() : "-") + (finished_ ? " finished" : "") + (moved_ ? " moved" : "");
  }

  struct Step {
    const char* action;
    const char* expect;  // the page after it; "*" takes any
  };
  void Walk(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(std::to_string(i) + ": " + steps[i].action);
      std::string got = Do(steps[i].action);
      if (std::string(steps[i].expect) != "*") {
        EXPECT_EQ(got, steps[i].expect);
      }
    }
  }

  // Continues to page `key`, answering No to a question page and Done on a
  // loop's list; the page reached.
  std::string RunTo(const std::string& key) {
    for (int i = 0; i < 60; ++i) {
      TextString shown = engine_->GetPageKey();
      std::string page = shown.Text() ? shown.Text() : "";
      if (page == key) return page;
      std::string got = Do(page == "COGSQ" ? "press No" : page.size() > 4 && page.substr(page.size() - 4) == "LIST" ? "press Done" : "continue");
      if (got.find(" finished") != std::string::npos || got.find("status") == 0) return got;
    }
    return "no page " + key;
  }

  // Copy `copy` (from 1) of a form, in the return's order.
  FormInstance* Copy(const char* form, int copy) {
    int n = 0;
    for (FormInstance* f : doc_->GetInstanceList()) {
      if (*f->GetNameKey() == NameKey(form) && ++n == copy) return f;
    }
    return nullptr;
  }
  struct Stored {
    const char* form;
    int copy;
    const char* field;  // FIELD or FIELD#row
    const char* value;  // the canonical text
  };
  void ExpectStored(const std::vector<Stored>& values) {
    for (const Stored& v : values) {
      std::string field = v.field;
      uint16_t sub = 0;
      if (field.find('#') != std::string::npos) {
        sub = static_cast<uint16_t>(std::stoi(field.substr(field.find('#') + 1)));
        field.resize(field.find('#'));
      }
      EXPECT_EQ(Text(Copy(v.form, v.copy), field.c_str(), sub), v.value)
          << v.form << " copy " << v.copy << " " << v.field;
    }
  }

  // Works out the return after an answer (a walk with the form engine).
  virtual void Recalculate() {}

  // The program's compiled library `name` (with the carry-over library).
  void Use(const char* name) {
    source_ = TD_FORMS_DIR;
    files_ = {std::string(name) + ".RES", "CARRY.RES"};
    library_ = name;
  }

  bool finished_ = false, moved_ = false;
};
