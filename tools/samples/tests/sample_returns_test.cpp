// Every sample return of data/samples, as the build wrote it: the return
// file opens as a document's own file, holds one return of the sample's
// library, and every value line of the sample is in it, in its copy and row.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentFile.h"
#include "document/DocumentSet.h"
#include "document/FormDocument.h"
#include "document/FormInstance.h"
#include "document/ResourceForms.h"
#include "foundation/FilePath.h"
#include "foundation/StreamBase.h"
#include "tools/samples/SampleSource.h"

namespace {

// Reads back the return files the build wrote and compares them with the sample texts they came
// from. A test parses the sample, loads its library in a scratch folder, opens the built file
// through BuiltFile and makes each return from the file's index, which CheckSampleReturn then
// compares with the sample. The built files must exist before the tests run. The input stream has
// to stay open until the last return is made, so ReleaseInput follows the calls of Return.
bool ReadText(const std::string& path, std::string* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
  std::fclose(f);
  return true;
}

// The names come in the order the folder gives them, which is not sorted. A folder that cannot be
// opened gives an empty list, which the test has to refuse or it would pass without checking
// anything.
std::vector<std::string> Samples() {
  std::vector<std::string> names;
  if (DIR* d = opendir(TD_SAMPLES_SRC)) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      // ".sample" is 7 characters; asking for more than 7 leaves out a file named only by the
      // ending. "F1120.sample" has 12, so the first 5 are kept.
      if (n.size() > 7 && n.compare(n.size() - 7, 7, ".sample") == 0) names.push_back(n.substr(0, n.size() - 7));
    }
    closedir(d);
  }
  return names;
}

bool ReadSample(const std::string& name, SampleSource* sample, std::string* error) {
  std::string text;
  if (!ReadText(std::string(TD_SAMPLES_SRC) + "/" + name + ".sample", &text)) {
    *error = name + ": cannot read";
    return false;
  }
  // The parser gets the file name without its folder, so its messages begin "NAME.sample:".
  return ParseSample(name + ".sample", text, sample, error);
}

// A built file opened as a document's own file, beside a scratch shared
// file, with its index read.
struct BuiltFile {
  // Members are destroyed from the last to the first, so the set outlives the input stream and the
  // index.
  std::unique_ptr<DocumentSet> set;
  DocumentFile* file = nullptr;
  std::unique_ptr<FileInputStream> input;
  ReturnIndex index;

  // A failed ASSERT leaves only this function, not the test that called it. Callers wrap the call
  // in ASSERT_NO_FATAL_FAILURE so that they don't go on with a half-opened file.
  void Open(const SampleLibrary& library, const std::string& scratch, const std::string& built) {
    StatusCode st = 0;
    set.reset(new DocumentSet(&st, library.Forms(),
                              new FilePath(&st, SampleProgramPath(scratch + "/SHARED.DAT").c_str())));
    ASSERT_EQ(0, st);
    file = new DocumentFile(&st, set.get());
    ASSERT_EQ(0, st);
    input.reset(
        new FileInputStream(&st, SampleProgramPath(built).c_str(), StreamBase::kBinary | StreamBase::kReadable));
    ASSERT_EQ(0, st) << "not built: " << built;
    ASSERT_EQ(0, file->OpenInput(*input));
    ASSERT_EQ(0, file->OpenFile(index));
  }
  // The index must hold entry i, or at() throws, so the tests check its size first. A failed
  // status is only recorded here because ASSERT cannot be used in a function that returns a value;
  // callers test the pointer.
  FormDocument* Return(size_t i) {
    StatusCode st = 0;
    NameKey key;
    FormDocument* document = file->CreateReturnBy(&st, &index.at(i), &key, 0, 1);
    EXPECT_EQ(0, st);
    return document;
  }
};

TEST(SampleReturns, EachLoadsBackWithEveryValue) {
  const std::vector<std::string> names = Samples();
  ASSERT_FALSE(names.empty()) << "no samples in " << TD_SAMPLES_SRC;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string error;
    SampleSource sample;
    ASSERT_TRUE(ReadSample(name, &sample, &error)) << error;
    const std::string scratch = std::string(TD_TEST_OUT) + "/returns_" + name;
    mkdir(scratch.c_str(), 0755);
    SampleLibrary library;
    ASSERT_TRUE(library.Load(TD_FORMS_HOST, scratch, sample.library, &error)) << error;
    BuiltFile built;
    ASSERT_NO_FATAL_FAILURE(built.Open(library, scratch, std::string(TD_SAMPLES_OUT) + "/" + name + ".DAT"));
    ASSERT_EQ(1u, built.index.size());
    FormDocument* document = built.Return(0);
    ASSERT_TRUE(document);
    EXPECT_EQ(sample.library, document->GetName().Text());
    ASSERT_EQ(0, built.file->ReleaseInput());
    EXPECT_TRUE(CheckSampleReturn(sample, document, &error)) << error;
    // Every copy the sample names came back, and no other.
    std::map<std::string, uint16_t> copies;
    // Keeps the highest copy number named for each form; a form seen for the first time starts at
    // 0. A sample naming only F4562#3 expects three instances, because the lower copies are made
    // too.
    for (const SampleValue& v : sample.values) copies[v.form] = std::max(copies[v.form], v.copy);
    for (const SampleInstance& i : sample.instances) copies[i.form] = std::max(copies[i.form], i.copy);
    for (const auto& c : copies) EXPECT_EQ(c.second, SampleInstancesOf(document, c.first).size()) << c.first;
  }
}

// The file of three returns holds each sample's return, in the samples'
// order, each with every value of its sample.
TEST(SampleReturns, TheFileOfThreeHoldsEachSamplesReturnInOrder) {
  // Each name is used as the sample's file name, as its library and as the expected name in the
  // index, so this list also fixes the order being tested.
  const std::vector<std::string> names = {"F1120", "F1120S", "F1065"};
  std::vector<SampleSource> samples(names.size());
  std::string error;
  for (size_t i = 0; i < names.size(); ++i) ASSERT_TRUE(ReadSample(names[i], &samples[i], &error)) << error;
  const std::string scratch = std::string(TD_TEST_OUT) + "/returns_three";
  mkdir(scratch.c_str(), 0755);
  SampleLibrary library;
  ASSERT_TRUE(library.Load(TD_FORMS_HOST, scratch, names, &error)) << error;
  BuiltFile built;
  ASSERT_NO_FATAL_FAILURE(built.Open(library, scratch, std::string(TD_SAMPLES_OUT) + "/several/THREE.DAT"));
  ASSERT_EQ(names.size(), built.index.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(names[i].c_str(), built.index[i].name.Text());
    FormDocument* document = built.Return(i);
    ASSERT_TRUE(document);
    EXPECT_TRUE(CheckSampleReturn(samples[i], document, &error)) << error;
  }
  // Released only after the loop, since every return of the file is made through the same open
  // input.
  EXPECT_EQ(0, built.file->ReleaseInput());
}

}  // namespace
