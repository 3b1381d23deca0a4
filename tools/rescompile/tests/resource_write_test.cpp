#include <gtest/gtest.h>

#include <string>

#include "foundation/FilePath.h"
#include "foundation/IndexedFileHandle.h"
#include "foundation/OpenFileRegistry.h"
#include "foundation/StdioFile.h"
#include "tools/rescompile/ResourceSource.h"

namespace {

std::string WindowsForm(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

FilePath PathOf(const std::string& text) {
  StatusCode s = kStatusOk;
  FilePath p(&s, text.c_str());
  EXPECT_EQ(s, kStatusOk);
  return p;
}

std::string Read(IndexedFileHandle& h, uint16_t type, uint16_t sub) {
  MemoryBlock block;
  StatusCode s = h.ReadItem(block, type, sub);
  if (s != kStatusOk) return "<status " + std::to_string(s) + ">";
  if (block.Size() == 0) return std::string();
  std::string bytes(static_cast<const char*>(block.Lock()), block.Size());
  block.Unlock();
  return bytes;
}

TEST(ResourceWrite, CompiledFilesAreSharedByTheRegistry) {
  const char* text =
      "item 20 1\n text \"twenty\"\nend\n"
      "item 10 2\n text \"ten two\"\nend\n"
      "item 10 1\nend\n";
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    ResourceSource source;
    std::string error;
    ASSERT_TRUE(ParseResourceSource(std::string("order ") + order + "\n" + text, "", &source, &error))
        << error;
    std::string path = WindowsForm(TD_TEST_OUT) + "\\compiled_" + order + ".res";
    DeleteNamedFile(path.c_str());
    ASSERT_EQ(WriteResourceFile(source, path), kStatusOk);
    // The output is never written over.
    EXPECT_EQ(WriteResourceFile(source, path), kStatusFileExists);

    StatusCode s = kStatusOk;
    IndexedFileHandle a(&s, PathOf(path)), b(&s, PathOf(path)), w(&s, PathOf(path));
    ASSERT_EQ(a.OpenReadOnly(), kStatusOk);
    ASSERT_EQ(b.OpenReadOnly(), kStatusOk);
    EXPECT_EQ(a.File(), b.File());
    EXPECT_EQ(a.File()->ReferenceCount(), 2);
    EXPECT_EQ(a.File()->IsReversed(), std::string(order) == "big");
    EXPECT_EQ(a.File()->TypeCount(), 2);
    EXPECT_EQ(w.OpenReadWrite(), kStatusResourceFileBusy);
    EXPECT_EQ(Read(a, 10, 1), "");
    EXPECT_EQ(Read(b, 10, 2), "ten two");
    EXPECT_EQ(Read(a, 20, 1), "twenty");
    EXPECT_EQ(Read(a, 20, 2), "<status 149>");
    EXPECT_EQ(a.Close(), kStatusOk);
    EXPECT_EQ(b.Close(), kStatusOk);
    EXPECT_EQ(OpenFileRegistry::CloseAllUnused(), kStatusOk);
    EXPECT_EQ(OpenFileRegistry::Count(), 0);
  }
}

}  // namespace
