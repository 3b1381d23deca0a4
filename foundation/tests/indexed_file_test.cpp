/*
 * Builds small resource files as byte strings, opens them through `IndexedFileHandle`, and
 * compares status codes, registry counts and the resulting bytes with hand-computed layouts. A
 * file here is a 16-byte header, an index of 12-byte entries in key order, and items with a
 * 10-byte head. `Packed` produces that layout from a map and doubles as the expected image after a
 * commit. The handles share one process-wide `OpenFileRegistry`, so the fixture empties it around
 * each test and replaces its clock with `TestClock`. A closed reader stays registered while a
 * closed writer does not, and many of the count checks rest on that difference.
 */
#include "foundation/IndexedFileHandle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/FilePath.h"
#include "foundation/Memory.h"
#include "foundation/OpenFileRegistry.h"
#include "foundation/ResourceFileFormat.h"
#include "file_test_util.h"

namespace {

using filetest::ReadBytes;
using filetest::WriteBytes;

// ---------------------------------------------------------------------------
// Building files by hand.

std::string U16(uint16_t v, bool big = false) {
  uint8_t b[2];
  resfile::Put16(b, v, big);
  // The explicit length matters because either byte may be zero, and a plain C string would end
  // there.
  return std::string(reinterpret_cast<char*>(b), 2);
}

std::string U32(uint32_t v, bool big = false) {
  uint8_t b[4];
  resfile::Put32(b, v, big);
  return std::string(reinterpret_cast<char*>(b), 4);
}

// The header is 4 + 1 + 5 + 2 + 4 = 16 bytes. The length 5 on the literal keeps its last byte,
// which is zero; without it the header would be 15 bytes and both counts would shift.
std::string Header(uint16_t types, uint32_t entries, bool big = false) {
  return std::string("XPRF") + char(big ? 1 : 0) + std::string("\x01\x10\x0c\x0a\x00", 5) +
         U16(types, big) + U32(entries, big);
}

// Twelve bytes in the chosen byte order. The offset counts from the start of the file, and the
// length includes the item's 10-byte head.
std::string Entry(uint16_t type, uint16_t sub, uint32_t offset, uint32_t length, bool big = false) {
  return U16(type, big) + U16(sub, big) + U32(offset, big) + U32(length, big);
}

// The head holds the total size, then the data size, then two zero bytes. "abc" gives 13, 3, 0, 0
// and the three letters, 13 bytes in all.
std::string Item(const std::string& data, bool big = false) {
  uint32_t n = static_cast<uint32_t>(data.size());
  return U32(n + 10, big) + U32(n, big) + std::string(2, '\0') + data;
}

// Ordered by type, then by sub, both unsigned. Walking a `std::map` with this key therefore gives
// the order in which the index has to be stored.
struct Key {
  uint16_t type, sub;
  bool operator<(const Key& o) const { return type != o.type ? type < o.type : sub < o.sub; }
};

// A file of the given items, laid out in key order directly behind the index.
std::string Packed(const std::map<Key, std::string>& items, bool big = false) {
  std::string index, data;
  // The first item starts where the index ends: at 28 for one item, at 40 for two.
  uint32_t offset = 16 + 12 * static_cast<uint32_t>(items.size());
  uint16_t types = 0;
  // An int, so that -1 differs from every 16-bit type, 0xFFFF included, and the first key always
  // counts as a new type.
  int lastType = -1;
  for (const auto& [key, bytes] : items) {
    // Counting changes is enough because the map keeps keys of one type next to each other.
    if (key.type != lastType) ++types;
    lastType = key.type;
    index += Entry(key.type, key.sub, offset, static_cast<uint32_t>(bytes.size()) + 10, big);
    data += Item(bytes, big);
    offset += static_cast<uint32_t>(bytes.size()) + 10;
  }
  return Header(types, static_cast<uint32_t>(items.size()), big) + index + data;
}

// Reproducible filler whose bytes depend on position and seed, so a shifted, cut or swapped item
// shows up in a comparison.
std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + 3) & 0xFF);
  return s;
}

std::string BlockBytes(MemoryBlock& block) {
  // An empty block returns before `Lock`, so no pointer is needed for zero bytes. Otherwise the
  // copy is made before `Unlock`, while the pointer is still valid.
  if (block.Size() == 0) return std::string();
  const char* p = static_cast<const char*>(block.Lock());
  std::string s(p, block.Size());
  block.Unlock();
  return s;
}

// An ASSERT in here leaves this helper and not the calling test, which goes on after a failure.
// Empty data goes through `Resize(0)` instead of `SetData`.
void SetBlock(MemoryBlock& block, const std::string& bytes) {
  if (bytes.empty()) {
    ASSERT_EQ(block.Resize(0), kStatusOk);
  } else {
    ASSERT_EQ(block.SetData(static_cast<uint32_t>(bytes.size()), bytes.data()), kStatusOk);
  }
}

FilePath PathOf(const std::string& text) {
  StatusCode s = kStatusOk;
  FilePath p(&s, text.c_str());
  // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void.
  EXPECT_EQ(s, kStatusOk);
  return p;
}

// The time the registry sees. Tests set it by hand, and it keeps its value from one test to the
// next within a process.
uint32_t gNow = 1000;
uint32_t TestClock() { return gNow; }

class IndexedFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = filetest::ScratchFolder("indexed");
    OpenFileRegistry::SetClock(TestClock);
    // Readers outlive their handles in the registry, so leftovers are closed first; the count
    // checks in the tests assume a start at zero.
    ASSERT_EQ(OpenFileRegistry::CloseAllUnused(), kStatusOk);
    ASSERT_EQ(OpenFileRegistry::Count(), 0);
  }
  void TearDown() override {
    // `CloseAllUnused` skips files that are still in use, so a nonzero count afterwards means that
    // some handle was not closed.
    EXPECT_EQ(OpenFileRegistry::CloseAllUnused(), kStatusOk);
    EXPECT_EQ(OpenFileRegistry::Count(), 0) << "a test left a handle open";
    OpenFileRegistry::SetClock(nullptr);
  }

  // Gives the path without creating anything; `Make` also writes the file.
  std::string PathText(const std::string& name) { return folder_ + "\\" + name; }
  std::string Make(const std::string& name, const std::string& bytes) {
    std::string path = PathText(name);
    WriteBytes(path, bytes);
    return path;
  }

  std::string folder_;
};

// ---------------------------------------------------------------------------
// Opening and reading

TEST_F(IndexedFileTest, MalformedFilesAreRefusedByReaderAndWriter) {
  std::string good = Packed({{{1, 1}, "abc"}});  // data at 28, 13 bytes long
  struct Case { const char* name; std::string bytes; StatusCode expected; };
  // These copies differ from the good file in one byte each, so the refusal can be traced to that
  // byte. Byte 7 holds 12 in a good file.
  std::string badVersion = good;
  badVersion[7] = 13;
  std::string badMagic = good;
  badMagic[0] = 'Y';
  std::string order2 = good;
  order2[4] = 2;
  std::string byte9 = good;
  byte9[9] = 1;
  // Several cases sit on a boundary. Five entries need 16 + 60 = 76 bytes where the file has 28.
  // For 0xFFFFFFFF entries, 16 + 12 * n wraps to 4 in 32 bits, so a check done in 32-bit
  // arithmetic would let it pass. Offset 20 lies inside an index that ends at 28, and length 9 is
  // one below the item head.
  const Case cases[] = {
      {"ten bytes", good.substr(0, 10), kStatusEndOfFile},
      {"empty file", "", kStatusEndOfFile},
      {"byte 7 is 13", badVersion, kStatusBadResourceFile},
      {"bad magic", badMagic, kStatusBadResourceFile},
      {"byte order 2", order2, kStatusBadResourceFile},
      {"byte 9 not 0", byte9, kStatusBadResourceFile},
      {"index past the end", Header(1, 5) + Entry(1, 1, 76, 10), kStatusEndOfFile},
      {"huge entry count", Header(1, 0xFFFFFFFFu) + Entry(1, 1, 28, 10), kStatusEndOfFile},
      {"equal keys", Header(1, 2) + Entry(1, 1, 40, 10) + Entry(1, 1, 50, 10) + Item("") + Item(""),
       kStatusBadResourceFile},
      {"unsorted types", Header(2, 2) + Entry(2, 1, 40, 10) + Entry(1, 1, 50, 10) + Item("") + Item(""),
       kStatusBadResourceFile},
      {"unsorted sub-ids", Header(1, 2) + Entry(1, 2, 40, 10) + Entry(1, 1, 50, 10) + Item("") +
                               Item(""),
       kStatusBadResourceFile},
      {"first key 0 0", Header(1, 1) + Entry(0, 0, 28, 10) + Item(""), kStatusBadResourceFile},
      {"offset inside the index", Header(1, 1) + Entry(1, 1, 20, 10) + Item(""),
       kStatusBadResourceFile},
      {"offset zero", Header(1, 1) + Entry(1, 1, 0, 10) + Item(""), kStatusBadResourceFile},
      {"length below the head", Header(1, 1) + Entry(1, 1, 28, 9) + Item(""),
       kStatusBadResourceFile},
      {"item longer than the file", Header(1, 1) + Entry(1, 1, 28, 200) + Item("abc"),
       kStatusEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Make("bad.res", c.bytes);
    for (bool write : {false, true}) {
      SCOPED_TRACE(write ? "read-write" : "read-only");
      StatusCode s = kStatusOk;
      IndexedFileHandle h(&s, PathOf(path));
      // The constructor succeeds even for a malformed file; the contents are judged when the file
      // is opened.
      ASSERT_EQ(s, kStatusOk);
      EXPECT_EQ(write ? h.OpenReadWrite() : h.OpenReadOnly(), c.expected);
      EXPECT_FALSE(h.IsOpen());
      // A refused open must leave no registry entry, or the second mode of this loop would meet
      // the remains of the first.
      EXPECT_EQ(OpenFileRegistry::Count(), 0);
    }
    DeleteNamedFile(path.c_str());
  }
}

TEST_F(IndexedFileTest, ItemsReadByKeyInBothByteOrders) {
  // Sizes run from zero to 5000 bytes. Types 0x8000 and 0xFFFF would sort before 1 if keys were
  // compared as signed numbers, and (7, 0) shows that a zero sub is valid when the type is not
  // zero. Six entries with types 1, 7, 0x8000 and 0xFFFF give a type count of 4.
  std::map<Key, std::string> items = {
      {{1, 1}, ""},          {{1, 2}, Pattern(1, 1)},     {{1, 0xFFFF}, Pattern(100, 2)},
      {{7, 0}, Pattern(101, 3)}, {{0x8000, 5}, Pattern(5000, 4)}, {{0xFFFF, 0xFFFF}, "last"},
  };
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    std::string path = Make(big ? "big.res" : "little.res", Packed(items, big));
    StatusCode s = kStatusOk;
    IndexedFileHandle h(&s, PathOf(path));
    ASSERT_EQ(h.OpenReadOnly(), kStatusOk);
    // Reversed means that the file's order differs from the host's, so equating it with big-endian
    // holds on a little-endian host.
    EXPECT_EQ(h.File()->IsReversed(), big);
    EXPECT_EQ(h.File()->TypeCount(), 4);
    EXPECT_EQ(h.File()->EntryCount(), 6u);
    for (const auto& [key, bytes] : items) {
      SCOPED_TRACE(std::to_string(key.type) + "/" + std::to_string(key.sub));
      EXPECT_TRUE(h.HasItem(key.type, key.sub));
      MemoryBlock block;
      ASSERT_EQ(h.ReadItem(block, key.type, key.sub), kStatusOk);
      EXPECT_EQ(block.Size(), bytes.size());
      EXPECT_EQ(BlockBytes(block), bytes);
    }
    MemoryBlock block;
    EXPECT_FALSE(h.HasItem(1, 3));
    EXPECT_EQ(h.ReadItem(block, 1, 3), kStatusIndexKeyNotFound);
    // Reading the key (0, 0) is an ordinary miss, although storing it is refused.
    EXPECT_EQ(h.ReadItem(block, 0, 0), kStatusIndexKeyNotFound);
    EXPECT_TRUE(block.IsEmpty());

    ItemArray keys(false, 0, 8);
    ASSERT_EQ(h.ListKeys(keys), kStatusOk);
    ASSERT_EQ(keys.Count(), 6);
    // The map walks in key order, so this loop also checks that `ListKeys` returns the keys in
    // that order.
    uint16_t i = 0;
    for (const auto& entry : items) {
      const auto* k = static_cast<const ResourceKeyRecord*>(keys.At(i++));
      EXPECT_EQ(k->type, entry.first.type);
      EXPECT_EQ(k->subId, entry.first.sub);
    }
    // The listed key records are separate allocations held by this array, and they are released
    // here before it goes out of scope.
    keys.DeleteAll();
    EXPECT_EQ(h.Close(), kStatusOk);
  }
}

