// Saves and loads a return of 10,000 field values over 200 form instances
// through the document file, beside the floor: the same bytes written to a
// temporary file with one write, a flush to disk, an atomic rename and a sync
// of the folder. A save and a floor run take turns in each round, so load on
// the machine falls on both alike. Medians with minimum and maximum; ends
// with `benchmark,metric,value` lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"

namespace {

constexpr int kInstances = 200;
constexpr int kFieldsPerInstance = 50;
constexpr int kRuns = 25;

double Now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Spread {
  double median = 0, min = 0, max = 0;
};
Spread Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return Spread{v[v.size() / 2], v.front(), v.back()};
}

MemoryCatalog* MakeCatalog() {
  MemoryCatalog* cat = new MemoryCatalog(5);
  MemoryLibrary* lib = cat->Add(new MemoryLibrary("BENCH", "BIG"));
  MemoryForm* form = lib->Add(new MemoryForm("BIG", 2, 0, kFormInDocumentFile));
  for (int f = 0; f < kFieldsPerInstance; ++f) {
    char name[9];
    std::snprintf(name, sizeof name, "F%d", f);
    form->AddField(name, f % 10 == 0 ? 7 : 12);
  }
  return cat;
}

void Fill(FormDocument* d) {
  StatusCode st = kStatusOk;
  for (int i = 0; i < kInstances; ++i) {
    FormInstance* inst = d->CreateInstance(&st, NameKey("BIG"), 0);
    if (!inst) std::exit(2);
    for (uint16_t f = 1; f <= kFieldsPerInstance; ++f) {
      if (f % 10 == 1) {
        ValueRecord* r = ValueRecord::Make(&st, 7, 0, "Description of the line");
        inst->SetFieldValue(f, 0, r, StoreOrigin::User);
        delete r;
      } else {
        inst->StoreValue(f, 0, 1234567890123LL + i * 1000 + f, false, StoreOrigin::User);
      }
    }
  }
}

double FloorRun(const std::string& folder, const std::vector<uint8_t>& bytes) {
  std::string temp = folder + "/floor.tmp";
  std::string target = folder + "/floor.doc";
  double t0 = Now();
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fsync(fd) != 0) {
    std::exit(3);
  }
  close(fd);
  if (rename(temp.c_str(), target.c_str()) != 0) std::exit(4);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return Now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
  char templ[] = "/tmp/docbenchXXXXXX";
  std::string folder = argc > 1 ? argv[1] : mkdtemp(templ);
  std::string path = folder + "/bench.doc";
  MemoryCatalog* cat = MakeCatalog();
  StatusCode st = kStatusOk;
  DocumentSet* set = new DocumentSet(&st, cat, new FilePath(&st, path.c_str()));
  DocumentFile* file = new DocumentFile(&st, set);
  FormDocument* d = new FormDocument(&st, file, "BENCH");
  if (st) return 1;
  Fill(d);
  std::vector<double> save, load, floor, build;
  std::vector<uint8_t> image;
  for (int run = 0; run < kRuns; ++run) {
    double t0 = Now();
    if (file->SaveAll() != kStatusOk) return 5;
    save.push_back(Now() - t0);
    if (image.empty()) {  // the floor writes the bytes of the first save
      FILE* f = std::fopen(path.c_str(), "rb");
      if (!f) return 8;
      int c;
      while ((c = std::fgetc(f)) != EOF) image.push_back(static_cast<uint8_t>(c));
      std::fclose(f);
    }
    floor.push_back(FloorRun(folder, image));
    ByteWriter img;
    std::vector<FormDocument*> list(1, d);
    t0 = Now();
    if (file->BuildImage(list, nullptr, 0, img) != kStatusOk) return 9;
    build.push_back(Now() - t0);
    DocumentFile* reader = new DocumentFile(&st, set);
    t0 = Now();
    if (reader->LoadAll() != kStatusOk) return 6;
    load.push_back(Now() - t0);
    if (reader->GetReturnAt(0)->GetInstanceCount() != kInstances) return 7;
    delete reader;
  }
  const Spread s = Of(save), l = Of(load), fl = Of(floor), b = Of(build);
  std::printf("return: %d instances, %d values, %zu bytes; %d rounds\n", kInstances, kInstances * kFieldsPerInstance,
              image.size(), kRuns);
  auto line = [](const char* what, const Spread& x) {
    std::printf("%-42s median %8.3f ms  min %8.3f  max %8.3f\n", what, x.median, x.min, x.max);
  };
  line("save (safe save: temp, flush, replace)", s);
  line("floor (write + fsync + rename + dir sync)", fl);
  line("build the image alone", b);
  line("load", l);
  const double over = s.median / fl.median;
  std::printf("save is %.2fx the floor\n", over);
  std::printf("goal save <= 1.5x the floor  %s (%.2f)\n", over <= 1.5 ? "holds" : "DOES NOT HOLD", over);
  std::printf("benchmark,metric,value\n");
  std::printf("document,file_bytes,%zu\n", image.size());
  auto csv = [](const char* row, const Spread& x) {
    std::printf("document,%s_ms_median,%.3f\ndocument,%s_ms_min,%.3f\ndocument,%s_ms_max,%.3f\n", row, x.median, row,
                x.min, row, x.max);
  };
  csv("save", s);
  csv("floor_write_fsync_rename", fl);
  csv("build_image", b);
  csv("load", l);
  std::printf("document,save_over_floor,%.2f\n", over);
  std::printf("document_goal,save_at_most_1.5x_floor,%d\n", over <= 1.5 ? 1 : 0);
  delete set;
  delete cat;
  std::remove(path.c_str());
  std::remove((folder + "/floor.doc").c_str());
  if (argc <= 1) rmdir(folder.c_str());
  return 0;
}
