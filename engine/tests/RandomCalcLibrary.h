#pragma once
// A generated calculation library for the engine's differential tests: forms
// F0.. (F0 the main form, the last the statement S), each with inputs I0..
// and calculated fields C0.. whose random acyclic rules read every relation
// (own fields, prev., another form's copy 0, all, parent., main., children,
// statement(...)). Fields carry levels and a rule reads only lower levels,
// so the graph is acyclic. I1 (type 16) holds the shares `allocate` reads
// and is read by nothing else.
#include <random>
#include <string>
#include <vector>

struct RandomCalcLibrary {
  int forms = 0, inputs = 4, calcs = 0;
  std::string dir, src;                  // field directory text and .calc source
  std::vector<int> parent;               // each form's parent form, -1 none
  std::vector<std::vector<bool>> calc;   // [form][field]: a calc (not default) rule's target

  int Fields() const { return inputs + calcs; }
  int StatementForm() const { return forms - 1; }
  std::string FieldName(int f) const { return f < inputs ? "I" + std::to_string(f) : "C" + std::to_string(f - inputs); }
  std::string FormName(int g) const { return g == StatementForm() ? "S" : "F" + std::to_string(g); }
};

inline RandomCalcLibrary GenerateRandomCalcLibrary(std::mt19937& rng, int forms, int calcs, int levels) {
  RandomCalcLibrary gen;
  gen.forms = forms;
  gen.calcs = calcs;
  const int fields = gen.Fields(), inputs = gen.inputs, statement = gen.StatementForm();
  gen.parent.assign(forms, -1);
  gen.calc.assign(forms, std::vector<bool>(fields, false));
  std::vector<std::vector<int>> level(forms, std::vector<int>(fields, 0));
  for (int g = 0; g < forms; ++g) {
    gen.dir += "form " + gen.FormName(g) + "\n";
    for (int f = 0; f < fields; ++f) gen.dir += "  " + gen.FieldName(f) + (f == 1 ? " 16\n" : " 10\n");
    for (int f = inputs; f < fields; ++f) level[g][f] = 1 + static_cast<int>(rng() % levels);
    if (g >= 2 && g < statement && rng() % 3 == 0) gen.parent[g] = 1 + static_cast<int>(rng() % (g - 1));
  }
  gen.src = "main F0\nstatement S\n";
  for (int g = 0; g < forms; ++g) {
    gen.src += "form " + gen.FormName(g) + (gen.parent[g] >= 0 ? " under " + gen.FormName(gen.parent[g]) : "") + "\n";
    for (int f = inputs; f < fields; ++f) {
      const int lv = level[g][f];
      auto pick = [&](int form, std::string* name) {
        std::vector<int> ok;
        for (int k = 0; k < fields; ++k)
          if (level[form][k] < lv && k != 1) ok.push_back(k);
        if (ok.empty()) return false;
        *name = gen.FieldName(ok[rng() % ok.size()]);
        return true;
      };
      auto term = [&]() -> std::string {
        std::string n;
        for (int tries = 0; tries < 8; ++tries) {
          const int kind = static_cast<int>(rng() % 9);
          const int other = static_cast<int>(rng() % forms);
          switch (kind) {
            case 0: case 1: if (pick(g, &n)) return n; break;
            case 2: return "prev." + gen.FieldName(rng() % 2 ? 0 : static_cast<int>(2 + rng() % (fields - 2)));
            case 3: if (other != g && pick(other, &n)) return gen.FormName(other) + "." + n; break;
            case 4: if (other != g && pick(other, &n)) return "all " + gen.FormName(other) + "." + n; break;
            case 5: if (gen.parent[g] >= 0 && pick(gen.parent[g], &n)) return "parent." + n; break;
            case 6: if (g != 0 && pick(0, &n)) return "main." + n; break;
            case 7:
              for (int c = 0; c < forms; ++c)
                if (gen.parent[c] == g && pick(c, &n)) return "children " + gen.FormName(c) + "." + n;
              break;
            case 8:
              if (g != statement && pick(statement, &n))
                return "statement(" + gen.FieldName(rng() % 2 ? 0 : 2) + ")." + n;
              break;
          }
        }
        return "I0";
      };
      std::string e;
      switch (rng() % 6) {
        case 0: e = "round(" + term() + " * 21%)"; break;
        case 1: e = "if(" + term() + " > " + term() + ", " + term() + ", " + term() + ")"; break;
        case 2: e = "max(" + term() + ", " + term() + ") - min(" + term() + ", 3)"; break;
        case 3: e = "allocate(" + term() + ", I1)"; break;
        case 4: e = term() + " + count(all " + gen.FormName(static_cast<int>(rng() % forms)) + ") * first()"; break;
        default: e = term() + " + " + term() + " - " + term(); break;
      }
      const bool isCalc = rng() % 5 != 0;
      gen.calc[g][f] = isCalc;
      gen.src += std::string(isCalc ? " calc " : " default ") + gen.FieldName(f) + " = " + e + "\n";
    }
    gen.src += " check K" + std::to_string(g) + " warning on C0 when C0 > 1000 and not isset(I2) \"C0 is large.\"\n";
  }
  return gen;
}