TEST_F(IndexedFileTest, ItemHeadsAreCheckedWhenRead) {
  // Index entries that fit the file, over heads that do not.
  struct Case { const char* name; std::string item; StatusCode expected; };
  // 0xFFFFFFFF + 10 wraps to 9 in 32 bits, so this head agrees with itself if the sum is taken
  // there. The total has to be refused for being below 10.
  std::string total9 = U32(9) + U32(0xFFFFFFFFu) + std::string(2, '\0');
  // The two sizes agree, 190 + 10 = 200, but the item holds 50 bytes and ends the file. Only a
  // comparison with the file's end finds this one.
  std::string claims200 = U32(200) + U32(190) + std::string(2, '\0') + Pattern(40, 1);
  // The data size asks for a total of 21, one more than the 20 stated, while the 20 bytes
  // themselves match the index entry.
  std::string sizeDiffers = U32(20) + U32(11) + std::string(2, '\0') + Pattern(10, 1);
  std::string byte8 = U32(10) + U32(0) + std::string("\x01\x00", 2);
  // 0xFFFFFEF6 + 10 is exactly 0xFFFFFF00, so the head is consistent again and the file's end has
  // to decide. The expected status is end of file, not a bad file.
  std::string hugeData = U32(0xFFFFFF00u) + U32(0xFFFFFEF6u) + std::string(2, '\0') + Pattern(150, 1);
  const Case cases[] = {
      {"total 9", total9, kStatusBadResourceFile},
      {"claims 200 bytes 50 before the end", claims200, kStatusEndOfFile},
      {"total is not data size + 10", sizeDiffers, kStatusBadResourceFile},
      {"byte 8 not 0", byte8, kStatusBadResourceFile},
      {"data size past the file", hugeData, kStatusEndOfFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry carries the item's true size, so the index passes when the file is opened and the
    // failure comes from `ReadItem`.
    uint32_t length = static_cast<uint32_t>(c.item.size());
    std::string path = Make("head.res", Header(1, 1) + Entry(3, 4, 28, length) + c.item);
    StatusCode s = kStatusOk;
    IndexedFileHandle h(&s, PathOf(path));
    ASSERT_EQ(h.OpenReadOnly(), kStatusOk);
    MemoryBlock block;
    EXPECT_EQ(h.ReadItem(block, 3, 4), c.expected);
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(h.Close(), kStatusOk);
    // `Close` leaves the reader registered under this path. It has to go before the file is
    // deleted and the next case writes other bytes under the same name.
    EXPECT_EQ(OpenFileRegistry::CloseAllUnused(), kStatusOk);
    DeleteNamedFile(path.c_str());
  }
}

TEST_F(IndexedFileTest, HandleStates) {
  std::string path = Make("states.res", Packed({{{1, 1}, "x"}}));
  StatusCode s = kStatusOk;
  IndexedFileHandle h(&s, PathOf(path));
  MemoryBlock block;
  ItemArray keys;
  EXPECT_FALSE(h.IsOpen());
  // A handle that is not open answers with the same status for each operation, but `HasItem` has
  // no status to return and just says false.
  EXPECT_EQ(h.ReadItem(block, 1, 1), kStatusHandleNotOpen);
  EXPECT_EQ(h.WriteItem(1, 1, block), kStatusHandleNotOpen);
  EXPECT_EQ(h.DeleteItem(1, 1), kStatusHandleNotOpen);
  EXPECT_EQ(h.Commit(), kStatusHandleNotOpen);
  EXPECT_EQ(h.ListKeys(keys), kStatusHandleNotOpen);
  EXPECT_EQ(h.Close(), kStatusHandleNotOpen);
  EXPECT_FALSE(h.HasItem(1, 1));

  ASSERT_EQ(h.OpenReadOnly(), kStatusOk);
  // An open handle refuses another open in either mode, as well as creation and `CloseIfUnused`.
  // This is a different status from the one a second handle gets for a file in use.
  EXPECT_EQ(h.OpenReadOnly(), kStatusAlreadyOpen);
  EXPECT_EQ(h.OpenReadWrite(), kStatusAlreadyOpen);
  EXPECT_EQ(h.CloseIfUnused(), kStatusAlreadyOpen);
  EXPECT_EQ(h.CreateIndexedFile(0), kStatusAlreadyOpen);
  SetBlock(block, "y");
  // Changes through a read-only handle are refused as busy, before anything is altered.
  EXPECT_EQ(h.WriteItem(1, 2, block), kStatusResourceFileBusy);
  EXPECT_EQ(h.DeleteItem(1, 1), kStatusResourceFileBusy);
  EXPECT_EQ(h.Commit(), kStatusResourceFileBusy);
  EXPECT_EQ(h.Close(), kStatusOk);
  EXPECT_FALSE(h.IsOpen());
  // The reader stays registered for later users until closed as unused.
  EXPECT_EQ(OpenFileRegistry::Count(), 1);
  // The closed handle still knows its path, which is how it finds the reader left in the registry.
  EXPECT_EQ(h.CloseIfUnused(), kStatusOk);
  EXPECT_EQ(OpenFileRegistry::Count(), 0);

  StatusCode missing = kStatusOk;
  IndexedFileHandle none(&missing, PathOf(PathText("missing.res")));
  EXPECT_EQ(none.OpenReadOnly(), kStatusFileNotFound);
  EXPECT_EQ(none.OpenReadWrite(), kStatusFileNotFound);
}

TEST_F(IndexedFileTest, OutOfMemoryWhileOpening) {
  std::string path = Make("oom.res", Packed({{{1, 1}, "a"}, {{1, 2}, "b"}}));
  // Somewhere among the allocations of an open, each failure point in turn.
  bool opened = false;
  // `n` is the number of allocations that succeed before one fails. The walk ends at the first `n`
  // where a read-only open succeeds; 64 is an upper bound, and the check after the loop reports if
  // it was reached without success.
  for (long n = 0; n < 64 && !opened; ++n) {
    SCOPED_TRACE(n);
    for (bool write : {false, true}) {
      StatusCode s = kStatusOk;
      IndexedFileHandle h(&s, PathOf(path));
      StatusCode r;
      {
        // The scope ends before the result is examined, so `Close` and the registry calls below
        // run with allocation working again.
        AllocFailScope fail(n);
        r = write ? h.OpenReadWrite() : h.OpenReadOnly();
      }
      if (r == kStatusOk) {
        if (!write) opened = true;
        EXPECT_EQ(h.Close(), kStatusOk);
        EXPECT_EQ(OpenFileRegistry::CloseAllUnused(), kStatusOk);
      } else {
        // StdioFile's existence test reports a failed allocation as a missing file.
        EXPECT_TRUE(r == kStatusNoMemory || r == kStatusFileNotFound) << r;
        // Wherever the open broke off, the half-built file must not remain registered.
        EXPECT_EQ(OpenFileRegistry::Count(), 0);
      }
    }
  }
  EXPECT_TRUE(opened);
}

// ---------------------------------------------------------------------------
// The registry

TEST_F(IndexedFileTest, ReadersAreSharedAndWritersExclusive) {
  std::string path = Make("shared.res", Packed({{{1, 1}, "x"}}));
  StatusCode s = kStatusOk;
  IndexedFileHandle a(&s, PathOf(path)), b(&s, PathOf(path)), w(&s, PathOf(path));
  // The same file under another case of its name is the same registry entry.
  std::string upper = path;
  // The cast to unsigned char is required, since `toupper` is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  IndexedFileHandle c(&s, PathOf(upper));
  ASSERT_EQ(s, kStatusOk);

  ASSERT_EQ(a.OpenReadOnly(), kStatusOk);
  ASSERT_EQ(b.OpenReadOnly(), kStatusOk);
  EXPECT_EQ(a.File(), b.File());
  EXPECT_EQ(a.File()->ReferenceCount(), 2);
  EXPECT_EQ(w.OpenReadWrite(), kStatusResourceFileBusy);
  // Called on the registry for a file in use, this returns OK and closes nothing. The handle's own
  // `CloseIfUnused` reports `kStatusAlreadyOpen` instead when that handle is open.
  EXPECT_EQ(OpenFileRegistry::CloseIfUnused(a), kStatusOk);
  EXPECT_EQ(OpenFileRegistry::Count(), 1);

  EXPECT_EQ(b.Close(), kStatusOk);
  EXPECT_EQ(a.File()->ReferenceCount(), 1);
  // One remaining reader is enough to keep the writer out; the reference count has to reach zero.
  EXPECT_EQ(w.OpenReadWrite(), kStatusResourceFileBusy);
  EXPECT_EQ(a.Close(), kStatusOk);

  // Unused: the writer closes the reader and takes the file.
  EXPECT_EQ(OpenFileRegistry::Count(), 1);
  ASSERT_EQ(w.OpenReadWrite(), kStatusOk);
  EXPECT_FALSE(w.File()->IsReader());
  // Held for writing: neither readers nor a second writer get in.
  EXPECT_EQ(c.OpenReadOnly(), kStatusResourceFileBusy);
  EXPECT_EQ(c.OpenReadWrite(), kStatusResourceFileBusy);
  // A file held for writing counts as used, so the sweep passes over it and still returns OK.
  EXPECT_EQ(OpenFileRegistry::CloseAllUnused(), kStatusOk);
  EXPECT_TRUE(w.IsOpen());
  EXPECT_EQ(w.Close(), kStatusOk);
  // Unlike a reader, a writer leaves the registry as soon as it is closed.
  EXPECT_EQ(OpenFileRegistry::Count(), 0);

  ASSERT_EQ(a.OpenReadOnly(), kStatusOk);
  EXPECT_EQ(a.Close(), kStatusOk);
}

// Prepares 45 files, more than the 40 the registry keeps when it can close unused ones. File i
// holds its own number as text, so reading it proves which file was opened.
class RegistryEviction : public IndexedFileTest {
protected:
  void SetUp() override {
    IndexedFileTest::SetUp();
    for (int i = 0; i < 45; ++i) {
      StatusCode s = kStatusOk;
      paths_.push_back(Make("f" + std::to_string(i) + ".res", Packed({{{1, 1}, std::to_string(i)}})));
      handles_.emplace_back(new IndexedFileHandle(&s, PathOf(paths_.back())));
      ASSERT_EQ(s, kStatusOk);
    }
  }
  void TearDown() override {
    // The handles have to go before the base class checks that the registry is empty; as members
    // they would otherwise live until after `TearDown`.
    handles_.clear();
    IndexedFileTest::TearDown();
  }
  // The `StdioFile` here serves as a name to look up; whether the file is registered is decided by
  // its path.
  bool Registered(int i) {
    StatusCode s = kStatusOk;
    StdioFile names(&s, paths_[i].c_str());
    return OpenFileRegistry::Find(names) != nullptr;
  }
  IndexedFileHandle& H(int i) { return *handles_[i]; }

  std::vector<std::string> paths_;
  std::vector<std::unique_ptr<IndexedFileHandle>> handles_;
};

TEST_F(RegistryEviction, OpeningPastFortyClosesTheOldestUnusedReader) {
  // 39 readers released at shuffled times; file 17 was released first.
  for (int i = 0; i < 39; ++i) {
    ASSERT_EQ(H(i).OpenReadOnly(), kStatusOk);
    gNow = 2000 + static_cast<uint32_t>((i * 7 + 20) % 39);
  }
  for (int i = 0; i < 39; ++i) {
    // The clock is set just before each close, so the release times differ from the order of the
    // calls. File 0 is closed first but gets the time 2020, which shows that eviction follows the
    // clock.
    gNow = 2000 + static_cast<uint32_t>((i * 7 + 20) % 39);
    ASSERT_EQ(H(i).Close(), kStatusOk);
  }
  EXPECT_EQ(OpenFileRegistry::Count(), 39);
  int oldest = 0, second = 0;
  for (int i = 0; i < 39; ++i) {
    // 7 and 39 have no common factor, so each time from 2000 to 2038 occurs once. For i = 25, 175
    // + 20 = 195 is a multiple of 39, giving 2000; i = 14 gives 118, which leaves 1 and so 2001.
    if ((i * 7 + 20) % 39 == 0) oldest = i;
    if ((i * 7 + 20) % 39 == 1) second = i;
  }
  // The 40th fits; the 41st closes the oldest unused, the 42nd the next one.
  ASSERT_EQ(H(39).OpenReadOnly(), kStatusOk);
  EXPECT_EQ(OpenFileRegistry::Count(), 40);
  ASSERT_EQ(H(40).OpenReadOnly(), kStatusOk);
  EXPECT_EQ(OpenFileRegistry::Count(), 40);
  EXPECT_FALSE(Registered(oldest)) << oldest;
  EXPECT_TRUE(Registered(second));
  ASSERT_EQ(H(41).OpenReadOnly(), kStatusOk);
  EXPECT_FALSE(Registered(second)) << second;
  EXPECT_EQ(OpenFileRegistry::Count(), 40);
  // A closed file opens again as a fresh reader.
  ASSERT_EQ(H(oldest).OpenReadOnly(), kStatusOk);
  MemoryBlock block;
  ASSERT_EQ(H(oldest).ReadItem(block, 1, 1), kStatusOk);
  EXPECT_EQ(BlockBytes(block), std::to_string(oldest));
  // These four are the handles still open; the other readers were closed in the loop above.
  for (int i : {39, 40, 41, oldest}) EXPECT_EQ(H(i).Close(), kStatusOk);
}

TEST_F(RegistryEviction, EveryFileInUseLetsTheRegistryGrow) {
  for (int i = 0; i < 41; ++i) ASSERT_EQ(H(i).OpenReadOnly(), kStatusOk);
  EXPECT_EQ(OpenFileRegistry::Count(), 41);
  // Released at 41 registered: the released file is the only unused one.
  gNow = 5000;
  ASSERT_EQ(H(3).Close(), kStatusOk);
  // Closing a file while the registry is over its limit removes it at once instead of keeping it
  // for later use.
  EXPECT_FALSE(Registered(3));
  EXPECT_EQ(OpenFileRegistry::Count(), 40);
  for (int i = 0; i < 41; ++i) {
    // Handle 3 is already closed, and a second `Close` would return `kStatusHandleNotOpen`.
    if (i != 3) {
      ASSERT_EQ(H(i).Close(), kStatusOk);
    }
  }
  EXPECT_LE(OpenFileRegistry::Count(), 40);
  EXPECT_EQ(OpenFileRegistry::CloseAllUnused(), kStatusOk);
  EXPECT_EQ(OpenFileRegistry::Count(), 0);
}

// ---------------------------------------------------------------------------
// Writing

class WriterLayout : public IndexedFileTest {
protected:
  void Create(const std::string& name, uint8_t order = 0) {
    path_ = PathText(name);
    StatusCode s = kStatusOk;
    handle_.reset(new IndexedFileHandle(&s, PathOf(path_)));
    ASSERT_EQ(s, kStatusOk);
    // Creation does not open the file; a test has to call `OpenReadWrite` or `OpenReadOnly`
    // afterwards.
    ASSERT_EQ(handle_->CreateIndexedFile(order), kStatusOk);
  }
  // Writes the item and replaces the one already stored under that key. As in `SetBlock`, a failed
  // ASSERT ends this helper alone.
  void Put(uint16_t type, uint16_t sub, const std::string& bytes) {
    MemoryBlock block;
    SetBlock(block, bytes);
    ASSERT_EQ(handle_->WriteItem(type, sub, block), kStatusOk);
  }
  std::string At(uint32_t offset, uint32_t count) {
    // The writer's own stream has the bytes; flush by reading through it.
    std::string bytes = ReadBytes(path_);
    return offset + count <= bytes.size() ? bytes.substr(offset, count) : "<past the end>";
  }

  std::string path_;
  // Destroyed after `TearDown` has checked the registry, so a test has to close it explicitly.
  std::unique_ptr<IndexedFileHandle> handle_;
};

TEST_F(WriterLayout, CreateWritesAnEmptyHeader) {
  Create("empty.res", 1);
  EXPECT_EQ(ReadBytes(path_), Header(0, 0, true));
  EXPECT_EQ(handle_->CreateIndexedFile(0), kStatusFileExists);
  ASSERT_EQ(handle_->OpenReadOnly(), kStatusOk);
  // The refused second creation asked for order 0, so an index that is still reversed shows that
  // the existing file was not overwritten.
  EXPECT_TRUE(handle_->File()->IsReversed());
  EXPECT_EQ(handle_->File()->EntryCount(), 0u);
  EXPECT_EQ(handle_->Close(), kStatusOk);
}

TEST_F(WriterLayout, InsertsGoBehindTheIndexReserveAndCommitPacks) {
  Create("layout.res");
  ASSERT_EQ(handle_->OpenReadWrite(), kStatusOk);
  Put(1, 1, "AAAAA");  // 15 bytes at 16 + 2412
  Put(1, 2, "BBB");    // 13 bytes, first fit behind it
  Put(2, 7, "");       // 10 bytes
  EXPECT_EQ(handle_->Commit(), kStatusOk);
  // Three entries end the index at 16 + 36 = 52. The items follow without gaps at 52, 67 and 80,
  // and the file ends at 90.
  std::string expected = Header(2, 3) + Entry(1, 1, 52, 15) + Entry(1, 2, 67, 13) +
                         Entry(2, 7, 80, 10) + Item("AAAAA") + Item("BBB") + Item("");
  EXPECT_EQ(handle_->Close(), kStatusOk);
  EXPECT_EQ(ReadBytes(path_), expected);
}

TEST_F(WriterLayout, TheKeyZeroZeroIsRefused) {
  // Broke: the writer stored (0, 0), and every reader then refused the file.
  Create("zero.res");
  ASSERT_EQ(handle_->OpenReadWrite(), kStatusOk);
  MemoryBlock block;
  SetBlock(block, "z");
  EXPECT_EQ(handle_->WriteItem(0, 0, block), kStatusBadResourceFile);
  // The refusal must leave the index as it was. The reopening below then shows that the file is
  // still readable.
  EXPECT_EQ(handle_->File()->EntryCount(), 0u);
  EXPECT_EQ(handle_->Close(), kStatusOk);
  ASSERT_EQ(handle_->OpenReadOnly(), kStatusOk);
  EXPECT_EQ(handle_->Close(), kStatusOk);
}

TEST_F(WriterLayout, PlacementBeforeCommit) {
  Create("placed.res");
  ASSERT_EQ(handle_->OpenReadWrite(), kStatusOk);
  Put(1, 2, "BBB");
  Put(1, 1, "AAAAA");
  IndexedFile* f = handle_->File();
  uint32_t a = 0, b = 0;
  ASSERT_EQ(f->FindOffset(1, 1, &a), kStatusOk);
  ASSERT_EQ(f->FindOffset(1, 2, &b), kStatusOk);
  // The item written first takes the first place, 2428, although its key is the larger one; the
  // other follows 13 bytes later at 2441.
  EXPECT_EQ(b, 16u + 2412u);
  EXPECT_EQ(a, 16u + 2412u + 13u);
  // `Flush` brings the bytes to disk without packing, so the offsets just read still apply to the
  // file.
  ASSERT_EQ(f->Flush(), kStatusOk);
  std::string bytes = ReadBytes(path_);
  // The index is in key order whatever the order of insertion.
  EXPECT_EQ(bytes.substr(0, 40), Header(1, 2) + Entry(1, 1, a, 15) + Entry(1, 2, b, 13));
  EXPECT_EQ(bytes.substr(b, 13), Item("BBB"));
  EXPECT_EQ(bytes.substr(a, 15), Item("AAAAA"));
  EXPECT_EQ(handle_->Close(), kStatusOk);
}

TEST_F(WriterLayout, InsertMovesTheItemDirectlyBehindTheIndex) {
  path_ = Make("moved.res", Packed({{{1, 1}, "AAAAA"}, {{1, 2}, "BBB"}}));  // A at 40, B at 55
  StatusCode s = kStatusOk;
  handle_.reset(new IndexedFileHandle(&s, PathOf(path_)));
  ASSERT_EQ(handle_->OpenReadWrite(), kStatusOk);
  Put(2, 1, "CCCC");
  IndexedFile* f = handle_->File();
  uint32_t a = 0, b = 0, c = 0;
  ASSERT_EQ(f->FindOffset(1, 1, &a), kStatusOk);
  ASSERT_EQ(f->FindOffset(1, 2, &b), kStatusOk);
  ASSERT_EQ(f->FindOffset(2, 1, &c), kStatusOk);
  // A was in the way of the growing index: it moved behind data start + 2412.
  EXPECT_EQ(a, 40u + 2412u);
  EXPECT_EQ(b, 55u);
  EXPECT_EQ(c, 40u + 2412u + 15u);
  ASSERT_EQ(f->Flush(), kStatusOk);
  std::string bytes = ReadBytes(path_);
  EXPECT_EQ(bytes.substr(0, 52),
            Header(2, 3) + Entry(1, 1, a, 15) + Entry(1, 2, 55, 13) + Entry(2, 1, c, 14));
  EXPECT_EQ(bytes.substr(a, 15), Item("AAAAA"));
  EXPECT_EQ(bytes.substr(55, 13), Item("BBB"));
  EXPECT_EQ(bytes.substr(c, 14), Item("CCCC"));

  // A replacement takes the first gap from the data start that fits.
  Put(1, 2, Pattern(20, 9));
  ASSERT_EQ(f->FindOffset(1, 2, &b), kStatusOk);
  // The new item needs 30 bytes. Between the index end at 52 and the old B at 55 there are 3, so
  // it goes behind the old B, at 55 + 13 = 68. The old copy still occupies its place while the new
  // one is being placed.
  EXPECT_EQ(b, 68u);
  // A smaller one fits the gap directly behind the index.
  Put(2, 1, "c");
  ASSERT_EQ(f->FindOffset(2, 1, &c), kStatusOk);
  // With the old B gone, 52 to 68 is free, and the 11 bytes of the new C fit.
  EXPECT_EQ(c, 52u);

  // Commit: C stays; B lies 5 bytes above the packing position, so it moves
  // behind the last item first; then A and B move down.
  EXPECT_EQ(handle_->Close(), kStatusOk);
  // The data follows the order of the offsets, C, A, B, while the index stays in key order.
  // Packing starts at 52 and gives 52, 63 and 78.
  EXPECT_EQ(ReadBytes(path_), Header(2, 3) + Entry(1, 1, 63, 15) + Entry(1, 2, 78, 30) +
                                  Entry(2, 1, 52, 11) + Item("c") + Item("AAAAA") +
                                  Item(Pattern(20, 9)));
}

TEST_F(WriterLayout, CommitMovesAnOverlappingItemBehindTheLast) {
  // After the delete, B (110 bytes) lies 27 bytes above the packing position.
  std::string big = Pattern(100, 5);
  path_ = Make("overlap.res", Packed({{{1, 1}, "AAAAA"}, {{1, 2}, big}}));
  StatusCode s = kStatusOk;
  handle_.reset(new IndexedFileHandle(&s, PathOf(path_)));
  ASSERT_EQ(handle_->OpenReadWrite(), kStatusOk);
  // A lay at 40 and B at 55. With one entry left the index ends at 28, so B's old and new ranges
  // overlap: 110 bytes have to move down by 27.
  ASSERT_EQ(handle_->DeleteItem(1, 1), kStatusOk);
  EXPECT_EQ(handle_->DeleteItem(1, 1), kStatusOk);  // a missing key is no error
  EXPECT_EQ(handle_->File()->EntryCount(), 1u);
  EXPECT_EQ(handle_->File()->TypeCount(), 1);
  EXPECT_EQ(handle_->Close(), kStatusOk);
  EXPECT_EQ(ReadBytes(path_), Packed({{{1, 2}, big}}));
}

TEST_F(WriterLayout, DeletingTheLastItemOfATypeLowersTheTypeCount) {
  path_ = Make("types.res", Packed({{{1, 1}, "a"}, {{2, 1}, "b"}, {{2, 2}, "c"}}));
  StatusCode s = kStatusOk;
  handle_.reset(new IndexedFileHandle(&s, PathOf(path_)));
  ASSERT_EQ(handle_->OpenReadWrite(), kStatusOk);
  ASSERT_EQ(handle_->DeleteItem(2, 1), kStatusOk);
  // (2, 2) still holds type 2, so the count stays at two. Deleting (1, 1) removes the last item of
  // type 1, and storing (3, 3) adds a new type.
  EXPECT_EQ(handle_->File()->TypeCount(), 2);
  ASSERT_EQ(handle_->DeleteItem(1, 1), kStatusOk);
  EXPECT_EQ(handle_->File()->TypeCount(), 1);
  Put(3, 3, "d");
  EXPECT_EQ(handle_->File()->TypeCount(), 2);
  EXPECT_EQ(handle_->Close(), kStatusOk);
  EXPECT_EQ(ReadBytes(path_), Packed({{{2, 2}, "c"}, {{3, 3}, "d"}}));
}

TEST_F(WriterLayout, WriterRefusesOverlappingItems) {
  path_ = Make("overlapping.res", Header(1, 2) + Entry(1, 1, 40, 15) + Entry(1, 2, 50, 10) +
                                      Item("AAAAA") + std::string(10, '\0'));
  StatusCode s = kStatusOk;
  IndexedFileHandle h(&s, PathOf(path_));
  // The items cover 40 to 55 and 50 to 60. Both lie within the 65-byte file and their keys are
  // sorted, but five bytes belong to both.
  EXPECT_EQ(h.OpenReadWrite(), kStatusBadResourceFile);
  EXPECT_EQ(OpenFileRegistry::Count(), 0);
}

TEST_F(WriterLayout, WriterRefusesAnEntryLengthThatDiffersFromTheHead) {
  // Broke: the commit moved 12 of an item's 13 bytes, cutting its data.
  path_ = Make("short-entry.res", Header(1, 1) + Entry(1, 1, 28, 12) + Item("abc"));
  StatusCode s = kStatusOk;
  IndexedFileHandle h(&s, PathOf(path_));
  // The entry says 12 and the head says 13. Entry and item both fit the file, so the mismatch
  // shows up when the two are compared, which the writer does while opening.
  EXPECT_EQ(h.OpenReadWrite(), kStatusBadResourceFile);
  EXPECT_EQ(OpenFileRegistry::Count(), 0);
}

TEST_F(WriterLayout, RandomEditsRoundTripEveryByte) {
  Create("random.res", 1);
  // Mirrors what the file should contain after each edit, and is the reference for both reading
  // passes and for the file size.
  std::map<Key, std::string> model;
  uint32_t seed = 12345;
  auto next = [&seed]() {
    // The unsigned product wraps by definition, so a fixed seed gives the same edits in every run.
    // The shift and mask leave values from 0 to 32767.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(handle_->OpenReadWrite(), kStatusOk);
    for (int step = 0; step < 40; ++step) {
      // Four types and twelve subs make 48 keys for 240 steps, so replacements and deletions of
      // stored items are frequent. Types start at 1, which keeps the refused key (0, 0) out.
      Key key = {static_cast<uint16_t>(1 + next() % 4), static_cast<uint16_t>(next() % 12)};
      if (next() % 4 == 0) {
        // The key may be absent; `DeleteItem` then returns OK and `erase` does nothing, so model
        // and file stay in step.
        ASSERT_EQ(handle_->DeleteItem(key.type, key.sub), kStatusOk);
        model.erase(key);
      } else {
        // About one write in five is 600 to 2099 bytes long and the rest are 0 to 119, which
        // leaves gaps of very different sizes.
        size_t size = next() % 5 == 0 ? 600 + next() % 1500 : next() % 120;
        std::string bytes = Pattern(size, static_cast<int>(next()));
        Put(key.type, key.sub, bytes);
        model[key] = bytes;
      }
    }
    // The writer reads its own items before the commit.
    for (const auto& [key, bytes] : model) {
      MemoryBlock block;
      ASSERT_EQ(handle_->ReadItem(block, key.type, key.sub), kStatusOk);
      ASSERT_EQ(BlockBytes(block), bytes);
    }
    ASSERT_EQ(handle_->Close(), kStatusOk);

    std::string bytes = ReadBytes(path_);
    // After the commit in `Close` the file has no gaps: header, 12 bytes per entry, and each
    // item's data plus its 10-byte head.
    size_t expectedSize = 16 + 12 * model.size();
    for (const auto& entry : model) expectedSize += entry.second.size() + 10;
    EXPECT_EQ(bytes.size(), expectedSize);
    // Compaction keeps the items in their offset order, so only the total
    // layout size is fixed; every item must read back unchanged.
    ASSERT_EQ(handle_->OpenReadOnly(), kStatusOk);
    EXPECT_EQ(handle_->File()->EntryCount(), model.size());
    for (const auto& [key, data] : model) {
      MemoryBlock block;
      ASSERT_EQ(handle_->ReadItem(block, key.type, key.sub), kStatusOk);
      EXPECT_EQ(BlockBytes(block), data) << key.type << "/" << key.sub;
    }
    // The reader stays registered but unused, so `OpenReadWrite` in the next round also has to
    // take the file over from it.
    ASSERT_EQ(handle_->Close(), kStatusOk);
  }
}

}  // namespace
